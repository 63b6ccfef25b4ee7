# Photo images (Qv::Photo): options and configuration, the image
# command's words, usages and messages, storing and reading pixels (put,
# get, copy, data), PPM files made by netpbm and by hand, the size limits,
# and what an instance draws on the TrueColor screen: exact colours, gamma,
# a small palette dithered, clipped to the pixels ever stored.
use strict;
use warnings;
use File::Temp qw(tempdir);
use Test::More;
use Qv;
use Qv::Photo;
use Qv::Probe;
use QvTest qw(letter_rows letter_grid write_file error_of);

my $interp = Qv::Probe::new_interp();
my $main = Qv::Probe::main_window($interp, undef, 'photos');
Qv::Probe::win_op($main, 'moveresize', 0, 0, 60, 50);
Qv::Probe::win_op($main, 'exist');
my $caller = Qv::Probe::new_object($interp, 'caller');
my $dir = tempdir(CLEANUP => 1);

# A new photo image; its object is a Qv::Photo.
sub photo { return (Qv::image($caller, 'create', 'photo', @_))[0] }

sub fails_with {
    my ($code, $message, $name) = @_;
    eval { $code->(); 1 } and return fail("$name: no error");
    like($@, qr/^\Q$message\E at /, $name);
}

sub size { return $_[0]->width . 'x' . $_[0]->height }
sub file_of { return write_file("$dir/$_[0]", $_[1]) }

subtest 'options, defaults and configuration' => sub {
    my $p = photo('opts');
    is(ref $p, 'Qv::Photo', 'a photo image object is a Qv::Photo');
    is($p->type, 'photo', 'of type photo');
    my @specs = $p->configure;
    is_deeply([map { $_->[0] } @specs], [qw(-data -format -file -gamma -height -palette -width)], 'the options in order');
    is_deeply([map { $_->[3] // 'none' } @specs], [qw(none none none 1 0 none 0)], 'their defaults');
    for my $case ([0, 1], [-2, 1], ['inf', 1], [2.5, 2.5]) {
        $p->configure(-gamma => $case->[0]);
        is($p->cget('-gamma'), $case->[1], "-gamma $case->[0] is kept as $case->[1]");
    }
    for my $nan ('nan', '-nan', 9**9**9 / 9**9**9) {
        fails_with(sub { $p->configure(-gamma => $nan) }, "'$nan' isn't numeric", "-gamma $nan is refused");
        is($p->cget('-gamma'), 2.5, '... and the gamma in force kept');
    }
    $p->put(letter_rows('rgb|ycm'));
    is(size($p), '3x2', '-width and -height 0: the size follows the data');
    $p->configure(-width => 2);
    is_deeply([size($p), letter_grid($p)], ['2x2', 'rg|yc'], '-width 2 cuts the image and keeps what still fits');
    $p->put(letter_rows('www'), -to => 0, 0);
    is(letter_grid($p), 'ww|yc', 'a put wider than the declared width is cut');
    $p->configure(-width => 0);
    is(letter_grid($p), 'ww|yc', 'undeclaring keeps the size (nothing grows it)');
    $p->configure(-file => '', -data => '', -format => '');
    is_deeply([map { scalar $p->cget($_) } qw(-file -data -format)], [undef, undef, undef], 'empty values are no values');
    fails_with(sub { $p->configure(-width => 40000) },
               'photo size 40000 x 2 is too large (at most 32767 a side and 268435456 pixels)',
               'a declared size past the limit fails');
    is_deeply([$p->cget('-width'), size($p)], [0, '2x2'], 'and changes nothing');
    like(eval { $p->configure(-width => 20000, -height => 20000); 1 } ? '' : $@, qr/^photo size 20000 x 20000 is too large/,
         'so does one past the pixel count');
    $p->delete;
};

subtest 'subcommand words and messages' => sub {
    my $p = photo('words', -width => 2, -height => 2);
    my $must = 'must be blank, cget, configure, copy, get, put, read, redither, or write';
    my $should = 'wrong # args: should be "words';
    my @errors = (
        [['c'], qq{bad option "c": $must}],
        [['co'], qq{bad option "co": $must}],
        [['re'], qq{bad option "re": $must}],
        [['bogus'], qq{bad option "bogus": $must}],
        [['blank', 1], qq{$should blank"}],
        [['cget'], qq{$should cget option"}],
        [['get', 1], qq{$should get x y"}],
        [['redither', 1], qq{$should redither"}],
        [['copy'], qq{$should copy source-image ?-from x1 y1 x2 y2? ?-to x1 y1 x2 y2? ?-zoom x y? ?-subsample x y?"}],
        [['put'], qq{$should put data ?-format format? ?-to x1 y1 x2 y2?"}],
        [['read'], qq{$should read fileName ?-format format-name? ?-from x1 y1 x2 y2? ?-to x y? ?-shrink?"}],
        [['write'], qq{$should write fileName ?-format format-name??-from x1 y1 x2 y2?"}],
        [['data', 'x'], qq{$should data ?-format format-name??-from x1 y1 x2 y2?"}],
        [['put', 'red', -zoom => 1], 'unrecognized option "-zoom": must be -format, or -to'],
        [['read', 'f', -s => 1], 'unrecognized option "-s": must be -format, -from, -shrink, or -to'],
        [['copy', 'words', -format => 1], 'unrecognized option "-format": must be -from, -shrink, -subsample, -to, or -zoom'],
        [['data', -to => 1], 'unrecognized option "-to": must be -background, -format, -from, or -grayscale'],
        [['copy', 'words', '-from'], 'the "-from" option requires one to four integer values'],
        [['copy', 'words', '-zo'], 'the "-zo" option requires one or two integer values'],
        [['copy', 'words', -from => -1], 'value(s) for the -from option must be non-negative'],
        [['copy', 'words', -to => 1, -2], 'value(s) for the -to option must be non-negative'],
        [['copy', 'words', -zoom => 0], 'value(s) for the -zoom option must be positive'],
        [['data', '-format'], 'the "-format" option requires a value'],
        [['data', '-background'], 'the "-background" option requires a value'],
        [['copy', 'nosuch'], 'image "nosuch" doesn\'t exist or is not a photo image'],
        [['copy', 'words', -from => 3, 0], 'coordinates for -from option extend outside source image'],
        [['copy', 'words', -from => 0, 0, 1, 3], 'coordinates for -from option extend outside source image'],
        [['data', -from => 0, 0, 3, 1], 'coordinates for -from option extend outside image'],
        [['get', 2, 0], 'words get: coordinates out of range'],
        [['get', 0, -1], 'words get: coordinates out of range'],
        [['get', 2**32, 0], 'integer "4294967296" is out of range'],
        [['get', 0, 2**63], 'integer "9.22337203685478e+18" is out of range'],
        [['get', 'nan', 0], 'integer "nan" is out of range'],
        [['copy', 'words', -zoom => 2**31], 'integer "2147483648" is out of range'],
        [['copy', 'words', -subsample => -2**31 - 1], 'integer "-2147483649" is out of range'],
        [['copy', 'words', -from => 0, 0, 2**32 + 1, 1], 'integer "4294967297" is out of range'],
        [['put', 'red', -to => 2**32], 'integer "4294967296" is out of range'],
        [['data', -format => 'ppm'], 'image string format "ppm" is not supported'],
        [['write', "$dir/w", -format => 'gi'], 'image file format "gi" is unknown'],
        [['put', 'x', -format => 'ppm'], '-data option isn\'t supported for PPM images'],
        [['put', 'x', -format => 'jpeg'], 'image format "jpeg" is not supported'],
        [['put', 'nocolour'], 'can\'t parse color "nocolour"'],
        [['read', "$dir/none"], "Cannot open '$dir/none' in mode 'r'"],
    );
    Qv::EnterMethods('Qv::Photo', __FILE__, qw(c co re bogus cg con f red)); # other words, as methods
    for my $case (@errors) {
        my ($args, $message) = @$case;
        my ($word, @rest) = @$args;
        fails_with(sub { $p->$word(@rest) }, $message, "@$args");
    }
    is($p->cg('-width'), 2, 'cg is cget');
    is(scalar(my @specs = $p->con), 7, 'con is configure');
    is_deeply([$p->f], [qw(BMP XPM XBM GIF PPM)], 'f is formats: the built-in formats in lookup order');
    ok(eval { $p->red; 1 }, 'red is redither');
    $p->delete;
};

subtest 'put and get' => sub {
    my @cases = (
        ['r', [-to => 0, 0, 3, 2], [], 'rrr|rrr', 'one pixel fills the area'],
        ['rg|by', [-to => 0, 0, 3, 3], [], 'rgr|byb|rgr', 'a block repeats over the area'],
        ['rg|by', [-to => 1, 1], [], '...|.rg|.by', 'a corner places the block and grows the image'],
        ['rgb', [-to => 1, 0], [-width => 3], '.rg', 'a declared width cuts the block'],
        ['rgb|ycm', [], [-height => 1], 'rgb', 'so does a declared height'],
    );
    for my $case (@cases) {
        my ($data, $options, $config, $want, $name) = @$case;
        my $p = photo(@$config);
        $p->put(letter_rows($data), @$options);
        is(letter_grid($p), $want, $name);
        $p->delete;
    }
    my $p = photo();
    $p->put(letter_rows('rg'));
    is_deeply([$p->get(1, 0)], [0, 255, 0], 'get answers red, green and blue');
    eval { $p->put([['red', 'green'], ['blue']]) };
    is(letter_grid($p), 'rg', 'a ragged colour list stores nothing');
    $p->put([]);
    is(letter_grid($p), 'rg', 'an empty list stores nothing');
    $p->put(letter_rows('y'), -to => 3, 1);
    is_deeply([size($p), [$p->get(2, 0)]], ['4x2', [0, 0, 0]], 'a pixel never stored reads 0 0 0');
    $p->blank;
    is_deeply([size($p), letter_grid($p)], ['4x2', '....|....'], 'blank clears the pixels and keeps the size');
    fails_with(sub { $p->put(letter_rows('r'), -to => 0, 0, 40000, 1) },
               'photo size 40000 x 2 is too large (at most 32767 a side and 268435456 pixels)', 'a put past the limit fails');
    is(size($p), '4x2', 'and leaves the image');
    $p->delete;
};

subtest 'copy' => sub {
    my $src = photo('src');
    $src->put(letter_rows('rgb|ycm'));
    my @cases = (
        [[], 'rgb|ycm', 'the whole source'],
        [[-from => 1, 0, 3, 2], 'gb|cm', '-from a rectangle'],
        [[-from => 2, 1], 'm', '-from a corner: to the source\'s end'],
        [[-to => 1, 1], '....|.rgb|.ycm', '-to a corner'],
        [[-from => 0, 0, 2, 1, -to => 0, 0, 5, 2], 'rgrgr|rgrgr', '-to an area repeats the block'],
        [[-zoom => 2, 1], 'rrggbb|yyccmm', '-zoom'],
        [[-from => 0, 0, 1, 1, -zoom => 3], 'rrr|rrr|rrr', '-zoom 3 repeats a pixel'],
        [[-subsample => 2], 'rb', '-subsample 2: every other pixel and row'],
        [[-subsample => 2, 1], 'rb|ym', 'every other column'],
        [[-subsample => -1, 1], 'bgr|mcy', '-subsample -1 mirrors'],
        [[-subsample => -2, -1], 'my|br', 'negative on both axes: mirrored both ways'],
        [[-from => 0, 0, 2, 1, -zoom => 2, -to => 1, 0], '.rrgg|.rrgg', 'zoomed at an offset'],
        [[-subsample => -2**31], 'm', 'the most negative subsample: the last pixel, mirrored'],
        [[-subsample => -2**31, -to => 0, 0, 2, 2], 'mm|mm', 'and repeated over an area'],
        [[-subsample => -2**31, -zoom => 2, -to => 0, 0, 3, 1], 'mmm', 'and zoomed'],
    );
    for my $case (@cases) {
        my ($options, $want, $name) = @$case;
        my $p = photo();
        $p->copy($src, @$options);
        is(letter_grid($p), $want, $name);
        $p->delete;
    }
    my $big = photo(-width => 5, -height => 5);
    $big->copy($src, -shrink);
    is(size($big), '5x5', '-shrink keeps a declared size');
    $big->configure(-width => 0, -height => 0);
    $big->copy($src, -shrink);
    is(size($big), '3x2', '-shrink makes the image the copied size');

    my $self = photo();
    $self->put(letter_rows('rg|by'));
    $self->copy($self, -to => 2, 2);
    is(letter_grid($self), 'rg..|by..|..rg|..by', 'copying an image onto itself grows it and stores what it had');
    my $row = photo();
    $row->put(letter_rows('rgby'));
    $row->copy($row, -from => 0, 0, 3, 1, -to => 1, 0);
    is(letter_grid($row), 'rrgb', 'an overlapping copy onto itself does not smear');
    $row->copy($row, -from => 1, 0, 4, 1, -to => 0, 0);
    is(letter_grid($row), 'rgbb', 'nor one to the left');
    my $four = photo();
    $four->put(letter_rows('rgby|cmwr|rgby|cmwr'));
    fails_with(sub { $four->copy($four, -from => 2, 2, 4, 4, -shrink) },
               'coordinates for -from option extend outside source image',
               '-shrink of the image itself may not shrink it under -from');
    is(size($four), '4x4', 'and leaves it');
    like(eval { $four->copy($src, -zoom => 20000); 1 } ? '' : $@, qr/^photo size 60000 x 40000 is too large/,
         'a zoom past the size limit fails');
    is(size($four), '4x4', 'and stores nothing');
    $_->delete for $src, $big, $self, $row, $four;
};

subtest 'data' => sub {
    my $p = photo();
    $p->put(letter_rows('rb'));
    is_deeply([Qv::SplitString($p->data)], ['#ff0000 #0000ff'], 'one element a row, red first');
    is_deeply([Qv::SplitString($p->data(-from => 1, 0))], ['#0000ff'], '-from a corner');
    $p->configure(-width => 3, -height => 2);
    my @cases = (
        [[], '#ff0000 #0000ff #000000|#000000 #000000 #000000', 'unstored pixels are black'],
        [[-background => 'white'], '#ff0000 #0000ff #ffffff|#ffffff #ffffff #ffffff', '-background shows through them'],
        [[-grayscale => ()], '#585858 #282828 #000000|#000000 #000000 #000000', '-grayscale: 11 red, 16 green, 5 blue'],
        [[-grayscale => (), -background => '#808080'], '#585858 #282828 #808080|#808080 #808080 #808080',
         'both: grey pixels on the grey background'],
        [[-background => 'white', -from => 0, 0, 1, 1], '#ff0000', 'opaque pixels ignore the background'],
    );
    for my $case (@cases) {
        my ($options, $want, $name) = @$case;
        is(join('|', Qv::SplitString($p->data(@$options))), $want, $name);
    }
    my $q = photo();
    $q->put([map { [split ' '] } Qv::SplitString($p->data)]);
    is(letter_grid($q), letter_grid($p), 'data put back gives the same pixels');
    my $empty = photo();
    for my $options ([], [-background => 'white'], [-grayscale => ()], [-from => 0, 0]) {
        is_deeply([$empty->data(@$options)], [''], "an empty image gives no rows (@$options)");
    }
    for my $format (qw(bmp xbm xpm)) {
        ok(defined $empty->data(-format => $format), "... and data in $format");
    }
    fails_with(sub { $empty->data(-format => 'gif') }, 'too many colors', '... but no GIF: a GIF needs a colour');
    $_->delete for $p, $q, $empty;
};

subtest 'a -format given in a variable stays the script\'s text' => sub {
    my $p = photo();
    $p->put(letter_rows('rb'));
    my $gif = "$dir/format.gif";
    $p->write($gif, -format => 'gif');
    my $data = $p->data(-format => 'gif');
    my $q = photo();
    my @calls = (
        ['read', sub { $q->read($gif, -format => $_[0]) }],
        ['data', sub { $p->data(-format => $_[0]) }],
        ['write', sub { $p->write("$dir/format.out", -format => $_[0]) }],
        ['put', sub { $q->put($data, -format => $_[0]) }],
    );
    for my $call (@calls) {
        my ($what, $run) = @$call;
        for my $text ('gif', 'gif -index 0') {
            my $format = $text;
            ok(eval { $run->($format); 1 }, "$what -format '$text' works") or diag $@;
            is($format, $text, "$what -format '$text': the variable still holds its text");
        }
    }
    my $list = ['gif', -index => 0];
    $q->read($gif, -format => $list);
    is_deeply($list, ['gif', '-index', 0], 'a list given as an array stays that array');
    # the option as configured: a load through it leaves the text
    for my $text ('gif', 'gif -index 0') {
        for my $source ([-file => $gif], [-data => $data]) {
            my $format = $text;
            my $r = photo(@$source, -format => $format);
            is_deeply([$r->cget('-format'), $format], [$text, $text], "$source->[0] with -format '$text': cget answers its text");
            $r->delete;
        }
    }
    $_->delete for $p, $q;
};

subtest 'PPM files' => sub {
    plan skip_all => 'netpbm is not installed' unless `ppmmake rgb:00/00/00 1 1 2>/dev/null` =~ /^P6/;
    my $orange = "$dir/orange.ppm";
    system("ppmmake rgb:ff/80/00 3 2 > $orange") == 0 or die;
    my $p = photo(-file => $orange);
    is_deeply([size($p), [$p->get(2, 1)]], ['3x2', [255, 128, 0]], 'a P6 file from ppmmake');
    my $ramp = "$dir/ramp.pgm";
    system("pgmramp -lr 4 1 > $ramp") == 0 or die;
    my $g = photo(-file => $ramp);
    is_deeply([map { [$g->get($_, 0)] } 0 .. 3], [[0, 0, 0], [85, 85, 85], [170, 170, 170], [255, 255, 255]],
              'a P5 file from pgmramp: grey pixels');
    my $fifteen = "$dir/fifteen.pgm";
    system("pgmramp -lr 16 1 | pamdepth 15 > $fifteen") == 0 or die;
    $g->configure(-file => $fifteen);
    is_deeply([($g->get(1, 0))[0], ($g->get(15, 0))[0]], [17, 255], 'maximum 15: samples scaled to 255');
    my $wide = "$dir/wide.ppm";
    system("ppmmake rgb:ff/80/00 2 1 | pamdepth 65535 > $wide") == 0 or die;
    fails_with(sub { photo(-file => $wide) }, qq{PPM image file "$wide" has bad maximum intensity value 65535},
               'a 16-bit file is refused');

    my @hand = (
        ["P6\n# made by hand\n2 # the width\n1\n255\n" . pack('C*', 255, 0, 0, 0, 0, 255), undef, 'rb',
         'comments between the fields'],
        ["P6 2 1 255\n" . pack('C*', 255, 0, 0, 0, 0, 255), undef, 'rb', 'fields on one line'],
        ["P6 2 1 7\n" . pack('C*', 7, 0, 0, 0, 9, 7), undef, 'rc', 'samples above the maximum become 255'],
        ["P6 2 2 255\n" . pack('C*', (255, 0, 0) x 2, 0, 0), 'error reading PPM image file "%s": not enough data', '..|..',
         'a short file fails'],
        ["P6 2 1 0\n", 'PPM image file "%s" has bad maximum intensity value 0', undef, 'maximum 0'],
        ["P6 2 1 256\n", 'PPM image file "%s" has bad maximum intensity value 256', undef, 'maximum 256'],
        ["P6 0 1 255\n", 'PPM image file "%s" has dimension(s) <= 0', undef, 'a width of 0'],
        ["P3 1 1 255\n255 0 0\n", 'couldn\'t recognize data in image file "%s"', undef, 'plain P3 is not read'],
        ["P6 99999999999 1 255\n", 'couldn\'t recognize data in image file "%s"', undef, 'a width past int'],
        ["P6 40000 1 255\n", 'photo size 40000 x 1 is too large', undef, 'a width past the limit'],
    );
    my $n = 0;
    for my $case (@hand) {
        my ($bytes, $error, $want, $name) = @$case;
        my $file = file_of('hand' . $n++ . '.ppm', $bytes);
        my $h = photo();
        my $ok = eval { $h->read($file); 1 };
        if ($error) {
            (my $message = $error) =~ s/%s/$file/;
            like($ok ? '' : $@, qr/^\Q$message\E/, $name);
        } else {
            ok($ok, $name) or diag $@;
        }
        is(letter_grid($h), $want, "$name: the pixels") if defined $want;
        $h->delete;
    }

    # rows of 300 bytes are stored 34 at a time (about 10000 bytes) however
    # much is read at once: a file that ends early keeps the whole chunks
    for my $case ([40, 36, 33, 'in the first chunks'], [250, 240, 237, 'beyond 64 KB']) {
        my ($rows, $present, $last, $name) = @$case;
        my $long = photo();
        my $partial = file_of("partial$rows.ppm", "P6 100 $rows 255\n" . pack('C*', (255, 0, 0) x (100 * $present)));
        like(eval { $long->read($partial); 1 } ? '' : $@,
             qr/^error reading PPM image file "\Q$partial\E": not enough data/, "a file that ends early fails ($name)");
        is_deeply([[$long->get(99, $last)], [$long->get(0, $last + 1)]], [[255, 0, 0], [0, 0, 0]],
                  "and keeps the chunks of rows read before ($name)");
        $long->delete;
    }
    my $grey = file_of('grey15.pgm', "P5 300 400 15\n" . pack('C*', map { $_ % 16 } 0 .. 300 * 400 - 1));
    my $g15 = photo(-file => $grey);
    is_deeply([map { [$g15->get(@$_)] } [1, 0], [15, 0], [299, 399], [298, 399]], [[17, 17, 17], [255, 255, 255],
              [255, 255, 255], [238, 238, 238]], 'a PGM of maximum 15 over many chunks is scaled in every one');
    $g15->delete;

    my $out = "$dir/out.ppm";
    my $c = photo();
    $c->put(letter_rows('rgb|ycm'));
    $c->write($out, -format => 'ppm');
    like(`pamfile $out`, qr/PPM raw, 3 by 2\s+maxval 255/, 'write: a P6 file that pamfile reads');
    my @plain = split ' ', `pnmtoplainpnm $out`;
    is_deeply([@plain[4 .. $#plain]], [map { $c->get($_ % 3, int($_ / 3)) } 0 .. 5], 'with the pixels get answers');
    $c->write($out, -from => 1, 1, -format => 'ppm');
    like(`pamfile $out`, qr/3? ?PPM raw, 2 by 1/, '-from writes a part');
    $g->configure(-file => $ramp);
    $g->write($out, -format => 'ppm');
    is_deeply([(split ' ', `pnmtoplainpnm $out`)[4 .. 9]], [0, 0, 0, 85, 85, 85], 'a grey image is written as P6');

    my $file = "$dir/reload.ppm";
    system("ppmmake red 1 1 > $file") == 0 or die;
    my $r = photo(-file => $file, -data => 'not image data');
    is(letter_grid($r), 'r', 'with -file and -data only the file is read');
    system("ppmmake blue 1 1 > $file") == 0 or die;
    $r->configure(-gamma => 1);
    is(letter_grid($r), 'r', 'configuring other options reads nothing');
    $r->configure(-file => $file);
    is(letter_grid($r), 'b', 'giving -file again reads the file again');

    my $t = photo();
    $t->read($orange, -from => 1, 1, 3, 2, -to => 1, 0);
    is_deeply([size($t), [$t->get(2, 0)]], ['3x1', [255, 128, 0]], 'read -from and -to');
    $t->read($orange, -from => 2, 0, -shrink);
    is(size($t), '1x2', 'read -shrink');
    fails_with(sub { $t->read($orange, -from => 0, 0, 4, 1) }, 'coordinates for -from option extend outside source image',
               'read -from past the file');
    is(size($t), '1x2', 'and leaves the image');
    $_->delete for $p, $g, $c, $r, $t;
};

subtest 'what an instance draws (TrueColor)' => sub {
    plan skip_all => 'pixels read back as colours on a TrueColor screen only'
        unless Qv::Probe::display_info($main)->{class} == 4;
    my $p = photo('shown');
    $p->put(letter_rows('rg|by'), -to => 1, 1);
    my $use = Qv::Probe::image_use($interp, $main, 'shown', 'u');
    my $pixmap = Qv::Probe::pixmap($main, 3, 3, 24);
    my $gc = Qv::Probe::gc_new($main, { foreground => 0xff00ff });
    my $show = sub {
        Qv::Probe::draw($main, $pixmap, $gc, 'fill', 0, 0, 3, 3);
        Qv::Probe::image_redraw($use, 0, 0, 3, 3, $pixmap, 0, 0);
        return [map { sprintf '%06x', $_ } Qv::Probe::pixels($pixmap, 0, 0, 3, 3)];
    };
    is_deeply($show->(), [qw(ff00ff ff00ff ff00ff ff00ff ff0000 00ff00 ff00ff 0000ff ffff00)],
              'exact colours; pixels never stored leave the drawable as it was');
    $p->put([['#102030']], -to => 1, 1);
    is($show->()->[4], '102030', 'a put shows at once');
    is_deeply([Qv::Probe::image_log()], ['changed u 1 1 1 1 3 3'], 'and reports its rectangle to the use');
    $p->configure(-gamma => 2);
    is($show->()->[4], '405a6f', '-gamma 2: levels are raised to the power 1/2');
    # a configure that fails part-way: the instance and the use follow what it set
    my $failing = photo('failing');
    $failing->put([['#102030']]);
    my $failingUse = Qv::Probe::image_use($interp, $main, 'failing', 'f');
    Qv::Probe::image_log();
    fails_with(sub { $failing->configure(-gamma => 2, -width => 2, -file => "$dir/none") },
               "Cannot open '$dir/none' in mode 'r'", 'a configure whose -file cannot be opened fails');
    is_deeply([Qv::Probe::image_log()], ['changed f 0 0 2 1 2 1'], 'and still tells the use of the width it set');
    Qv::Probe::image_redraw($failingUse, 0, 0, 1, 1, $pixmap, 0, 0);
    is(sprintf('%06x', Qv::Probe::pixels($pixmap, 0, 0, 1, 1)), '405a6f', 'and shows the image in the gamma it set');
    fails_with(sub { $failing->configure(-gamma => 1, -height => 'tall') }, "'tall' isn't numeric",
               'a configure whose option fails');
    Qv::Probe::image_redraw($failingUse, 0, 0, 1, 1, $pixmap, 0, 0);
    is(sprintf('%06x', Qv::Probe::pixels($pixmap, 0, 0, 1, 1)), '102030', 'shows the gamma set before it');
    Qv::Probe::image_free($failingUse);
    $failing->delete;
    $p->configure(-gamma => 1, -palette => '2/2/2');
    $p->put([['#808080']], -to => 0, 0, 3, 3);
    my @shown = @{ $show->() };
    is_deeply([grep { !/^(00|ff){3}$/ } @shown], [], '-palette 2/2/2: every channel 0 or 255');
    is_deeply([sort { $a cmp $b } @shown[0 .. 3]], [qw(000000 000000 ffffff ffffff)], 'grey dithered half and half');

    # storing before the dither position: redither makes it as if stored in order
    my $ordered = photo('ordered', -palette => '2/2/2');
    my $reversed = photo('reversed', -palette => '2/2/2');
    my @uses = map { Qv::Probe::image_use($interp, $main, $_, "$_-2") } 'ordered', 'reversed';
    $ordered->put([['#606060']], -to => 0, 0, 3, 3);
    $reversed->put([['#606060']], -to => 0, 1, 3, 3);
    $reversed->put([['#606060']], -to => 0, 0, 3, 1);
    my $draw = sub {
        my ($u) = @_;
        Qv::Probe::image_redraw($u, 0, 0, 3, 3, $pixmap, 0, 0);
        return join ' ', map { sprintf '%06x', $_ } Qv::Probe::pixels($pixmap, 0, 0, 3, 3);
    };
    isnt($draw->($uses[1]), $draw->($uses[0]), 'rows stored out of order dither differently');
    $reversed->redither;
    is($draw->($uses[1]), $draw->($uses[0]), 'until redither');
    Qv::Probe::image_free($_) for $use, @uses;
    Qv::Probe::gc_free($main, $gc);
    Qv::Probe::free_pixmap($main, $pixmap);
    1 while Qv::DoOneEvent(Qv::DONT_WAIT());
    $_->delete for $p, $ordered, $reversed;
};

# The published block interface, as a photo format module built apart
# calls it (through the probe): a block of bytes put at (x, y, w, h).
sub put_block {
    my ($p, $bytes, $w, $h, $size, $offsets, @area) = @_;
    Qv::Probe::photo_put($interp, Qv::Probe::to_string($p), pack('C*', @$bytes), $w, $h, $w * $size, $size, @$offsets,
                         @area);
}

subtest 'the block interface' => sub {
    my $p = photo('blocks');
    put_block($p, [255, 0, 0], 1, 1, 3, [0, 1, 2, 3], 0, 0, 4, 3);
    is(letter_grid($p), 'rrrr|rrrr|rrrr', 'a 1 x 1 block fills the area');
    put_block($p, [0, 255, 0, 0, 0, 0, 255, 255], 2, 1, 4, [0, 1, 2, 3], 0, 0, 2, 1);
    is(letter_grid($p), 'rbrr|rrrr|rrrr', 'the alpha byte 0 stores nothing, 255 stores');
    put_block($p, [255, 0, 0, 0, 255, 255], 2, 1, 3, [2, 1, 0, 3], 2, 1, 2, 1);
    is(letter_grid($p), 'rbrr|rrby|rrrr', 'blue, green, red order');
    put_block($p, [0x40], 1, 1, 1, [0, 0, 0, 1], 0, 2, 1, 1);
    is_deeply([$p->get(0, 2)], [64, 64, 64], 'a grey block stores grey');
    put_block($p, [0, 255, 255, 255, 0, 255], 2, 1, 3, [0, 1, 2, 3], -1, -1, 3, 2);
    is(letter_grid($p), 'mcrr|rrby|?rrr', 'left of and above the image: cut at its edges, the block tiled from there');
    put_block($p, [0, 0, 255, 0, 255, 0], 2, 1, 3, [0, 1, 2, 3], 0, 1, 4, 1, 2, 1, -1, 1);
    is(letter_grid($p), 'mcrr|ggbb|?rrr', 'zoomed 2 and mirrored');
    put_block($p, [255, 255, 0, 255, 0, 255], 2, 1, 3, [0, 1, 2, 3], 0, 0, 3, 1, 1, 1, 0, 1);
    is(letter_grid($p), 'yyyr|ggbb|?rrr', 'subsample 0: the first pixel throughout');
    put_block($p, [255, 0, 0], 1, 1, 3, [0, 1, 2, 3], 50, 50, 5, 5);
    is_deeply([Qv::Probe::photo_op($interp, 'blocks', 'size')], [55, 55], 'a put past the image grows it');
    is_deeply([Qv::Probe::photo_op($interp, 'blocks', 'grow', 10, 10)], [55, 55], 'grow never shrinks');
    is_deeply([Qv::Probe::photo_op($interp, 'blocks', 'set_size', 20, 0)], [20, 55], 'set size declares a width');
    put_block($p, [(0, 255, 0) x 20], 20, 1, 3, [0, 1, 2, 3], 10, 0, 20, 1);
    is_deeply([Qv::Probe::photo_op($interp, 'blocks', 'size'), [$p->get(19, 0)]], [20, 55, [0, 255, 0]],
              'a block past the declared width stores its first columns only');
    is_deeply([Qv::Probe::photo_op($interp, 'blocks', 'set_size', 0, 0)], [20, 55], 'set size 0 0 keeps the size');
    is($p->cget('-width'), 0, 'and undeclares it');
    put_block($p, [255, 0, 0], 1, 1, 3, [0, 1, 2, 3], 0, 0, 40000, 1);
    is_deeply([Qv::Probe::photo_op($interp, 'blocks', 'size')], [20, 55], 'a put past the size limit stores nothing');
    is_deeply([Qv::Probe::photo_op($interp, 'blocks', 'block')], [20, 55, 20, 55, 80, 4, 0, 1, 2, 3],
              'the photo\'s own block');
    $p->delete;

    my $m = photo('masked', -width => 4, -height => 1);
    my $use = Qv::Probe::image_use($interp, $main, 'masked', 'u');
    Qv::Probe::image_log();
    put_block($m, [map { (255, 0, 0, $_) } 0, 255, 255, 0], 4, 1, 4, [0, 1, 2, 3], 0, 0, 4, 1, 'masked');
    is(letter_grid($m), '.rr.', 'a masked put stores the opaque pixels');
    is_deeply([Qv::Probe::image_log()], ['changed u 1 0 2 1 4 1'], 'as one run');
    Qv::Probe::image_free($use);
    $m->delete;
};

subtest 'formats registered apart, and Base64' => sub {
    my $p = photo('fmt');
    $p->put(letter_rows('rg|bw'));
    Qv::Probe::photo_register_format('PPM', 1);
    is_deeply([$p->formats], [qw(PPM BMP XPM XBM GIF PPM)], 'a format registered through slot 1 comes first');
    my $encoded = $p->data(-format => 'ppm');
    my $q = photo();
    $q->put($encoded, -format => 'ppm');
    is(letter_grid($q), 'rg|bw', 'the newest format of a name is found first: data and put through it');
    Qv::Probe::photo_register_format('probe');
    $q->blank;
    $q->put($p->data(-format => 'probe'), -format => ['probe', '-anything']);
    is(letter_grid($q), 'rg|bw', 'a -format list names its format by the first element');
    my $raw = 'T' . pack('C*', 2, 1, 255, 0, 0, 255, 0, 0, 255, 0);
    $q->blank;
    $q->put($raw);
    is(letter_grid($q), 'r.|..', 'a value that starts with the magic byte is read raw, with its alpha');
    my $d = photo(-data => $raw);
    is_deeply([letter_grid($d), $d->cget('-data')], ['r.', $raw], '-data reads the value; cget answers the value itself');
    $d->delete;
    my $file = "$dir/probe.fmt";
    $p->write($file, -format => 'probe');
    my $r = photo(-file => $file);
    is(letter_grid($r), 'rg|bw', 'files through the format\'s channel source and file sink');
    # a writer that runs Perl: the image resized or deleted under its block
    my $held = photo('held');
    $held->put(letter_rows('rg|bw'));
    our $hook = sub { $held->configure(-width => 1, -height => 1); $held->put(letter_rows('y')) };
    sub writer_hook { $hook->() }
    my $text = $held->data(-format => ['probe', 'main::writer_hook']);
    is(letter_grid($held), 'y', 'a writer may resize the image');
    my $back = photo();
    $back->put($text, -format => 'probe');
    is(letter_grid($back), 'rg|bw', 'and still writes the pixels the image had');
    $hook = sub { $held->delete };
    $text = $held->data(-format => ['probe', 'main::writer_hook']);
    my $after = photo();
    $after->put($text, -format => 'probe');
    is(letter_grid($after), 'y', 'or delete it');
    ok(!grep({ Qv::Probe::to_string($_) eq 'held' } Qv::image($caller, 'names')), 'which is gone afterwards');
    $_->delete for $back, $after;
    is_deeply([map { Qv::Probe::photo_format_name($interp, $_) } ['gif', '-index', 1], 'gif -index 1', ''],
              ['gif', 'gif', undef], 'the format name: the first element of a list or list text');
    $_->delete for $p, $q, $r;

    require MIME::Base64;
    for my $n (1, 2, 3, 54, 55, 10000) {
        my $bytes = join '', map { chr(($_ * 7 + 3) % 256) } 1 .. $n;
        my $want = MIME::Base64::encode_base64($bytes, '');
        $want =~ s/(.{72})(?=.)/$1\n/g;
        $want .= "\n" if $n % 54 == 0;
        is(Qv::Probe::base64_encode($bytes), $want, "$n bytes written at once");
        is(Qv::Probe::base64_encode($bytes, 1), $want, "$n bytes put one by one");
    }
    my @decode = (
        ["QUJD", 'A', 'ABC', 'four characters, three bytes'],
        [" QU\nJD\tRA ==", 'A', 'ABCD', 'blanks and line breaks anywhere; "=" ends'],
        ["QUJDRA==RUY=", 'A', 'ABCD', 'nothing after padding'],
        ["QUJD\xffRA", 'A', 'ABC', 'a character above z ends the data'],
        ["QUJD*RA", 'A', 'ABC', 'so does any invalid one'],
        ["ABCD", 'A', 'ABCD', 'a value starting with the first byte is raw'],
    );
    for my $case (@decode) {
        my ($text, $first, $want, $name) = @$case;
        is_deeply([Qv::Probe::base64_decode($text, ord $first)], [1, $want], $name);
    }
    is_deeply([Qv::Probe::base64_decode('ZZZZ', ord 'A')], [0], 'neither raw nor Base64 for the byte');
};

subtest 'the Perl side' => sub {
    my $mw = Qv::MainWindow->new;
    my $p = $mw->Photo('perlside', -width => 2, -height => 1);
    is_deeply([ref $p, $p->width, $p->height, $p->type], ['Qv::Photo', 2, 1, 'photo'],
              '$widget->Photo makes a Qv::Photo; width, height and type through image');
    $p->put(letter_rows('rg'));
    is(letter_grid($p), 'rg', 'the subcommands are its methods; a Perl list of rows stays a list with formats registered');
    $p->delete;
    fails_with(sub { $p->get(0, 0) }, 'perlside has been deleted', 'delete removes the image');
};

# A scalar whose FETCH runs $Doomed::act once, then gives its value.
package Doomed {
    our $act;
    sub TIESCALAR { my ($class, $value) = @_; return bless \$value, $class }
    sub FETCH { my $run = $act; $act = undef; $run->() if $run; return ${ $_[0] } }
}

subtest 'a tied argument whose reading deletes the image or ends the application' => sub {
    my $dir = tempdir(CLEANUP => 1);
    my $file = "$dir/small.ppm";
    write_file($file, "P6\n2 2\n255\n" . "\xff\0\0" x 4);
    # the subcommand and its words; SELF stands for the image itself
    my @calls = (
        ['configure', -width => 5], ['configure', -file => $file], ['configure', -gamma => 2],
        ['put', [['red', 'blue']], -to => 1, 1], ['put', "P6\n1 1\n255\n\0\0\0", -format => 'ppm'],
        ['copy', 'SELF', -zoom => 2], ['read', $file, -to => 1, 1], ['write', "$dir/out.ppm", -format => 'ppm'],
        ['data', -from => 0, 0], ['get', 0, 0], ['cget', '-width'], ['blank'],
    );
    for my $call (@calls) {
        my ($sub, @words) = @$call;
        for my $at (0 .. $#words) {
            for my $victim (qw(image application)) {
                my $what = "$sub @words[0 .. $at] ..., $victim";
                my $mw = Qv::MainWindow->new;
                my $p = $mw->Photo(-width => 4, -height => 4);
                my $label = $mw->Label(-image => $p);
                $label->pack;
                Qv::update($mw);
                my @args = map { $_ eq 'SELF' ? $p : $_ } @words;
                tie my $value, 'Doomed', $args[$at];
                local $Doomed::act = $victim eq 'image' ? sub { $p->delete } : sub { $mw->destroy };
                my @before = @args[0 .. $at - 1];
                my @after = @args[$at + 1 .. $#args];
                is(error_of(sub { $p->$sub(@before, $value, @after) }), 'image deleted while its command ran',
                   "$what: refused");
                ok(!eval { $p->width; 1 }, "$what: the image is gone") if $victim eq "image";
                eval { $mw->destroy };
            }
        }
    }
    # a colour of a list, read while the rows are
    my $mw = Qv::MainWindow->new;
    my $p = $mw->Photo(-width => 2, -height => 1);
    my @row = ('red', undef);
    tie $row[1], 'Doomed', 'blue';
    local $Doomed::act = sub { $p->delete };
    is(error_of(sub { $p->put([\@row]) }), 'image deleted while its command ran',
       'a colour whose reading deletes the image stops the list');
    $mw->destroy;
};

done_testing;
