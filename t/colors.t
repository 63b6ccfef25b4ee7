# Colours on the true-colour screen, as an extension reaches them through
# the tables: X colour names (every row of the colour database, spaced and
# capitalised, case folded), the PM system colour names, the "#" forms,
# allocation where a pixel is the colour itself, and the shared colour
# cache with its references, its names and its refusal of stale handles.
# t/palette.t covers the palette-manager screen.
use strict;
use warnings;
use Test::More;
use FindBin;
use lib "$FindBin::Bin/lib";
use QvTest qw(panics_with);
use Qv;
use Qv::Probe;

my $interp = Qv::Probe::new_interp();
my $main = Qv::Probe::main_window($interp, undef, 'colors');


sub parse { [Qv::Probe::parse_color($main, $_[0])] }
sub rgb8 { my ($r, $g, $b) = @_; [1, ($r << 16) | ($g << 8) | $b, $r << 8, $g << 8, $b << 8] }
my $NOT_PARSED = [0, 99, 99, 99, 99];

subtest 'colour names' => sub {
    my @cases = (
        [red => 255, 0, 0], [Red => 255, 0, 0], [RED => 255, 0, 0],
        ['dark grey' => 169, 169, 169], [DarkGrey => 169, 169, 169], ['DARK GRAY' => 169, 169, 169],
        ['ghost white' => 248, 248, 255], [GhostWhite => 248, 248, 255],
        [snow => 255, 250, 250], [gray0 => 0, 0, 0], [grey100 => 255, 255, 255], [Gray50 => 127, 127, 127],
        ['light goldenrod yellow' => 250, 250, 210], [LightGreen => 144, 238, 144],
    );
    is_deeply(parse($_->[0]), rgb8(@$_[1 .. 3]), "\"$_->[0]\"") for @cases;
    is_deeply(parse($_), $NOT_PARSED, "\"$_\" is no colour")
        for ('nosuch', 'darkgrey ', 'dark  grey', ' red', '', 'red1x', 'light goldenrod yellow extra');
};

subtest 'every row of the colour database' => sub {
    my $db = '/etc/X11/rgb.txt';
    plan skip_all => "$db is not installed" unless -r $db;
    open my $fh, '<', $db or die "$db: $!";
    my ($rows, @wrong) = (0);
    while (<$fh>) {
        next if /^\s*(!|$)/;
        my ($r, $g, $b, $name) = /^\s*(\d+)\s+(\d+)\s+(\d+)\s+(.*?)\s*$/ or next;
        $rows++;
        push @wrong, $name unless join(',', @{ parse($name) }) eq join(',', @{ rgb8($r, $g, $b) })
                              && join(',', @{ parse(lc $name) }) eq join(',', @{ rgb8($r, $g, $b) });
    }
    cmp_ok($rows, '>=', 738, 'the database has the rows the table holds');
    is_deeply(\@wrong, [], 'each name, as written and lower-cased, gives its colour');
};

subtest 'system colour names' => sub {
    my %index = (
        SystemActiveBorder => -15, SystemActiveCaption => -23, SystemAppWorkspace => -13, SystemBackground => -24,
        SystemButtonFace => -40, SystemButtonHighlight => -41, SystemButtonShadow => -39, SystemButtonText => -18,
        SystemCaptionText => -16, SystemDisabledText => -46, SystemHighlight => -32, SystemHighlightText => -33,
        SystemInactiveBorder => -14, SystemInactiveCaption => -22, SystemInactiveCaptionText => -31,
        SystemMenu => -21, SystemMenuText => -18, SystemScrollbar => -25, SystemWindow => -20,
        SystemWindowFrame => -19, SystemWindowText => -17,
    );
    for my $name (sort keys %index) {
        my $v = Qv::Probe::system_color($index{$name});
        is_deeply(parse($name), rgb8(($v >> 16) & 255, ($v >> 8) & 255, $v & 255), "$name follows PM");
    }
    is_deeply(parse('systembuttonface'), parse('SystemButtonFace'), 'system names fold case too');
};

subtest '"#" forms' => sub {
    my @good = (
        ['#f00', 240, 0, 0], ['#ff0000', 255, 0, 0], ['#fff000000', 255, 0, 0], ['#ffff00000000', 255, 0, 0],
        ['#abc', 0xa0, 0xb0, 0xc0], ['#0a0B0c', 10, 11, 12], ['#123456789', 0x12, 0x45, 0x78],
        ['#12345678abcd', 0x12, 0x56, 0xab], ['#000', 0, 0, 0],
    );
    is_deeply(parse($_->[0]), rgb8(@$_[1 .. 3]), $_->[0]) for @good;
    is_deeply(parse($_), $NOT_PARSED, "\"$_\" fails")
        for ('#', '#12', '#1234', '#12345', '#ggg', '#12 ', '# 123', '#1234567890abc', '#-12', '#0x1');
};

subtest 'allocation on the true-colour screen' => sub {
    for my $case ([0x1234, 0x5678, 0x9abc, 0x12569a], [0xffff, 0xffff, 0xffff, 0xffffff], [0, 0x80ff, 0, 0x8000]) {
        my ($r, $g, $b, $pixel) = @$case;
        is_deeply([Qv::Probe::alloc_color($main, 0, $r, $g, $b)],
                  [1, $pixel, $r & 0xff00, $g & 0xff00, $b & 0xff00], sprintf('pixel 0x%06x is the colour', $pixel));
    }
    Qv::Probe::free_colors($main, 0, 0x12569a, 0x12569a, 7);
    is_deeply([Qv::Probe::alloc_color($main, 0, 0x1234, 0x5678, 0x9abc)], [1, 0x12569a, 0x1200, 0x5600, 0x9a00],
              'freeing pixels of a true-colour colormap counts nothing: the pixel is still the colour');
};

subtest 'the shared colour cache' => sub {
    my ($red, $msg) = Qv::Probe::get_color($interp, $main, 'red');
    is($msg, '', 'red is known');
    my ($again) = Qv::Probe::get_color($interp, $main, 'red');
    is($again, $red, 'the same name shares one colour');
    is(Qv::Probe::color_info($red)->{refs}, 2, 'with two references');
    is_deeply([@{ Qv::Probe::color_info($red) }{qw(pixel red green blue)}], [0xff0000, 0xff00, 0, 0], 'its values');
    my ($hex) = Qv::Probe::get_color($interp, $main, '#ff0000');
    isnt($hex, $red, 'the "#" form of the same colour is another entry');
    my ($Red) = Qv::Probe::get_color($interp, $main, 'Red');
    isnt($Red, $red, 'names are cached as written');
    is(Qv::Probe::name_of_color($red), 'red', 'a colour by name prints its name');
    is(Qv::Probe::name_of_color($hex), '#ff0000', 'as given');

    my $v = Qv::Probe::get_color_by_value($main, 0x1234, 0x5678, 0x9abc);
    is(Qv::Probe::get_color_by_value($main, 0x1234, 0x5678, 0x9abc), $v, 'equal values share one colour');
    isnt(Qv::Probe::get_color_by_value($main, 0x1200, 0x5600, 0x9a00), $v, 'other requested values: another entry');
    is(Qv::Probe::name_of_color($v), '#120056009a00', 'a colour by value prints its allocated components');

    my ($cmap) = Qv::Probe::get_colormap($interp, $main, 'new');
    my $child = Qv::Probe::create($interp, $main, '.other');
    Qv::Probe::win_op($child, 'colormap', $cmap);
    my ($there) = Qv::Probe::get_color($interp, $child, 'red');
    isnt($there, $red, 'another colormap has its own red');

    is_deeply([Qv::Probe::get_color($interp, $main, '#12')], [undef, 'invalid color name "#12"'],
              'a "#" form with two digits is invalid');
    is_deeply([Qv::Probe::get_color($interp, $main, 'nosuch')], [undef, 'unknown color name "nosuch"'],
              'an unknown name');
    is_deeply([Qv::Probe::get_color($interp, $main, 'nosuch')], [undef, 'unknown color name "nosuch"'],
              'the failure left no entry behind');
    is_deeply([Qv::Probe::get_color(undef, $main, 'nosuch')], [undef, undef], 'without an interpreter, no message');

    Qv::Probe::free_color($_) for $red, $red, $hex, $Red, $v, $v, $there;
    my ($fresh) = Qv::Probe::get_color($interp, $main, 'red');
    is(Qv::Probe::color_info($fresh)->{refs}, 1, 'after the last free a new colour starts at one reference');
    Qv::Probe::free_color($fresh);
    panics_with(sub { Qv::Probe::free_color($fresh) }, 'Qv_FreeColor called with bogus color',
                'a freed colour is refused');
    panics_with(sub { Qv::Probe::free_color(Qv::Probe::bogus_color()) }, 'Qv_FreeColor called with bogus color',
                'a record that no cache gave out is refused, stamp or not');
};

done_testing();
