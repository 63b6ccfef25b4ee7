# Fonts and text layout: X names with wildcards, native names and
# descriptions resolved to actual attributes; metrics consistent with
# measuring; the font command's eight subcommands and their messages;
# named fonts and font objects; PostScript names; and text layouts
# (wrapping, justification, tabs, point-to-char, character boxes,
# distances, intersections, PostScript text) with a fixed-pitch font.
use strict;
use warnings;
use Scalar::Util qw(weaken);
use Test::More;
use FindBin;
use lib "$FindBin::Bin/lib";
use QvTest qw(fails_with);
use Qv;
use Qv::Probe;

my $interp = Qv::Probe::new_interp();
my $main = Qv::Probe::main_window($interp, undef, 'fonts');
Qv::Probe::win_op($main, 'moveresize', 0, 0, 60, 50);
Qv::Probe::win_op($main, 'exist');
my $w = Qv::Probe::font_widget($interp, $main);

sub font { Qv::Probe::font_get($interp, $main, $_[0]) }
sub info { Qv::Probe::font_info($_[0]) }
sub width { Qv::Probe::font_text_width(@_) }
sub font_fails {
    my ($args, $message, $name) = @_;
    local $Test::Builder::Level = $Test::Builder::Level + 1;
    fails_with(sub { Qv::font($w, @$args) }, $message, $name // "@$args");
}

subtest 'the widget defaults resolve, with consistent metrics' => sub {
    for my $name ('10.System Proportional', '10.Courier', '-Adobe-Helvetica-Bold-R-Normal--*-120-*') {
        my $f = font($name);
        my $i = info($f);
        is($i->{name}, $name, "$name: known under its description");
        cmp_ok($i->{ascent}, '>', 0, "$name: an ascent");
        is($i->{linespace}, $i->{ascent} + $i->{descent}, "$name: linespace = ascent + descent");
        is($i->{tabWidth}, 8 * width($f, '0'), "$name: tab width is eight zeros");
        cmp_ok($i->{underlinePos} + $i->{underlineHeight}, '<=', $i->{descent}, "$name: underline within the descent");
        for my $pair (['Hello', ', world'], ['a', 'b'], ['0123', '4567'], ['', 'x']) {
            is(width($f, join('', @$pair)), width($f, $pair->[0]) + width($f, $pair->[1]),
               "$name: widths add up for '@$pair'");
        }
        is(Qv::font($w, 'measure', $name, 'Hello there'), width($f, 'Hello there'),
           "$name: font measure is the width");
        my %m = Qv::font($w, 'metrics', $name);
        is_deeply([@m{qw(-ascent -descent -linespace)}], [@$i{qw(ascent descent linespace)}],
                  "$name: font metrics reports the font's metrics");
    }
    is(info(font('10.Courier'))->{fixed}, 1, 'Courier is fixed-pitch');
    is(info(font('10.System Proportional'))->{fixed}, 0, 'System Proportional is not');
};

subtest 'names and descriptions give actual attributes' => sub {
    # description => family, size, weight, slant
    my @cases = (
        ['10.Courier', 'Courier', 10, 'normal', 'roman'],
        ['12.Helv.bold.italic', 'Helv', 12, 'bold', 'italic'],
        ['-*-helv-bold-i-*-*-*-120-*', 'helv', 12, 'bold', 'italic'],
        ['-Adobe-Helvetica-Bold-R-Normal--*-120-*', 'helvetica', 12, 'bold', 'roman'],
        ['-*-times-bold-i-normal--12-*', 'times', 12, 'bold', 'italic'],
        ['-adobe-times-medium-r-*-12-*', 'times', 12, 'normal', 'roman'], # a field left out
        ['Times 12 {bold italic}', 'times', 12, 'bold', 'italic'],
        ['Times 12 bold italic', 'times', 12, 'bold', 'italic'],
        ['Helvetica 14 italic', 'helvetica', 14, 'normal', 'italic'],
        ['-family Courier -size 10 -weight bold', 'courier', 10, 'bold', 'roman'],
        ['-family Times -size 18', 'times', 18, 'normal', 'roman'],
    );
    for my $case (@cases) {
        my ($name, @want) = @$case;
        my %a = Qv::font($w, 'actual', $name);
        is_deeply([@a{qw(-family -size -weight -slant)}], \@want, "actual of $name");
    }
    is(Qv::font($w, 'actual', '10.Courier', '-size'), 10, 'one attribute by its option');
    my %unknown = Qv::font($w, 'actual', 'nosuchfont');
    is($unknown{-family}, 'fixed', 'an unknown family falls back to the fixed font, without failing');
    # no size (0) is the default size, 12 points, whatever the family
    for my $family (qw(Helvetica Courier Times)) {
        my ($none, $twelve) = map { "-family $family -size $_" } 0, 12;
        is(Qv::font($w, 'actual', $none, '-size'), 12, "$family with no size is made at the default size");
        is_deeply([Qv::font($w, 'metrics', $none)], [Qv::font($w, 'metrics', $twelve)], '... and measures as 12 points');
    }
};

subtest 'the X font emulation behind the names' => sub {
    my ($regular, $bold) = (font('12.Helv'), font('12.Helv.bold'));
    cmp_ok(width($bold, 'Hello, world'), '>', width($regular, 'Hello, world'), 'the bold modifier reaches PM');
    cmp_ok(info(font('24.Helv'))->{linespace}, '>', info(font('8.Helv'))->{linespace}, 'sizes select image fonts');
    cmp_ok(info(font('-*-helvetica-medium-r-*-*-*-240-*'))->{linespace}, '>',
           info(font('-*-helvetica-medium-r-*-*-*-100-*'))->{linespace}, 'point sizes scale outline fonts');
    my $a = font('8.Courier');
    my $fid = info($a)->{fid};
    Qv::Probe::font_free($a);
    is(info(font('14.Courier'))->{fid}, $fid, 'the last font id handed out is given back when freed');
    my ($c1, $c2) = (font('10.Courier'), font('10.Courier'));
    is($c1, $c2, 'one description, one shared font');
    cmp_ok(info($c1)->{refCount}, '>=', 2, 'counted once per get');
    isnt(font('10.courier'), $c1, 'the cache keys on the exact text');
    my @families = Qv::font($w, 'families');
    for my $family ('courier', 'helvetica', 'times', 'system proportional', 'times new roman') {
        ok((grep { $_ eq $family } @families), "families lists $family");
    }
    my %seen;
    is(scalar(grep { $seen{$_}++ } @families), 0, 'each family once');

    my @filled;
    for my $n (1 .. 300) {
        push @filled, font("10.Courier.bold" . ('.italic' x ($n % 2)) . (' ' x $n));
        last if info($filled[-1])->{fid} == 0;
    }
    is(info($filled[-1])->{fid}, 0, 'a full table of logical fonts gives the default font');
    is(info($filled[-2])->{fid}, 254, 'after ids up to 254');
    my $first = info($filled[0])->{fid};
    Qv::Probe::font_free($_) for reverse @filled;
    is(info(font('8.Courier.bold'))->{fid}, $first, 'freed from the top, every id comes back');
};

subtest 'measuring with limits and flags' => sub {
    my $f = font('10.Courier');
    my $c = width($f, 'a');
    my ($WHOLE, $ONE, $PARTIAL) = (1, 2, 4);
    # text, limit, flags => count, width
    my @cases = (
        ['ab cd', 0, 0, 5, 5 * $c],
        ['ab cd', 4 * $c, 0, 4, 4 * $c],
        ['ab cd', 4 * $c, $WHOLE, 2, 2 * $c],
        ['ab cd', 4 * $c + 1, $PARTIAL, 5, 5 * $c],
        ['ab cd', 5 * $c, $WHOLE, 5, 5 * $c],
        ['abcdef', 2 * $c, $WHOLE | $ONE, 2, 2 * $c],
        ['abcdef', int($c / 2), $WHOLE | $ONE, 1, $c],
        ['abcdef', int($c / 2), 0, 0, 0],
        ['', 10, 0, 0, 0],
    );
    for my $case (@cases) {
        my ($text, $limit, $flags, @want) = @$case;
        is_deeply([Qv::Probe::font_measure($f, $text, $limit, $flags)], \@want,
                  "'$text' in $limit pixels, flags $flags");
    }
    # control and missing characters measure as their backslash sequences
    for my $case (["\t", '\\t'], ["\n", '\\n'], ["\x1b", '\\x1b'], ["\x7f", '\\x7f'], ["\x01", '\\x01']) {
        is(width($f, $case->[0]), width($f, $case->[1]), "a control character measures as $case->[1]");
    }
};

subtest 'the font command and its messages' => sub {
    my @cases = (
        [[], 'wrong # args: should be "font option ?arg?"'],
        [['bogus'], 'bad option "bogus": must be actual, configure, create, delete, families, measure, metrics, or names'],
        [['actual'], 'wrong # args: should be "font actual font ?-displayof window? ?option?"'],
        [['actual', '10.Courier', '-size', 'x'], 'wrong # args: should be "font actual font ?-displayof window? ?option?"'],
        [['actual', '10.Courier', '-Size'], 'bad option "-Size": must be -family, -size, -weight, -slant, -underline, or -overstrike'],
        [['actual', '10.Courier', '-displayof'], 'value for "-displayof" missing'],
        [['metrics', '10.Courier', '-x'], 'bad metric "-x": must be -ascent, -descent, -linespace, or -fixed'],
        [['measure', '10.Courier'], 'wrong # args: should be "font measure font ?-displayof window? text"'],
        [['families', 'x'], 'wrong # args: should be "font families ?-displayof window?"'],
        [['names', 'x'], 'wrong # args: should be "font names"'],
        [['configure'], 'wrong # args: should be "font configure fontname ?options?"'],
        [['configure', 'nope'], 'named font "nope" doesn\'t exist'],
        [['delete'], 'wrong # args: should be "font delete fontname ?fontname ...?"'],
        [['delete', 'nope'], 'named font "nope" doesn\'t exist'],
        [['create', 'f', '-family', 'Times', '-size'], 'missing value for "-size" option'],
        [['create', 'f', '-Family', 'Times'], 'bad option "-Family": must be -family, -size, -weight, -slant, -underline, or -overstrike'],
        [['create', 'f', '-weight', 'heavy'], 'bad -weight value "heavy": must be normal, bold, medium, book, light, demi, demibold'],
        [['create', 'f', '-slant', 'upright'], 'bad -slant value "upright": must be roman, italic, r, i, o'],
        [['actual', 'Times 12 bold wide'], 'unknown font style "wide"'],
        [['actual', ''], 'font "" doesn\'t exist'],
        [['actual', '-family Times -size'], 'missing value for "-size" option'],
    );
    font_fails(@$_) for @cases;
    is(Qv::font($w, 'metrics', '10.Courier', '-fix'), 1, 'metric names by unique prefix');
    is(Qv::font($w, 'meas', '10.Courier', 'ab'), 2 * width(font('10.Courier'), 'a'), 'subcommands by unique prefix');
    is(Qv::font($w, 'measure', '10.Courier', -displayof => '.', 'abc'), 3 * width(font('10.Courier'), 'a'),
       'measure with -displayof');
    is(scalar(() = Qv::font($w, 'actual', '10.Courier')), 12, 'actual gives six pairs');
};

subtest 'named fonts and font objects' => sub {
    my $f1 = Qv::font($w, 'create', -family => 'Helvetica', -size => 10);
    my $f2 = Qv::font($w, 'create');
    is(ref($f1), 'Qv::Font', 'create gives a font object');
    is_deeply(["$$f1", "$$f2"], ['font1', 'font2'], 'generated names from font1 up');
    is(Qv::Probe::font_object($interp, 'font1'), $f1, 'one font object per name');
    is_deeply([sort map { $$_ } Qv::font($w, 'names')], ['font1', 'font2'], 'names lists the font objects');
    font_fails(['create', 'font1'], 'font "font1" already exists');
    is_deeply([Qv::font($w, 'configure', 'font1', '-size')], [10], 'configure reads one attribute');

    my $font = font('font1');
    my $before = info($font);
    Qv::font($w, 'configure', 'font1', -size => 24, -weight => 'bold');
    my $after = info($font);
    is($after->{weight}, 1, 'a configured named font rebuilds its fonts in place');
    cmp_ok($after->{linespace}, '>', $before->{linespace}, 'the rebuilt font is larger');
    is($after->{tabWidth}, 8 * width($font, '0'), 'the rebuild recomputes the tab width');
    cmp_ok($after->{underlinePos} + $after->{underlineHeight}, '<=', $after->{descent}, 'and the underline');

    Qv::font($w, 'delete', 'font1');
    is_deeply([map { $$_ } Qv::font($w, 'names')], ['font2'], 'a deleted font in use leaves the names');
    font_fails(['configure', 'font1'], 'named font "font1" doesn\'t exist');
    is(info($font)->{size}, 24, 'its fonts live on');
    is(${ Qv::font($w, 'create', 'font1', -size => 8) }, 'font1', 'creating it again revives it');
    is(info($font)->{size}, 8, 'and rebuilds the fonts made from it');
    Qv::font($w, 'delete', 'font2');
    is_deeply([map { $$_ } Qv::font($w, 'names')], ['font1'], 'an unused named font goes at once');

    my $obj = Qv::Probe::font_object($interp, '10.Courier');
    my $core = Qv::Probe::font_of_object($obj);
    ok($core, 'a font object gets its core font when first needed');
    is(Qv::Probe::font_of_object($obj), $core, 'and keeps it');
    is(Qv::font($obj, 'measure', 'ab'), 2 * width(font('10.Courier'), 'a'), 'a font object answers the command');
    my %a = Qv::font($obj, 'actual');
    is($a{-family}, 'Courier', 'actual of a font object');
    my $name = 'PS:';
    is(Qv::Font::PostscriptFontName($obj, $name), 10, 'PostscriptFontName gives the size');
    is($name, 'PS:Courier', 'and appends to the caller\'s scalar');
    eval { Qv::Font::PostscriptFontName('plain', $name) };
    like($@, qr/^plain is not a Qv Font/, 'a plain value is no font');

    my $other = Qv::Probe::new_interp();
    my $dying = Qv::Probe::main_window($other, undef, 'dying');
    my $held = Qv::Probe::font_object($other, '10.Courier');
    ok(Qv::Probe::font_of_object($held), 'a font object of another application');
    Qv::Probe::win_op($dying, 'destroy');
    is(Qv::Probe::font_of_object($held), 0, 'its main window gone, it gets no font again');
    isnt(Qv::Probe::font_object($other, '10.Courier'), $held, 'and its interpreter forgot its font objects');
};

subtest 'a failed configure changes nothing; a deleted name leaves nothing' => sub {
    Qv::font($w, 'create', 'mine', -size => 12);
    my $font = font('mine');
    font_fails(['configure', 'mine', -weight => 'bold', -size => 'big'], "'big' isn't numeric");
    # sizes past what a font can be give the largest font there is
    for my $size (2**31 - 1, -2**31, 1e9, 2**31, -2**31 - 1, 2**40, 1e308, 'inf', ~0) {
        my $big = Qv::font($w, 'create', -size => $size);
        my $actual = Qv::font($w, 'actual', $big, '-size');
        ok($actual > 0 && $actual <= 32767, "a font of size $size is made at $actual points");
        cmp_ok(Qv::font($w, 'measure', $big, 'abc'), '>', 0, '... and measures text');
    }
    font_fails(['configure', 'mine', -size => 'nan'], 'integer "nan" is out of range');
    is_deeply({Qv::font($w, 'configure', 'mine')}->{-weight}, 'normal', 'the pairs before the bad one are not applied');
    is_deeply([Qv::font($w, 'configure', 'mine', '-size')], [12], 'nor is the bad one');
    is_deeply([@{info($font)}{qw(weight size)}], [0, 12], 'the fonts made from it still match it');
    Qv::Probe::font_free($font);
    Qv::font($w, 'delete', 'mine');

    my $object = Qv::font($w, 'create', 'fleeting');
    weaken(my $weak = $object);
    undef $object;
    Qv::font($w, 'delete', 'fleeting');
    is($weak, undef, 'deleting a named font lets go of its font object');
};

subtest 'font tables deleted while fonts are held' => sub {
    my $other = Qv::Probe::new_interp();
    my $app = Qv::Probe::main_window($other, undef, 'held');
    my $held = Qv::Probe::font_get($other, $app, '10.Courier');
    open(my $saved, '>&', \*STDERR) or die;
    my $file = "/tmp/qv-fonts-$$.err";
    open(STDERR, '>', $file) or die;
    my $ok = eval { Qv::Probe::font_pkg_free($app); 1 };
    1 while Qv::DoOneEvent(Qv::DONT_WAIT());
    open(STDERR, '>&', $saved) or die;
    open(my $in, '<', $file) or die;
    my $text = do { local $/; <$in> };
    unlink $file;
    ok($ok, 'no abort');
    like($text, qr/^QvFontPkgFree: font "10\.Courier" still in use$/m, 'a warning names the font still held');
    is(info($held)->{name}, '10.Courier', 'the held font stays usable');
    Qv::Probe::font_free($held);
    my $again = Qv::Probe::font_get($other, $app, '10.Courier');
    isnt($again, undef, 'the application gets new tables on its next font');
    is(info($again)->{refCount}, 1, 'with a fresh cache');
    Qv::Probe::font_free($again);
    Qv::Probe::win_op($app, 'destroy');
};

subtest 'an application ended from a widget\'s callback names no font' => sub {
    require Qv::TList;
    my $app = Qv::MainWindow->new;
    # the list holds fonts until its record goes, after its scroll command
    # has ended the application
    my $list = $app->Create('tlist', '.l');
    $list->configure(-yscrollcommand => sub { eval { $app->destroy } });
    $list->pack;
    open(my $saved, '>&', \*STDERR) or die;
    my $file = "/tmp/qv-fonts-$$.err";
    open(STDERR, '>', $file) or die;
    1 while Qv::DoOneEvent(Qv::DONT_WAIT());
    open(STDERR, '>&', $saved) or die;
    open(my $in, '<', $file) or die;
    my $text = do { local $/; <$in> };
    unlink $file;
    ok(!eval { Qv::winfo($app, 'exists') }, 'the scroll command ended the application');
    is($text, '', 'no font is named: each went with its holder before the idle report');

    # a child's destruction runs a binding that ends the application while
    # the child still holds its font
    $app = Qv::MainWindow->new;
    my $outer = $app->Frame;
    my $inner = $outer->Label(-text => 'held');
    $inner->bind('<Destroy>', sub { $app->destroy });
    open(STDERR, '>', $file) or die;
    $inner->destroy;
    1 while Qv::DoOneEvent(Qv::DONT_WAIT());
    open(STDERR, '>&', $saved) or die;
    open($in, '<', $file) or die;
    $text = do { local $/; <$in> };
    unlink $file;
    ok(!eval { Qv::winfo($app, 'exists') }, 'the child\'s <Destroy> binding ended the application');
    is($text, '', '... and no font is named');
};

subtest 'PostScript names' => sub {
    # description => name, size
    my @cases = (
        ['Times 12 bold', 'Times-Bold', 12],
        ['Times 10', 'Times-Roman', 10],
        ['Times 10 italic', 'Times-Italic', 10],
        ['Helvetica 10 italic', 'Helvetica-Oblique', 10],
        ['Helvetica 10 bold italic', 'Helvetica-BoldOblique', 10],
        ['Courier 10', 'Courier', 10],
        ['-family {Courier New} -size 9 -slant italic', 'Courier-Oblique', 9],
        ['-family Arial -size 11', 'Helvetica', 11],
        ['12.Helv.bold', 'Helv-Bold', 12],
        ['10.System Proportional', 'SystemProportional', 10],
    );
    for my $case (@cases) {
        my ($desc, @want) = @$case;
        is_deeply([Qv::Probe::font_ps_name(font($desc), '')], \@want, "PostScript name of $desc");
    }
};

subtest 'text layout' => sub {
    my $f = font('10.Courier');
    my $i = info($f);
    my ($c, $L, $asc, $tab) = (width($f, 'a'), $i->{linespace}, $i->{ascent}, $i->{tabWidth});
    my ($LEFT, $RIGHT, $CENTER) = (0, 1, 2);
    my @layouts;
    my $lay = sub { my @r = Qv::Probe::layout_new($f, @_); push @layouts, $r[0]; @r };
    my $box = sub { [Qv::Probe::layout_bbox(@_)] };

    # text, wrap, justify, flags => width, height
    my @sizes = (
        ['word', 0, $LEFT, 0, 4 * $c, $L],
        ["word\n", 0, $LEFT, 0, 4 * $c, 2 * $L],
        ['', 0, $LEFT, 0, 0, $L],
        ["ab\nabcdef", 0, $LEFT, 0, 6 * $c, 2 * $L],
        ['aaa bbb ccc', 8 * $c, $LEFT, 0, 7 * $c, 2 * $L],
        ['aaa bbb ccc', 3 * $c, $LEFT, 0, 3 * $c, 3 * $L],
        ['abcdefgh', 3 * $c, $LEFT, 0, 3 * $c, 3 * $L],
        ["a\nb", 0, $LEFT, 0x10, 4 * $c, $L], # the newline shows as \n
    );
    for my $case (@sizes) {
        my ($text, $wrap, $justify, $flags, @want) = @$case;
        my (undef, @size) = $lay->($text, $wrap, $justify, $flags);
        (my $shown = $text) =~ s/\n/\\n/g;
        is_deeply(\@size, \@want, "size of '$shown' wrapped at $wrap");
    }

    my ($tabbed) = $lay->("a\tb", 0, $LEFT, 0);
    is($box->($tabbed, 2)->[0], $tab, 'a tab moves to the next tab stop');
    is_deeply($box->($tabbed, 1), [$c, 0, $tab - $c, $L], 'the tab itself spans to the stop');
    my ($ignored) = $lay->("a\tb", 0, $LEFT, 0x8);
    is($box->($ignored, 2)->[0], 3 * $c, 'ignored tabs are characters, shown as \t');

    my ($wrapped) = $lay->('aaa bbb ccc', 8 * $c, $LEFT, 0);
    is_deeply($box->($wrapped, 8), [0, $L, $c, $L], 'the wrapped word starts the second line');
    for my $case ([$CENTER, 2 * $c], [$RIGHT, 4 * $c], [$LEFT, 0]) {
        my ($j) = $lay->("ab\nabcdef", 0, $case->[0], 0);
        is($box->($j, 0)->[0], $case->[1], "justify $case->[0] moves the short line by $case->[1]");
        is($box->($j, 3)->[0], 0, "justify $case->[0] leaves the widest line");
    }

    my @lines = map { 'x' x ($_ % 3 + 1) } 0 .. 119;
    my ($tall, $tw, $th) = $lay->(join("\n", @lines), 0, $RIGHT, 0);
    is_deeply([$tw, $th], [3 * $c, 120 * $L], 'a layout of 120 lines');
    my ($index, @starts) = (0);
    for my $line (@lines) {
        push @starts, $box->($tall, $index)->[0];
        $index += length($line) + 1;
    }
    is_deeply(\@starts, [map { 3 * $c - length($_) * $c } @lines], 'every one of the 120 lines is justified');
    my ($tabs) = $lay->("a\t" x 60, 0, $LEFT, 0);
    is_deeply([map { $box->($tabs, 2 * $_)->[0] } 0, 1, 30, 59], [map { $_ * $tab } 0, 1, 30, 59],
              'a line of 120 chunks');
    my ($blanks) = $lay->('ab   cd', 4 * $c, $LEFT, 0);
    is_deeply($box->($blanks, 5), [0, $L, $c, $L], 'blanks at a wrap stay on the first line');
    is(Qv::Probe::layout_point($blanks, 100 * $c, 0), 4, 'right of a wrapped line: its last blank');

    my ($empty) = $lay->('', 0, $LEFT, 0);
    is_deeply($box->($empty, 0), [0, 0, 0, $L], 'an empty layout has one empty box');
    my ($abc) = $lay->('abc', 0, $LEFT, 0);
    is_deeply($box->($abc, 1), [$c, 0, $c, $L], 'a character box');
    is_deeply($box->($abc, 3), [3 * $c, 0, 0, $L], 'just after the text: width 0');
    is_deeply($box->($abc, 4), [], 'one past that: none');
    is_deeply($box->($abc, -1), [], 'negative: none');

    my ($two) = $lay->("abc\ndef", 0, $LEFT, 0);
    # x, y => index
    for my $case ([0, -1, 0], [0, 0, 0], [$c + 1, 0, 1], [3 * $c - 1, 1, 2], [100 * $c, 0, 3], [0, $L, 4],
                  [$c + 1, $L + 1, 5], [100 * $c, $L, 7], [0, 10 * $L, 7]) {
        is(Qv::Probe::layout_point($two, $case->[0], $case->[1]), $case->[2], "point ($case->[0], $case->[1])");
    }

    # x, y => distance
    for my $case ([1, 1, 0], [3 * $c + 10, 1, 11], [-3, -4, 5]) {
        is(Qv::Probe::layout_distance($abc, $case->[0], $case->[1]), $case->[2], "distance from ($case->[0], $case->[1])");
    }
    is(Qv::Probe::layout_distance($abc, 1, $L + 4), 5, 'distance below the text counts from the last row');
    is(Qv::Probe::layout_distance($abc, -2**31, -2**31), 2**31 - 1, 'a point at the far corner of the range is as far as can be');

    # x, y, width, height => 1 inside, -1 outside, 0 overlapping
    for my $case ([-1, -1, 3 * $c + 2, $L + 2, 1], [100, 100, 10, 10, -1], [0, 0, $c, $L, 0], [-10, -10, 5, 5, -1],
                  [5, -1, 2**31 - 1, $L + 2, 0], [-2**31, -1, 2**31 - 1, $L + 2, -1]) {
        is(Qv::Probe::layout_intersect($abc, @$case[0 .. 3]), $case->[4], "rectangle (@$case[0..3])");
    }

    # text => PostScript
    for my $case (['a(b', "(a\\050b)\n"], ["a\tb\nc", "(a\\tb)\n(c)\n"], ["\xe9\\", "(\\351\\134)\n"],
                  ['', "()\n"], ['x' x 200, '(' . ('x' x 200) . ")\n"]) {
        my ($ps) = $lay->($case->[0], 0, $LEFT, 0);
        (my $shown = substr($case->[0], 0, 10)) =~ s/[^ -~]/?/g;
        is(Qv::Probe::layout_ps($interp, $ps), $case->[1], "PostScript of '$shown'");
    }
    Qv::Probe::layout_free($_) for @layouts;
};

subtest 'text is drawn where measuring says' => sub {
    plan skip_all => 'pixels here are 0x00RRGGBB colours: a TrueColor screen only'
        unless Qv::Probe::display_info($main)->{class} == 4;
    my ($W, $H, $WHITE) = (200, 40, 0xffffff);
    my $fill = Qv::Probe::gc_new($main, {foreground => $WHITE});
    my $canvas = sub {
        my $p = Qv::Probe::pixmap($main, $W, $H, 24);
        Qv::Probe::draw($main, $p, $fill, 'fill', 0, 0, $W, $H);
        return $p;
    };
    my $picture = sub { my @p = Qv::Probe::pixels($_[0], 0, 0, $W, $H); Qv::Probe::free_pixmap($main, $_[0]); \@p };
    my $ink = sub { my ($p) = @_; [grep { $p->[$_] != $WHITE } 0 .. $#$p] };
    for my $name ('10.Courier', '10.System Proportional', '-Adobe-Helvetica-Bold-R-Normal--*-120-*') {
        my $f = font($name);
        my $i = info($f);
        my $gc = Qv::Probe::gc_new($main, {foreground => 0, font => $i->{fid}});
        my ($x0, $base) = (3, 25);
        for my $text ('Hello, World', 'iiWWmm', "tab\there") {
            my $whole = $canvas->();
            Qv::Probe::draw_chars($main, $whole, $gc, $f, $text, $x0, $base);
            my $one = $picture->($whole);
            my $pieces = $canvas->();
            my $k = int(length($text) / 2);
            Qv::Probe::draw_chars($main, $pieces, $gc, $f, substr($text, 0, $k), $x0, $base);
            Qv::Probe::draw_chars($main, $pieces, $gc, $f, substr($text, $k), $x0 + width($f, substr($text, 0, $k)),
                                  $base);
            is_deeply($picture->($pieces), $one, "$name: '$text' in two pieces placed by measuring is the same text");
            my @lit = @{ $ink->($one) };
            ok(@lit, "$name: '$text' draws ink");
            my $end = $x0 + width($f, $text);
            is(scalar(grep { my ($x, $y) = ($_ % $W, int($_ / $W)); $x < $x0 || $x >= $end
                             || $y < $base - $i->{ascent} || $y >= $base + $i->{descent} } @lit), 0,
               "$name: '$text' stays inside its measured box");
        }
        Qv::Probe::gc_free($main, $gc);
    }
    my $f = font('10.Courier');
    my $i = info($f);
    my $gc = Qv::Probe::gc_new($main, {foreground => 0, font => $i->{fid}});
    for my $case (["a\tb", 'a\\tb'], ["\x1b", '\\x1b']) {
        my @pictures = map {
            my $p = $canvas->();
            Qv::Probe::draw_chars($main, $p, $gc, $f, $_, 2, 25);
            $picture->($p);
        } @$case;
        is_deeply($pictures[0], $pictures[1], "a control character is drawn as $case->[1]");
    }
    my $far = $canvas->();
    Qv::Probe::draw_chars($main, $far, $gc, $f, 'far away', 40000, 25);
    is(scalar(@{ $ink->($picture->($far)) }), 0, 'a run starting beyond the coordinate range draws nothing');

    my ($layout) = Qv::Probe::layout_new($f, 'abc', 0, 0, 0);
    my $by_layout = $canvas->();
    Qv::Probe::draw_layout($main, $by_layout, $gc, $layout, 4, 2, 0, -1);
    my $by_chars = $canvas->();
    Qv::Probe::draw_chars($main, $by_chars, $gc, $f, 'abc', 4, 2 + $i->{ascent});
    is_deeply($picture->($by_layout), $picture->($by_chars), 'a layout is drawn from its top-left corner');
    my $under = $canvas->();
    Qv::Probe::underline_layout($main, $under, $gc, $layout, 4, 2, 1);
    my $c = width($f, 'a');
    my @bar = map { ($_ % $W) . ',' . int($_ / $W) } @{ $ink->($picture->($under)) };
    my $row = 2 + $i->{ascent} + $i->{underlinePos};
    is_deeply(\@bar, [map { my $y = $_; map { "$_,$y" } 4 + $c .. 4 + 2 * $c - 1 } $row .. $row + $i->{underlineHeight} - 1],
              'the underline lies under the one character');
    my $none = $canvas->();
    Qv::Probe::underline_layout($main, $none, $gc, $layout, 4, 2, $_) for -1, 3;
    is(scalar(@{ $ink->($picture->($none)) }), 0, 'no underline outside the text');
    Qv::Probe::layout_free($layout);
    Qv::Probe::gc_free($main, $_) for $gc, $fill;
};

done_testing();
