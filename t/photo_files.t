# The photo readers on files other programs write.  Small fixtures made
# here show what such files hold (an XBM hot spot below 0, XPM colour
# names of several words, XPM pixel codes that hold "/*"): each is read by
# the photo type and by the core's bitmap or the pixmap image type, whose
# pixels are read back from a label showing them, and the two must agree.
# Then the machine's own image files of the photo formats (the X bitmaps
# and /usr/share/pixmaps) are decoded by the photo type and by ImageMagick
# and compared pixel for pixel; files of kinds the photo type refuses are
# skipped with the reason.
use strict;
use warnings;
use Cwd qw(realpath);
use File::Find;
use File::Temp qw(tempdir);
use Test::More;
use QvTest qw(drain snapshot image_pel write_file);
use Qv;
use Qv::Bitmap;
use Qv::Photo;
use Qv::Pixmap;
use Qv::Probe;

my $main = Qv::MainWindow->new(-width => 200, -height => 120);
drain();
my $dir = tempdir(CLEANUP => 1);
my $GREEN = '#00ff00'; # behind every transparent pixel

sub file_of { return write_file("$dir/$_[0]", $_[1]) }

# The pixels of a photo as 0xRRGGBB rows, read over a ground of one colour
# (what its transparent pixels leave).
sub photo_rows {
    my ($file, $ground) = @_;
    my $size = $main->Photo(-file => $file);
    my ($w, $h) = ($size->width, $size->height);
    $size->delete;
    my $p = $main->Photo;
    $p->put($ground, -to => 0, 0, $w, $h);
    $p->read($file);
    my @hex = $p->data =~ /#([0-9a-f]{6})/g;
    $p->delete;
    return [map { [map { hex } @hex[$_ * $w .. ($_ + 1) * $w - 1]] } 0 .. $h - 1];
}

# The pixels of another image, width x height, as a label shows it on
# green, as rows.
sub shown_rows {
    my ($image, $width, $height) = @_;
    my $l = $main->Label(-image => $image, -background => $GREEN, -borderwidth => 0, -highlightthickness => 0,
                         -padx => 0, -pady => 0);
    $l->place(-x => 0, -y => 0);
    drain();
    my $s = snapshot($l);
    $l->destroy;
    drain();
    return [map { my $y = $_; [map { image_pel($s, $_, $y) } 0 .. $width - 1] } 0 .. $height - 1];
}

sub xpm { return join "\n", '/* XPM */', 'static char *x[] = {', @_, '};', '' }

subtest 'fixtures: what the photo type reads, the bitmap and pixmap types read too' => sub {
    my $bits = "#define plaid_width 8\n#define plaid_height 2\n#define plaid_x_hot -1\n#define plaid_y_hot -1\n"
        . "static char plaid_bits[] = {\n   0x81, 0x3c};\n";
    my $xbm = file_of('plaid.xbm', $bits);
    $main->image('create', 'bitmap', 'plaid', -file => $xbm, -foreground => '#000000');
    is_deeply(eval { photo_rows($xbm, $GREEN) } // $@, shown_rows('plaid', 8, 2),
              'an XBM whose hot spot is -1, -1: the bitmap type\'s pixels');
    my @cases = (
        ['colour names of several words',
         ['"5 1 5 1",', '"a c light blue",', '"b c dark orchid s shade",', '"w c white smoke",', '"n c navy blue m black",',
          '"  c None",', '"abwn "']],
        ['pixel codes holding "/*", comments outside the strings',
         ['"4 2 3 2", /* the values */', '"/* c #ff0000",', '"*/ c #0000ff",', '"// c #ffff00", /* "ab", */',
          '/* the rows */', '"/**///*/",', '"*//*////"']],
    );
    for my $case (@cases) {
        my ($name, $lines) = @$case;
        my $file = file_of('fixture.xpm', xpm(@$lines));
        my $pixmap = $main->Pixmap(-file => $file);
        is_deeply(eval { photo_rows($file, $GREEN) } // $@, shown_rows($pixmap, $pixmap->width, $pixmap->height),
                  "$name: the pixmap type's pixels");
    }
    my $p = $main->Photo(-file => file_of('names.xpm', xpm(@{ $cases[0][1] })));
    is_deeply([map { [$p->get($_, 0)] } 0 .. 3], [[173, 216, 230], [153, 50, 204], [245, 245, 245], [0, 0, 128]],
              'light blue, dark orchid, white smoke, navy blue');
};

# ---- the machine's own files ----

# The photo format of a file's first bytes: the format and, for a kind the
# photo type refuses, why; an empty list for files of no photo format.
sub kind_of {
    my ($bytes) = @_;
    return ('GIF') if $bytes =~ /\AGIF8[79]a/;
    if ($bytes =~ /\ABM/ && length $bytes >= 34) {
        my $size = unpack 'V', substr $bytes, 14, 4;
        return ('BMP', "a BMP header of $size bytes") unless $size == 12 || $size == 40 || $size == 64;
        my ($bits, $compression) = $size == 12 ? (unpack('v', substr $bytes, 24, 2), 0) : unpack 'v V', substr $bytes, 28, 6;
        return ('BMP', 'a compressed BMP') if $compression;
        return ('BMP', "a BMP of $bits bits a pixel") unless grep { $bits == $_ } 1, 4, 8, 24;
        return ('BMP');
    }
    my $gap = qr/(?:\s|#[^\n]*\n)+/;
    return ('PPM', 'a netpbm file of plain or bitmap samples (P1-P4)') if $bytes =~ /\AP[1-4]\s/;
    if ($bytes =~ /\AP[56]$gap\d+$gap\d+$gap(\d+)\s/) {
        return ('PPM', "a netpbm file of maximum $1") if $1 > 255;
        return ('PPM');
    }
    if ($bytes =~ m{\A\s*/\* XPM}) {
        my ($cpp) = $bytes =~ /\{[^"]*"\s*\d+\s+\d+\s+\d+\s+(\d+)/;
        return ('XPM', 'an XPM of more than 4 characters a pixel') if defined $cpp && $cpp > 4;
        return ('XPM');
    }
    return ('XBM', 'an X10 bitmap (16-bit words)') if $bytes =~ /#define\s+\S*_width\s/ && $bytes =~ /\bshort\b/;
    return ('XBM') if $bytes =~ /#define\s+\S*_width\s/;
    return ();
}

# The pixels ImageMagick decodes (the first image, flattened over the
# ground) as 0xRRGGBB rows of the given width, or the reason it could not.
sub magick_rows {
    my ($file, $ground, $w) = @_;
    open my $fh, '-|', 'convert', "${file}[0]", '-background', $ground, '-flatten', '-depth', '8', 'rgb:-'
        or return 'convert did not run';
    binmode $fh;
    my $rgb = do { local $/; <$fh> };
    close $fh or return 'convert failed';
    my @pixels = map { hex unpack 'H6', $_ } unpack '(a3)*', $rgb;
    return [map { [@pixels[$_ * $w .. ($_ + 1) * $w - 1]] } 0 .. @pixels / $w - 1];
}

# Where two sets of rows first differ by more than the tolerance in a
# channel, or undef when they agree.
sub first_difference {
    my ($ours, $theirs, $tolerance) = @_;
    return sprintf('%d rows against %d', scalar @$ours, scalar @$theirs) unless @$ours == @$theirs;
    for my $y (0 .. $#$ours) {
        for my $x (0 .. $#{ $ours->[$y] }) {
            my ($a, $b) = ($ours->[$y][$x], $theirs->[$y][$x] // -1);
            next if $b >= 0 && !grep { abs(($a >> $_ & 255) - ($b >> $_ & 255)) > $tolerance } 0, 8, 16;
            return sprintf('at %d,%d ours #%06x, ImageMagick #%06x', $x, $y, $a, $b < 0 ? 0 : $b);
        }
    }
    return undef;
}

subtest 'the machine\'s image files, against ImageMagick' => sub {
    plan skip_all => 'ImageMagick is not installed' if system('convert -version >/dev/null 2>&1') != 0;
    my (%seen, @files);
    for my $top (grep { -d } '/usr/include/X11/bitmaps', '/usr/share/pixmaps') {
        find({ no_chdir => 1, wanted => sub {
            my $real = realpath($_);
            push @files, $_ if -f $_ && defined $real && !$seen{$real}++ && -s $_ < (1 << 22);
        } }, $top);
    }
    plan skip_all => 'no image files under /usr/include/X11/bitmaps or /usr/share/pixmaps' unless @files;
    my $compared = 0;
    for my $file (sort @files) {
        open my $fh, '<:raw', $file or next;
        read $fh, my $bytes, 65536;
        close $fh;
        my ($format, $refused) = kind_of($bytes);
        if (!defined $format) {
            note("$file: no photo format");
            next;
        }
        SKIP: {
            skip "$file: $refused", 1 if defined $refused;
            my $ground = $format eq 'XBM' ? '#ffffff' : '#010203'; # ImageMagick shows clear bits white
            my $ours = eval { photo_rows($file, $ground) };
            if (!$ours) {
                fail("$file ($format): $@");
                next;
            }
            my $theirs = magick_rows($file, $ground, scalar @{ $ours->[0] });
            skip "$file: ImageMagick does not read it ($theirs)", 1 unless ref $theirs;
            # colours of more than 8 bits a channel ("#FFFEFFFDFFFD"): the
            # photo type keeps the high byte, ImageMagick scales
            my $deep = $format eq 'XPM' && $bytes =~ /\bc\s+#(?:[0-9a-fA-F]{9}|[0-9a-fA-F]{12})\b/;
            my $difference = first_difference($ours, $theirs, $deep ? 1 : 0);
            ok(!defined $difference, "$file ($format): ImageMagick's pixels") or diag($difference);
            $compared++;
        }
    }
    note("$compared files compared");
};

done_testing();
