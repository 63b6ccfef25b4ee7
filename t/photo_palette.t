# Photo images on the palette screen (the platform layer's 8-bit mode,
# chosen before Qv loads): the default palette 7/7/4 and the colours it
# takes, a palette shrunk to fit a partly full colormap, black and white
# when no colour is left, pixels read back through the palette, and the
# colormap references given back when the colour tables go.
use strict;
use warnings;
BEGIN { $ENV{QV_PM_DEPTH} = 8 }
use Test::More;
use Qv;
use Qv::Photo;
use Qv::Probe;

my $interp = Qv::Probe::new_interp();
my $main = Qv::Probe::main_window($interp, undef, 'photopal');
Qv::Probe::win_op($main, 'exist');
plan skip_all => 'the platform layer did not start in palette mode' unless Qv::Probe::display_info($main)->{class} == 3;
my $caller = Qv::Probe::new_object($interp, 'caller');

sub photo { return (Qv::image($caller, 'create', 'photo', @_))[0] }
sub alloc {
    my ($cmap, $r, $g, $b) = @_;
    my @answer = Qv::Probe::alloc_color($main, $cmap, $r, $g, $b);
    return $answer[0] ? $answer[1] : undef;
}

# A window with a colormap of its own, holding the colours given first.
my $windows = 0;
sub window_with_colormap {
    my (@colors) = @_;
    my $cmap = Qv::Probe::create_colormap($main);
    alloc($cmap, @$_) for @colors;
    my $win = Qv::Probe::create($interp, $main, '.w' . $windows++);
    Qv::Probe::win_op($win, 'colormap', $cmap);
    Qv::Probe::win_op($win, 'exist');
    return ($win, $cmap);
}

# The image drawn into a depth-8 pixmap of the window's colormap, read back
# as 0xRRGGBB through its palette.
sub shown {
    my ($win, $use, $w, $h) = @_;
    my $pixmap = Qv::Probe::pixmap($win, $w, $h, 8);
    Qv::Probe::image_redraw($use, 0, 0, $w, $h, $pixmap, 0, 0);
    my @pixels = Qv::Probe::pixels($pixmap, 0, 0, $w, $h);
    Qv::Probe::free_pixmap($win, $pixmap);
    return @pixels;
}

# A photo of a red, a green, a blue and a white pixel over a grey area.
sub test_photo {
    my ($name) = @_;
    my $p = photo($name);
    $p->put([['#808080']], -to => 0, 0, 8, 8);
    $p->put([['red', 'green', 'blue', 'white']]);
    return $p;
}

sub levels { my ($n) = @_; return map { int($_ * 65535 / ($n - 1)) >> 8 } 0 .. $n - 1 }
sub in_levels {
    my ($pixel, $r, $g, $b) = @_;
    my @c = (($pixel >> 16) & 255, ($pixel >> 8) & 255, $pixel & 255);
    my @sets = map { { map { $_ => 1 } levels($_) } } $r, $g, $b;
    return $sets[0]{ $c[0] } && $sets[1]{ $c[1] } && $sets[2]{ $c[2] };
}

subtest 'an empty colormap: the palette 7/7/4' => sub {
    my ($win, $cmap) = window_with_colormap();
    my $p = test_photo('seven');
    my $use = Qv::Probe::image_use($interp, $win, 'seven', 'u');
    is(alloc($cmap, 1 << 8, 2 << 8, 3 << 8), 196, '196 colours taken (black and white among them)');
    my @pixels = shown($win, $use, 8, 8);
    is_deeply([map { sprintf '%06x', $_ } @pixels[0 .. 3]], [qw(ff0000 00ff00 0000ff ffffff)],
              'colours of the palette show exactly');
    my @grey = @pixels[8 .. 63];
    is_deeply([grep { !in_levels($_, 7, 7, 4) } @grey], [], 'the grey area is dithered into palette colours');
    ok((grep { $_ != $grey[0] } @grey), 'of more than one colour');
    Qv::Probe::image_free($use);
    $p->delete;
};

subtest 'a partly full colormap: the palette shrinks to 5/5/3' => sub {
    my ($win, $cmap) = window_with_colormap(map { [$_ << 8, 1 << 8, 1 << 8] } 1 .. 150);
    my $p = test_photo('five');
    my $use = Qv::Probe::image_use($interp, $win, 'five', 'u');
    is(alloc($cmap, 1 << 8, 2 << 8, 3 << 8), 225, '75 colours taken after the 150 there were');
    my @pixels = shown($win, $use, 8, 8);
    is(sprintf('%06x', $pixels[0]), 'ff0000', 'red shows exactly');
    is_deeply([grep { !in_levels($_, 5, 5, 3) } @pixels[8 .. 63]], [], 'the grey area in 5/5/3 colours');
    Qv::Probe::image_free($use);
    $p->delete;
};

subtest 'a full colormap: black and white' => sub {
    my ($win, $cmap) = window_with_colormap(map { [$_ << 8, $_ << 8, $_ << 8] } 0 .. 254);
    my @before = grep { $_->[0] == $cmap } Qv::Probe::colormap_uses($win);
    my $p = test_photo('mono');
    my $use = Qv::Probe::image_use($interp, $win, 'mono', 'u');
    my @pixels = shown($win, $use, 8, 8);
    my %seen = map { $_ => 1 } @pixels[8 .. 63];
    is_deeply([sort { $a <=> $b } keys %seen], [0, 0xfefefe], 'the grey area dithered in black and the lightest grey');
    my $light = grep { $_ } @pixels[8 .. 63];
    ok($light > 14 && $light < 42, "about half of it light ($light of 56)");
    Qv::Probe::image_free($use);
    $p->delete;
    1 while Qv::DoOneEvent(Qv::DONT_WAIT());
    is_deeply([grep { $_->[0] == $cmap } Qv::Probe::colormap_uses($win)], \@before,
              'the black and white table gives its colormap reference back');
};

subtest 'tables are shared and given back' => sub {
    my ($win, $cmap) = window_with_colormap();
    my @before = grep { $_->[0] == $cmap } Qv::Probe::colormap_uses($win);
    my @photos = map { test_photo("shared$_") } 1, 2;
    my @uses = map { Qv::Probe::image_use($interp, $win, "shared$_", "u$_") } 1, 2;
    is(alloc($cmap, 1 << 8, 2 << 8, 3 << 8), 196, 'two images on one colormap share one table of colours');
    Qv::Probe::free_colors($main, $cmap, 196);
    Qv::Probe::image_free($_) for @uses;
    my $again = Qv::Probe::image_use($interp, $win, 'shared1', 'u3');
    is(alloc($cmap, 1 << 8, 2 << 8, 3 << 8), 196, 'a use freed and got again within one event keeps the colours');
    Qv::Probe::free_colors($main, $cmap, 196);
    Qv::Probe::image_free($again);
    1 while Qv::DoOneEvent(Qv::DONT_WAIT());
    is(alloc($cmap, 1 << 8, 2 << 8, 3 << 8), 2, 'at idle time the colours go (white and black, got for the GC, stay)');
    is_deeply([grep { $_->[0] == $cmap } Qv::Probe::colormap_uses($win)], \@before, 'and the colormap references');
    $_->delete for @photos;
};

subtest 'colours of a table no instance uses are taken back' => sub {
    my ($win, $cmap) = window_with_colormap();
    my $taken = test_photo('taken');
    my $taker = test_photo('taker');
    $taker->configure(-palette => '6/6/6');
    my $first = Qv::Probe::image_use($interp, $win, 'taken', 'u1');
    Qv::Probe::image_free($first);
    my $second = Qv::Probe::image_use($interp, $win, 'taker', 'u2');
    my @grey = (shown($win, $second, 8, 8))[8 .. 63];
    is_deeply([grep { !in_levels($_, 6, 6, 6) } @grey], [], 'a palette of 216 colours gets them all');
    ok((grep { !in_levels($_, 2, 2, 2) } @grey), 'and uses its middle levels');
    Qv::Probe::image_free($second);
    1 while Qv::DoOneEvent(Qv::DONT_WAIT());
    $_->delete for $taken, $taker;
};

done_testing;
