# Pixmap images (Qv::Pixmap): the XPM text grammar and the header checks
# as a table of outcomes, the choice of -id, -file and -data, file
# messages, what an instance draws (colours by name, transparency, pixels
# no colour names) read back through the PM driver from a label showing
# the image, instances per window and refcount, the image command's words,
# and the built-in bitmaps and pixmaps of Qv::Pixmap::Install.
use strict;
use warnings;
use File::Temp qw(tempdir);
use FindBin;
use lib "$FindBin::Bin/lib";
use Test::More;
use QvTest qw(drain snapshot image_pel fails_with error_of write_file);
use Qv;
use Qv::Pixmap;
use Qv::Text;
use Qv::Probe;

my $GREEN = 0x00ff00; # the label's background: what transparent pixels show
my $main = Qv::MainWindow->new(-width => 200, -height => 120, -background => '#ffffff');
drain();
my $dir = tempdir(CLEANUP => 1);

# XPM text of a header and lines.
sub xpm { my ($header, @lines) = @_; return "/* XPM */\nstatic char *t[] = {\n" . join(",\n", map {qq{"$_"}} $header, @lines) . "};\n" }
my $TWO = xpm('2 1 1 1', 'r c red', 'rr'); # a valid 2 x 1 text
sub file_of { return write_file("$dir/$_[0]", $_[1]) }

my $n = 0;
# A label showing the image, with no border or padding: its pixels are the
# image's over the green background.
sub shown {
    my ($image, @options) = @_;
    my $l = $main->Label(-image => $image, -background => '#00ff00', -borderwidth => 0, -highlightthickness => 0,
                         -padx => 0, -pady => 0, @options);
    $l->place(-x => 0, -y => 0);
    drain();
    return $l;
}
# The image's pixels as shown: rows of colours.
sub pixels_of {
    my ($image) = @_;
    my $l = shown($image);
    my $s = snapshot($l);
    my @rows = map { my $y = $_; [map { image_pel($s, $_, $y) } 0 .. $image->width - 1] } 0 .. $image->height - 1;
    $l->destroy;
    drain();
    return \@rows;
}

subtest 'the XPM text grammar' => sub {
    my $body = qq~"2 1 1 1",\n"r c red",\n"rr"~;
    my @cases = (
        ['blank lines before the header comment', "\n\n  \t/* XPM */\nstatic char *a[] = {\n$body};", 1],
        ['xpm in lower case', "/* xpm */\nstatic char *a[] = {\n$body};", 0],
        ['no header comment', "static char *a[] = {\n$body};", 0],
        ['comments between and after the strings', qq~/* XPM */ x = { /* one */ "2 1 1 1" /* two */, "r c red",\n"rr" /* end */ };~, 1],
        ['"/*" inside a string is text', qq~/* XPM */ x = { "2 1 1 1", "r c red /* no comment", "rr" };~, 1],
        ['strings without commas', qq~/* XPM */ x = { "2 1 1 1" "r c red"\n"rr" };~, 1],
        ['a letter between strings', qq~/* XPM */ x = { "2 1 1 1", q "r c red", "rr" };~, 0],
        ['no closing brace', qq~/* XPM */ x = { "2 1 1 1", "r c red", "rr"\n~, 1],
        ['a string before the brace', qq~/* XPM */ char *n = "x"; x = { $body };~, 0],
        ['a string after the brace', qq~/* XPM */ x = { $body }; "more"~, 0],
        ['a comment after the brace holding a quote', qq~/* XPM */ x = { $body }; /* " */~, 1],
        ['a string not closed', qq~/* XPM */ x = { "2 1 1 1", "r c red", "rr~, 0],
        ['no string at all', "/* XPM */ x = { };", 0],
        ['no brace at all', "/* XPM */", 0],
        ['a comment not closed inside the list', qq~/* XPM */ x = { $body /* to the end~, 1],
    );
    for my $case (@cases) {
        my ($name, $text, $ok) = @$case;
        my $error = error_of(sub { $main->Pixmap(-data => $text) });
        is($error, $ok ? undef : 'File format error', $name);
    }
    my $p = $main->Pixmap(-data => "\n" . $TWO);
    is($p->cget('-data'), "\n" . $TWO, 'the text reads back as it was set');
};

subtest 'the header and the count of lines' => sub {
    my @cases = (
        ['three numbers', xpm('2 1 1', 'r c red', 'rr')],
        ['a row too few', xpm('2 2 1 1', 'r c red', 'rr')],
        ['a row too many', xpm('2 1 1 1', 'r c red', 'rr', 'rr')],
        ['a negative width', xpm('-2 1 1 1', 'r c red', 'rr')],
        ['a negative colour count', xpm('2 2 -1 1', 'rr', 'rr')],
        ['no characters per pixel', xpm('2 1 1 0', 'r c red', 'rr')],
        ['a number past the int range', xpm('4294967298 1 1 1', 'r c red', 'rr')],
        ['a height that wraps the sum', xpm('1 2147483647 1 1', 'r c red', 'r')],
        ['a colour line shorter than the pixel characters', xpm('1 1 1 3', 'rr', 'rrr')],
        ['a width past 16 bits', xpm('40000 1 1 1', 'r c red', 'r')],
        ['short rows naming more pixels than an image may hold', xpm('20000 20000 1 1', 'r c red', ('r') x 20000)],
    );
    for my $case (@cases) {
        my ($name, $text) = @$case;
        is(error_of(sub { $main->Pixmap(-data => $text) }), 'File format error', $name);
    }
    my $p = $main->Pixmap(-data => xpm('0x10 012 2 1 trailing words', 'r c red', 'g c green', ('rg' x 8) x 10));
    is_deeply([$p->width, $p->height], [16, 10], 'hexadecimal and octal numbers, text after them ignored');

    my $kept = $main->Pixmap(-data => $TWO);
    fails_with(sub { $kept->configure(-data => xpm('3 1 1', 'r c red', 'rrr')) }, 'File format error',
               'a bad header fails a configure');
    is_deeply([$kept->width, $kept->height, $kept->cget('-data')], [2, 1, $TWO],
              'the image keeps its size and its -data');
};

subtest 'sources: -id, then -file, then -data' => sub {
    my $file = file_of('three.xpm', xpm('3 1 1 1', 'r c red', 'rrr'));
    Qv::Pixmap::Install('Qv', $main);
    my $p = $main->Pixmap(-data => $TWO, -file => $file, -id => 'folder');
    is_deeply([$p->width, $p->height], [16, 12], '-id wins');
    $p->configure(-id => '');
    is($p->width, 3, 'then -file');
    $p->configure(-file => '');
    is($p->width, 2, 'an empty -file goes back to -data');
    fails_with(sub { $p->configure(-data => '') }, 'a pixmap image needs -data, -file or -id', 'no source left');
    is($p->cget('-data'), $TWO, 'and -data comes back');
    fails_with(sub { $p->configure(-id => 'nothing') }, 'unknown pixmap ID "nothing"', 'an unknown -id');
    is($p->cget('-id'), '', 'and -id comes back');
    fails_with(sub { $p->configure(-bogus => 1) }, 'Bad option `-bogus\'', 'option errors are the engine\'s');
    fails_with(sub { $main->Pixmap(-file => "$dir/none.xpm") },
               qq{couldn't read file "$dir/none.xpm": No such file or directory}, 'a missing file');
    fails_with(sub { $main->Pixmap(-file => $dir) }, qr/^error in reading file "\Q$dir\E": Is a directory$/,
               'a file that cannot be read');
    {
        no warnings 'redefine';
        local *Qv::TranslateFileName = sub { return "$dir/$_[0]" };
        is($main->Pixmap(-file => 'three.xpm')->width, 3, 'file names go through Qv::TranslateFileName');
        fails_with(sub { $main->Pixmap(-file => 'gone.xpm') }, qq{couldn't read file "$dir/gone.xpm": No such file or directory},
                   'messages name the translated file');
    }
    my $doomed = $main->Pixmap('doomed', -data => $TWO);
    my $images = () = $main->image('names');
    {
        no warnings 'redefine';
        local *Qv::TranslateFileName = sub { $doomed->delete; return $_[0] };
        fails_with(sub { $doomed->configure(-file => $file) }, 'the image was deleted while it was read',
                   'an image deleted while its file name is translated fails its configure');
        local *Qv::TranslateFileName = sub { die "no such user\n" };
        fails_with(sub { $main->Pixmap(-file => '~nobody/x.xpm') }, "no such user",
                   'a translation that fails gives its message');
    }
    is(scalar(() = $main->image('names')), $images - 1, 'and is gone');
};

subtest 'colours and transparency as drawn' => sub {
    my $p = $main->Pixmap(-data => xpm('8 1 8 1', 'r c red', 'w m white c #0000ff', 'l c light blue',
                                           'b s blank', 't s blank c None', 'x c nosuchcolour', 'n c NONE',
                                           'e c  ', 'rwlbtxn?'));
    is_deeply(pixels_of($p)->[0],
              [0xff0000, 0x0000ff, 0xadd8e6, 0, $GREEN, 0, $GREEN, $GREEN],
              'red; c over m on colour; a two-word name; only s: black; None in any case: transparent; '
              . 'unknown: black; a pixel no colour names is transparent once there is a mask');
    my $opaque = $main->Pixmap(-data => xpm('3 2 2 2', 'aa c red', 'b  c #00ffff', 'aab ?a', 'b '));
    is_deeply(pixels_of($opaque), [[0xff0000, 0x00ffff, 0], [0x00ffff, 0, 0]],
              'two characters a pixel; without a mask unmatched pixels and short rows are black, not stale memory');
    my @codes = map { sprintf '%02x', $_ * 3 } 0 .. 63;
    my $many = $main->Pixmap(-data => xpm('65 1 66 2', (map { "$_ c #" . $_ x 3 } @codes), "$codes[5] c #ff0000",
                                          "$codes[5] c #ffff00", join('', @codes) . 'zz'));
    is_deeply(pixels_of($many)->[0], [(map { hex($_ x 3) } @codes), 0],
              'sixty-four codes of two characters each find their colour; a code given twice takes its first');
};

subtest 'instances, refcount and the image command' => sub {
    my $p = $main->Pixmap('counted', -data => $TWO);
    is($p->refcount, 0, 'no use: 0');
    my $c = $main->Checkbutton(-image => 'counted', -selectimage => 'counted');
    my $l = $main->Label(-image => 'counted');
    is($p->refcount, 3, 'two uses on one window and one on another');
    $c->destroy;
    is($p->refcount, 1, 'freeing uses keeps the other window\'s instance');
    drain();
    my $width = $l->winfo('reqwidth');
    $p->configure(-data => xpm('4 1 1 1', 'r c red', 'rrrr'));
    is($l->winfo('reqwidth'), $width + 2, 'a configure tells the user of the new size');
    $l->destroy;
    Qv::EnterMethods('Qv::Pixmap', __FILE__, qw(r cg co c)); # other words, as methods
    is($p->r, 0, 'r selects refcount');
    is($p->cg('-data'), $p->cget('-data'), 'cg selects cget');
    is_deeply([map { $_->[0] } $p->co], [qw(-data -file -id)], 'co selects configure: all options');
    fails_with(sub { $p->c }, 'bad option "c": must be cget, configure or refcount', 'c alone');
    fails_with(sub { $p->cget('-data', '-file') }, 'wrong # args: should be "counted cget option"', 'cget with two');
    isa_ok($p, 'Qv::Image');
    is($p->type, 'pixmap', 'of type pixmap');
};

# An option name whose FETCH deletes the image it is asked of.
package DoomedName {
    our $image;
    sub TIESCALAR { my ($class, $name) = @_; return bless \$name, $class }
    sub FETCH { my $doomed = $image; $image = undef; $doomed->delete if $doomed; return ${ $_[0] } }
}

subtest 'an option name whose reading deletes the image' => sub {
    for my $call (['cget', sub { $_[0]->cget($_[1]) }], ['configure', sub { $_[0]->configure($_[1]) }]) {
        my ($what, $code) = @$call;
        my $p = $main->Pixmap(-data => $TWO);
        tie my $name, 'DoomedName', '-data';
        local $DoomedName::image = $p;
        fails_with(sub { $code->($p, $name) }, 'the image was deleted while it was read', "$what: refused");
    }
};

# Taking an instance for a window not yet made must not make it: that
# would run the window's <Configure> binding inside the widget's own
# configure, and a binding may destroy the widget there.
subtest 'an instance for a window not yet made runs no binding' => sub {
    my $p = $main->Pixmap(-data => $TWO);
    for my $case (['label -image', 'Label', sub { $_[0]->configure(-image => $p) }],
                  ['text image create', 'Text', sub { $_[0]->image('create', 'end', -image => $p) }]) {
        my ($what, $class, $use) = @$case;
        my $w = $main->$class;
        my $ran = 0;
        $w->bind('<Configure>', sub { $ran++; $w->destroy });
        $use->($w);
        ok(!$ran && $w->winfo('exists'), "$what: the binding has not run and the widget stands");
        is($p->refcount, 1, "$what: the widget holds one instance");
        $w->destroy;
        is($p->refcount, 0, "$what: destroying the widget frees it");
    }
};

# The built-ins: [name, bitmap size, pixmap size, pixmap colours].
my @builtins = (
    [act_fold => '16x10', '16x12', 4], [balarrow => '6x6'], [cbxarrow => '11x14'], [ck_def => '13x13'],
    [ck_off => '13x13'], [ck_on => '13x13'], [cross => '14x14'], [decr => '7x4'], [drop => '16x16'],
    [file => '12x12', '12x12', 3], [folder => '16x10', '16x12', 3], [harddisk => '32x32'], [hourglas => '32x32'],
    [incr => '7x4'], [info => undef, '32x32', 3], [maximize => '15x15'], [minimize => '15x15'],
    [minus => '9x9', '9x9', 2], [minusarm => '9x9', '9x9', 3], [network => '32x32'],
    [no_entry => undef, '32x32', 4], [openfile => '16x10'], [openfold => '16x10', '16x12', 3],
    [plus => '9x9', '9x9', 2], [plusarm => '9x9', '9x9', 3], [resize1 => '13x13'], [resize2 => '13x13'],
    [restore => '15x15'], [srcfile => '12x12', '12x12', 3], [system => '15x15'], [textfile => '12x12', '12x12', 3],
    [tick => '14x14'], [warning => undef, '32x32', 3],
);

subtest 'Qv::Pixmap::Install' => sub {
    fails_with(sub { Qv::Pixmap::Install('Qv') }, 'Usage: Qv::Pixmap::Install(class,win)', 'one argument');
    ok(defined error_of(sub { Qv::Pixmap::Install('Qv', 'not a window') }), 'a value that is not a window croaks');
    Qv::Pixmap::Install('Qv', $main);
    is(error_of(sub { Qv::Pixmap::Install('Qv', $main) }), undef, 'a second call changes nothing and says nothing');
    is(scalar(grep { defined $_->[1] } @builtins), 30, '30 bitmaps');
    is(scalar(grep { defined $_->[2] } @builtins), 13, '13 pixmaps');
    for my $b (@builtins) {
        my ($name, $bitmap, $pixmap, $colours) = @$b;
        my $l = eval { $main->Label(-bitmap => $name, -borderwidth => 0, -highlightthickness => 0, -padx => 0, -pady => 0) };
        my $size = $l ? $l->winfo('reqwidth') . 'x' . $l->winfo('reqheight') : 'none';
        if (defined $bitmap) { is($size, $bitmap, "bitmap $name") }
        else { isnt($size, $pixmap, "no bitmap $name of ours (the core's own info and warning stay)") }
        $l->destroy if $l;
        my $p = eval { $main->Pixmap(-id => $name) };
        is($p ? $p->width . 'x' . $p->height : undef, $pixmap, "pixmap $name");
        next unless $p;
        my %seen = map { $_ => 1 } map {@$_} @{ pixels_of($p) };
        my $transparent = delete $seen{$GREEN} ? 1 : 0;
        is_deeply([scalar(keys %seen) + $transparent, $transparent], [$colours, $name =~ /arm$/ ? 0 : 1],
                  "pixmap $name: its colours, and transparency unless pressed");
        $p->delete;
    }
    my $folder = pixels_of($main->Pixmap(-id => 'folder'));
    is($folder->[6][6], 0xffff99, 'the pixmap folder is pale yellow inside');

    # Loaded without the core, the module refuses to boot, but has
    # registered Install first, which then refuses to run.
    my $version = $Qv::VERSION;
    local $ENV{PERL5OPT};
    open my $fh, '-|', $^X, (map {"-I$_"} @INC), '-e',
        "open STDERR, '>&', \\*STDOUT; require XSLoader; eval { XSLoader::load('Qv::Pixmap', '$version') }; print \$@; "
        . "print defined &Qv::Pixmap::Install ? qq{registered\\n} : qq{missing\\n}; "
        . "eval { Qv::Pixmap::Install('Qv', 1) }; print \$@" or die $!;
    my $out = do { local $/; <$fh> };
    close $fh;
    like($out, qr/^QvoptionVtab is missing: load Qv first at /, 'the boot refuses without the tables');
    like($out, qr/^registered\n/m, 'after registering Install');
    like($out, qr/^LangVtab is missing: load Qv first at /m, 'and croaks while they are missing');
};

done_testing();
