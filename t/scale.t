# The scale: options and messages, the value's rounding, clamping and
# format, -variable both ways, coords, get and identify of placed scales
# against the layout's arithmetic, -command at idle, the pixels of the
# trough band (and what a value change leaves alone), and the class
# bindings that step and drag the slider.
use strict;
use warnings;
use Test::More;
use FindBin;
use lib "$FindBin::Bin/lib";
use QvTest qw(drain ends_in_time fails_with pel pointer_at click_at);
use Qv;
use Qv::Probe;
use Qv::Scale;
use Qv::Xlib;

use constant VK_CTRL => 0x0a;

my @bgerrors;
{ no warnings 'redefine'; *Qv::Error = sub { my ($w, $msg, @info) = @_; push @bgerrors, [$msg, @info] }; }

my $main = Qv::MainWindow->new(-width => 300, -height => 260);
drain();

# A scale placed at (x, y) with the size given, drawn.
sub placed {
    my ($x, $y, $width, $height, @options) = @_;
    my $s = $main->Scale(@options);
    $s->place(-x => $x, -y => $y, -width => $width, -height => $height);
    drain();
    return $s;
}

subtest 'options and messages' => sub {
    my $s = $main->Scale;
    my $p = $s->PathName;
    is($s->cget('-sliderrelief'), 'raised', '-sliderrelief is raised without a default applied');
    is_deeply([map { $s->cget($_) } qw(-from -to -resolution -length -orient -state)],
              [0, 100, 1, 100, 'vertical', 'normal'], 'the defaults');
    my @usages = (
        [['cget'], 'cget option'], [[qw(coords 1 2)], 'coords ?value?'], [['get', 1], 'get ?x y?'],
        [['identify', 1], 'identify x y'], [['set'], 'set value'], [[qw(set 1 2)], 'set value'],
    );
    for my $u (@usages) {
        my ($args, $usage) = @$u;
        fails_with(sub { $s->${ \$args->[0] }(@$args[1 .. $#$args]) }, qq{wrong # args: should be "$p $usage"},
                   "usage of @$args");
    }
    my $must = 'must be cget, configure, coords, get, identify, or set';
    fails_with(sub { $s->co }, qq{bad option "co": $must}, '"co" is ambiguous');
    fails_with(sub { $s->c('-to') }, qq{bad option "c": $must}, 'so is "c"');
    is_deeply([$s->coo], [$s->coords], '"coo" is coords');
    is_deeply([$s->con('-to')], [$s->configure('-to')], '"con" is configure');
    fails_with(sub { $s->configure(-orient => 'diagonal') },
               'bad orientation "diagonal": must be vertical or horizontal', 'a bad orientation');
    $s->configure(-orient => 'h');
    is($s->cget('-orient'), 'h', 'an orientation by prefix');
    fails_with(sub { $s->configure(-state => 'busy') }, 'bad state value "busy": must be normal, active, or disabled',
               'a bad state');
    is($s->cget('-state'), 'normal', '... which becomes normal');
    fails_with(sub { $s->set('abc') }, q{'abc' isn't numeric}, 'set takes a number');
    fails_with(sub { $s->get(1, 'x') }, q{'x' isn't numeric}, 'get takes integers');
    $s->destroy;
};

subtest 'NaN and the infinities are refused' => sub {
    my $s = $main->Scale(-from => 0, -to => 10);
    $s->set(4);
    fails_with(sub { $s->set('nan') }, q{'nan' isn't numeric}, 'set');
    fails_with(sub { $s->coords('NaN') }, q{'NaN' isn't numeric}, 'coords');
    is($s->get, 4, 'the value stays');
    for my $c ([-from => 'nan', 0], [-to => 'inf', 100], [-resolution => 'nan', 1], [-tickinterval => '-inf', 0]) {
        my ($option, $value, $default) = @$c;
        fails_with(sub { $s->configure($option => $value) }, qr/^'-?(?:nan|inf)' isn't numeric/,
                   "$option $value fails");
        is($s->cget($option), $default, "... and $option is its default again");
    }
    $s->set(1e300);
    is($s->get, 100, 'a huge value clamps (the range is 0 .. 100 now)');
    $s->destroy;
};

subtest 'rounding, clamping and formats' => sub {
    my @cases = (
        # options, value set, value got
        [[], 7.3, '7'], [[], 7.5, '8'], [[-from => -100], -7.5, '-7'], [[-from => -100], -7.6, '-8'],
        [[], 150, '100'], [[], -3, '0'],
        [[-from => 10, -to => 0], 20, '10'], [[-from => 10, -to => 0], -5, '0'], [[-from => 10, -to => 0], 4.4, '4'],
        [[-resolution => 0.5], 7.3, '7.5'],
        [[-resolution => 0, -to => 1], 0.123456, '0.12'],
        [[-resolution => 0.01, -digits => 6], 3.14159, '3.140'],
        [[-resolution => 1e-9, -to => 1e-5], 3e-6, '3.0000e-06'],
        [[-digits => 60], 7, '7.00000000000000'],
        [[-resolution => 1e-300], 7, '7.00000000000000'],
        [[-to => 1e30, -resolution => 0], 1e29, '1.00e+29'],
        [[-to => 1e30, -resolution => 0, -digits => 60], 2**96, '7.9228162514264338e+28'],
        [[-from => -1e308, -to => 1e308, -resolution => 0], 3, '3.00e+00'],
        [[-from => 1.7e308, -resolution => 1e308], 5e307, '1e+308'],
    );
    for my $c (@cases) {
        my ($options, $value, $want) = @$c;
        my $s = $main->Scale(@$options);
        $s->set($value);
        is($s->get, $want, "@$options: set $value");
        $s->destroy;
    }
    my $short = placed(10, 10, 60, 140, -label => 'x');
    my $want = $short->winfo('reqwidth');
    $short->destroy;
    my $long = placed(10, 10, 60, 140, -label => 'a label of some length');
    fails_with(sub { $long->configure(-label => 'x', -orient => 'slanted') }, qr/^bad orientation/,
               'a configure failing after a shorter label');
    $long->place(-width => 61);
    drain();
    is($long->winfo('reqwidth'), $want, '... measures the label it leaves');
    $long->destroy;

    my $s = $main->Scale(-from => 10, -to => 0, -tickinterval => 2);
    is($s->cget('-tickinterval'), -2, 'the tick interval turns towards -to');
    $s->configure(-resolution => 5, -tickinterval => 7);
    is($s->cget('-tickinterval'), -5, '... rounded to the resolution');
    $s->configure(-state => 'disabled');
    $s->set(5);
    is($s->get, 0, 'set on a disabled scale does nothing');
    $s->destroy;
};

subtest 'a configure that fails part-way derives from what it applied' => sub {
    my $wide = placed(10, 10, 200, 60, -orient => 'horizontal', -font => '20.Courier');
    my $want = $wide->winfo('reqheight');
    $wide->destroy;
    my @cases = (   # options, the error, the value read back
        [[-from => 50, -to => 60, -bogus => 1], qr/^Bad option `-bogus'/, 50],
        [[-from => 50, -to => 60, -orient => 'sideways'], qr/^bad orientation "sideways"/, 50],
        [[-resolution => 0.5, -state => 'busy'], qr/^bad state value "busy"/, '0.0'],
        [[-from => 20, -to => 'inf'], qr/^'inf' isn't numeric/, 20],
    );
    for my $c (@cases) {
        my $s = placed(10, 10, 200, 60, -orient => 'horizontal');
        fails_with(sub { $s->configure(@{ $c->[0] }) }, $c->[1], "configure(@{ $c->[0] })");
        is($s->get, $c->[2], '... keeps the value within the range and grid it holds');
        $s->destroy;
    }
    my $s = placed(10, 10, 200, 60, -orient => 'horizontal');
    fails_with(sub { $s->configure(-font => '20.Courier', -orient => 'sideways') }, qr/^bad orientation/,
               'a new font, then a bad orientation');
    is($s->winfo('reqheight'), $want, '... lays out with the font it holds');
    $s->destroy;
};

subtest '-variable both ways' => sub {
    my $v = 42;
    my $s = $main->Scale(-variable => \$v);
    is($s->get, 42, 'the scale starts from the variable');
    $s->set(60.4);
    is($v, 60, 'set writes the variable');
    my @warnings;
    local $SIG{__WARN__} = sub { push @warnings, $_[0] };
    $v = 'abc';
    is($s->get, 60, 'a word leaves the value');
    is($v, 'abc', '... and the word in the variable');
    like($warnings[0] // '', qr/can't assign non-numeric value to scale variable/, '... and says why');
    @warnings = ();
    $v = 'nan';
    is($s->get, 60, 'NaN is no number either');
    like($warnings[0] // '', qr/can't assign non-numeric value to scale variable/, '... and is told so');
    $v = 7.3;
    is_deeply([$s->get, $v], [7, 7.3], 'a number moves the slider to its rounded value, the variable keeps it');
    $v = 150;
    is_deeply([$s->get, $v], [100, 100], 'a number out of range stores the end and writes it back');
    undef $v;
    is($s->get, 100, 'undef leaves the value');

    my $w;
    $s->configure(-variable => \$w);
    fails_with(sub { $s->configure(-from => 'nan') }, q{'nan' isn't numeric}, 'a failed configure ...');
    $w = 30;
    is($s->get, 30, '... keeps the variable watched');
    fails_with(sub { $s->configure(-variable => \$v, -orient => 'x') }, qr/^bad orientation/,
               'a configure failing after a new variable');
    $v = 12;
    is($s->get, 12, '... watches that one');
    $s->destroy;
    $v = 5; # no scale hears of it any more
    pass('writing the variable of a destroyed scale is harmless');

    package StoreDies {
        sub TIESCALAR { bless { value => 0, die => 0 } }
        sub FETCH { $_[0]{value} }
        sub STORE { if ($_[0]{die}) { $_[0]{die} = 0; die "no store\n" } $_[0]{value} = $_[1] }
    }
    my $tie = tie my $tied, 'StoreDies';
    $s = $main->Scale(-variable => \$tied);
    $tie->{die} = 1;
    fails_with(sub { $s->set(40) }, "no store\n", 'a variable whose STORE dies under set');
    $tied = 70;
    is($s->get, 70, '... is heard again afterwards');
    my $plain = 5;
    $s->configure(-variable => \$plain);
    $plain = 33;
    is($s->get, 33, '... and so is the next variable');
    $s->destroy;
};

# Requested sizes and the trough's place across the scale: inset 4, the
# trough 15 + 2 x 2 thick, 2 pixels between elements; v is the wider end
# value's text.
subtest 'both layouts' => sub {
    my $probe = $main->Scale;
    my $font = $probe->cget('-font');
    $probe->destroy;
    my ($v, $label) = map { $main->font('measure', $font, $_) } '100', 'Level';
    my ($ascent, $ls) = map { $main->font('metrics', $font, $_) } '-ascent', '-linespace';
    my $half = int($ascent / 2);
    my @cases = (
        # options, requested size, the trough's first pixel across
        [[-showvalue => 0], [27, 108], 4],
        [[], [4 + 2 + $v + 2 + 19 + 4, 108], 4 + 2 + $v + 2],
        [[-showvalue => 0, -tickinterval => 20], [4 + 2 + $v + 2 + 19 + 4, 108], 4 + 2 + $v + 2],
        [[-tickinterval => 20], [4 + 2 + $v + $v + $half + 2 + 19 + 4, 108], 4 + 2 + 2 * $v + $half + 2],
        [[-showvalue => 0, -label => 'Level'], [4 + 19 + 2 * $half + $label + 4, 108], 4],
        [[-orient => 'horizontal', -showvalue => 0], [108, 27], 4],
        [[-orient => 'horizontal'], [108, 4 + $ls + 4 + 19 + 4], 4 + $ls + 4],
        [[-orient => 'horizontal', -label => 'Level', -tickinterval => 20],
         [108, 4 + 2 * ($ls + 2) + 2 + 19 + $ls + 4 + 4], 4 + 2 * ($ls + 2) + 2],
        [[-orient => 'horizontal', -length => 50, -borderwidth => 1, -width => 10, -showvalue => 0], [56, 18], 3],
    );
    for my $c (@cases) {
        my ($options, $size, $across) = @$c;
        my $s = $main->Scale(@$options);
        is_deeply([map { $s->winfo($_) } 'reqwidth', 'reqheight'], $size, "@$options: the size asked for");
        my @centre = $s->coords;
        is($centre[$s->cget('-orient') eq 'vertical' ? 0 : 1],
           $across + int($s->cget('-width') / 2) + $s->cget('-borderwidth'), "@$options: the trough across");
        $s->destroy;
    }
};

# The vertical scale at (10, 10), 40 x 140, no value text, ticks or label:
# inset 4 (ring 2, border 2), the trough from x 4, 19 wide with its
# border; the slider's centre travels 140 - 30 - 8 - 4 = 98 pixels from
# y 21 (half the slider, the inset and the border).
subtest 'coords, get and identify of a vertical scale' => sub {
    my $s = placed(10, 10, 40, 140, -showvalue => 0);
    my @coords = ([0, [13, 21]], [100, [13, 119]], [50, [13, 70]], [-20, [13, 21]], [1e9, [13, 119]], [25.5, [13, 46]]);
    is_deeply([$s->coords($_->[0])], $_->[1], "coords $_->[0]") for @coords;
    my @points = ([0, 21, '0'], [0, 119, '100'], [0, 70, '50'], [0, 0, '0'], [0, 500, '100'], [99, 44, '23'],
                  [0, -2**31, '0']);    # far above the trough, not wrapped past its end
    is($s->get($_->[0], $_->[1]), $_->[2], "get $_->[0] $_->[1]") for @points;
    $s->set(50); # the slider covers y 55 .. 84
    my @elements = (
        [13, 54, 'trough1'], [13, 55, 'slider'], [13, 84, 'slider'], [13, 85, 'trough2'], [4, 4, 'trough1'],
        [22, 135, 'trough2'], [3, 70, ''], [23, 70, ''], [13, 3, ''], [13, 136, ''],
    );
    for my $e (@elements) {
        my @r = $s->identify($e->[0], $e->[1]);
        is($r[0] // '', $e->[2], "identify $e->[0] $e->[1]");
    }
    is_deeply([$s->coords], [13, 70], 'coords without a value: the current one');
    $s->configure(-from => 5, -to => 5);
    is_deeply([$s->coords(3)], [13, 21], 'an empty range maps every value to the trough start');
    is($s->get(0, 100), 5, '... and back to its one value');
    $s->destroy;
};

# The horizontal scale at (10, 10), 200 x 40, no value text: the trough
# from y 4; the slider's centre travels 200 - 30 - 12 = 158 pixels from x 21.
subtest 'coords, get and identify of a horizontal scale' => sub {
    my $s = placed(10, 10, 200, 40, -orient => 'horizontal', -showvalue => 0, -from => 100, -to => 0);
    is_deeply([$s->coords(100)], [21, 13], 'a backwards scale starts at -from');
    is_deeply([$s->coords(0)], [179, 13], '... and ends at -to');
    is_deeply([$s->coords(50)], [100, 13], '... halfway');
    is($s->get(100, 0), 50, 'get maps back');
    $s->set(100); # slider x 6 .. 35
    is_deeply([map { my @r = $s->identify($_, 13); $r[0] // '' } 5, 6, 35, 36, 3, 196],
              ['trough1', 'slider', 'slider', 'trough2', '', ''], 'identify along the trough');
    my $wide = placed(10, 60, 200, 40, -orient => 'horizontal', -showvalue => 0, -from => -1e308, -to => 1e308,
                      -resolution => 0);
    is_deeply([map { $wide->get($_, 13) } 21, 100, 179], ['-1.00e+308', '0.00e+00', '1.00e+308'],
              'get over a range wider than the doubles');
    is_deeply([map { ($wide->coords($_))[0] } -1e308, 0, 1e308], [21, 100, 179], '... and coords');
    $wide->destroy;
    $s->configure(-length => 100);
    $s->place(-width => 30);
    drain();
    $s->set(40);
    is($s->get(3, 3), 40, 'no travel: every point gives the current value');
    $s->destroy;
};

subtest 'ticks end' => sub {
    local $SIG{ALRM} = sub { die "the tick walk did not end\n" };
    alarm 20;
    for my $c ([-from => 1e17, -to => 2e17, -resolution => 0, -tickinterval => 1],
               [-from => 0, -to => 100, -resolution => 0, -tickinterval => 1e-9]) {
        my $s = placed(10, 10, 60, 140, @$c);
        ok($s->IsWidget, "@$c: drawn");
        $s->destroy;
    }
    alarm 0;
};

subtest '-command' => sub {
    my @calls;
    my $s = placed(10, 10, 40, 140, -command => sub { push @calls, [@_] });
    is_deeply(\@calls, [[0]], 'a new scale announces its value once');
    @calls = ();
    $s->set($_) for 10, 20, 30;
    is_deeply(\@calls, [], 'nothing before idle time');
    drain();
    is_deeply(\@calls, [[30]], 'then once, with the last value');
    $s->set(30);
    drain();
    is(scalar @calls, 1, 'the same value again calls nothing');
    $s->set(0);
    $s->set(30);
    drain();
    is(scalar @calls, 2, 'a change and back is still a change');

    @bgerrors = ();
    $s->configure(-command => sub { die "no level today\n" });
    $s->set(40);
    is($s->get, 40, 'set does not see a failing command');
    drain();
    is($bgerrors[0][0], "no level today\n", 'it reaches Qv::Error');
    like(join('', @{ $bgerrors[0] }[1 .. $#{ $bgerrors[0] }]), qr/\(command executed by scale\)/,
         '... saying who ran it');

    $s->configure(-command => sub { $s->destroy });
    $s->set(50);
    drain();
    ok(!$s->IsWidget, 'a command may destroy its scale');

    @calls = ();
    my $hidden = $main->Scale(-command => sub { push @calls, [@_] });
    $hidden->set(9);
    drain();
    is_deeply(\@calls, [], 'an unmapped scale keeps its command due ...');
    $hidden->place(-x => 0, -y => 0);
    drain();
    is_deeply(\@calls, [[9]], '... until it is shown');
    $hidden->destroy;
};

# Pixels: a horizontal scale with a label and the value, border 2 without
# a ring; the trough below two text lines.
my ($TROUGH, $BG, $ACTIVE, $MARK) = (0x00ff00, 0x0000ff, 0xff0000, 0xff00ff);
my $font = $main->Scale->cget('-font');
my ($ascent, $linespace) = map { $main->font('metrics', $font, $_) } '-ascent', '-linespace';

subtest 'the trough band and what a value change leaves alone' => sub {
    plan skip_all => 'pixels here are 0x00RRGGBB colours: a TrueColor screen only'
        unless Qv::Probe::display_info(Qv::Probe::widget_window($main))->{class} == 4;
    my $s = placed(10, 10, 204, 2 * $linespace + 30, -orient => 'horizontal', -label => 'Level',
                   -highlightthickness => 0, -background => '#0000ff', -troughcolor => '#00ff00',
                   -activebackground => '#ff0000', -foreground => '#000000');
    my $troughY = 2 + 2 * $linespace + 6; # inset, label line, value line, their gaps
    my $mid = $troughY + 2 + 7;           # the trough's middle row
    is_deeply([pel($s, 150, $mid), pel($s, 10, $mid)], [$TROUGH, $BG], 'trough and slider colours');
    $s->configure(-state => 'active');
    drain();
    is(pel($s, 10, $mid), $ACTIVE, 'the active slider');
    $s->configure(-state => 'normal');
    drain();

    my ($d, $win) = ($s->Display, $s->WindowId);
    my $gc = GC->new($d, $win, Foreground => $MARK, LineWidth => 0);
    $d->XDrawLine($win, $gc, 150, 3, 160, 3); # over the label line
    $s->set(50);                              # the slider to x 87 .. 116
    drain();
    is(pel($s, 155, 3), $MARK, 'a value change leaves the label area alone');
    is_deeply([pel($s, 10, $mid), pel($s, 95, $mid)], [$TROUGH, $BG], '... while the slider moved');
    $s->configure(-label => 'Level');
    drain();
    is(pel($s, 155, 3), $BG, 'a full redraw paints the label area again');

    # the value text of either end stays 2 pixels inside the inset
    $s->configure(-from => 100000, -to => 200000, -sliderlength => 6, -background => '#ffffff');
    my %x;
    for my $value (100000, 200000) {
        $s->set($value);
        drain();
        my $valueY = 2 + $linespace + 2;
        my @ink = grep { my $x = $_; grep { pel($s, $x, $_) == 0 } $valueY .. $valueY + $linespace - 1 } 0 .. 203;
        $x{$value} = [$ink[0], $ink[-1]];
    }
    cmp_ok($x{100000}[0], '>=', 4, 'the first value text starts 2 inside the border');
    cmp_ok($x{200000}[1], '<=', 204 - 4 - 1, 'the last one ends 2 inside');
    $s->destroy;
};

subtest 'class bindings: stepping, repeating, dragging, active' => sub {
    my $s = placed(10, 10, 40, 140, -showvalue => 0, -resolution => 2, -bigincrement => 20, -repeatdelay => 60,
                   -repeatinterval => 20);
    $s->set(50); # slider y 55 .. 84
    drain();
    pointer_at($s, 13, 30);
    is($s->cget('-state'), 'active', 'the pointer makes it active');
    click_at($s, 13, 30);
    is($s->get, 48, 'a click in trough1 steps by -resolution towards -from');
    click_at($s, 13, 120);
    is($s->get, 50, 'one in trough2 towards -to');
    Qv::Probe::pm_key(VK_CTRL, 0, 1, 1);
    click_at($s, 13, 120);
    Qv::Probe::pm_key(VK_CTRL, 0, 0, 1);
    drain();
    is($s->get, 70, 'with Control by -bigincrement');
    $s->set(50);
    drain();
    click_at($s, 13, 120, 1); # held
    my $until = time + 2;
    Qv::DoOneEvent(0) while $s->get < 56 && time < $until;
    cmp_ok($s->get, '>=', 56, 'held down, the steps repeat');
    Qv::Probe::pm_button(1, 2);
    drain();
    my $released = $s->get;
    Qv::after(100, sub { });
    Qv::DoOneEvent(0) for 1 .. 3;
    drain();
    is($s->get, $released, 'and stop on the release');

    $s->set(50);
    drain();
    click_at($s, 13, 75, 1); # 5 below the slider's centre
    pointer_at($s, 13, 55);
    is($s->get, 30, 'the slider follows a drag, held where it was taken');
    Qv::Probe::pm_button(1, 2);
    drain();
    pointer_at($s, 100, 100);
    is($s->cget('-state'), 'normal', 'leaving makes it normal');
    $s->configure(-state => 'disabled');
    click_at($s, 13, 120);
    is($s->get, 30, 'a disabled scale ignores clicks');
    $s->destroy;

    # a step whose write of the variable destroys the scale, on the click
    # or on a repeat: the binding stops there and reports nothing
    package StepDestroyer {
        sub TIESCALAR { my ($class, $victim, $on) = @_; bless { victim => $victim, on => $on, value => 50 } }
        sub FETCH { $_[0]{value} }
        sub STORE { $_[0]{value} = $_[1]; ${ $_[0]{victim} }->destroy if --$_[0]{on} == 0 }
    }
    my @errors;
    no warnings 'redefine';
    local *Qv::Error = sub { push @errors, $_[1] };
    for my $on (1, 3) {
        my $victim = placed(10, 10, 40, 140, -showvalue => 0, -repeatdelay => 20, -repeatinterval => 10);
        tie my $value, 'StepDestroyer', \$victim, $on + 1;    # the configure writes it once
        $victim->configure(-variable => \$value);
        drain();
        @errors = ();
        click_at($victim, 13, 120, 1);
        my $until = time + 2;
        Qv::DoOneEvent(0) while $victim->IsWidget && time < $until;
        Qv::Probe::pm_button(1, 2);
        drain();
        ok(!$victim->IsWidget, "destroyed by step $on");
        is_deeply(\@errors, [], '... and nothing reported');
    }
};

subtest 'sizes past the coordinate range' => sub {
    my $app = Qv::MainWindow->new(-width => 200, -height => 150);
    drain();
    my $s = $app->Create('scale', '.s', -to => -1e308, -tickinterval => 3);
    # option, value, what cget then gives
    my @cases = ([-sliderlength => -2**31, 0], [-highlightthickness => 2**31 - 1, 32767], [-length => -2**31, 0],
                 [-width => 2**31 - 1, 32767], [-borderwidth => -5, 0]);
    for my $case (@cases) {
        my ($option, $value, $want) = @$case;
        $s->configure($option => $value);
        is($s->cget($option), $want, "$option $value is clamped where it is read");
    }
    $s->configure(-width => 15, -sliderlength => -2**31, -highlightthickness => 2**31 - 1);
    eval { Qv::place($s, -x => 0) };
    ok(ends_in_time(sub { drain() }), 'the ticks of a trough past the range are drawn in bounded time');
    $app->destroy;
};

done_testing;
