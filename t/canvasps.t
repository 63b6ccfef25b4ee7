# The canvas's PostScript of stippled items, rendered by Ghostscript at
# one point a pixel: every item type's stippled fill, outline or text
# (built-in stipples and one read from a file) shows its stipple's
# pattern where the screen shows the item (the share of inked pixels in
# a block inside it is the stipple's density), and Ghostscript reads the document without a complaint.  Skipped where gs
# is not installed (tools/setup.sh installs it).
use strict;
use warnings;
use Test::More;
use FindBin;
use lib "$FindBin::Bin/lib";
use File::Temp;
use QvTest qw(drain pel);
use Qv;
use Qv::Canvas;
use Qv::Probe;

my $gs = (grep { -x "$_/gs" } split /:/, $ENV{PATH})[0];
plan skip_all => 'Ghostscript (gs) is not installed: the rendered PostScript cannot be checked' unless $gs;

my $main = Qv::MainWindow->new(-width => 240, -height => 240);
my $c = $main->Canvas(-width => 200, -height => 200, -highlightthickness => 0, -borderwidth => 0);
$c->place(-x => 0, -y => 0);
drain();
my $dir = File::Temp->newdir;

# The canvas as Ghostscript draws it, one point a pixel with the area's
# corner at the page's: {w, h, p => [grey levels, top row first], err}.
sub render {
    my ($file, $pgm) = ("$dir/page.ps", "$dir/page.pgm");
    $c->postscript(-file => $file, -pagewidth => 200, -pageanchor => 'sw', -pagex => 0, -pagey => 0);
    my $err = `"$gs/gs" -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=pgmraw -r72 -g200x200 -sOutputFile=$pgm $file 2>&1`;
    my $status = $?;
    open(my $fh, '<:raw', $pgm) or return {err => "no page: $err"};
    my $data = do { local $/; <$fh> };
    $data =~ s/^#.*\n//mg while $data =~ /\A[^#]{0,20}#/; # comment lines of the header
    my ($w, $h, $pixels) = $data =~ /\AP5\s+(\d+)\s+(\d+)\s+\d+\s(.*)\z/s or return {err => 'not a PGM'};
    return {w => $w, h => $h, p => [unpack 'C*', $pixels], err => $status == 0 ? $err : "exit $status: $err"};
}

# The share of inked (dark) pixels in the block [x1, x2) x [y1, y2).
sub ink {
    my ($page, $x1, $y1, $x2, $y2) = @_;
    my ($dark, $all) = (0, 0);
    for my $y ($y1 .. $y2 - 1) {
        for my $x ($x1 .. $x2 - 1) {
            $all++;
            $dark++ if $page->{p}[$y * $page->{w} + $x] < 128;
        }
    }
    return $dark / $all;
}

# A stipple read from a file: 8 x 8, every other pixel of every other
# row, a quarter of them set.
my $quarterFile = "\@$dir/quarter.xbm";
{
    open(my $fh, '>', "$dir/quarter.xbm") or die;
    print $fh "#define q_width 8\n#define q_height 8\nstatic char q_bits[] = {\n",
        join(', ', ('0x55', '0x00') x 4), "};\n";
    close $fh;
}

# type, coordinates, options, block inside the item (canvas coordinates)
my @cases = (
    ['rectangle fill', 'rectangle', [20, 20, 80, 80], [-fill => 'black', -outline => undef], '-stipple',
     [30, 30, 70, 70]],
    ['oval fill', 'oval', [20, 20, 100, 100], [-fill => 'black', -outline => undef], '-stipple', [45, 45, 75, 75]],
    ['polygon fill', 'polygon', [20, 20, 120, 20, 120, 120, 20, 120], [-fill => 'black'], '-stipple',
     [40, 40, 100, 100]],
    ['arc fill', 'arc', [20, 20, 120, 120], [-fill => 'black', -outline => undef, -extent => 359.9], '-stipple',
     [50, 50, 90, 90]],
    ['arc outline', 'arc', [20, 20, 120, 120], [-style => 'arc', -width => 16, -extent => 359.9],
     '-outlinestipple', [60, 14, 80, 26]],
    ['line', 'line', [20, 60, 160, 60], [-width => 30], '-stipple', [40, 50, 140, 70]],
    ['line with arrows', 'line', [40, 60, 140, 60], [-width => 30, -arrow => 'both', -arrowshape => [8, 10, 5]],
     '-stipple', [60, 50, 120, 70]],
);
for my $case (@cases) {
    my ($name, $type, $coords, $options, $stippleOption, $block) = @$case;
    for my $stipple (['gray75', 0.75], ['gray50', 0.5], ['gray12', 0.125], [$quarterFile, 0.25]) {
        my ($bitmap, $density) = @$stipple;
        $c->delete('all');
        $c->create($type, @$coords, @$options, $stippleOption => $bitmap);
        my $page = render();
        is($page->{err}, '', "$name stippled $bitmap: gs reads the document") or next;
        my $share = ink($page, @$block);
        ok(abs($share - $density) < 0.05, "... and inks $density of the item's inside")
            or diag "inked $share";
        ok(ink($page, 180, 180, 200, 200) == 0, '... and nothing away from it');
    }
}

subtest 'stippled text' => sub {
    $c->delete('all');
    my $t = $c->create('text', 100, 100, -text => "HHH\nHHH", -font => 'Helvetica 40 bold');
    my @box = $c->bbox($t);
    my $solid = render();
    is($solid->{err}, '', 'gs reads the document of solid text');
    my $solidInk = ink($solid, @box);
    ok($solidInk > 0.2, 'the solid text inks its box') or diag "solid $solidInk in @box";
    for my $stipple (['gray50', 0.5], [$quarterFile, 0.25]) {
        my ($bitmap, $density) = @$stipple;
        $c->itemconfigure($t, -stipple => $bitmap);
        my $page = render();
        is($page->{err}, '', "... and of text stippled $bitmap") or next;
        my $stippledInk = ink($page, @box);
        ok(abs($stippledInk / $solidInk - $density) < 0.1, "... which inks $density of that")
            or diag "solid $solidInk, stippled $stippledInk";
        ok(ink($page, 0, 0, 200, $box[1]) == 0, '... and nothing above it');
    }
};

subtest 'bitmap items and several stippled items in one document' => sub {
    $c->delete('all');
    $c->create('bitmap', 20, 20, -bitmap => 'gray50', -anchor => 'nw');
    $c->create('rectangle', 100, 100, 160, 160, -fill => 'black', -outline => undef, -stipple => 'gray12');
    $c->create('rectangle', 100, 20, 160, 60, -fill => 'black', -outline => undef, -stipple => 'gray50');
    $c->create('bitmap', 20, 100, -bitmap => $quarterFile, -anchor => 'nw');
    my $page = render();
    is($page->{err}, '', 'gs reads the document');
    ok(abs(ink($page, 20, 20, 36, 36) - 0.5) < 0.05, 'the bitmap item prints its bits');
    ok(abs(ink($page, 20, 100, 28, 108) - 0.25) < 0.01, '... also one read from a file');
    ok(abs(ink($page, 110, 110, 150, 150) - 0.125) < 0.05, 'each stipple shows its own pattern');
    ok(abs(ink($page, 110, 30, 150, 50) - 0.5) < 0.05, '... also the second');
};

subtest 'documents gs reads: stippled strokes of no length, fonts of no size' => sub {
    # type, coordinates, options, ink expected inside the item's box
    my @cases = (
        ['line', [60, 60, 60, 60], [-stipple => 'gray50', -width => 0], 0],
        ['line', [60, 60, 60, 60], [-stipple => 'gray50', -width => 9], 0],
        ['arc', [20, 20, 120, 120], [-style => 'arc', -extent => 0, -outlinestipple => 'gray50'], 0],
        ['arc', [20, 20, 120, 120], [-style => 'arc', -extent => 360, -width => 5, -outlinestipple => 'gray50'], 0],
        ['text', [100, 100], [-text => 'HHH', -font => 'Courier'], 1],
        ['text', [100, 100], [-text => 'HHH', -font => 'Times 0'], 1],
        ['text', [100, 100], [-text => 'HHH', -font => 'nosuchfamily 12', -stipple => 'gray50'], 1],
    );
    for my $case (@cases) {
        my ($type, $coords, $options, $inks) = @$case;
        $c->delete('all');
        my $id = $c->create($type, @$coords, @$options);
        my @box = $c->bbox($id);
        my $page = render();
        is($page->{err}, '', "$type @$coords @$options: gs reads the document") or next;
        if ($inks) {
            ok(ink($page, @box) > 0.05, '... and the item shows') or diag 'inked ' . ink($page, @box) . " in @box";
        } else {
            is(ink($page, 0, 0, 200, 200), 0, '... and nothing is inked');
        }
    }
};

subtest 'a bitmap item prints the pixels the screen shows' => sub {
    plan skip_all => 'pixels here are 0x00RRGGBB colours: a TrueColor screen only'
        unless Qv::Probe::display_info(Qv::Probe::widget_window($main))->{class} == 4;
    # question: 17 pixels wide, so each row ends in a partial byte
    for my $bitmap (qw(question gray50 info), $quarterFile) {
        $c->delete('all');
        $c->create('bitmap', 20, 30, -bitmap => $bitmap, -anchor => 'nw', -foreground => 'black');
        drain();
        my ($x1, $y1, $x2, $y2) = $c->bbox('all');
        my $page = render();
        is($page->{err}, '', "$bitmap: gs reads the document") or next;
        my ($differ, $set) = (0, 0);
        for my $y ($y1 .. $y2 - 1) {
            for my $x ($x1 .. $x2 - 1) {
                my $screen = pel($c, $x, $y) == 0;
                my $paper = $page->{p}[$y * $page->{w} + $x] < 128;
                $set++ if $screen;
                $differ++ if $screen != $paper;
            }
        }
        ok($set > 0, "... the screen shows some of its bits");
        is($differ, 0, '... and the page has them all, in place');
    }
};

done_testing();
