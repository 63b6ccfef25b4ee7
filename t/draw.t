# Xlib drawing over the PM substitute, read back pixel by pixel: the X
# footprints of lines, points, rectangles, polygons and arcs, every GC
# function, stipples, tiles, area and plane copies, image puts with every
# coordinate, depth and byte order, into pixmaps and windows; GCs and the
# GC cache, regions, window scrolling, cursors and display error handlers.
use strict;
use warnings;
use Test::More;
use FindBin;
use lib "$FindBin::Bin/lib";
use QvTest qw(panics_with fails_with);
use Qv;
use Qv::Probe;

my $WHITE = 0xffffff;
my $interp = Qv::Probe::new_interp();
my $main = Qv::Probe::main_window($interp, undef, 'draw');
my $child = Qv::Probe::create_child($interp, $main, 'c');
Qv::Probe::win_op($main, 'moveresize', 0, 0, 60, 50);
Qv::Probe::win_op($child, 'moveresize', 5, 5, 40, 30);
Qv::Probe::win_op($_, 'exist') for $main, $child;
Qv::Probe::win_op($_, 'map') for $main, $child;
1 while Qv::DoOneEvent(Qv::DONT_WAIT());
my $win = Qv::Probe::info($child)->{id};
plan skip_all => 'pixels here are 0x00RRGGBB colours: a TrueColor screen only'
    unless Qv::Probe::display_info($main)->{class} == 4;

sub gc { Qv::Probe::gc_new($main, {@_}) }
sub draw { Qv::Probe::draw($main, @_) }


# A pixmap of w x h filled with one colour.
sub canvas {
    my ($w, $h, $bg) = @_;
    my $p = Qv::Probe::pixmap($main, $w, $h, 24);
    my $g = gc(foreground => $bg);
    draw($p, $g, 'fill', 0, 0, $w, $h);
    Qv::Probe::gc_free($main, $g);
    return $p;
}

sub by_row { my ($ax, $ay) = split /,/, $a; my ($bx, $by) = split /,/, $b; $ay <=> $by || $ax <=> $bx }

# The pixels of a drawable that differ from the background, as "x,y".
sub lit {
    my ($d, $w, $h, $bg) = @_;
    my @p = Qv::Probe::pixels($d, 0, 0, $w, $h);
    return [ map { ($_ % $w) . ',' . int($_ / $w) } grep { $p[$_] != $bg } 0 .. $#p ];
}

# The cells of inclusive boxes [x0, y0, x1, y1], minus those of the holes.
sub cells {
    my ($boxes, $holes) = @_;
    my %set;
    for my $b (@$boxes) { for my $y ($b->[1] .. $b->[3]) { $set{"$_,$y"} = 1 for $b->[0] .. $b->[2] } }
    for my $b (@{ $holes || [] }) { for my $y ($b->[1] .. $b->[3]) { delete $set{"$_,$y"} for $b->[0] .. $b->[2] } }
    return [ sort by_row keys %set ];
}

sub pixel { (Qv::Probe::pixels($_[0], $_[1], $_[2], 1, 1))[0] }

subtest 'footprints of the drawing calls' => sub {
    my @cases = (
        ['line along row 0', {}, ['line', 0, 0, 9, 0], [[0, 0, 9, 0]]],
        ['vertical line', {}, ['line', 2, 3, 2, 6], [[2, 3, 2, 6]]],
        ['points', {}, ['points', 0, 0, 0, 5, 5, 19, 19], [[0, 0, 0, 0], [5, 5, 5, 5], [19, 19, 19, 19]]],
        ['relative points', {}, ['points', 1, 3, 3, 2, 0], [[3, 3, 3, 3], [5, 3, 5, 3]]],
        ['relative polyline', {}, ['lines', 1, 10, 10, 5, 0, 0, 5], [[10, 10, 15, 10], [15, 10, 15, 15]]],
        ['absolute polyline', {}, ['lines', 0, 10, 10, 15, 10, 15, 15], [[10, 10, 15, 10], [15, 10, 15, 15]]],
        ['rectangle outline: (w+1) x (h+1)', {}, ['rect', 1, 1, 4, 3], [[1, 1, 5, 4]], [[2, 2, 4, 3]]],
        ['wide rectangle outline', { line_width => 3 }, ['rect', 4, 4, 8, 7], [[3, 3, 13, 12]], [[6, 6, 10, 9]]],
        ['filled rectangle', {}, ['fill', 2, 2, 3, 2], [[2, 2, 4, 3]]],
        ['several filled rectangles', {}, ['fills', 0, 0, 2, 1, 10, 12, 1, 3], [[0, 0, 1, 0], [10, 12, 10, 14]]],
        ['polygon of a rectangle', {}, ['polygon', 0, 1, 1, 5, 1, 5, 4, 1, 4], [[1, 1, 4, 3]]],
        ['wide butt line, top-left rule', { line_width => 3, cap_style => 1 }, ['line', 2, 5, 12, 5], [[2, 3, 11, 5]]],
    );
    for my $case (@cases) {
        my ($name, $values, $call, $boxes, $holes) = @$case;
        my $p = canvas(20, 20, $WHITE);
        my $g = gc(foreground => 0xff0000, %$values);
        draw($p, $g, @$call);
        is_deeply(lit($p, 20, 20, $WHITE), cells($boxes, $holes), $name);
        is(pixel($p, split /,/, cells($boxes)->[0]), 0xff0000, "$name: in the foreground");
        Qv::Probe::gc_free($main, $g);
        Qv::Probe::free_pixmap($main, $p);
    }
};

subtest 'drawing into a window' => sub {
    my $g = gc(foreground => 0x00ff00);
    draw($win, $g, 'fill', 0, 0, 40, 30);
    Qv::Probe::gc_set($main, $g, 'foreground', 0x0000ff);
    draw($win, $g, 'line', 0, 0, 9, 0);
    draw($win, $g, 'rect', 30, 20, 9, 9);
    is_deeply(lit($win, 40, 30, 0x00ff00), cells([[0, 0, 9, 0], [30, 20, 39, 29]], [[31, 21, 38, 28]]),
              'a line on the top row and an outline touching the bottom-right corner');
    Qv::Probe::gc_free($main, $g);
};

subtest 'text over a child window' => sub {
    # a child of the child, at (10, 10) to (40, 20) in it
    my $inner = Qv::Probe::create_child($interp, $child, 'i');
    Qv::Probe::win_op($inner, 'moveresize', 10, 10, 30, 10);
    Qv::Probe::win_op($inner, $_) for 'exist', 'map';
    my $id = Qv::Probe::info($inner)->{id};
    my $fill = gc(foreground => $WHITE);
    my $f = Qv::Probe::font_get($interp, $main, '10.Courier');
    for my $mode (0, 1) {
        draw($_->[0], $fill, 'fill', 0, 0, $_->[1], $_->[2]) for [$win, 40, 30], [$id, 30, 10];
        my $g = gc(foreground => 0, font => Qv::Probe::font_info($f)->{fid}, subwindow_mode => $mode);
        Qv::Probe::draw_chars($main, $win, $g, $f, 'MMMMMMMMMM', 0, 18);
        my $beside = grep { $_ != $WHITE } Qv::Probe::pixels($win, 0, 8, 10, 12);
        my $over = @{ lit($id, 30, 10, $WHITE) };
        ok($beside, "mode $mode: the text is drawn on the window");
        if ($mode) { ok($over, '... and over its child when the GC includes inferiors') }
        else { is($over, 0, '... and not over its child when it clips by children') }
        Qv::Probe::gc_free($main, $g);
    }
    Qv::Probe::gc_free($main, $fill);
    Qv::Probe::win_op($inner, 'destroy');
};

# Every GC function on a known source and destination pixel.
my ($S, $D) = (0x00ff0f, 0x3355aa);
my @functions = (
    sub { 0 }, sub { $_[0] & $_[1] }, sub { $_[0] & ~$_[1] }, sub { $_[0] }, sub { ~$_[0] & $_[1] },
    sub { $_[1] }, sub { $_[0] ^ $_[1] }, sub { $_[0] | $_[1] }, sub { ~($_[0] | $_[1]) },
    sub { ~($_[0] ^ $_[1]) }, sub { ~$_[1] }, sub { $_[0] | ~$_[1] }, sub { ~$_[0] }, sub { ~$_[0] | $_[1] },
    sub { ~($_[0] & $_[1]) }, sub { 0xffffff },
);

subtest 'every GC function' => sub {
    my $src = canvas(4, 4, $S);
    for my $f (0 .. 15) {
        my $want = $functions[$f]->($S, $D) & 0xffffff;
        my $g = gc(foreground => $S, function => $f);
        my %got;
        for my $call (['fill', 0, 0, 4, 4], ['line', 0, 1, 3, 1], ['polygon', 0, 0, 0, 4, 0, 4, 4, 0, 4],
                      ['rect', 0, 0, 3, 3], ['copy', $src, 0, 0, 4, 4, 0, 0], ['fillarc', 0, 0, 4, 4, 0, 360 * 64]) {
            my $p = canvas(4, 4, $D);
            draw($p, $g, @$call);
            $got{ $call->[0] } = sprintf '%06x', pixel($p, 0, 1);
            Qv::Probe::free_pixmap($main, $p);
        }
        is_deeply(\%got, { map { $_ => sprintf '%06x', $want } qw(fill line polygon rect copy fillarc) },
                  "function $f")
            or diag explain \%got;
        Qv::Probe::gc_free($main, $g);
    }
    Qv::Probe::free_pixmap($main, $src);
};

# A 4 x 4 stipple, X bitmap data (least significant bit first).
my @stipple_rows = (0b0001, 0b0011, 0b0110, 0b1000);
my $stipple = Qv::Probe::bitmap_from_data($main, pack('C*', @stipple_rows), 4, 4);
sub stipple_bit { my ($x, $y) = @_; ($stipple_rows[$y % 4] >> ($x % 4)) & 1 }

subtest 'X bitmap data becomes a one-bit pixmap' => sub {
    my @want = map { my $y = $_; map { stipple_bit($_, $y) ? $WHITE : 0 } 0 .. 3 } 0 .. 3;
    is_deeply([Qv::Probe::pixels($stipple, 0, 0, 4, 4)], \@want, 'bits least significant first, rows top down');
};

subtest 'stippled and opaque-stippled fills in colour' => sub {
    my ($fg, $bg, $dst) = (0xff0000, 0x0000ff, 0x00ff00);
    for my $style ([2, 'stippled', $dst], [3, 'opaque stippled', $bg]) {
        my ($fill, $name, $clear) = @$style;
        for my $figure (['fill', 1, 1, 9, 8], ['polygon', 0, 1, 1, 10, 1, 10, 9, 1, 9]) {
            my $p = canvas(12, 12, $dst);
            my $g = gc(foreground => $fg, background => $bg, fill_style => $fill, stipple => $stipple,
                       ts_x_origin => 1, ts_y_origin => 2);
            draw($p, $g, @$figure);
            my @got = Qv::Probe::pixels($p, 0, 0, 12, 12);
            my @want = map {
                my ($x, $y) = ($_ % 12, int($_ / 12));
                ($x < 1 || $x > 9 || $y < 1 || $y > 8) ? $dst : stipple_bit($x - 1, $y - 2) ? $fg : $clear
            } 0 .. 143;
            is_deeply(\@got, \@want, "$name $figure->[0], pattern anchored at the origin");
            Qv::Probe::gc_free($main, $g);
            Qv::Probe::free_pixmap($main, $p);
        }
    }
};

subtest 'tiled fills' => sub {
    my $tile = canvas(3, 2, 0x111111);
    my $mark = gc(foreground => 0xee0000);
    draw($tile, $mark, 'fill', 0, 0, 1, 1);
    my $p = canvas(10, 10, $WHITE);
    my $g = gc(fill_style => 1, tile => $tile, ts_x_origin => 1, ts_y_origin => 1);
    draw($p, $g, 'fill', 2, 2, 7, 5);
    is_deeply(lit($p, 10, 10, $WHITE), cells([[2, 2, 8, 6]]), 'the tile covers the rectangle only');
    my @red = grep { my ($x, $y) = split /,/; pixel($p, $x, $y) == 0xee0000 } @{ cells([[2, 2, 8, 6]]) };
    is_deeply(\@red, ['4,3', '7,3', '4,5', '7,5'], 'tile pixel (0, 0) repeats from the tile origin');
};

subtest 'copies of planes' => sub {
    my ($fg, $bg, $dst) = (0xff0000, 0x0000ff, 0x00ff00);
    my $mask = Qv::Probe::bitmap_from_data($main, pack('C*', 0b1100, 0b1100, 0b1100, 0b1100), 4, 4);
    my @cases = (
        ['no clip mask', {}, sub { stipple_bit(@_) ? $fg : $bg }],
        ['clipped by the source', { clip_mask => $stipple, clip_x_origin => 2, clip_y_origin => 3 },
         sub { stipple_bit(@_) ? $fg : $dst }],
        ['clipped by another mask', { clip_mask => $mask, clip_x_origin => 2, clip_y_origin => 3 },
         sub { $_[0] < 2 ? $dst : stipple_bit(@_) ? $fg : $bg }],
    );
    for my $case (@cases) {
        my ($name, $values, $want) = @$case;
        my $p = canvas(8, 8, $dst);
        my $g = gc(foreground => $fg, background => $bg, %$values);
        draw($p, $g, 'plane', $stipple, 0, 0, 4, 4, 2, 3, 1);
        my @got = Qv::Probe::pixels($p, 2, 3, 4, 4);
        is_deeply(\@got, [map { $want->($_ % 4, int($_ / 4)) } 0 .. 15], $name);
        is_deeply(lit($p, 8, 8, $dst), [grep { my ($x, $y) = split /,/; $x >= 2 && $x < 6 && $y >= 3 && $y < 7 }
                                        @{ lit($p, 8, 8, $dst) }], "$name: nothing outside");
        Qv::Probe::gc_free($main, $g);
    }
    my $g = gc();
    panics_with(sub { draw($win, $g, 'plane', $stipple, 0, 0, 4, 4, 0, 0, 2) },
               qr/Unexpected plane specified for XCopyPlane/, 'only plane 1');
};

subtest 'copies of areas' => sub {
    my $p = canvas(10, 10, $WHITE);
    my $g = gc(foreground => 0x123456);
    draw($p, $g, 'fill', 0, 0, 3, 2);
    draw($p, $g, 'copy', $p, 0, 0, 3, 2, 5, 6);
    is_deeply(lit($p, 10, 10, $WHITE), cells([[0, 0, 2, 1], [5, 6, 7, 7]]), 'within one pixmap, upright');
    draw($win, $g, 'copy', $p, 0, 0, 4, 3, 10, 10);
    is_deeply([Qv::Probe::pixels($win, 10, 10, 4, 3)], [Qv::Probe::pixels($p, 0, 0, 4, 3)], 'a pixmap into a window');
};

subtest 'arcs' => sub {
    my $arc = sub {
        my ($values, @call) = @_;
        my $p = canvas(21, 21, $WHITE);
        my $g = gc(foreground => 0, %$values);
        draw($p, $g, @call);
        return lit($p, 21, 21, $WHITE);
    };
    my %quarter = map { $_ => 1 } @{ $arc->({}, 'fillarc', 0, 0, 20, 20, -90 * 64, 90 * 64) };
    ok($quarter{'15,15'} && !$quarter{'4,4'} && !$quarter{'15,4'} && !$quarter{'4,15'},
       'from -90 over 90 degrees: the lower-right quarter');
    is_deeply($arc->({}, 'fillarc', 0, 0, 20, 20, 0, -90 * 64), [sort by_row keys %quarter],
              'a negative extent runs clockwise');
    my %pie = map { $_ => 1 } @{ $arc->({ arc_mode => 1 }, 'fillarc', 0, 0, 20, 20, 0, 90 * 64) };
    my %chord = map { $_ => 1 } @{ $arc->({ arc_mode => 0 }, 'fillarc', 0, 0, 20, 20, 0, 90 * 64) };
    ok($pie{'11,8'} && !$chord{'11,8'}, 'next to the centre: in the pie slice, not the chord');
    ok($pie{'17,3'} && $chord{'17,3'}, 'next to the arc: in both');
    my %ring = map { $_ => 1 } @{ $arc->({}, 'arc', 0, 0, 20, 20, 0, 360 * 64) };
    is_deeply([grep { $ring{$_} } '20,10', '10,0', '0,10', '10,20', '10,10'], ['20,10', '10,0', '0,10', '10,20'],
              'an outline of 20 x 20 lights the four quadrant pixels, not the centre');
    my $before = Qv::Probe::display_info($main)->{request};
    my $g = gc();
    draw($win, $g, 'arc', 0, 0, 4, 4, 0, 64);
    draw($win, $g, 'line', 0, 0, 1, 1);
    is(Qv::Probe::display_info($main)->{request}, $before + 1, 'an arc is a request, a line is not');
};

subtest 'fill rules' => sub {
    my @star = map { my $t = 3.14159265 / 2 + $_ * 4 * 3.14159265 / 5; (int(10 + 9 * cos $t), int(10 - 9 * sin $t)) }
        0 .. 4;
    for my $rule ([0, 'even-odd', 0], [1, 'winding', 1]) {
        my $p = canvas(21, 21, $WHITE);
        my $g = gc(foreground => 0, fill_rule => $rule->[0]);
        draw($p, $g, 'polygon', 0, @star);
        is(pixel($p, 10, 10) == 0 ? 1 : 0, $rule->[2], "$rule->[1]: the centre of a star");
        ok(pixel($p, 10, 3) == 0, "$rule->[1]: a point of the star");
    }
};

subtest 'images' => sub {
    my @pixels = map { 0x010000 * ($_ + 1) + 0x000100 * (20 * $_) + 3 * $_ } 0 .. 11; # 4 x 3, all distinct
    my $bytes = sub {
        my ($order, $stride) = @_;
        join '', map {
            my $row = $_;
            my $line = join '', map {
                my $v = $pixels[$row * 4 + $_];
                my @bgr = ($v & 0xff, ($v >> 8) & 0xff, $v >> 16);
                pack('C3', $order ? reverse @bgr : @bgr)
            } 0 .. 3;
            $line . "\0" x ($stride - 12)
        } 0 .. 2;
    };
    my @sources = (
        ['put-pixel procedure', { pixels => \@pixels }],
        ['LSBFirst bytes, long rows', { data => $bytes->(0, 20), byte_order => 0, bytes_per_line => 20 }],
        ['MSBFirst bytes', { data => $bytes->(1, 12), byte_order => 1, bytes_per_line => 12 }],
    );
    for my $source (@sources) {
        my ($name, $fields) = @$source;
        for my $target (['pixmap', canvas(12, 12, $WHITE)], ['window', $win]) {
            my $g = gc(foreground => $WHITE);
            draw($target->[1], $g, 'fill', 0, 0, 12, 12);
            my %image = (width => 4, height => 3, depth => 24, %$fields);
            my $status = Qv::Probe::put_image($main, $target->[1], $g, \%image, 1, 1, 5, 6, 2, 2);
            is($status, 1, "$name into a $target->[0]: put");
            is_deeply([Qv::Probe::pixels($target->[1], 5, 6, 2, 2)], [@pixels[5, 6, 9, 10]],
                      "$name into a $target->[0]: the source part lands at the destination");
            is_deeply(lit($target->[1], 12, 12, $WHITE), cells([[5, 6, 6, 7]]),
                      "$name into a $target->[0]: nothing else changes");
        }
    }
    my ($fg, $bg) = (0xff0000, 0x00ff00);
    my @bitmap = (0b10110000, 0b01000000, 0b01000000, 0b10000000); # 2 rows of 2 bytes, most significant first
    my @reversed = map { oct('0b' . reverse sprintf '%08b', $_) } @bitmap;
    for my $order ([1, 'most significant bit first', pack('C*', @bitmap)],
                   [0, 'least significant bit first', pack('C*', @reversed)]) {
        my $p = canvas(12, 4, $WHITE);
        my $g = gc(foreground => $fg, background => $bg);
        Qv::Probe::put_image($main, $p, $g, { width => 16, height => 2, depth => 1, bytes_per_line => 2,
                                              bit_order => $order->[0], data => $order->[2] }, 2, 0, 1, 1, 8, 2);
        my @want = map { $_ ? $fg : $bg } (1, 1, 0, 0, 0, 0, 0, 1), (0, 0, 0, 0, 0, 0, 1, 0);
        is_deeply([Qv::Probe::pixels($p, 1, 1, 8, 2)], \@want, "depth 1, $order->[1]: one bit a pixel from src_x");
    }
    is_deeply(Qv::Probe::image_fields($main, 1, 33, 0)->{bytes_per_line}, 8, 'rows of whole 32-bit words');
    is_deeply([@{ Qv::Probe::image_fields($main, 24, 5, 0) }{qw(bits_per_pixel put_pixel)}], [24, 1],
              'TrueColor images: 24 bits and a put-pixel procedure');
};

subtest 'GCs and the GC cache' => sub {
    my $g = gc();
    is_deeply([@{ Qv::Probe::gc_values($g) }{qw(function foreground background line_width fill_rule arc_mode dashes)}],
              [3, 0, $WHITE, 0, 1, 1, 4], 'defaults of a new GC');
    Qv::Probe::gc_set($main, $g, 'ts_origin', 3, 4);
    is_deeply([@{ Qv::Probe::gc_values($g) }{qw(ts_x_origin ts_y_origin)}], [3, 4], 'setters store');
    my $a = Qv::Probe::get_gc($main, { foreground => 0 });
    my $b = Qv::Probe::get_gc($main, {});
    my $c = Qv::Probe::get_gc($main, { foreground => 5 });
    is($a, $b, 'a default given or left out: one shared GC');
    isnt($a, $c, 'other values: another GC');
    is(Qv::Probe::gc_values($c)->{foreground}, 5, 'made with the values');
    Qv::Probe::free_gc($main, $_) for $a, $b, $c;
    panics_with(sub { Qv::Probe::free_gc($main, $a) }, qr/Qv_FreeGC received unknown gc argument/,
               'the last release frees it; another is fatal');
    my $deep = Qv::Probe::create_child($interp, $main, 'deep');
    Qv::Probe::win_op($deep, 'visual', 8, 0);
    my $before = Qv::Probe::display_info($main)->{request};
    my $d8 = Qv::Probe::get_gc($deep, { foreground => 7 });
    is(Qv::Probe::display_info($main)->{request}, $before + 2,
       'another depth before the window exists: made on a 1 x 1 pixmap, freed at once');
    Qv::Probe::free_gc($main, $d8);
    panics_with(sub { Qv::Probe::free_gc($main, $g) }, qr/Qv_FreeGC received unknown gc argument/,
               'a GC the cache never made');
};

subtest 'regions' => sub {
    my $r = Qv::Probe::region_new();
    is_deeply([Qv::Probe::region_box($r)], [0, 0, 0, 0], 'empty');
    Qv::Probe::region_union($r, 10, 20, 30, 40);
    is_deeply([Qv::Probe::region_box($r)], [10, 20, 30, 40], 'the box of one rectangle');
    is_deeply([map { Qv::Probe::region_in($r, @$_) } [15, 25, 5, 5], [30, 50, 20, 5], [100, 100, 5, 5]], [1, 2, 0],
              'inside, partly inside, outside');
    my $s = Qv::Probe::region_new();
    Qv::Probe::region_union($s, 0, 0, 20, 30);
    my $and = Qv::Probe::region_new();
    Qv::Probe::region_and($r, $s, $and);
    is_deeply([Qv::Probe::region_box($and)], [10, 20, 10, 10], 'intersection');
    Qv::Probe::region_free($_) for $r, $s, $and;
};

subtest 'scrolling a window' => sub {
    my $g = gc(foreground => $WHITE);
    draw($win, $g, 'fill', 0, 0, 40, 30);
    Qv::Probe::gc_set($main, $g, 'foreground', 0xff00ff);
    draw($win, $g, 'line', 0, 15, 39, 15);
    is_deeply([Qv::Probe::scroll($child, 0, 0, 40, 30, 0, -10)], [1, 0, 20, 40, 10],
              'up by 10: the bottom strip is exposed, in window coordinates');
    is(pixel($win, 3, 5), 0xff00ff, 'the pixels moved up');
    is((Qv::Probe::scroll($child, 0, 0, 40, 30, 0, 0))[0], 0, 'a scroll that exposes nothing');
};

subtest 'cursors' => sub {
    my @cases = (['arrow', 1, 1], ['watch', 3, 1], ['xterm', 2, 1], ['hand2', 4127, 0], ['qv', 4096, 0],
                 ['top_left_arrow', 4163, 0], ['no_such_shape', 12, 1]);
    for my $case (@cases) {
        my ($name, $id, $system) = @$case;
        my $c = Qv::Probe::cursor_get($interp, $main, $name);
        is_deeply([Qv::Probe::cursor_shape($c)], [$id, $system], "\"$name\"");
        is(Qv::Probe::cursor_name($main, $c), $name, "\"$name\": its name");
        is(Qv::Probe::cursor_get($interp, $main, $name), $c, "\"$name\": shared");
        Qv::Probe::cursor_free($main, $c) for 1, 2;
        panics_with(sub { Qv::Probe::cursor_free($main, $c) }, qr/Qv_FreeCursor received unknown cursor argument/,
                   "\"$name\": freed with its last holder");
    }
    like(Qv::Probe::cursor_name($main, 12345), qr/^cursor id 0x3039$/, 'an unknown value by its id');
    fails_with(sub { Qv::Probe::cursor_from_data($interp, $main, 'red', 'nocolour') },
               qr/^invalid color name "nocolour"/, 'bitmap cursors: a colour is checked');
    fails_with(sub { Qv::Probe::cursor_from_data($interp, $main, 'red', 'blue') }, qr/\S/,
               'bitmap cursors do not exist here, with a message');
};

subtest 'display error handlers' => sub {
    my @h = map { Qv::Probe::error_handler_new($main) } 1 .. 12;
    is(Qv::Probe::error_handlers($main), 12, 'each on the list');
    Qv::Probe::error_handler_delete($_) for @h[0 .. 8];
    is(Qv::Probe::error_handlers($main), 12, 'nine deletions leave them');
    Qv::Probe::error_handler_delete($h[9]);
    is(Qv::Probe::error_handlers($main), 2, 'the tenth sweeps the finished ones');
    Qv::Probe::error_handler_delete($_) for @h[10, 11];
};

done_testing;
