# The core's small conversions as an extension reaches them through the
# tables: anchor, join, cap and justification names both ways, screen
# distances against the screen's pixel and millimetre sizes, state maps,
# the moveto and scroll arguments of view commands, anchored placement,
# and visuals and colormaps with their reference counts.
use strict;
use warnings;
use Test::More;
use FindBin;
use lib "$FindBin::Bin/lib";
use QvTest qw(panics_with);
use Qv;
use Qv::Probe;

my $interp = Qv::Probe::new_interp();
my $main = Qv::Probe::main_window($interp, undef, 'parse');


subtest 'anchor, join, cap, justification and relief names' => sub {
    my $anchors = 'must be n, ne, e, se, s, sw, w, nw, or center';
    my @cases = (
        [anchor => n => 0], [anchor => ne => 1], [anchor => e => 2], [anchor => se => 3], [anchor => s => 4],
        [anchor => sw => 5], [anchor => w => 6], [anchor => nw => 7],
        [anchor => c => 8], [anchor => ce => 8], [anchor => center => 8],
        [anchor => cc => qq{bad anchor position "cc": $anchors}],
        [anchor => nn => qq{bad anchor position "nn": $anchors}],
        [anchor => nor => qq{bad anchor position "nor": $anchors}],
        [anchor => '' => qq{bad anchor position "": $anchors}],
        [anchor => centers => qq{bad anchor position "centers": $anchors}],
        [join => m => 0], [join => round => 1], [join => b => 2], [join => bev => 2],
        [join => x => 'bad join style "x": must be bevel, miter, or round'],
        [join => mitre => 'bad join style "mitre": must be bevel, miter, or round'],
        [cap => b => 1], [cap => ro => 2], [cap => projecting => 3],
        [cap => butts => 'bad cap style "butts": must be butt, projecting, or round'],
        [cap => '' => 'bad cap style "": must be butt, projecting, or round'],
        [justify => l => 0], [justify => right => 1], [justify => cent => 2],
        [justify => Left => 'bad justification "Left": must be left, right, or center'],
        [justify => centre => 'bad justification "centre": must be left, right, or center'],
        [relief => f => 2], [relief => r => 16], [relief => ra => 1], [relief => ri => 16],
        [relief => s => 32], [relief => su => 4], [relief => gr => 8], [relief => groove => 8],
        [relief => g => 'bad relief type "g": must be flat, groove, raised, ridge, solid, or sunken'],
        [relief => '' => 'bad relief type "": must be flat, groove, raised, ridge, solid, or sunken'],
        [relief => Raised => 'bad relief type "Raised": must be flat, groove, raised, ridge, solid, or sunken'],
    );
    for my $case (@cases) {
        my ($kind, $text, $want) = @$case;
        my ($status, $value, $result) = Qv::Probe::parse_name($interp, $kind, $text);
        if ($want =~ /^\d+$/) {
            is_deeply([$status, $value, $result], [0, $want, ''], "$kind \"$text\" is $want");
        } else {
            is_deeply([$status, $value, $result], [1, -99, $want], "$kind \"$text\" fails, nothing stored");
        }
    }
    my @names = (
        [anchor => 0 => 'n'], [anchor => 7 => 'nw'], [anchor => 8 => 'center'],
        [anchor => 9 => 'unknown anchor position'],
        [join => 2 => 'bevel'], [join => 3 => 'unknown join style'],
        [cap => 1 => 'butt'], [cap => 0 => 'unknown cap style'],
        [justify => 2 => 'center'], [justify => -1 => 'unknown justification style'],
        [relief => 4 => 'sunken'], [relief => 32 => 'solid'], [relief => 3 => 'unknown relief'],
    );
    is(Qv::Probe::name_of($_->[0], $_->[1]), $_->[2], "$_->[0] $_->[1] prints as $_->[2]") for @names;
    my ($status) = Qv::Probe::parse_name(undef, 'anchor', 'bogus');
    is($status, 1, 'without an interpreter a bad name still fails');
};

subtest 'screen distances' => sub {
    is_deeply([Qv::Probe::screen_size($main)], [1024, 361], 'the emulated screen: 1024 px at 2835 px a metre');
    my ($status, $px) = Qv::Probe::distance($interp, $main, 'pixels', '1i');
    is($px, 72, 'inches from the emulated screen\'s own sizes');

    Qv::Probe::screen_size($main, 1024, 270);
    my @pixels = (
        ['2c', 76], ['-1.5', -2], ['1.5', 2], ['-2.5', -3], ['  2  c  ', 76], [' 7 ', 7], ['1e1', 10],
        ['10m', 38], ['72p', 96], ['1i', 96], ['+3', 3], ['.5', 1], ['-0.4', 0], ['0.75c', 28],
    );
    for my $case (@pixels) {
        is_deeply([(Qv::Probe::distance($interp, $main, 'pixels', $case->[0]))[0, 1, 2]], [0, $case->[1], ''],
                  "\"$case->[0]\" is $case->[1] pixels on a 1024 px, 270 mm screen");
    }
    my @mm = (['1i', 25.4], ['72p', 25.4], ['2c', 20], ['3m', 3], ['1024', 270], ['-512', -135]);
    for my $case (@mm) {
        my ($s, $value) = Qv::Probe::distance($interp, $main, 'mm', $case->[0]);
        ok($s == 0 && abs($value - $case->[1]) < 1e-9, "\"$case->[0]\" is $case->[1] mm");
    }
    for my $bad ('10 q', '', 'c', '2 c x', '2cc', '0x10', 'inf', '- 2', '1e', '5 ii', '.') {
        for my $kind ('pixels', 'mm') {
            is_deeply([Qv::Probe::distance($interp, $main, $kind, $bad)], [1, undef, qq{bad screen distance "$bad"}],
                      "\"$bad\" is no distance ($kind)");
        }
    }
    Qv::Probe::screen_size($main, 1024, 361);
};

subtest 'state maps' => sub {
    my $map = [1, 'active', 2, 'normal', 3, 'disabled', -1];
    is_deeply([Qv::Probe::state_num($interp, 'state', $map, 'normal')], [2, ''], 'a name gives its number');
    is_deeply([Qv::Probe::state_num($interp, 'state', $map, 'Normal')], [-1,
               'bad state value "Normal": must be active, normal, disabled'],
              'names match exactly; the closing number and every name, without "or"');
    is_deeply([Qv::Probe::state_num(undef, 'state', $map, 'nor')], [-1, undef], 'no interpreter: only the number');
    is(Qv::Probe::state_string($map, 3), 'disabled', 'a number gives its name');
    is(Qv::Probe::state_string([5, 'a', 5, 'b', 0], 5), 'a', 'the first row with the number');
    is(Qv::Probe::state_string($map, -1), undef, 'the closing number has no name');
    panics_with(sub { Qv::Probe::state_num($interp, 'state', [0], 'x') },
                'QvFindStateNum: no choices in lookup table', 'a map without rows is fatal');
};

subtest 'scroll arguments' => sub {
    my @w = ('.l', 'yview');
    my @cases = (
        [[qw(moveto 0.5)], [1, 0.5, -99, '']],
        [[qw(m 1)], [1, 1, -99, ''], 'one letter is enough'],
        [[qw(scroll -1 p)], [2, -99, -1, '']],
        [[qw(scroll 3 units)], [3, -99, 3, '']],
        [[qw(s 2 u)], [3, -99, 2, '']],
        [[qw(scroll 1 lines)], [4, -99, 1, 'bad argument "lines": must be units or pages']],
        [[qw(scroll 1 pagesx)], [4, -99, 1, 'bad argument "pagesx": must be units or pages']],
        [[qw(moveto)], [4, -99, -99, 'wrong # args: should be ".l yview moveto fraction"']],
        [[qw(moveto 1 2)], [4, -99, -99, 'wrong # args: should be ".l yview moveto fraction"']],
        [[qw(scroll 1)], [4, -99, -99, 'wrong # args: should be ".l yview scroll number units|pages"']],
        [[qw(jump 1)], [4, -99, -99, 'unknown option "jump": must be moveto or scroll']],
        [[qw(moves 1)], [4, -99, -99, 'unknown option "moves": must be moveto or scroll']],
        [[], [4, -99, -99, 'unknown option "": must be moveto or scroll']],
        [[qw(moveto nan)], [4, 0, -99, "'nan' isn't numeric"], 'a fraction of nan is refused'],
        [[qw(moveto -nan)], [4, 0, -99, "'-nan' isn't numeric"], 'so is one of -nan'],
        [[qw(moveto inf)], [1, 1, -99, ''], 'an infinite fraction is the far end'],
        [[qw(moveto -inf)], [1, 0, -99, ''], 'a negatively infinite one the near end'],
        [[qw(moveto 1e400)], [1, 1, -99, ''], 'as is a fraction too large for a double'],
        [[qw(moveto 2.5)], [1, 2.5, -99, ''], 'a finite fraction past the end goes as it is'],
    );
    for my $case (@cases) {
        my ($words, $want, $name) = @$case;
        is_deeply([Qv::Probe::scroll_info($interp, @w, @$words)], $want, $name // "@$words");
    }
    my ($code, undef, undef, $msg) = Qv::Probe::scroll_info($interp, @w, qw(scroll x pages));
    is($code, 4, 'a count that is no integer fails');
    isnt($msg, '', 'with the converter\'s message');
    ($code) = Qv::Probe::scroll_info($interp, @w, qw(moveto half));
    is($code, 4, 'a fraction that is no number fails');
};

subtest 'anchored placement' => sub {
    my $win = Qv::Probe::create($interp, $main, '.anchored');
    Qv::Probe::win_op($win, 'resize', 100, 60);
    Qv::Probe::win_op($win, 'internal_border', 3);
    my $info = Qv::Probe::info($win);
    plan skip_all => 'the window record does not take the size' unless $info->{width} == 100 && $info->{height} == 60;
    # pad 5 and 2, inner 20 x 10: left 8, centre 40, right 72; top 5, middle 25, bottom 45
    my %want = (n => [40, 5], ne => [72, 5], e => [72, 25], se => [72, 45], s => [40, 45], sw => [8, 45],
                w => [8, 25], nw => [8, 5], center => [40, 25]);
    my %value = (n => 0, ne => 1, e => 2, se => 3, s => 4, sw => 5, w => 6, nw => 7, center => 8);
    for my $anchor (sort keys %want) {
        is_deeply([Qv::Probe::compute_anchor($win, $value{$anchor}, 5, 2, 20, 10)], $want{$anchor}, $anchor);
    }
};

subtest 'visuals' => sub {
    my $d = Qv::Probe::display_info($main);
    my ($default, $depth, $cmap, $msg) = Qv::Probe::get_visual($interp, $main, 'default', 1);
    ok($default, 'default names the default visual');
    is_deeply([$depth, $cmap, $msg], [$d->{depth}, 0, ''], 'with the root depth and the default colormap');
    is((Qv::Probe::get_visual($interp, $main, '', 0))[0], $default, 'the empty text is the default too');
    is((Qv::Probe::get_visual($interp, $main, 'de', 0))[0], $default, 'two letters of default');
    is((Qv::Probe::get_visual($interp, $main, ".", 1))[0], $default, 'a window path gives its visual');
    my $classes = 'class must be best, directcolor, grayscale, greyscale, pseudocolor, staticcolor, '
                . 'staticgray, staticgrey, truecolor, or default';
    for my $bad ('d', 's', 'static', 'x', 'defaults', 'truecolour') {
        is_deeply([Qv::Probe::get_visual($interp, $main, $bad, 1)],
                  [undef, -99, undef, qq{unknown or ambiguous visual name "$bad": $classes}], "\"$bad\" fails");
    }
    for my $good ('truecolor 24', 'truecolor', 't', 'best', 'best 8', 'b24', '0') {
        my ($v, $dep, $c, $m) = Qv::Probe::get_visual($interp, $main, $good, 1);
        is_deeply([$v, $dep, $c, $m], [$default, 24, 0, ''], "\"$good\" finds the 24-bit true-colour visual");
    }
    is_deeply([Qv::Probe::get_visual($interp, $main, 'pseudocolor', 1)],
              [undef, -99, undef, 'couldn\'t find an appropriate visual'], 'a class the screen lacks');
    is_deeply([Qv::Probe::get_visual($interp, $main, '7', 0)],
              [undef, -99, undef, 'couldn\'t find an appropriate visual'], 'an unknown visual id');
    is_deeply([Qv::Probe::get_visual($interp, $main, '12x', 0)],
              [undef, -99, undef, 'bad X identifier for visual: 12x"'], 'a bad visual id');
    my ($none, undef, undef, $err) = Qv::Probe::get_visual($interp, $main, '.nosuch', 1);
    is_deeply([$none, $err], [undef, 'bad window path name ".nosuch"'], 'an unknown window');
    ($none, undef, undef, $err) = Qv::Probe::get_visual($interp, $main, 'truecolor deep', 1);
    ok(!defined $none && $err ne '', 'a depth that is no integer fails with its message');
};

subtest 'colormaps and their references' => sub {
    my @before = Qv::Probe::colormap_uses($main);
    my ($a, $m1) = Qv::Probe::get_colormap($interp, $main, 'new');
    my ($b) = Qv::Probe::get_colormap($interp, $main, 'new');
    ok($a && $b && $a != $b && $m1 eq '', '"new" always makes another colormap');
    my %uses = map { $_->[0] => $_ } Qv::Probe::colormap_uses($main);
    is_deeply($uses{$a}, [$a, 1, 0], 'listed with one reference, not shareable');
    is_deeply([Qv::Probe::get_colormap($interp, $main, '.')], [0, ''], 'a window path gives its colormap');
    is_deeply([Qv::Probe::get_colormap($interp, $main, '.none')], [0, 'bad window path name ".none"'],
              'an unknown window');

    my $holder = Qv::Probe::create($interp, $main, '.holder');
    Qv::Probe::win_op($holder, 'colormap', $a);
    is_deeply([Qv::Probe::get_colormap($interp, $main, '.holder')], [$a, ''], 'another window\'s colormap');
    is_deeply([(Qv::Probe::get_visual($interp, $main, '.holder', 1))[2, 3]], [$a, ''],
              'a -visual path gives that window\'s colormap too');
    Qv::Probe::colormap_ref($main, $a, +1);
    %uses = map { $_->[0] => $_ } Qv::Probe::colormap_uses($main);
    is($uses{$a}[1], 4, 'each of them and preserve added a reference');
    Qv::Probe::colormap_ref($main, $a, -1) for 1 .. 3;
    %uses = map { $_->[0] => $_ } Qv::Probe::colormap_uses($main);
    is($uses{$a}[1], 1, 'frees drop them one by one');
    Qv::Probe::colormap_ref($main, $a, -1);
    %uses = map { $_->[0] => $_ } Qv::Probe::colormap_uses($main);
    ok(!exists $uses{$a} && exists $uses{$b}, 'the last free unlists and frees it, the other stays');
    Qv::Probe::colormap_ref($main, $b, -1);
    Qv::Probe::colormap_ref($main, 0, -1);
    Qv::Probe::colormap_ref($main, 0, +1);
    my @after = Qv::Probe::colormap_uses($main);
    is(scalar(@after), scalar(@before), 'the default colormap is never listed');
    panics_with(sub { Qv::Probe::colormap_ref($main, 0, -1, 1) }, 'unknown display passed to Qv_FreeColormap',
                'free on an unknown display is fatal');
    panics_with(sub { Qv::Probe::colormap_ref($main, 0, +1, 1) }, 'unknown display passed to Qv_PreserveColormap',
                'preserve on an unknown display is fatal');
};

done_testing();
