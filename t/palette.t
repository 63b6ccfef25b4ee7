# Colours on a palette-manager screen (the platform layer's 8-bit mode,
# chosen before Qv loads): pixels are palette indices counted per colormap,
# a freed colour leaves a hole that keeps every other pixel's colour, a
# full palette refuses new colours, and the colour cache then hands out the
# closest colour the palette holds.
use strict;
use warnings;
BEGIN { $ENV{QV_PM_DEPTH} = 8 }
use Test::More;
use FindBin;
use lib "$FindBin::Bin/lib";
use QvTest qw(panics_with);
use Qv;
use Qv::Probe;

my $interp = Qv::Probe::new_interp();
my $main = Qv::Probe::main_window($interp, undef, 'palette');
my $full = Qv::Probe::display_info($main);
plan skip_all => 'the platform layer did not start in palette mode' unless $full->{class} == 3;


# The pixel XAllocColor gives, or undef when it fails.
sub alloc {
    my ($cmap, $r, $g, $b) = @_;
    my @answer = Qv::Probe::alloc_color($main, $cmap, $r, $g, $b);
    return $answer[0] ? $answer[1] : undef;
}
sub grey { my ($cmap, $k) = @_; alloc($cmap, $k << 8, $k << 8, $k << 8) }

# A window with a colormap of its own.
my $windows = 0;
sub window_with_colormap {
    my $cmap = Qv::Probe::create_colormap($main);
    my $win = Qv::Probe::create($interp, $main, '.w' . $windows++);
    Qv::Probe::win_op($win, 'colormap', $cmap);
    return ($win, $cmap);
}

subtest 'the palette screen' => sub {
    is_deeply([@$full{qw(class depth map_entries)}], [3, 8, 256], 'a PseudoColor visual of 256 entries');
};

subtest 'pixels are counted palette entries' => sub {
    my $cmap = Qv::Probe::create_colormap($main);
    is_deeply([Qv::Probe::alloc_color($main, $cmap, 0x1234, 0x5678, 0x9abc)], [1, 0, 0x1234, 0x5678, 0x9abc],
              'the first colour is entry 0; the request keeps its components');
    is(grey($cmap, 0x40), 1, 'a new colour is the next entry');
    is(alloc($cmap, 0x12ff, 0x56ff, 0x9aff), 0, 'the same 8-bit colour again: the same pixel');
    Qv::Probe::free_colors($main, $cmap, 0);
    is(grey($cmap, 0x50), 2, 'one free of two references keeps the entry');
    Qv::Probe::free_colors($main, $cmap, 0);
    is(grey($cmap, 0x60), 0, 'the second frees it: its hole takes the next new colour');
    is(grey($cmap, 0x40), 1, 'the other pixels keep their colours');
    Qv::Probe::free_colors($main, $cmap, 1, 1, 2);
    is(grey($cmap, 0x70), 1, 'trailing holes leave the part in use; the next colour follows it');
    panics_with(sub { Qv::Probe::free_colors($main, $cmap, 2) }, "Tried to free a color that isn't allocated.",
                'freeing a pixel that is not allocated is fatal');
    panics_with(sub { Qv::Probe::free_colors($main, $cmap, 200) }, "Tried to free a color that isn't allocated.",
                'as is one never used');
    Qv::Probe::free_colormap($main, $cmap);
};

subtest 'a full palette' => sub {
    my $cmap = Qv::Probe::create_colormap($main);
    my @pixels = map { alloc($cmap, $_ << 8, 0x8000, 0) } 0 .. 254;
    is_deeply(\@pixels, [0 .. 254], 'the palette takes 255 colours');
    is(alloc($cmap, 0, 0, 0xff00), undef, 'and refuses the next');
    is(alloc($cmap, 7 << 8, 0x8000, 0), 7, 'a colour it holds is still given');
    Qv::Probe::free_colors($main, $cmap, 100);
    is(alloc($cmap, 0, 0, 0xff00), 100, 'a free makes room, in the freed entry');
    Qv::Probe::free_colormap($main, $cmap);
};

subtest 'the cache takes the closest colour of a full palette' => sub {
    my ($win, $cmap) = window_with_colormap();
    grey($cmap, $_) for 0 .. 254;
    is(Qv::Probe::colormap_stressed($win), 0, 'not stressed while every allocation succeeded');
    # nearest by 0.30 red, 0.61 green, 0.11 blue: grey 108 for (100, 110, 90), whose plain mean is 100
    my $c = Qv::Probe::get_color_by_value($win, 100 << 8, 110 << 8, 90 << 8);
    is_deeply([@{ Qv::Probe::color_info($c) }{qw(pixel red green blue)}], [108, 108 << 8, 108 << 8, 108 << 8],
              'a colour by value becomes the nearest grey the palette holds');
    is(Qv::Probe::colormap_stressed($win), 1, 'the colormap is stressed now');
    my ($hex) = Qv::Probe::get_color($interp, $win, '#646e5a');
    is(Qv::Probe::color_info($hex)->{pixel}, 108, 'a "#" form likewise');
    my ($named, $msg) = Qv::Probe::get_color($interp, $win, 'dark olive green');
    ok($named && $msg eq '', 'a known name that does not fit is no unknown name');
    is(Qv::Probe::color_info($named)->{pixel}, 101, 'it gets the nearest colour too (85, 107, 47: grey 101)');
    my ($white) = Qv::Probe::get_color($interp, $win, 'white');
    is(Qv::Probe::color_info($white)->{pixel}, 254, 'white: the lightest grey');
    Qv::Probe::free_color($_) for $c, $hex, $named, $white;
    is(Qv::Probe::colormap_stressed($win), 0, 'a free ends the stress');
};

subtest 'freeing a cached colour frees its palette entry' => sub {
    my ($win, $cmap) = window_with_colormap();
    my $black = Qv::Probe::get_color_by_value($win, 0, 0, 0);
    is(Qv::Probe::color_info($black)->{pixel}, 0, 'black is entry 0, the screen\'s black pixel');
    my ($blue) = Qv::Probe::get_color($interp, $win, 'blue');
    is(Qv::Probe::color_info($blue)->{pixel}, 1, 'blue is entry 1');
    Qv::Probe::free_color($black);
    is(grey($cmap, 0x33), 0, 'entry 0 was given back, though it is the black pixel');
    Qv::Probe::free_color($blue);
    is(grey($cmap, 0x44), 1, 'and so was blue\'s');
};

subtest 'colormaps' => sub {
    my $palettes = Qv::Probe::palette_count();
    my $cmap = Qv::Probe::create_colormap($main);
    is(Qv::Probe::palette_count(), $palettes + 1, 'a new colormap has a palette of its own');
    is(grey($cmap, 1), 0, 'a new colormap starts with no entry in use');
    Qv::Probe::free_colormap($main, $cmap);
    is(Qv::Probe::palette_count(), $palettes, 'its palette is deleted with it');
};

done_testing();
