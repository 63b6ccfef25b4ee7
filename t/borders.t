# 3-D borders, bevels and shadow colours, focus rings and shared bitmaps,
# as an extension reaches them through the tables, read back pixel by pixel
# on the true-colour screen: every relief on rectangles at exact pixels,
# flat fills, single bevels, polygon bevels, the border and bitmap caches
# with their references and panics, the built-in bitmaps, defined bitmaps
# and bitmaps read from X bitmap files.
use strict;
use warnings;
use Test::More;
use FindBin;
use lib "$FindBin::Bin/lib";
use QvTest qw(panics_with);
use File::Temp;
use FindBin;
use Qv;
use Qv::Probe;

my $WHITE = 0xffffff;
my %RELIEF = (raised => 1, flat => 2, sunken => 4, groove => 8, ridge => 16, solid => 32);
my ($FLAT_GC, $LIGHT_GC, $DARK_GC) = (1, 2, 3);

my $interp = Qv::Probe::new_interp();
my $main = Qv::Probe::main_window($interp, undef, 'borders');
my $child = Qv::Probe::create_child($interp, $main, 'c');
Qv::Probe::win_op($main, 'moveresize', 0, 0, 60, 50);
Qv::Probe::win_op($child, 'moveresize', 5, 5, 40, 30);
Qv::Probe::win_op($_, 'exist') for $main, $child;
Qv::Probe::win_op($_, 'map') for $main, $child;
1 while Qv::DoOneEvent(Qv::DONT_WAIT());
plan skip_all => 'pixels here are 0x00RRGGBB colours: a TrueColor screen only'
    unless Qv::Probe::display_info($main)->{class} == 4;


sub border {
    my ($name) = @_;
    my ($b, $result) = Qv::Probe::border_get($interp, $main, $name);
    die "no border $name: $result" unless $b;
    return $b;
}

# A pixmap of w x h filled with one colour.
sub canvas {
    my ($w, $h, $bg) = @_;
    my $p = Qv::Probe::pixmap($main, $w, $h, 24);
    my $g = Qv::Probe::gc_new($main, { foreground => $bg });
    Qv::Probe::draw($main, $p, $g, 'fill', 0, 0, $w, $h);
    Qv::Probe::gc_free($main, $g);
    return $p;
}

# The pixels of a drawable as rows of one letter per pixel, by the map of
# colours to letters (others show as "?").
sub picture {
    my ($d, $w, $h, %letters) = @_;
    my @p = Qv::Probe::pixels($d, 0, 0, $w, $h);
    my %by_colour = reverse %letters;
    return [ map { my $y = $_; join '', map { $by_colour{ $p[$y * $w + $_] } // '?' } 0 .. $w - 1 } 0 .. $h - 1 ];
}

# The shade of pixel (i, j) of a w x h rectangle with a bevel of width bw,
# as the mitred rectangle bevel gives it: the top and bottom own their
# corners' diagonals down to the sides; groove and ridge split every side
# into an outer band of bw / 2 in the sunken (groove) or raised (ridge)
# shades and an inner band in the others.  Undef inside.
sub shade {
    my ($w, $h, $bw, $relief, $i, $j) = @_;
    my ($t, $b, $l, $r) = ($j, $h - 1 - $j, $i, $w - 1 - $i);
    my ($side, $depth);
    if ($t < $bw && $l >= $t && $r >= $t) { ($side, $depth) = ('top', $t) }
    elsif ($b < $bw && $l > $b && $r > $b) { ($side, $depth) = ('bottom', $b) }
    elsif ($l < $bw) { ($side, $depth) = ('left', $l) }
    elsif ($r < $bw) { ($side, $depth) = ('right', $r) }
    else { return undef }
    return 'S' if $relief eq 'solid';
    return 'B' if $relief eq 'flat';
    my $lit = $side eq 'top' || $side eq 'left'; # the sides the light falls on
    if ($relief eq 'groove' || $relief eq 'ridge') {
        my $outer = $depth < int($bw / 2);
        my $as_sunken = ($relief eq 'groove') == $outer;
        return ($lit xor $as_sunken) ? 'L' : 'D';
    }
    return ($lit xor $relief eq 'sunken') ? 'L' : 'D';
}

my $gray = border('#800080008000');
Qv::Probe::border_gc($main, $gray, $LIGHT_GC);
my $info = Qv::Probe::border_info($gray);
my %shades = ('.' => $WHITE, B => $info->{bg}{pixel}, L => $info->{light}{pixel}, D => $info->{dark}{pixel},
              S => 0x000000);

subtest 'every relief on rectangles, at exact pixels' => sub {
    my @cases = (# width, height, border width asked, border width drawn
        [10, 8, 3, 3], [9, 9, 2, 2], [7, 6, 1, 1], [10, 4, 3, 2], [5, 12, 4, 2], [12, 10, 5, 5],
        [7, 9, 2**31 - 1, 3], [9, 4, 2**30 + 1, 2],   # doubled, these would wrap
    );
    for my $relief (sort { $RELIEF{$a} <=> $RELIEF{$b} } keys %RELIEF) {
        for my $case (@cases) {
            my ($w, $h, $bw, $drawn) = @$case;
            my $p = canvas($w + 4, $h + 4, $WHITE);
            Qv::Probe::border_draw($main, $p, $gray, 'rect', 2, 1, $w, $h, $bw, $RELIEF{$relief});
            my @want = map {
                my $y = $_;
                join '', map {
                    my ($i, $j) = ($_ - 2, $y - 1);
                    ($i < 0 || $j < 0 || $i >= $w || $j >= $h) ? '.' : shade($w, $h, $drawn, $relief, $i, $j) // '.'
                } 0 .. $w + 3
            } 0 .. $h + 3;
            is_deeply(picture($p, $w + 4, $h + 4, %shades), \@want, "$relief $w x $h, border width $bw")
                or diag explain picture($p, $w + 4, $h + 4, %shades);
            Qv::Probe::free_pixmap($main, $p);
        }
    }
};

subtest 'filled rectangles' => sub {
    my @cases = (
        ['flat: the whole rectangle is inside', 3, 'flat', [qw(BBBBBB BBBBBB BBBBBB BBBBBB)]],
        ['raised: inside and bevel', 1, 'raised', [qw(LLLLLL LBBBBD LBBBBD LDDDDD)]],
        ['sunken, border width 2', 2, 'sunken', [qw(DDDDDD DDDDDL DDLLLL DLLLLL)]],
        ['no border width: the fill alone', 0, 'raised', [qw(BBBBBB BBBBBB BBBBBB BBBBBB)]],
        ['the largest border width: cut to half the height, no fill', 2**31 - 1, 'sunken',
         [qw(DDDDDD DDDDDL DDLLLL DLLLLL)]],
    );
    for my $case (@cases) {
        my ($name, $bw, $relief, $rows) = @$case;
        my $p = canvas(8, 6, $WHITE);
        Qv::Probe::border_draw($main, $p, $gray, 'fill', 1, 1, 6, 4, $bw, $RELIEF{$relief});
        is_deeply(picture($p, 8, 6, %shades), ['........', (map {".$_."} @$rows), '........'], $name);
        Qv::Probe::free_pixmap($main, $p);
    }
};

subtest 'single bevels' => sub {
    my @cases = (
        ['vertical groove, right side, width 5: 3 dark then 2 light', ['vbevel', 1, 0, 5, 2, 0, 8],
         [qw(.DDDLL. .DDDLL.)]],
        ['vertical groove, left side: 2 then 3', ['vbevel', 1, 0, 5, 2, 1, 8], [qw(.DDLLL. .DDLLL.)]],
        ['vertical ridge, left side', ['vbevel', 1, 0, 5, 1, 1, 16], [qw(.LLDDD.)]],
        ['vertical raised, right side', ['vbevel', 1, 0, 3, 1, 0, 1], [qw(.DDD...)]],
        ['vertical solid', ['vbevel', 1, 0, 3, 1, 1, 32], [qw(.SSS...)]],
        ['top groove of height 3, ends in: only the first row above the middle', ['hbevel', 0, 0, 7, 3, 1, 1, 1, 8],
         [qw(DDDDDDD .LLLLL. ..LLL..)]],
        ['bottom groove of height 3, ends out: two rows above the middle', ['hbevel', 0, 0, 7, 3, 0, 0, 0, 8],
         [qw(...D... ..DDD.. .LLLLL.)]],
        ['top ridge of height 4', ['hbevel', 0, 0, 7, 4, 1, 0, 1, 16], [qw(LLL.... .LLL... ..DDD.. ...DDD.)]],
        ['bottom raised, left in, right out', ['hbevel', 0, 0, 7, 2, 1, 0, 0, 1], [qw(DDDDD.. .DDDDD.)]],
        ['solid horizontal: the whole rectangle', ['hbevel', 0, 0, 7, 2, 0, 0, 1, 32], [qw(SSSSSSS SSSSSSS)]],
        # far deeper than the drawable: its rows there alone are drawn, at once
        ['top raised of height 2**31 - 1', ['hbevel', 0, 0, 7, 2**31 - 1, 1, 1, 1, 1], [qw(LLLLLLL .LLLLL. ..LLL..)]],
        ['... starting above the drawable', ['hbevel', 0, -1, 7, 2**31 - 1, 1, 1, 1, 1], [qw(.LLLLL. ..LLL.. ...L...)]],
    );
    for my $case (@cases) {
        my ($name, $call, $rows) = @$case;
        my $p = canvas(7, scalar @$rows, $WHITE);
        Qv::Probe::border_draw($main, $p, $gray, @$call);
        is_deeply(picture($p, 7, scalar @$rows, %shades), $rows, $name);
        Qv::Probe::free_pixmap($main, $p);
    }
};

subtest 'shadow colours' => sub {
    # [background, dark and light 16-bit components], the pixel keeping the
    # top 8 bits of each.
    my @cases = (
        ['#800080008000', [(19660) x 3], [(49151) x 3]],
        ['#ffffffffffff', [(39321) x 3], [(65535) x 3]],
        ['#000000000000', [(0) x 3], [(32767) x 3]],
        ['#400080001000', [9830, 19660, 2457], [40959, 49151, 34815]],
        ['#c000c000c000', [(29491) x 3], [(65535) x 3]],
    );
    for my $case (@cases) {
        my ($name, @want) = @$case;
        my $b = border($name);
        Qv::Probe::border_gc($main, $b, $DARK_GC);
        my $got = Qv::Probe::border_info($b);
        my $pixel = sub { ($_[0] >> 8) << 16 | ($_[1] >> 8) << 8 | ($_[2] >> 8) };
        is(sprintf('%06x', $got->{dark}{pixel}), sprintf('%06x', $pixel->(@{ $want[0] })), "$name: dark");
        is(sprintf('%06x', $got->{light}{pixel}), sprintf('%06x', $pixel->(@{ $want[1] })), "$name: light");
        is($got->{shadow}, 0, "$name: colours, no stipple");
        Qv::Probe::border_free($b);
    }
};

subtest 'stippled shadows on a shallow screen' => sub {
    my $b = border('#336699');
    my $gc = Qv::Probe::border_gc($main, $b, $LIGHT_GC, 4);
    my $got = Qv::Probe::border_info($b);
    ok($got->{shadow}, 'a shadow stipple');
    is(Qv::Probe::bitmap_name($main, $got->{shadow}), 'gray50', 'the 50% bitmap');
    ok(!defined $got->{dark}{pixel} && !defined $got->{light}{pixel}, 'no shadow colours');
    my $bg = $got->{bg}{pixel};
    for my $which (['light', $got->{light_gc}, 0xffffff], ['dark', $got->{dark_gc}, 0x000000]) {
        my ($name, $g, $under) = @$which;
        my $v = Qv::Probe::gc_values($g);
        is_deeply([@$v{qw(foreground background fill_style stipple)}], [$bg, $under, 3, $got->{shadow}],
                  "$name GC: the background opaquely stippled over " . ($under ? 'white' : 'black'));
    }
    my $p = canvas(4, 2, 0x00ff00);
    Qv::Probe::border_draw($main, $p, $b, 'vbevel', 0, 0, 4, 2, 1, $RELIEF{raised});
    is_deeply([Qv::Probe::pixels($p, 0, 0, 4, 2)], [$bg, $WHITE, $bg, $WHITE, $WHITE, $bg, $WHITE, $bg],
              'a light bevel shows the stipple');
    Qv::Probe::border_free($b);
    panics_with(sub { Qv::Probe::bitmap_name($main, $got->{shadow}) },
                'Qv_NameOfBitmap received unknown bitmap argument', 'freeing the border gives the stipple back');
};

subtest 'stippled shadows on a two-colour screen' => sub {
    # [background, the GC that is stippled, the other GC's plain colour]
    for my $case (['white', 'light_gc', 'dark_gc', 0x000000], ['#336699', 'dark_gc', 'light_gc', 0xffffff]) {
        my ($name, $stippled, $plain, $colour) = @$case;
        my $b = border($name);
        Qv::Probe::border_gc($main, $b, $LIGHT_GC, 1, 2);
        my $got = Qv::Probe::border_info($b);
        my $s = Qv::Probe::gc_values($got->{$stippled});
        is_deeply([@$s{qw(foreground background fill_style stipple)}], [0xffffff, 0x000000, 3, $got->{shadow}],
                  "$name: the $stippled is white opaquely stippled over black");
        my $p = Qv::Probe::gc_values($got->{$plain});
        is_deeply([@$p{qw(foreground fill_style)}], [$colour, 0],
                  "$name: the $plain is plain " . sprintf('%06x', $colour));
        Qv::Probe::border_free($b);
    }
};

subtest 'polygons' => sub {
    my $poly = sub {
        my ($relief, $bw, @points) = @_;
        my $p = canvas(20, 20, $WHITE);
        Qv::Probe::border_draw($main, $p, $gray, 'poly', $bw, $RELIEF{$relief}, @points);
        my $got = picture($p, 20, 20, %shades);
        Qv::Probe::free_pixmap($main, $p);
        return join "\n", @$got;
    };
    my @square = (3, 3, 3, 16, 16, 16, 16, 3); # anticlockwise on the screen: the left side is inside
    my $inside = $poly->('raised', 3, @square);
    my @rows = split /\n/, $inside;
    is(substr($rows[3], 3, 13), 'L' x 12 . 'D', 'raised, inside: the top edge light up to the mitre');
    is(substr($rows[15], 3, 13), 'D' x 13, 'the bottom row dark');
    is(substr($rows[9], 0, 20), '...LLL.......DDD....', 'left light, right dark, the middle untouched');
    is($poly->('raised', 3, @square, 3, 3), $inside, 'a last point equal to the first is dropped');
    is($poly->('raised', 3, 3, 3, 3, 3, 3, 16, 16, 16, 16, 16, 16, 3), $inside, 'repeated points are skipped');
    is($poly->('raised', 3, 3, 3, 3, 10, 3, 16, 16, 16, 16, 3), $inside,
       'a straight joint of two collinear segments continues the band');
    my $sunken = $poly->('sunken', 3, @square);
    is($sunken =~ tr/LD/DL/r, $inside, 'sunken swaps the shades');
    is($poly->('raised', -3, reverse_points(@square)), $sunken,
       'a negative width on the reversed path: the same band, the light now on its right');
    my @outside = split /\n/, $poly->('raised', 2, reverse_points(@square));
    is(substr($rows[9], 3, 1), 'L', 'inside the left edge is light');
    is(substr($outside[9], 1, 2) . substr($outside[9], 16, 2), 'DDLL', 'clockwise: outside, dark left, light right');
    my $groove = $poly->('groove', 4, @square);
    my @g = split /\n/, $groove;
    is(substr($g[9], 0, 6), '.DDLL.', 'groove: half the width raised on the left (inside), half sunken outside');

    my $p = canvas(20, 20, $WHITE);
    Qv::Probe::border_draw($main, $p, $gray, 'fillpoly', 3, $RELIEF{flat}, @square);
    my @flat = @{ picture($p, 20, 20, %shades) };
    is_deeply([@flat[2, 3, 15, 16]], ['.' x 20, '...' . 'B' x 13 . '....', '...' . 'B' x 13 . '....', '.' x 20],
              'a flat fill: the polygon in the background, no bevel');
    Qv::Probe::border_draw($main, $p, $gray, 'fillpoly', 3, $RELIEF{raised}, @square);
    is(join("\n", map { tr/B/./r } @{ picture($p, 20, 20, %shades) }), $inside,
       'a raised fill: the same bevel over it');
    Qv::Probe::free_pixmap($main, $p);
};

sub reverse_points {
    my @p = @_;
    my @out;
    while (@p) { my $y = pop @p; my $x = pop @p; push @out, $x, $y }
    return @out;
}

subtest 'the border cache' => sub {
    my $a = border('navy');
    my $b = border('navy');
    is($a, $b, 'one name, one colormap and screen: one border');
    is(Qv::Probe::border_info($a)->{refs}, 2, 'held twice');
    is(Qv::Probe::border_info($a)->{name}, 'navy', 'named by its colour');
    is(Qv::Probe::color_info(Qv::Probe::border_info($a)->{color})->{pixel}, 0x000080, 'its colour');
    is(Qv::Probe::background_from_border($main, $a), 0x000080, 'the window background from the border');
    my $fresh = Qv::Probe::border_info($a);
    ok(!$fresh->{light_gc} && !$fresh->{dark_gc} && $fresh->{bg_gc}, 'shadows wait until something needs them');
    is(Qv::Probe::border_gc($main, $a, $FLAT_GC), $fresh->{bg_gc}, 'the flat GC is the background GC');
    ok(!Qv::Probe::border_info($a)->{light_gc}, 'and asking for it makes no shadows');
    is(Qv::Probe::gc_values(Qv::Probe::border_gc($main, $a, $DARK_GC))->{foreground},
       Qv::Probe::border_info($a)->{dark}{pixel}, 'the dark GC draws the dark colour');
    Qv::Probe::border_free($a);
    is(Qv::Probe::border_info($b)->{refs}, 1, 'freeing one keeps it for the other');
    Qv::Probe::border_free($b);
    my $again = border('navy');
    is(Qv::Probe::border_info($again)->{refs}, 1, 'freeing both forgets it');
    Qv::Probe::border_free($again);
    for my $case (['nosuch', 'unknown color name "nosuch"'], ['#12', 'invalid color name "#12"']) {
        my ($name, $message) = @$case;
        is_deeply([Qv::Probe::border_get($interp, $main, $name)], [undef, $message], "\"$name\": $message");
        is_deeply([Qv::Probe::border_get($interp, $main, $name)], [undef, $message], "\"$name\": no entry left");
    }
    is_deeply([Qv::Probe::border_get(undef, $main, 'nosuch')], [undef, undef], 'no interpreter, no message');
    my $c = border('red');
    panics_with(sub { Qv::Probe::border_gc($main, $c, 4) }, 'bogus "which" value in Qv_3DBorderGC',
                'a GC selector other than 1, 2, 3');
    Qv::Probe::border_free($c);
};

subtest 'a colour\'s own GC' => sub {
    my ($red) = Qv::Probe::get_color($interp, $main, 'red');
    my $gc = Qv::Probe::gc_for_color($red, Qv::Probe::info($main)->{id});
    is(Qv::Probe::gc_for_color($red, Qv::Probe::info($main)->{id}), $gc, 'made once');
    is(Qv::Probe::gc_values($gc)->{foreground}, 0xff0000, 'foreground the colour');
    Qv::Probe::free_color($red);
    panics_with(sub { Qv::Probe::gc_for_color(Qv::Probe::bogus_color(), 0) }, 'Qv_GCForColor called with bogus color',
                'a handle no cache gave out');
    panics_with(sub { Qv::Probe::gc_for_color($red, 0) }, 'Qv_GCForColor called with bogus color',
                'a colour freed with its GC');
};

subtest 'focus rings' => sub {
    my $ring = sub {
        my ($width, @padding) = @_;
        my $p = canvas(40, 30, $WHITE);
        my $g = Qv::Probe::gc_new($main, { foreground => 0 });
        Qv::Probe::focus_ring($child, $g, $width, $p, @padding);
        Qv::Probe::gc_free($main, $g);
        my @px = Qv::Probe::pixels($p, 0, 0, 40, 30);
        Qv::Probe::free_pixmap($main, $p);
        return [ map { $px[$_] == 0 ? 1 : 0 } 0 .. $#px ];
    };
    my $frame = sub {
        my ($x0, $y0, $x1, $y1, $w) = @_;
        return [ map {
            my ($x, $y) = ($_ % 40, int($_ / 40));
            my $in = $x >= $x0 && $x <= $x1 && $y >= $y0 && $y <= $y1;
            my $hole = $x >= $x0 + $w && $x <= $x1 - $w && $y >= $y0 + $w && $y <= $y1 - $w;
            $in && !$hole ? 1 : 0
        } 0 .. 40 * 30 - 1 ];
    };
    is_deeply($ring->(2), $frame->(0, 0, 39, 29, 2), 'a ring of 2 at the window\'s edges');
    is_deeply($ring->(3, 5), $frame->(5, 5, 34, 24, 3), 'inset by 5');
    is_deeply($ring->(20), [(1) x 1200], 'wider than half the window: sides clamp at 0, bands cover it');
};

subtest 'built-in bitmaps' => sub {
    my @sizes = ([error => 17, 17], [gray75 => 16, 16], [gray50 => 16, 16], [gray25 => 16, 16], [gray12 => 16, 16],
                 [hourglass => 19, 21], [info => 8, 21], [questhead => 20, 22], [question => 17, 27],
                 [warning => 6, 19]);
    for my $case (@sizes) {
        my ($name, $w, $h) = @$case;
        my ($bitmap, $result) = Qv::Probe::bitmap_get($interp, $main, $name);
        ok($bitmap, "\"$name\"") or diag $result;
        is_deeply([Qv::Probe::bitmap_size($main, $bitmap)], [$w, $h], "\"$name\" is $w x $h");
        is_deeply([Qv::Probe::predefined_bitmap($name)], [$w, $h], "\"$name\" in the published table");
        Qv::Probe::bitmap_free($main, $bitmap);
    }
    my @patterns = ([gray50 => [0x55, 0xaa]], [gray75 => [0x77, 0xdd]], [gray25 => [0x00, 0x22, 0x00, 0x88]],
                    [gray12 => [0x00, 0x22, 0x00, 0x88]], [info => [0x3c, 0x2a, 0x16, 0x2a]],
                    [warning => [0x0c, 0x16, 0x2b, 0x15]]);
    for my $case (@patterns) {
        my ($name, $rows) = @$case;
        my ($bitmap) = Qv::Probe::bitmap_get($interp, $main, $name);
        my @want = map { my $byte = $_; map { ($byte >> $_) & 1 ? $WHITE : 0 } 0 .. 5 } @$rows;
        is_deeply([Qv::Probe::pixels($bitmap, 0, 0, 6, scalar @$rows)], \@want, "\"$name\": its first rows");
        Qv::Probe::bitmap_free($main, $bitmap);
    }
};

subtest 'the bitmap cache' => sub {
    my ($a) = Qv::Probe::bitmap_get($interp, $main, 'gray50');
    my ($b) = Qv::Probe::bitmap_get($interp, $main, 'gray50');
    is($a, $b, 'two holders on one screen share one pixmap');
    Qv::Probe::bitmap_free($main, $a);
    is(Qv::Probe::bitmap_name($main, $b), 'gray50', 'freeing one keeps it for the other');
    Qv::Probe::bitmap_free($main, $b);
    panics_with(sub { Qv::Probe::bitmap_name($main, $b) }, 'Qv_NameOfBitmap received unknown bitmap argument',
                'freeing both frees it');
    panics_with(sub { Qv::Probe::bitmap_size($main, $b) }, 'Qv_SizeOfBitmap received unknown bitmap argument',
                'its size is gone');
    panics_with(sub { Qv::Probe::bitmap_free($main, $b) }, 'Qv_FreeBitmap received unknown bitmap argument',
                'a third free');
    is_deeply([Qv::Probe::bitmap_get($interp, $main, 'nosuch')], [undef, 'bitmap "nosuch" not defined'],
              'an unknown name');
    is_deeply([Qv::Probe::bitmap_get(undef, $main, 'nosuch')], [undef, undef], 'no interpreter, no message');

    is_deeply([Qv::Probe::bitmap_define($interp, 'probe-bits', pack('C*', 0b101, 0b010), 3, 2)], [0, ''],
              'a new name is defined');
    is_deeply([Qv::Probe::bitmap_define($interp, 'probe-bits', "\0\0", 3, 2)],
              [1, 'bitmap "probe-bits" is already defined'], 'the second definition fails');
    is_deeply([Qv::Probe::bitmap_define($interp, 'gray50', "\0\0", 3, 2)], [1, 'bitmap "gray50" is already defined'],
              'built-in names are taken');
    my ($defined) = Qv::Probe::bitmap_get($interp, $main, 'probe-bits');
    is_deeply([Qv::Probe::bitmap_size($main, $defined)], [3, 2], 'a defined name gives a bitmap of its size');
    is_deeply([Qv::Probe::pixels($defined, 0, 0, 3, 2)], [$WHITE, 0, $WHITE, 0, $WHITE, 0], 'of the first bits');
    Qv::Probe::bitmap_free($main, $defined);

    my $bits = Qv::Probe::lasting_bytes(pack('C*', 0x0f, 0xf0));
    my ($d1) = Qv::Probe::bitmap_of_data($interp, $main, $bits, 8, 2);
    my ($d2) = Qv::Probe::bitmap_of_data($interp, $main, $bits, 8, 2);
    is($d1, $d2, 'the same bits at the same address: one pixmap');
    like(Qv::Probe::bitmap_name($main, $d1), qr/^_qv\d+$/, 'under a generated name');
    my ($other) = Qv::Probe::bitmap_of_data($interp, $main, Qv::Probe::lasting_bytes(pack('C*', 0x0f, 0xf0)), 8, 2);
    isnt(Qv::Probe::bitmap_name($main, $other), Qv::Probe::bitmap_name($main, $d1), 'other storage: another name');
    my ($wider) = Qv::Probe::bitmap_of_data($interp, $main, $bits, 4, 2);
    isnt($wider, $d1, 'another size: another bitmap');
    Qv::Probe::bitmap_free($main, $_) for $d1, $other, $wider;
    is_deeply([Qv::Probe::bitmap_size($main, $d2)], [8, 2], 'held twice: alive after one free');
    Qv::Probe::bitmap_free($main, $d2);
};

subtest 'bitmaps from X bitmap files' => sub {
    my $file = "$FindBin::Bin/data/probe.xbm";
    my @want = ([1, 0, 0, 0, 0, 0, 0, 0, 0, 1], [(1) x 10], [0, 0, 0, 0, 1, 1, 0, 0, 0, 0]);
    my ($bitmap, $result) = Qv::Probe::bitmap_get($interp, $main, "\@$file");
    ok($bitmap, '"@" and a file name') or diag $result;
    is_deeply([Qv::Probe::bitmap_size($main, $bitmap)], [10, 3], 'its size');
    is_deeply([Qv::Probe::pixels($bitmap, 0, 0, 10, 3)], [map { $_ ? $WHITE : 0 } map {@$_} @want], 'its bits');
    is(Qv::Probe::bitmap_name($main, $bitmap), "\@$file", 'its name');
    Qv::Probe::bitmap_free($main, $bitmap);
    my @read = Qv::Probe::read_bitmap_file($main, $file);
    is_deeply([@read[0, 1, 2, 4, 5]], [0, 10, 3, 4, 1], 'XReadBitmapFile: size and hot spot');
    ok($read[3] && $read[3] != 99, 'and a pixmap');

    my $dir = File::Temp->newdir;
    my @files = (
        ['no hot spot', "#define a_width 3\n#define a_height 1\nstatic char a_bits[] = { 0x05 };\n", 0, 3, 1, -1, -1],
        ['values in octal and decimal, words split by commas', "#define a_width 010\n#define a_height 2\n"
         . "static unsigned char a_bits[] = { 0x01,255 };\n", 0, 8, 2, -1, -1],
        ['a brace glued to a byte is no brace', "#define a_width 8\n#define a_height 1\nchar a[] = {0x01};\n", 2],
        ['an obsolete X10 file', "#define a_width 8\n#define a_height 1\nstatic short a_bits[] = { 0x0f };\n", 2],
        ['text that ends before the brace', "#define a_width 8\n#define a_height 1\nstatic char", 2],
        ['too few bytes', "#define a_width 16\n#define a_height 2\nstatic char a_bits[] = { 1, 2, 3 };\n", 2],
        ['a size with trailing characters', "#define a_width 8x\n#define a_height 1\nchar a[] = { 1 };\n", 2],
        ['no width', "#define a_height 1\nstatic char a_bits[] = { 1 };\n", 2],
        ['an absurd size', "#define a_width 100000\n#define a_height 100000\nchar a[] = { 1 };\n", 2],
        ['a size that overflows', "#define a_width 99999999999\n#define a_height 1\nchar a[] = { 1 };\n", 2],
        ['a word of more than 100 characters', "#define a_width 8\n#define a_height 1\nchar " . ('x' x 101)
         . " = { 1 };\n", 2],
        ['a byte that is no number', "#define a_width 8\n#define a_height 1\nchar a[] = { zz };\n", 2],
    );
    for my $case (@files) {
        my ($name, $text, @expect) = @$case;
        my $path = "$dir/f.xbm";
        open my $out, '>', $path or die $!;
        print $out $text;
        close $out;
        my @got = Qv::Probe::read_bitmap_file($main, $path);
        if ($expect[0] == 0) {
            is_deeply([@got[0, 1, 2, 4, 5]], \@expect, $name);
        } else {
            is_deeply(\@got, [2, 99, 99, 99, 99, 99], "$name: invalid, outputs untouched");
        }
    }
    my $missing = "$dir/missing.xbm";
    for my $try (1, 2) {
        is_deeply([Qv::Probe::bitmap_get($interp, $main, "\@$missing")],
                  [undef, "error reading bitmap file \"$missing\""], "a missing file fails (try $try)");
    }
    open my $out, '>', $missing or die $!;
    print $out "#define m_width 2\n#define m_height 1\nstatic char m_bits[] = { 0x01 };\n";
    close $out;
    my ($late) = Qv::Probe::bitmap_get($interp, $main, "\@$missing");
    ok($late, 'the failure left nothing behind: once the file exists it is read');
    Qv::Probe::bitmap_free($main, $late);
    {
        local $ENV{HOME} = "$FindBin::Bin/data";
        my ($home, $why) = Qv::Probe::bitmap_get($interp, $main, '@~/probe.xbm');
        ok($home, 'the file name is translated') or diag $why;
        Qv::Probe::bitmap_free($main, $home) if $home;
    }
};

Qv::Probe::border_free($gray);
done_testing;
