# The photo formats GIF, BMP, XPM and XBM: files made here by ImageMagick,
# netpbm and giflib's tools read and compared with what the same tools
# decode, our files checked and decoded by them, exact bytes of small
# files, and malformed inputs as tables of messages.
use strict;
use warnings;
use File::Temp qw(tempdir);
use MIME::Base64 qw(decode_base64);
use Test::More;
use Time::HiRes ();
use Qv;
use Qv::Photo;
use Qv::Probe;
use QvTest qw(fails_with error_of letter_rows letter_grid write_file);

my $interp = Qv::Probe::new_interp();
my $main = Qv::Probe::main_window($interp, undef, 'formats');
my $caller = Qv::Probe::new_object($interp, 'caller');
my $dir = tempdir(CLEANUP => 1);

sub photo { return (Qv::image($caller, 'create', 'photo', @_))[0] }

sub from_rows { my $p = photo(); $p->put(letter_rows($_[0])); return $p }
sub file_of { return write_file("$dir/$_[0]", $_[1]) }
sub bytes_of { open my $fh, '<:raw', $_[0] or die "$_[0]: $!"; local $/; return scalar <$fh> }
sub sh { system("($_[0]) 2>/dev/null") == 0 or die "failed: $_[0]" }
sub have { return !system("which $_[0] >/dev/null 2>&1") }
# The pixels of a PPM file as a colour list, read by the PPM format.
sub ppm_data { my $p = photo(-file => $_[0], -format => 'ppm'); my $d = $p->data; $p->delete; return $d }
# A 5 x 3 PPM of six colours.
my $six = file_of('six.ppm', "P6 5 3 255\n" . pack('C*', map { @$_ }
    ([255, 0, 0], [0, 255, 0], [0, 0, 255], [255, 255, 0], [0, 0, 0]) x 2, ([255, 255, 255]) x 5));

subtest 'the formats, in lookup order' => sub {
    is_deeply([photo()->formats], [qw(BMP XPM XBM GIF PPM)], 'BMP XPM XBM GIF PPM');
};

subtest 'GIF files from ImageMagick and giflib' => sub {
    plan skip_all => 'ImageMagick and giflib-tools are not installed' unless have('gifbuild') && have('giftopnm');
    for my $case (['-colors 4', 'colours'], ['-colors 3 -interlace GIF', 'interlaced'],
                  ['-resize 7x3! -interlace GIF', 'interlaced, 3 rows'], ['-resize 40x9! -colors 256', 'more codes']) {
        my ($options, $name) = @$case;
        sh("convert $six $options $dir/c.gif && giftopnm $dir/c.gif > $dir/c.ppm");
        is(photo(-file => "$dir/c.gif")->data, ppm_data("$dir/c.ppm"), "$name: the pixels giftopnm decodes");
    }
    sh("convert -size 3x2 xc:red xc:blue xc:lime $dir/frames.gif");
    for my $case (['gif', 'r'], [['gif', 1], 'b'], [['gif', '-index', 2], 'g'], [['gif', '-i', 1], 'b']) {
        my $p = photo(-file => "$dir/frames.gif", -format => $case->[0]);
        is(letter_grid($p), join('|', ($case->[1] x 3) x 2), "-format @{[ref $case->[0] ? qq{@{$case->[0]}} : $case->[0]]}");
    }
    for my $case ([['gif', 3], 'no image data for this index'],
                  [['gif', '-x', 1], 'invalid format: "gif -x 1"'], [[qw(gif -index 1 2)], 'invalid format: "gif -index 1 2"'],
                  [['gif', 'one'], qr/'one' isn't numeric/],
                  [['gif', 2**32 + 1], 'integer "4294967297" is out of range']) {
        fails_with(sub { photo(-file => "$dir/frames.gif", -format => $case->[0]) }, $case->[1],
                   "-format @{$case->[0]}");
    }
    # transparency: pixels of the transparent index leave the photo's
    sh("convert $six -transparent blue $dir/t.gif");
    my $p = from_rows('kkkkk|kkkkk|kkkkk');
    $p->read("$dir/t.gif");
    is(letter_grid($p), 'rgky.|rgky.|wwwww', 'a transparent colour leaves the pixels under it');
    # an image at an offset on a larger screen, cut by -from and -to
    open my $spec, '>', "$dir/offset.txt" or die;
    print {$spec} "screen width 20\nscreen height 20\nscreen map\n\trgb 255 0 0 is 0\n\trgb 0 0 255 is 1\nend\n",
        "image # 1\nimage left 10\nimage top 5\nimage bits 4 by 3\n0100\n0000\n0001\n";
    close $spec;
    sh("gifbuild $dir/offset.txt > $dir/offset.gif");
    my $o = photo(-file => "$dir/offset.gif");
    is_deeply([$o->width, $o->height, [$o->get(11, 5)], [$o->get(10, 5)], [$o->get(13, 7)], [$o->get(9, 5)]],
              [20, 20, [0, 0, 255], [255, 0, 0], [0, 0, 255], [0, 0, 0]], 'an image at left 10, top 5 is stored there');
    my $cut = photo();
    $cut->read("$dir/offset.gif", -from => 11, 5, 14, 6, -to => 1, 1);
    is_deeply([$cut->width, $cut->height, [$cut->get(1, 1)], [$cut->get(2, 1)]], [4, 2, [0, 0, 255], [255, 0, 0]],
              '-from inside the image and -to');
};

# A GIF of 2 x 2 pixels: a 4-entry table, then data with code size 2.
my $gif2 = decode_base64('R0lGODdhAgACAJEAAP8AAAAA/////////ywAAAAAAgACAAACA0QCBQA7');

subtest 'GIF data: raw, Base64, transparency, malformed' => sub {
    my $p = photo();
    $p->put($gif2, -format => 'gif');
    is(letter_grid($p), 'rb|br', 'raw data starting "GIF"');
    my $q = photo(-data => "  \n" . join("\n", unpack '(A10)*', MIME::Base64::encode_base64($gif2, '')));
    is(letter_grid($q), 'rb|br', 'Base64 starting "R" after blanks, broken into lines');
    # a control block with transparency for index 1 (blue); a short one is ignored
    my $head = substr($gif2, 0, 25), my $image = substr($gif2, 25);
    for my $case (["!\xF9\4\1\0\0\1\0", 'rk|kr', 'a control block makes index 1 transparent'],
                  ["!\xF9\3\1\0\0\0", 'rb|br', 'a control block of 3 bytes has no transparent index'],
                  ["!\xF9\4\1\0\0\1\0!\xF9\4\0\0\0\0\0", 'rk|kr', 'one without the flag leaves the last in force'],
                  ["!\xFE\3abc\2de\0", 'rb|br', 'other extensions are passed over']) {
        my $t = from_rows('kk|kk');
        $t->put($head . $case->[0] . $image, -format => 'gif');
        is(letter_grid($t), $case->[1], $case->[2]);
    }
    my $two = $head . "!\xF9\4\1\0\0\1\0" . substr($image, 0, -1) . $image;
    my $t = from_rows('kk|kk');
    $t->put($two, -format => ['gif', 1]);
    is(letter_grid($t), 'rk|kr', 'the transparency before a skipped image holds for the next');
    my $empty = $head . ",\0\0\0\0\0\0\2\0\0" . "\2\1\x2C\0" . $image; # 0 x 2, a clear and an end code
    my $e = photo();
    $e->put($empty, -format => ['gif', 1]);
    is(letter_grid($e), 'rb|br', 'a skipped image of no pixels has its data passed over');

    # offsets of the base file: 13 screen, 25 descriptor, 35 code size, 36 data
    my $data = sub { my ($at, $with) = @_; my $g = $gif2; substr($g, $at, length $with) = $with; $g };
    my @malformed = (
        [substr($gif2, 0, 12), 'couldn\'t read GIF header from file "inline data"', 'a short screen descriptor'],
        [substr($gif2, 0, 20), 'error reading color map', 'a short colour table'],
        [substr($gif2, 0, 25), 'no image data for this index', 'data that ends before an image'],
        [substr($gif2, 0, 25) . ';', 'no image data for this index', 'a trailer before an image'],
        [substr($gif2, 0, 25) . '!', 'error reading extension function code in GIF image', 'an extension without its label'],
        [substr($gif2, 0, 25) . "!\xFE\5ab", 'error reading extension in GIF image', 'a short extension'],
        [substr($gif2, 0, 30), 'couldn\'t read left/top/width/height in GIF image', 'a short descriptor'],
        [substr($gif2, 0, 35), 'error reading GIF image: not enough data', 'no code size'],
        [substr($gif2, 0, 38), 'error reading GIF image: not enough data', 'data that ends inside the image'],
        [$data->(35, "\x0C"), 'error reading GIF image: corrupt data', 'a code size of 12'],
        [$data->(35, "\2\1\x07"), 'error reading GIF image: corrupt data', 'a first code past the clear code'],
        [$data->(35, "\2\2\xC4\x01"), 'error reading GIF image: corrupt data', 'a code past the next free one'],
        [$data->(6, "\xFF\xFF\xFF\xFF"), 'photo size 65535 x 65535 is too large (at most 32767 a side and 268435456 pixels)',
         'a screen past the photo limits'],
        [$data->(6, "\0\0\2\0"), 'GIF image file "inline data" has dimension(s) <= 0', 'a screen of 0'],
    );
    for my $case (@malformed) {
        fails_with(sub { photo()->put($case->[0], -format => 'gif') }, $case->[1], $case->[2]);
    }
    my $ended = from_rows('kk|kk');
    $ended->put($data->(35, "\2\2\x44\x01"), -format => 'gif');
    is(letter_grid($ended), 'rk|kk', 'an end code before the last pixel keeps the pixels decoded');
    fails_with(sub { photo()->put($data->(35, "\x0C") . substr($gif2, 25), -format => ['gif', 1]) },
               'error reading GIF image: corrupt data', 'a skipped image that is corrupt fails');
    my $lean = photo();
    my $short = substr($gif2, 0, -2);
    $lean->put($short, -format => 'gif');
    is(letter_grid($lean), 'rb|br', 'an image without its terminator and trailer reads');
};

subtest 'GIF writer' => sub {
    my $black = from_rows('.');
    is(decode_base64($black->data(-format => 'gif')),
       "GIF87a\1\0\1\0\x91\0\0" . "\0\0\0" . "\xFF" x 9 . ",\0\0\0\0\1\0\1\0\0\2\2\x44\1\0;",
       'a 1 x 1 black image: GIF87a, 4 entries, code size 2, exact bytes');
    is(decode_base64(from_rows('rb|br')->data(-format => 'gif')), $gif2, 'two colours');
    my $alpha = from_rows('rb');
    $alpha->put(letter_rows('r'), -to => 0, 1); # (1, 1) is never stored: transparent
    my $gif = decode_base64($alpha->data(-format => 'gif'));
    like($gif, qr/^GIF89a\x02\x00\x02\x00\x91\x00\x00\xD9\xD9\xD9\xFF\x00\x00\x00\x00\xFF\xFF\xFF\xFF!\xF9\x04\x01\x00\x00\x00\x00,/,
         'with alpha: GIF89a, entry 0 is 217 217 217, a control block for index 0');
    my $back = from_rows('kk|kk');
    $back->put($gif, -format => 'gif');
    is(letter_grid($back), 'rb|rk', 'read back, the transparent pixel leaves the photo');
    my $lines = from_rows(join '|', ('rgbycmw.' x 8) x 8)->data(-format => 'gif');
    my @lengths = map {length} split /\n/, $lines;
    ok(@lengths > 2 && !grep({ $_ != 72 } @lengths[0 .. $#lengths - 1]) && $lengths[-1] <= 72, 'Base64 lines of 72');

    my $n = 0;
    my $colours = sub { # an image of n distinct colours in a row
        my ($count) = @_;
        my $p = photo();
        $p->put([[map { sprintf '#%02x%02x%02x', $_ % 256, int($_ / 256), 7 } 0 .. $count - 1]]);
        return $p;
    };
    SKIP: {
        skip 'giflib-tools are not installed', 5 unless have('giftext');
        for my $case ([5, 3], [4, 2], [129, 8], [2, 2]) {
            my $file = "$dir/n" . $n++ . '.gif';
            $colours->($case->[0])->write($file, -format => 'gif');
            like(`giftext $file`, qr/BitsPerPixel = $case->[1],.*GIF file terminated normally/s,
                 "$case->[0] colours: a table of @{[2 ** $case->[1]]} entries that giftext reads");
        }
        my $noise = photo();
        srand(7);
        $noise->put([map { [map { sprintf '#%02x%02x%02x', int(rand(16)) * 17, int(rand(16)) * 17, 0 } 1 .. 150] } 1 .. 120]);
        $noise->write("$dir/noise.gif", -format => 'gif');
        sh("giftopnm $dir/noise.gif > $dir/noise.ppm");
        is(ppm_data("$dir/noise.ppm"), $noise->data, '256 colours of noise (the table cleared at 4096): giftopnm agrees');
        is(photo(-file => "$dir/noise.gif")->data, $noise->data, 'and so does our reader');
    }
    my $kept = file_of('kept.gif', 'previous contents');
    fails_with(sub { $colours->(257)->write($kept, -format => 'gif') }, 'too many colors', '257 colours');
    is(bytes_of($kept), 'previous contents', 'leave an existing file as it was');
    my $over = $colours->(256);
    $over->put([['#000007']], -to => 0, 1); # the rest of row 1 transparent
    fails_with(sub { $over->data(-format => 'gif') }, 'too many colors', '256 colours and a transparent entry');
    for my $case ([photo(), []], [$colours->(4), [-from => 4, 1]]) {
        my ($empty, $from) = @$case;
        fails_with(sub { $empty->data(-format => 'gif', @$from) }, 'too many colors', "no pixels (@$from) and so no alpha");
        fails_with(sub { $empty->write($kept, -format => 'gif', @$from) }, 'too many colors', "no pixels (@$from): no file");
    }
    my $fit = $colours->(255);
    $fit->put([['#000007']], -to => 0, 1);
    my $fitted = photo(-data => $fit->data(-format => 'gif'));
    is($fitted->data, $fit->data, '255 colours and the transparent entry fit');
    my $clear = photo(-width => 2, -height => 1);
    my $none = decode_base64($clear->data(-format => 'gif'));
    like($none, qr/^GIF89a/, 'an image never stored is transparent throughout: GIF89a');
    fails_with(sub { $black->write('/dev/full', -format => 'gif') }, 'error writing "/dev/full": No space left on device',
               'a write that fails is told');
    fails_with(sub { $black->write("$dir/no/such.gif", -format => 'gif') },
               "$dir/no/such.gif: No such file or directory", 'a file that cannot be opened');
};

subtest 'BMP files from netpbm and ImageMagick' => sub {
    plan skip_all => 'netpbm and ImageMagick are not installed' unless have('ppmtobmp') && have('convert');
    my $want = ppm_data($six);
    for my $options ('-bpp 24', '-bpp 8', '-bpp 4', '-os2 -bpp 8', '-os2 -bpp 24') {
        sh("ppmtobmp $options $six > $dir/s.bmp");
        is(photo(-file => "$dir/s.bmp")->data, $want, "ppmtobmp $options");
    }
    sh("pbmmake -g 10 3 | ppmtobmp -bpp 1 > $dir/g.bmp && bmptopnm $dir/g.bmp | ppmtoppm > $dir/g.ppm");
    is(photo(-file => "$dir/g.bmp")->data, ppm_data("$dir/g.ppm"), 'ppmtobmp -bpp 1: the leftmost pixel is bit 7');
    sh("convert $six -type palette -compress RLE BMP3:$dir/rle.bmp");
    fails_with(sub { photo(-file => "$dir/rle.bmp") }, 'Compressed BMP files not (yet) supported', 'RLE');
    sh("convert $six BMP:$dir/v5.bmp");
    fails_with(sub { photo(-file => "$dir/v5.bmp") }, qq{couldn't recognize data in image file "$dir/v5.bmp"},
               'a header of 124 bytes is not BMP');
};

# A BMP by hand: header size, width, height, bits, colours used, then the
# map (4 bytes an entry) and rows.
sub bmp {
    my ($header, $w, $h, $bits, $used, $map, $rows, %o) = @_;
    my $info = $header == 12 ? pack('Vvvvv', 12, $w, $h, 1, $bits)
             : pack('VVVvvVVVVVV', $header, $w, $h, 1, $bits, $o{compression} // 0, 0, 0, 0, $used, 0)
               . "\0" x ($header - 40);
    my $offset = $o{offset} // 14 + length($info) + length($map);
    return 'BM' . pack('VVV', 0, 0, $offset) . $info . $map . $rows;
}

subtest 'BMP by hand: layouts and faults' => sub {
    my $map = pack('C*', 0, 0, 255, 0, 255, 0, 0, 0);           # red, blue
    my $rows24 = pack('C*', 255, 0, 0, 0, 255, 0, 0, 0, 0, 0, 255, 255, 255, 255, 0, 0); # bottom row first
    my @cases = (
        [bmp(40, 2, 2, 24, 0, '', $rows24), 'rw|bg', 'a 24-bit file: rows of 8 bytes, bottom row first'],
        [bmp(40, 2, -2, 24, 0, '', $rows24), 'bg|rw', 'a negative height: rows top-down'],
        [bmp(64, 2, 2, 24, 0, '', $rows24), 'rw|bg', 'a header of 64 bytes'],
        [bmp(40, 2, 2, 24, 0, '', "\0\0" . $rows24, offset => 56), 'rw|bg', 'the data offset is honoured'],
        [bmp(40, 3, 1, 8, 2, $map, pack('C*', 1, 0, 9, 0)), 'br.', 'values past the colours used read black'],
        [bmp(40, 3, 1, 4, 0, $map . "\0" x 56, pack('C*', 0x10, 0x10, 0, 0)), 'brb', '4 bits: the high half first'],
        [bmp(12, 2, 1, 8, 0, pack('C*', (0, 0, 255, 0, 255, 0) x 128), pack('C*', 0, 1, 0, 0)), 'rg',
         'a 12-byte header: 3-byte map entries'],
    );
    for my $case (@cases) {
        my $p = photo(-data => $case->[0]);
        is(letter_grid($p), $case->[1], $case->[2]);
    }
    my @failing = (
        [bmp(40, 2, 2, 16, 0, '', $rows24), '16-bits BMP file not (yet) supported'],
        [bmp(40, 2, 2, 255, 0, '', $rows24), '255-bits BMP file not (yet) supported'],
        [bmp(40, 2, 2, 8, 0, $map, $rows24, compression => 1), 'Compressed BMP files not (yet) supported'],
        [bmp(40, 2, 2, 24, 0, '', substr($rows24, 0, 12)), 'error reading BMP image file "inline data": not enough data'],
        [bmp(40, 2, 2, 8, 300, $map, ''), 'error reading BMP image file "inline data": not enough data'],
        [bmp(40, 2, 2, 24, 0, '', $rows24, offset => 5000), 'error reading BMP image file "inline data": not enough data'],
        [bmp(40, 0, 2, 24, 0, '', $rows24), 'BMP image file "inline data" has dimension(s) <= 0'],
        [bmp(40, 99999, 2, 24, 0, '', $rows24), 'photo size 99999 x 2 is too large (at most 32767 a side and 268435456 pixels)'],
    );
    for my $case (@failing) {
        fails_with(sub { photo(-data => $case->[0]) }, $case->[1], $case->[1]);
    }
    my $partial = photo();
    eval { $partial->put(bmp(40, 2, 2, 24, 0, '', substr($rows24, 0, 8)), -format => 'bmp') };
    is(letter_grid($partial), '..|bg', 'rows read before a short read stay');
    is(letter_grid(photo(-data => MIME::Base64::encode_base64($cases[0][0]))), 'rw|bg', 'Base64 starting "Q"');
};

subtest 'BMP writer' => sub {
    my $grey = photo(-file => file_of('grey.pgm', "P5 3 1 255\n" . pack('C*', 0, 0x40, 0xff)), -format => 'ppm');
    my $g = decode_base64($grey->data(-format => 'bmp'));
    is(substr($g, 0, 54), 'BM' . pack('VVVVVVvvVVVVVV', 1078 + 4, 0, 1078, 40, 3, 1, 1, 8, 0, 4, 2925, 2925, 256, 256),
       'a grey image: 8 bits, a grey palette, data at 1078, resolution 2925');
    is_deeply([substr($g, 54 + 4 * 0x40, 4), substr($g, 1078)], [pack('C4', 64, 64, 64, 0), pack('C4', 0, 0x40, 0xff, 0)],
              'palette entry i is i, i, i; rows padded to 4 bytes');
    my $c = from_rows('rg');
    $c->put(letter_rows('b'), -to => 0, 1); # (1, 1) transparent
    my $file = "$dir/w.bmp";
    $c->write($file, -format => 'bmp');
    my $bytes = bytes_of($file);
    is(substr($bytes, 0, 54), 'BM' . pack('VVVVVVvvVVVVVV', 54 + 16, 0, 54, 40, 2, 2, 1, 24, 0, 16, 2925, 2925, 0, 0),
       'a colour image: 24 bits, data at 54');
    is(substr($bytes, 54), pack('C*', 255, 0, 0, 217, 217, 217, 0, 0, 0, 0, 255, 0, 255, 0, 0, 0),
       'bottom row first, blue green red, the transparent pixel 217');
    SKIP: {
        skip 'netpbm is not installed', 1 unless have('bmptopnm');
        my $six = photo(-file => $six, -format => 'ppm');
        $six->write("$dir/six.bmp", -format => 'bmp');
        sh("bmptopnm $dir/six.bmp > $dir/six2.ppm");
        is(ppm_data("$dir/six2.ppm"), $six->data, 'bmptopnm decodes what we write');
    }
    fails_with(sub { $c->write('/dev/full', -format => 'bmp') }, 'error writing "/dev/full": No space left on device',
               'a write that fails is told');
};

sub xpm { return join "\n", '/* XPM */', 'static char *x[] = {', @_, '};', '' }

subtest 'XPM reader' => sub {
    SKIP: {
        skip 'netpbm is not installed', 2 unless have('ppmtoxpm');
        sh("ppmtoxpm $six > $dir/six.xpm");
        is(photo(-file => "$dir/six.xpm")->data, ppm_data($six), 'ppmtoxpm: the pixels of the PPM');
        # 4096 colours: codes of 2 characters, of which a row's run "/*"
        my $many = file_of('many.ppm', "P6 64 64 255\n"
            . pack('C*', map { ($_ * 7 % 256, int($_ / 16) * 5 % 256, $_ * 13 % 256 ^ int($_ / 256)) } 0 .. 4095));
        sh("ppmtoxpm $many > $dir/many.xpm");
        ok((eval { photo(-file => "$dir/many.xpm")->data } // $@) eq ppm_data($many),
           'ppmtoxpm of 4096 colours: the pixels of the PPM');
    }
    SKIP: {
        skip 'ImageMagick is not installed', 1 unless have('convert');
        sh("convert $six xpm:$dir/im.xpm");
        is(photo(-file => "$dir/im.xpm")->data, ppm_data($six), 'ImageMagick xpm: the pixels of the PPM');
    }
    my @cases = ( # the lines, the photo before, after, what it shows
        [['"3 1 3 1",', '"a m black c red",', '"b s thing",', '"c c None",', '"abc"'], 'kkk', 'r.k',
         'the key of the visual (c), s alone is black, None leaves the pixel'],
        [['"2 1 2 2",', '"r. c  white  ",', '"..  c  #00ff00 s x",', '"r...",'], 'kk', 'wg',
         'blanks around a value dropped; 2 characters a pixel'],
        [['"2 2 2 1",', '/* a comment */', '"a c red", /* red */', '"b c NONE",', '/* "ba", a row left out', '*/ "ab",',
          '"ba"'], 'kk|kk', 'rk|kr', 'comments (of several lines, holding strings) are passed over; none in any case'],
        [['"3 1 3 1",', '"/ c red",', '"* c blue",', '"a c #00ff00",', '"/*a"'], 'kkk', 'rbg', '"/*" inside a string is pixels'],
        [['"2 1 2 1",', '"a c light blue",', '"b c no such colour",', '"az"'], 'kk', '?k',
         'light blue is one name; a code not in the table leaves the pixel'],
        [['"2 1 1 1", "a c yellow", "aa"'], 'kk', 'yy', 'strings that share a line'],
    );
    for my $case (@cases) {
        my $p = from_rows($case->[1]);
        eval { $p->put(xpm(@{ $case->[0] }), -format => 'xpm'); 1 } or diag($@);
        is(letter_grid($p), $case->[2], $case->[3]);
    }
    my $blue = photo(-data => xpm('"2 1 2 1",', '"a c light blue",', '"b c no such colour s x",', '"ab"'));
    is_deeply([map { [$blue->get($_, 0)] } 0, 1], [[173, 216, 230], [0, 0, 0]],
              'light blue, and a name not found is black');
    my $long = photo(-data => xpm('"5000 1 2 1",', '"a c red",', '"b c blue",', '"' . 'a' x 4999 . 'b"'));
    is_deeply([[$long->get(4998, 0)], [$long->get(4999, 0)], $long->height], [[255, 0, 0], [0, 0, 255], 1],
              'a line of 5000 codes is one row');
    my $oneLine = photo(-data => '/* XPM */' . ' ' x 5000 . 'static char *x[] = {"1 1 1 1", "a c red", "a"};');
    is_deeply([$oneLine->get(0, 0)], [255, 0, 0], 'a first line longer than 4096 bytes goes on in the next read');
    my $cut = photo();
    $cut->read(file_of('cut.xpm', xpm('"3 3 2 1",', '"a c red",', '"b c blue",', '"aaa",', '"aba",', '"aaa"')),
               -from => 1, 1, 2, 2);
    is(letter_grid($cut), 'b', 'read -from 1 1 2 2 picks the middle');
    my @failing = (
        [xpm('"0 1 1 1",', '"a c red",', '"a"'), 'XPM image file "" has dimension(s) <= 0'],
        [xpm('"1 1 1 5",', '"aaaaa c red",', '"aaaaa"'), 'XPM image file "" has invalid byte size (should be 1, 2, 3 or 4)'],
        [xpm('"1 1 2 1",', '"a c red",'), 'error reading XPM image file "": not enough data'],
        [xpm('"1 2 1 1",', '"a c red",', '"a"'), 'error reading XPM image file "": not enough data'],
        [xpm('"1 1 1 2",', '"a",', '"aa"'), 'error reading XPM image file "": a color line is shorter than its code'],
        [xpm('"99999999999 1 1 1",', '"a c red",', '"a"'),
         'photo size 1073741825 x 1 is too large (at most 32767 a side and 268435456 pixels)'],
    );
    for my $case (@failing) {
        fails_with(sub { photo()->put($case->[0], -format => 'xpm') }, $case->[1], $case->[1]);
    }
    fails_with(sub { photo()->put("/* XPM */\nstatic char *x[] = {\n", -format => 'xpm') }, 'couldn\'t recognize image data',
               'no values: not XPM');
};

subtest 'XPM writer' => sub {
    my $p = from_rows('rr');
    $p->put(letter_rows('r'), -to => 0, 1); # (1, 1) transparent
    is($p->data(-format => 'xpm'),
       join("\n", '/* XPM */', 'static char * unknown[] = {', '"2 2 2 1",', '"  s None c None",', '". c #ff0000",',
            '"..",', '". "};'), 'the text: blanks for transparent, counted with the colours');
    $p->write("$dir/pic.xpm", -format => 'xpm');
    like(bytes_of("$dir/pic.xpm"), qr/^\/\* XPM \*\/\nstatic char \* pic\[\] = \{\n"2 2 2 1",/, 'the array named after the file');
    my $count = sub {
        my $q = photo();
        $q->put([[map { sprintf '#%02x%02x00', $_, 255 - $_ } 1 .. $_[0]]]);
        return $q;
    };
    like($count->(64)->data(-format => 'xpm'), qr/"64 1 64 1"/, '64 colours: 1 character a pixel');
    my $wide = $count->(65);
    like($wide->data(-format => 'xpm'), qr/"65 1 65 2",\n(?:"[.#a-zA-Z0-9]{2} c #[0-9a-f]{6}",\n){65}"/, '65 colours: 2');
    my $back = photo(-data => $wide->data(-format => 'xpm'), -format => 'xpm');
    is($back->data, $wide->data, 'read back');
    SKIP: {
        skip 'netpbm is not installed', 1 unless have('xpmtoppm');
        my $six = photo(-file => $six, -format => 'ppm');
        $six->write("$dir/six.xpm", -format => 'xpm');
        sh("xpmtoppm $dir/six.xpm > $dir/six3.ppm");
        is(ppm_data("$dir/six3.ppm"), $six->data, 'xpmtoppm decodes what we write');
    }
    fails_with(sub { $p->write("$dir/no/p.xpm", -format => 'xpm') }, "$dir/no/p.xpm: cannot open file for writing",
               'a file that cannot be opened');
    fails_with(sub { $p->write('/dev/full', -format => 'xpm') }, 'error writing "/dev/full": No space left on device',
               'a write that fails is told');
};

subtest 'XBM' => sub {
    my $bits = "#define t_width 10\n#define t_height 2\n#define t_x_hot 1\n#define t_y_hot 1\n"
        . "static char t_bits[] = {\n 0x05, 0x02, 0xff,0x03 };\n";
    my $p = from_rows('kkkkkkkkkk|kkkkkkkkkk');
    $p->put($bits, -format => 'xbm');
    is(letter_grid($p), '.k.kkkkkk.|..........', 'width 10: 2 numbers a row, bit 0 leftmost, clear bits leave the photo');
    SKIP: {
        skip 'netpbm is not installed', 2 unless have('pbmtoxbm');
        sh("pbmmake -g 11 3 | pbmtoxbm > $dir/g.xbm && pbmmake -g 11 3 | ppmtoppm > $dir/g.ppm");
        my $x = from_rows(join '|', ('w' x 11) x 3);
        $x->read("$dir/g.xbm");
        is($x->data, ppm_data("$dir/g.ppm"), 'pbmtoxbm: black where pbm is black');
        $x->write("$dir/x.xbm", -format => 'xbm');
        sh("xbmtopbm $dir/x.xbm | ppmtoppm > $dir/x.ppm");
        is(ppm_data("$dir/x.ppm"), ppm_data("$dir/g.ppm"), 'xbmtopbm decodes what we write');
    }
    SKIP: {
        skip 'ImageMagick is not installed', 1 unless have('convert') && have('xbmtopbm');
        sh("convert $six -monochrome xbm:$dir/im.xbm && xbmtopbm $dir/im.xbm | ppmtoppm > $dir/im.ppm");
        my $x = from_rows(join '|', ('w' x 5) x 3);
        $x->read("$dir/im.xbm");
        is($x->data, ppm_data("$dir/im.ppm"), 'ImageMagick xbm: what xbmtopbm decodes');
    }
    my @failing = (
        ["#define t_width 8\n#define t_height 3\nstatic char t_bits[] = { 0x01, 0x02,\n, ,\n",
         'error reading XBM image file "": not enough data', 'numbers that run out (separators after them)'],
        ["#define t_width 8\n#define t_height 1\nstatic char t_bits[] = { zz };",
         'error reading XBM image file "": not enough data', 'a word without digits'],
        ["#define t_width 99999\n#define t_height 99999\nstatic char t_bits[] = { 0 };",
         'photo size 32768 x 32768 is too large (at most 32767 a side and 268435456 pixels)', 'sizes past the limit'],
    );
    for my $case (@failing) {
        fails_with(sub { photo()->put($case->[0], -format => 'xbm') }, $case->[1], $case->[2]);
    }
    my $partial = from_rows(join '|', ('k' x 8) x 3);
    eval { $partial->put($failing[0][0], -format => 'xbm') };
    is(letter_grid($partial), '.kkkkkkk|k.kkkkkk|kkkkkkkk', 'the rows before stay');
    my $w = from_rows('.w.');
    $w->put(letter_rows('gb'), -to => 1, 1); # (0, 1) transparent
    is($w->data(-format => 'xbm'),
       "#define unknown_width 3\n#define unknown_height 2\nstatic char unknown_bits[] = {\n   0x05, 0x04};\n",
       'the writer: set where opaque and dark (black and blue, not green or white)');
    $w->write("$dir/pic.xbm", -format => 'xbm');
    like(bytes_of("$dir/pic.xbm"), qr/^#define pic_width 3\n#define pic_height 2\nstatic char pic_bits\[\] = \{\n/,
         'the bitmap named after the file');
};

subtest 'a source that never ends (/dev/zero) is no image of any format' => sub {
    plan skip_all => 'no /dev/zero here' unless -c '/dev/zero';
    my $p = photo();
    for my $format (undef, qw(ppm xpm gif bmp xbm)) {
        my $name = $format // 'no -format';
        local $SIG{ALRM} = sub { die "the read never ended\n" };
        alarm 20;
        my $error = error_of(sub { $p->read('/dev/zero', defined $format ? (-format => $format) : ()) });
        alarm 0;
        is($error, 'couldn\'t recognize data in image file "/dev/zero"', "$name: refused");
    }
    $p->delete;
};

# A bitmap of scattered bits stores one run at a time into a photo with no
# pixels yet, each joining the photo's valid area: four times the pixels
# must cost about four times as long, not the square of it.
subtest 'a bitmap of scattered bits puts in time that grows with its size' => sub {
    my $put = sub {
        my ($n) = @_;
        my $bytes = int(($n + 7) / 8) * $n;
        my $data = "#define x_width $n\n#define x_height $n\nstatic char x_bits[] = {\n"
            . join(',', map { sprintf '0x%02x', ($_ * 37) & 255 } 1 .. $bytes) . "};\n";
        my $p = photo();
        my $t = Time::HiRes::time();
        $p->put($data, -format => 'xbm');
        my $spent = Time::HiRes::time() - $t;
        is(join("x", $p->width, $p->height), "${n}x$n", "$n by $n stored");
        $p->delete;
        return $spent;
    };
    # the better of two runs of each, against the machine's other load
    my ($small, $large) = map { my $n = $_; (sort { $a <=> $b } map { $put->($n) } 1, 2)[0] } 150, 600;
    ok($large < 0.05 || $large < 40 * $small, sprintf('600 by 600 took %.3f s, 150 by 150 %.3f s', $large, $small));
};

done_testing();
