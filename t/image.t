# Images: the image command's subcommands and messages, the registry as a
# type sees it (through the probe's logging type "probeimg"), uses that
# widgets hold through deletion and re-creation, and the bitmap type of
# Qv::Bitmap: X bitmap text from data and files, its options and image
# command, masks, and what an instance draws.
use strict;
use warnings;
use FindBin;
use Scalar::Util qw(refaddr weaken);
use Test::More;
use FindBin;
use lib "$FindBin::Bin/lib";
use QvTest qw(fails_with);
use Qv;
use Qv::Bitmap;
use Qv::Probe;

my $WHITE = 0xffffff;
my $interp = Qv::Probe::new_interp();
my $main = Qv::Probe::main_window($interp, undef, 'images');
Qv::Probe::win_op($main, 'moveresize', 0, 0, 60, 50);
Qv::Probe::win_op($main, 'exist');
my $caller = Qv::Probe::new_object($interp, 'caller'); # the object the image command is called through
Qv::Probe::image_register_probe_type();

# image(args...) through the caller; images come back as objects that are
# blessed so that they can be the call's object themselves.
sub image {
    my @r = Qv::image($caller, @_);
    bless($_, 'Qv::Probe::Object') for grep { ref } @r;
    return wantarray ? @r : $r[0];
}
sub on { my ($img, @args) = @_; return Qv::image($img, @args) }
sub name { Qv::Probe::to_string($_[0]) }
sub xbm {
    my ($w, $h, @bytes) = @_;
    return "#define t_width $w\n#define t_height $h\nstatic char t_bits[] = { " . join(', ', @bytes) . " };\n";
}
sub log_lines { [Qv::Probe::image_log()] }

subtest 'the subcommands and their messages' => sub {
    my $one = image('create', 'bitmap', 'plain', -data => xbm(3, 2, 1, 2));
    is(name($one), 'plain', 'create gives the image object');
    is(on($one, 'width'), 3, 'width');
    is(on($one, 'h'), 2, 'height, by a prefix');
    is(on($one, 'type'), 'bitmap', 'type');
    is_deeply([(image('types'))[0, 1]], ['probeimg', 'bitmap'], 'types: the last registered first');
    my %names = map { refaddr($_) => 1 } image('names');
    ok($names{refaddr($one)}, 'names lists the image object');
    my @cases = (
        [[], 'wrong # args: should be "image option ?args?"', 'no subcommand'],
        [['create'], 'wrong # args: should be "image create type ?name? ?options?"', 'create without type'],
        [['names', 'x'], 'wrong # args: should be "image names"', 'names with a word'],
        [['types', 'x'], 'wrong # args: should be "image types"', 'types with a word'],
        [['create', 'nosuch'], 'image type "nosuch" doesn\'t exist', 'an unknown type'],
        [['width'], 'image "caller" doesn\'t exist', 'width of an unknown image'],
        [['bogus'], 'bad option "bogus": must be create, delete, height, names, type, types, or width', 'unknown'],
        [['ty'], 'bad option "ty": must be create, delete, height, names, type, types, or width',
         'type must be spelled out'],
        [['typ'], 'bad option "typ": must be create, delete, height, names, type, types, or width',
         'types likewise'],
    );
    for my $case (@cases) {
        my ($args, $message, $name) = @$case;
        fails_with(sub { image(@$args) }, $message, $name);
    }
    fails_with(sub { on($one, 'height', 'x') }, 'wrong # args: should be "image height name"', 'height with two names');
    fails_with(sub { on($one, 'width', 'x') }, 'wrong # args: should be "image width name"', 'width with two names');
    fails_with(sub { on($one, 'type', 'x') }, 'wrong # args: should be "image type name"', 'type with two names');
    fails_with(sub { image('create', 'bitmap', '_QV_RESULT_') },
               '"_QV_RESULT_" is reserved and cannot name an object', 'a reserved interpreter key is refused');
    is(Qv::Probe::image_type_of($interp, '_QV_RESULT_'), undef, 'and leaves no image behind');

    my $two = image('create', 'bitmap', 'second');
    my $three = image('create', 'bitmap', 'third');
    fails_with(sub { on($one, 'delete', $caller, $three) }, 'image "caller" doesn\'t exist',
               'delete stops at an unknown name');
    is(Qv::Probe::image_type_of($interp, 'plain'), undef, 'the names before it are deleted');
    is(Qv::Probe::image_type_of($interp, 'third'), 'bitmap', 'the names after it are not');
    on($two, 'd', $three);
    %names = map { name($_) => 1 } image('names');
    ok(!grep({ $names{$_} } qw(plain second third)), 'names no longer lists deleted images');
};

subtest 'a deleted image leaves nothing in the interpreter' => sub {
    my $img = image('create', 'bitmap', 'fleeting');
    weaken(my $weak = $img);
    on($img, 'delete');
    ok(!exists $interp->{fleeting}, 'the interpreter drops its entry');
    undef $img;
    is($weak, undef, 'and goes when the script lets go of it');
};

subtest 'generated names' => sub {
    my $first = image('create', 'bitmap');
    my ($n) = name($first) =~ /^image(\d+)$/ or return fail('image%d: ' . name($first));
    is(name(image('create', 'bitmap', -data => xbm(1, 1, 1))), 'image' . ($n + 1),
       'the next create counts on, also when the options follow the type');
    image('create', 'bitmap', 'image' . ($n + 2));
    is(name(image('create', 'bitmap')), 'image' . ($n + 3), 'a name a script took is skipped');
};

subtest 'the registry as a type sees it' => sub {
    Qv::Probe::image_log();
    fails_with(sub { image('create', 'probeimg', 'broken', -fail => 'it broke') }, 'it broke',
               'a failing create procedure fails the command with its message');
    is(Qv::Probe::image_type_of($interp, 'broken'), undef, 'and leaves no image of that name');

    image('create', 'probeimg', 'p1', -size => 4, 3);
    my $use = Qv::Probe::image_use($interp, $main, 'p1', 'u1');
    is_deeply([Qv::Probe::image_size($use)], [4, 3], 'a use has the image size');
    Qv::Probe::image_log();
    image('create', 'probeimg', 'p1', -size => 6, 2);
    my @lines = @{ log_lines() };
    like(join('|', @lines),
         qr/^free (\d+)\|changed u1 0 0 4 3 4 3\|delete \1\|create p1 3\|changed u1 0 0 6 2 6 2\|get \d+$/,
         're-creation: free, changed with the old size, delete, create, changed with the new size, new data')
        or diag explain \@lines;
    is_deeply([Qv::Probe::image_size($use)], [6, 2], 'the use sees the new size');

    Qv::Probe::image_redraw($use, -2, -1, 20, 20, 0, 10, 10);
    like(log_lines()->[0], qr/^display \d+ 0 0 6 2 12 11$/,
         'redraw: negative origins move the drawable position, sizes stop at the edge');
    Qv::Probe::image_redraw($use, 6, 0, 5, 5, 0, 0, 0);
    Qv::Probe::image_redraw($use, -9, 0, 5, 5, 0, 0, 0);
    is_deeply(log_lines(), [], 'nothing is drawn when clipping leaves nothing');

    Qv::Probe::image_delete($interp, 'p1'); # the probe type makes no image command
    like(join('|', @{ log_lines() }), qr/^free (\d+)\|changed u1 0 0 6 2 6 2\|delete \1$/,
         'deleting an image in use: free, changed, delete');
    is(Qv::Probe::image_type_of($interp, 'p1'), undef, 'the image is gone');
    Qv::Probe::image_redraw($use, 0, 0, 6, 2, 0, 0, 0);
    is_deeply([Qv::Probe::image_size($use)], [6, 2], 'the use keeps its size');
    Qv::Probe::image_free($use);
    is_deeply(log_lines(), [], 'and draws nothing; its free reaches no type');
    fails_with(sub { Qv::Probe::image_use($interp, $main, 'p1', 'u2') }, 'image "p1" doesn\'t exist',
               'a deleted image cannot be used');
    image('create', 'probeimg', 'p1');
    ok(Qv::Probe::image_use($interp, $main, 'p1', 'u3'), 'the name can be made again');
    image('create', 'probeimg', 'dropped', -size => 3, 1);
    Qv::Probe::image_use($interp, $main, 'dropped', $_, 1) for 'd1', 'd2';
    Qv::Probe::image_log();
    image('create', 'probeimg', 'dropped', -size => 5, 1);
    my @seen = @{ log_lines() };
    is_deeply([grep { /^(changed|get)/ } @seen], ['changed d2 0 0 3 1 3 1', 'changed d1 0 0 3 1 3 1'],
              're-creation: uses that let the image go when told are not given new data') or diag explain \@seen;
    Qv::Probe::image_use($interp, $main, 'dropped', $_, 1) for 'd3', 'd4';
    Qv::Probe::image_log();
    Qv::Probe::image_delete($interp, 'dropped');
    like(join('|', @{ log_lines() }),
         qr/^free \d+\|free \d+\|changed d4 0 0 5 1 5 1\|changed d3 0 0 5 1 5 1\|delete \d+$/,
         'deleting: each use is told once, also when the uses free themselves meanwhile');
    image('create', 'probeimg', 'dropped');
    is(Qv::Probe::image_type_of($interp, 'dropped'), 'probeimg', 'the master went with its last use; the name is free');
    my @names = sort map { name($_) } image('names');
    Qv::Probe::image_log();
    Qv::Probe::image_delete($interp, 'no such image');
    is_deeply([[sort map { name($_) } image('names')], log_lines()], [\@names, []], 'Qv_DeleteImage of an unknown name does nothing');
};

subtest 'an application that goes deletes its images' => sub {
    my $other = Qv::Probe::new_interp();
    my $app = Qv::Probe::main_window($other, undef, 'leaving');
    my $via = Qv::Probe::new_object($other, 'via');
    Qv::image($via, 'create', 'bitmap', 'unused', -data => xbm(1, 1, 1));
    Qv::image($via, 'create', 'probeimg', 'held', -size => 2, 2);
    my $use = Qv::Probe::image_use($other, $app, 'held', 'h1');
    Qv::Probe::image_log();
    Qv::Probe::image_delete_all($app);
    like(join('|', @{ log_lines() }), qr/^free (\d+)\|changed h1 0 0 2 2 2 2\|delete \1$/,
         'an image in use: its use is told');
    is_deeply([map { Qv::Probe::image_type_of($other, $_) } qw(unused held)], [undef, undef], 'both are gone');
    is_deeply([Qv::Probe::image_size($use)], [2, 2], 'the use outlives the application\'s table');
    Qv::Probe::image_free($use);
    is_deeply(log_lines(), [], 'its later free reaches no type');
    Qv::Probe::win_op($app, 'destroy');
    is_deeply([log_lines(), [map { Qv::Probe::image_type_of($other, $_) } qw(unused held)]], [[], [undef, undef]],
              'the application ends with no image and nothing told');
};

# X bitmap text: [name, text, width, height] for accepted forms, [name,
# text, message] for refused ones.
my $FORMAT = 'format error in bitmap data';
my @texts = (
    ['eight by one', xbm(8, 1, '0x0f'), 8, 1],
    ['a hot spot and an unsigned array', "#define a_width 3\n#define a_height 1\n#define a_x_hot 1\n"
     . "#define a_y_hot 0\nstatic unsigned char a_bits[] = { 0x05 };", 3, 1],
    ['octal and decimal, commas without spaces', "#define a_width 010\n#define a_height 2\nchar a[] = { 1,255 };",
     8, 2],
    ['endings alone as names', "_width 9 _height 1 char { 1, 2 }", 9, 1],
    ['no closing brace', "#define a_width 2\n#define a_height 1\nchar a[] = { 3", 2, 1],
    ['an obsolete X10 file', "#define a_width 8\n#define a_height 1\nstatic short a_bits[] = { 0x0f };",
     "$FORMAT; looks like it's an obsolete X10 bitmap file"],
    ['text that ends before the brace', "#define a_width 8\n#define a_height 1\nstatic char", $FORMAT],
    ['too few bytes', xbm(16, 2, 1, 2, 3), $FORMAT],
    ['a zero height', xbm(8, 0, 1), $FORMAT],
    ['no width', "#define a_height 1\nchar a[] = { 1 };", $FORMAT],
    ['a size with trailing characters', "#define a_width 8x\n#define a_height 1\nchar a[] = { 1 };", $FORMAT],
    ['a byte that is no number', xbm(8, 1, 'zz'), $FORMAT],
    ['a size that overflows', xbm('99999999999', 1, 1), $FORMAT],
    ['an absurd size', xbm(100000, 100000, 1), $FORMAT],
    ['a word of more than 100 characters', "#define a_width 8\n#define a_height 1\nchar " . ('x' x 101) . " = { 1 };",
     $FORMAT],
);

subtest 'X bitmap text, accepted and refused' => sub {
    for my $case (@texts) {
        my ($name, $text, @expect) = @$case;
        if (@expect == 2) {
            my $img = eval { image('create', 'bitmap', 'xbm', -data => $text) };
            ok($img, $name) or diag $@;
            is_deeply([map { on($img, $_) } 'width', 'height'], \@expect, "$name: its size") if $img;
        } else {
            fails_with(sub { image('create', 'bitmap', 'xbm', -data => $text) }, $expect[0], $name);
        }
    }
    my $file = "$FindBin::Bin/data/image.xbm";
    my $img = image('create', 'bitmap', 'fromfile', -file => $file);
    is_deeply([on($img, 'width'), on($img, 'height')], [5, 2], '-file reads the file');
    my $both = image('create', 'bitmap', 'both', -file => $file, -data => xbm(1, 1, 1));
    is(on($both, 'width'), 1, '-data wins over -file');
    my $missing = "$FindBin::Bin/data/no-such.xbm";
    fails_with(sub { image('create', 'bitmap', 'nofile', -file => $missing) },
               "couldn't read bitmap file \"$missing\": No such file or directory", 'a missing file');
    is(Qv::Probe::image_type_of($interp, 'nofile'), undef, 'leaves no image');
};

subtest 'options and the image command' => sub {
    my $img = image('create', 'bitmap', 'opts', -data => xbm(8, 1, '0x0f'));
    is($img->cget('-foreground'), '#000000', 'the foreground default');
    is($img->cget('-background'), '', 'the background default: transparent');
    is($img->cget('-maskdata') // '', '', 'no mask');
    is($img->cget('fore'), '#000000', 'a prefix, without its dash');
    $img->configure(-foreground => 'red', -background => 'blue');
    is($img->cget('-foreground'), 'red', 'configure sets');
    my @all = $img->configure;
    is_deeply([map { $_->[0] } @all], [qw(-background -data -file -foreground -maskdata -maskfile)],
              'configure lists every option');
    is_deeply([map { $_ // '' } @{ $all[3] }], ['-foreground', '', '', '#000000', 'red'],
              'five items: name, no database names, default, value');
    my @one = $img->configure('-background');
    @one = @{ $one[0] } if @one == 1 && ref $one[0];
    is_deeply([map { $_ // '' } @one], ['-background', '', '', '', 'blue'], 'one option');
    # option => the message of configure, of cget
    my @cases = (
        ['-f', "Bad option `-f'", 'ambiguous option "-f"'],
        ['-ma', "Bad option `-ma'", 'ambiguous option "-ma"'],
        ['-bogus', "Bad option `-bogus'", 'unknown option "-bogus"'],
    );
    for my $case (@cases) {
        my ($option, $configure, $cget) = @$case;
        fails_with(sub { $img->configure($option => 1) }, $configure, "configure $option");
        fails_with(sub { $img->cget($option) }, $cget, "cget $option");
    }
    fails_with(sub { $img->configure(-foreground => 'green', '-background') }, 'value for "-background" missing',
               'a missing value');
    is($img->cget('-foreground'), 'green', 'the options before the error stay applied');
    fails_with(sub { $img->cget }, 'wrong # args: should be "opts cget option"', 'cget without option');
    fails_with(sub { $img->echo }, 'bad option "echo": must be cget or configure', 'another subcommand');
    fails_with(sub { image('create', 'bitmap', 'maskonly', -maskdata => xbm(8, 1, 1)) },
               "can't have mask without bitmap", 'a mask needs a bitmap');
    fails_with(sub { image('create', 'bitmap', 'mismatch', -data => xbm(8, 1, 1), -maskdata => xbm(8, 2, 1, 1)) },
               'bitmap and mask have different sizes', 'a mask of another size');
    $img->configure(-data => xbm(5, 1, 1));
    is(on($img, 'width'), 5, 'new data give a new size');
    Qv::Probe::delete_object($img);
    is(Qv::Probe::image_type_of($interp, 'opts'), undef, 'deleting the image command deletes the image');
};

SKIP: {
    skip 'pixels here are 0x00RRGGBB colours: a TrueColor screen only', 1
        unless Qv::Probe::display_info($main)->{class} == 4;

    # A white pixmap w x h, the image drawn at (dx, dy), its pixels as rows
    # of '.' (white), 'X' (black), 'r' (red).
    sub drawn {
        my ($use, $w, $h, @where) = @_;
        my $p = Qv::Probe::pixmap($main, $w, $h, 24);
        my $g = Qv::Probe::gc_new($main, {foreground => $WHITE});
        Qv::Probe::draw($main, $p, $g, 'fill', 0, 0, $w, $h);
        Qv::Probe::gc_free($main, $g);
        Qv::Probe::image_redraw($use, @where[0 .. 3], $p, @where[4, 5]);
        my %char = ($WHITE => '.', 0 => 'X', 0xff0000 => 'r');
        my @px = Qv::Probe::pixels($p, 0, 0, $w, $h);
        Qv::Probe::free_pixmap($main, $p);
        return [map { join '', map { $char{$_} // '?' } @px[$_ * $w .. $_ * $w + $w - 1] } 0 .. $h - 1];
    }

    subtest 'what a bitmap instance draws' => sub {
        my $img = image('create', 'bitmap', 'pic', -data => xbm(8, 1, '0x0f'));
        my $use = Qv::Probe::image_use($interp, $main, 'pic', 'w1');
        is_deeply(drawn($use, 10, 1, 0, 0, 8, 1, 1, 0), ['.XXXX.....'],
                  'eight by one of 0x0f: the four leftmost pixels, only the set bits without background');
        $img->configure(-background => 'red');
        is_deeply(drawn($use, 10, 1, 0, 0, 8, 1, 1, 0), ['.XXXXrrrr.'], 'a background fills the clear bits');
        $img->configure(-maskdata => xbm(8, 1, '0x3c'));
        is_deeply(drawn($use, 10, 1, 0, 0, 8, 1, 1, 0), ['...XXrr...'], 'a mask limits it to its set bits');
        is_deeply(drawn($use, 10, 1, 3, 0, 3, 1, 0, 0), ['Xrr.......'], 'part of the image, mask following it');
        eval { $img->configure(-maskdata => xbm(8, 2, 1, 1)) };
        is_deeply(drawn($use, 10, 1, 0, 0, 8, 1, 1, 0), ['.XXXXrrrr.'], 'a failed mask leaves the image without one');
        $img->configure(-maskdata => '', -background => '', -file => "$FindBin::Bin/data/image.xbm", -data => '');
        is_deeply(drawn($use, 6, 2, 0, 0, 5, 2, 0, 0), ['XXXX..', 'XX..X.'], 'bits from a file, rows top down');

        my $second = Qv::Probe::image_use($interp, $main, 'pic', 'w2');
        Qv::Probe::image_free($use);
        is_deeply(drawn($second, 6, 2, 0, 0, 5, 2, 0, 0), ['XXXX..', 'XX..X.'],
                  'two uses in one window share an instance: freeing one keeps it for the other');
        Qv::Probe::image_log();
        image('create', 'bitmap', 'pic', -data => xbm(2, 1, 2));
        is_deeply(drawn($second, 3, 1, 0, 0, 2, 1, 0, 0), ['.X.'], 're-created: the use draws the new bits');
        Qv::Probe::image_free($second);
    };

    subtest 'an instance that cannot be made is a background error' => sub {
        image('create', 'bitmap', 'badcolor', -data => xbm(1, 1, 1), -foreground => 'nosuchcolour');
        my @warnings;
        local $SIG{__WARN__} = sub { push @warnings, $_[0] };
        my $use = Qv::Probe::image_use($interp, $main, 'badcolor', 'b1');
        1 while Qv::DoOneEvent(Qv::DONT_WAIT());
        like("@warnings", qr/unknown color name "nosuchcolour".*while configuring image "badcolor"/s,
             'reported with the image name');
        is_deeply(drawn($use, 2, 1, 0, 0, 1, 1, 0, 0), ['..'], 'and the instance draws nothing');
        Qv::Probe::image_free($use);
    };
}

# A word of the image command whose FETCH destroys the application the
# command works in: the command stops there, with nothing read from it.
{
    package DestroysApp;
    sub TIESCALAR { my ($class, $app, $value) = @_; return bless {app => $app, value => $value}, $class }
    sub FETCH { my $self = shift; my $app = delete $self->{app}; $app->destroy if $app; return $self->{value} }
}
subtest 'a word whose FETCH destroys the application' => sub {
    my @cases = (
        ['create photo -width', sub { Qv::image($_[0], 'create', 'photo', -width => $_[1]) }],
        ['create', sub { Qv::image($_[0], 'create', $_[1]) }],
        ['delete', sub { Qv::image($_[0], 'delete', $_[1]) }],
        ['width', sub { Qv::image($_[0], 'width', $_[1]) }],
    );
    for my $case (@cases) {
        my ($what, $call) = @$case;
        my $app = Qv::MainWindow->new;
        tie my $word, 'DestroysApp', $app, 'x';
        ok(!eval { $call->($app, $word); 1 }, "image $what fails");
        like($@, qr/^image command used without a main window/, "image $what: the message");
    }
};

done_testing;
