# The examples run headless.  hello.pl lays out its window, reports every
# widget's place, invokes its button and leaves a picture of the screen
# where QV_PM_SNAPSHOT says, drawn after its last change.  The tour, driven
# page by page as tools/demo.sh drives it, reports each page and saves a
# picture of each, whose pixels show what the page did: the dragged star
# where the canvas put it, tagged text in its colours, the chosen fruit,
# the photo zoomed and doubled, the chosen file, the message box.
use strict;
use warnings;
use Test::More;
use File::Temp qw(tempdir);
use FindBin;
use lib "$FindBin::Bin/lib";
use QvTest qw(colour_box);

my $dir = tempdir(CLEANUP => 1);
my @inc = map {"-I$_"} @INC;
local $ENV{PERL5OPT};
delete local $ENV{QV_PM_VIEW};

# Runs a script with the test's library path; its standard output.
sub run {
    my ($script, @args) = @_;
    open my $fh, '-|', $^X, @inc, $script, @args or die $!;
    my $out = do { local $/; <$fh> };
    close $fh;
    return $out;
}

# The pixels of a PNG picture read through pngtopnm, as QvTest's
# snapshots hold them ({ w, h, p => [0xRRGGBB ...] }); undef when it
# cannot be read.
sub picture {
    my ($png) = @_;
    open my $fh, '-|', 'pngtopnm', $png or return undef;
    binmode $fh;
    my $data = do { local $/; <$fh> };
    close $fh;
    my ($w, $h, $rgb) = $data =~ /\AP6\s+(\d+)\s+(\d+)\s+255\s(.*)\z/s or return undef;
    return { w => $w, h => $h, p => [map { unpack 'N', "\0$_" } unpack '(a3)*', $rgb] };
}

subtest 'hello.pl' => sub {
    my $png = "$dir/screen.png";
    local $ENV{QV_PM_SNAPSHOT} = $png;
    my $out = run("$FindBin::Bin/../examples/hello.pl");
    is($?, 0, 'the script ends well');
    like($out, qr/^Main window "hello" of class Toplevel, \d+x\d+ at \(\d+, \d+\) on a 1024x768 screen$/m,
         'it reports the framed main window');
    like($out, qr/^\s+Radiobutton \.f\.r2\s+\d+x\d+\+\d+\+\d+$/m, 'and the gridded radio buttons');
    like($out, qr/^\s+Button\s+\.f2\.b\s+\d+x\d+\+\d+\+\d+$/m, 'and the packed buttons');
    like($out, qr/^Status line: Applied: medium, bold$/m, 'its button ran its command');
    open my $img, '<:raw', $png or die "no picture: $!";
    read $img, my $head, 8;
    is($head, "\x89PNG\r\n\x1a\n", 'the screen was saved as a PNG');
};

# A picture saved at exit shows what the script changed last: the redraw
# of a frame recoloured just before the end runs before the picture is
# taken.
subtest 'the picture at exit' => sub {
    my $png = "$dir/last.png";
    my $script = "$dir/last.pl";
    open my $fh, '>', $script or die $!;
    print $fh <<'PERL';
BEGIN { $SIG{__WARN__} = sub { warn @_ unless $_[0] =~ /slot \d+ is NULL/ } }
use Qv;
my $main = Qv::MainWindow->new;
my $f = $main->Frame(-width => 40, -height => 30, -background => '#0000ff')->pack;
my $done;
Qv::after(200, sub { $done = 1 });
Qv::DoOneEvent(0) until $done;
$f->configure(-background => '#ff0000');
PERL
    close $fh;
    local $ENV{QV_PM_SNAPSHOT} = $png;
    run($script);
    is($?, 0, 'the script ends well');
    my $pic = picture($png);
    skip 'pngtopnm cannot read the picture', 2 unless $pic;
    my ($reds) = colour_box($pic, 0xff0000);
    my ($blues) = colour_box($pic, 0x0000ff);
    is_deeply([$reds, $blues], [40 * 30, 0], 'the frame shows its last colour');
};

my $out = run("$FindBin::Bin/../tools/tourDriver.pl", $dir);
is($?, 0, 'the tour ends well');
my @pages = qw(canvas text lists photo files dialogs);
for my $page (@pages) {
    like($out, qr/^\Q$page\E:\s+\S.*; status: .*; saved \Q$dir\E\/tour-$page\.png$/m, "the tour reports its $page page");
    ok(-s "$dir/tour-$page.png", "and saved its picture");
}
like($out, qr/^canvas: .*status: The star was dragged to \(\d+, \d+\);/m, 'the star was dragged');
like($out, qr/^text: .*status: Found "text" 2 times;/m, 'the search found the word');
like($out, qr/^lists: .*status: Chosen: cranberry;/m, 'the filter left cranberry second');
like($out, qr/^photo: .*status: PPM picture, zoom 3, subsample 1, twice;/m, 'the photo controls took effect');
like($out, qr/^files: .*status: The grid is sorted by its last column, increasing;/m, 'the grid was sorted');
like($out, qr/^then: .*status: Message box answered "ok"$/m, 'the message box was answered');

SKIP: {
    my %pic = map { $_ => picture("$dir/tour-$_.png") } @pages;
    skip 'pngtopnm cannot read the pictures', 8 if grep { !$_ } values %pic;

    # The canvas: the rectangle is 100 by 70 inside its 2-pixel outline,
    # and the star, made 335 right of it and level with it (its fill
    # begins 2 pixels further in at its sharp left tip), moved 150 left and
    # 120 down with the pointer.
    my (undef, $red) = colour_box($pic{canvas}, 0xff0000);
    my (undef, $star) = colour_box($pic{canvas}, 0xff00ff);
    is_deeply([$red->[2] - $red->[0], $red->[3] - $red->[1]], [97, 67], 'the red rectangle is drawn');
    is_deeply([$star->[0] - $red->[0], $star->[1] - $red->[1]], [335 + 2 - 150, 0 + 120],
              'the star is where the drag put it');

    # The text: the red words in red, the two matches on yellow.
    my ($reds) = colour_box($pic{text}, 0xff0000);
    my ($yellows, $found) = colour_box($pic{text}, 0xffff00);
    ok($reds > 20, 'the red-tagged words are red');
    ok($yellows > 200 && $found->[3] - $found->[1] > 30, 'the found words are on yellow, on two lines');

    # The lists: one row on the selection colour, a line of text high.
    my ($rows, $row) = colour_box($pic{lists}, 0x4060a0);
    ok($rows > 1000 && $row->[3] - $row->[1] < 25, 'the chosen fruit is on the selection colour');

    # The photo: the PPM's green quarter (columns 16 to 31 of 32, rows 0
    # to 11), zoomed 3 times and shown twice: 48 to 95 and 144 to 191.
    my ($greens, $green) = colour_box($pic{photo}, 0x00ff00);
    is_deeply([$green->[2] - $green->[0] + 1, $green->[3] - $green->[1] + 1, $greens], [144, 36, 2 * 48 * 36 / 2],
              'the photo shows the PPM zoomed 3 times, twice');

    # The files: the chosen file on the tree's selection colour; the
    # dialogs: the message box's frame is the active one now.
    my ($chosen) = colour_box($pic{files}, 0xffd080);
    ok($chosen > 500, 'the chosen file is on the selection colour');
    my (undef, $title) = colour_box($pic{canvas}, 0x000080);
    my (undef, $dialog) = colour_box($pic{dialogs}, 0x000080);
    ok($dialog->[1] > $title->[1] + 100, 'the active title bar is the message box\'s, below the tour\'s');
}
done_testing();
