# The scrollbar: options, set and get in both styles, the layout that
# identify, delta and fraction report over a placed 23 x 141 scrollbar,
# activation, the colours of its parts, both orders of destruction, and the
# class bindings that turn clicks and drags into -command calls.
use strict;
use warnings;
use Test::More;
use FindBin;
use lib "$FindBin::Bin/lib";
use QvTest qw(drain error_of fails_with pel pointer_at click_at);
use Qv;
use Qv::Probe;
use Qv::Scrollbar;

my $main = Qv::MainWindow->new(-width => 200, -height => 200);
my $sb = $main->Scrollbar;
$sb->place(-x => 10, -y => 10, -width => 23, -height => 141);
drain();

subtest 'options and messages' => sub {
    $sb->configure(-width => 14);
    is($sb->cget('-width'), 15, '-width is kept odd');
    $sb->configure(-width => 15);
    is($sb->cget('-relief'), 'sunken', '-relief defaults to sunken');
    is($sb->cget('-elementborderwidth'), -1, '-elementborderwidth defaults to -1');
    is($sb->c('-orient'), 'vertical', '"c" is cget');
    my @usages = (
        [[qw(activate a b)], 'activate element'], [['delta', 1], 'delta xDelta yDelta'],
        [['fraction', 1], 'fraction x y'], [['get', 1], 'get'], [['identify', 1], 'identify x y'],
        [['cget'], 'cget option'],
    );
    for my $u (@usages) {
        my ($args, $usage) = @$u;
        fails_with(sub { $sb->${ \$args->[0] }(@$args[1 .. $#$args]) }, qq{wrong # args: should be ".s $usage"},
                   "usage of $args->[0]");
    }
    fails_with(sub { $sb->set(1, 2, 3) },
               'wrong # args: should be ".s set firstFraction lastFraction" or ".s set totalUnits windowUnits firstUnit lastUnit"',
               'set names both forms');
    fails_with(sub { $sb->zap }, 'bad option "zap": must be activate, cget, configure, delta, fraction, get, identify, or set',
               'an unknown subcommand');
    fails_with(sub { $sb->configure(-orient => 'diagonal') },
               'bad orientation "diagonal": must be vertical or horizontal', 'a bad orientation');
    is(element(11, 10), 'arrow1', '... leaves the scrollbar vertical');
    $sb->configure(-orient => 'v');
    fails_with(sub { $main->Scrollbar(-width => 'wide') }, qr/^bad screen distance "wide"/,
               'a creation with a bad value fails with its message');
    ok(!defined $main->Widget('.s2'), '... and leaves no widget');
};

subtest 'a configure that fails part-way derives from what it applied' => sub {
    my @cases = (   # options, the error, the width held, the width asked for (with the insets of 2 x 4 or 2 x 3)
        [[-width => 20, -bogus => 1], qr/^Bad option `-bogus'/, 21, 29],
        [[-width => 30, -orient => 'diagonal'], qr/^bad orientation "diagonal"/, 31, 39],
        [[-width => 12, -borderwidth => 1, -relief => 'bogus'], qr/^bad relief/, 13, 19],
        # pixels past the coordinates are clamped where they are read
        [[-width => 2**31 - 1, -borderwidth => 2**31 - 1, -highlightthickness => 0, -bogus => 1],
         qr/^Bad option `-bogus'/, 32767, 3 * 32767],
    );
    for my $c (@cases) {
        my $s = $main->Scrollbar;
        fails_with(sub { $s->configure(@{ $c->[0] }) }, $c->[1], "configure(@{ $c->[0] })");
        is_deeply([$s->cget('-width'), $s->winfo('reqwidth')], [@$c[2, 3]], '... keeps its width odd and asks for it');
        $s->destroy;
    }
};

subtest 'set and get' => sub {
    my @cases = (
        [[0.2, 0.4], [0.2, 0.4]],
        [[0.5, 0.2], [0.5, 0.5]],
        [[-1, 2], [0, 1]],
        [[100, 10, 20, 29], [100, 10, 20, 29]],
        [[100, 10, 50, 40], [100, 10, 50, 50]],
        [[0, 10, 5, 8], [0, 10, 0, 0]],
        [[-5, -3, 1, 2], [0, 0, 0, 0]],
    );
    for my $c (@cases) {
        $sb->set(@{ $c->[0] });
        is_deeply([$sb->get], $c->[1], "set @{$c->[0]}");
    }
    $sb->set(0.25, 0.5);
    fails_with(sub { $sb->set('nan', 0.6) }, q{'nan' isn't numeric}, 'NaN is refused as no number');
    fails_with(sub { $sb->set(0.1, 'much') }, q{'much' isn't numeric}, 'a word is refused');
    fails_with(sub { $sb->set(1, 2, 3, 'x') }, q{'x' isn't numeric}, 'so is a word among units');
    is_deeply([$sb->get], [0.25, 0.5], '... and none of them changed the view');
};

# Inside x 4 .. 18; along y: ring and border 0..3, arrow1 4..19, the field
# 20..120 (101 pixels), arrow2 121..136, border and ring 137..140.
sub element { my @r = $sb->identify(@_); $r[0] // '' }
sub column { my ($x) = @_; [ map { element($x, $_) } 0, 3, 4, 19, 20, 39, 40, 59, 60, 120, 121, 136, 137, 140 ] }

subtest 'the layout: identify, delta, fraction' => sub {
    $sb->set(0.2, 0.4);    # slider 20 + 20 .. 20 + 40
    my $inside = ['', '', qw(arrow1 arrow1 trough1 trough1 slider slider trough2 trough2 arrow2 arrow2), '', ''];
    is_deeply(column($_), $inside, "identify down column $_") for 4, 11, 18;
    is_deeply(column($_), [('') x 14], "column $_ is outside") for 0, 3, 19, 22;
    $sb->set(100, 10, 50, 40);    # fractions 0.5 and 0.51: a slider of the least length
    is_deeply([map { element(11, $_) } 69, 70, 74, 75], [qw(trough1 slider slider trough2)],
              'a short view still has a 5-pixel slider');
    $sb->set(0.999, 1);
    is_deeply([map { element(11, $_) } 116, 117, 120, 121], [qw(trough1 slider slider arrow2)],
              'near the end the slider starts at most the field less twice the border, and ends with it');
    $sb->set(1, 1, -2000000000, 2000000000);
    is_deeply([map { element(11, $_) } 19, 20, 120], [qw(arrow1 slider slider)],
              'units far out of range place the slider over the whole field');
    my @measures = (
        ['fraction', [0, 20], 0], ['fraction', [0, 70], 0.5], ['fraction', [0, 0], 0], ['fraction', [0, 500], 1],
        ['delta', [0, 50], 0.5], ['delta', [99, -300], -3], ['delta', [40, 0], 0],
        ['fraction', [0, -2**31], 0],    # far before the arrows, not wrapped past the end
    );
    for my $m (@measures) {
        my ($sub, $args, $want) = @$m;
        is($sb->$sub(@$args), $want, "$sub @$args");
    }
    $sb->configure(-orient => 'horizontal');
    $sb->place(-width => 141, -height => 23);
    drain();
    $sb->set(0.2, 0.4);
    is_deeply([map { element($_, 11) } 4, 20, 40, 60, 121, 11], [qw(arrow1 trough1 slider trough2 arrow2 arrow1)],
              'a horizontal scrollbar runs along x');
    is($sb->fraction(70, 0), 0.5, '... and measures along x');
    $sb->configure(-orient => 'vertical');
    $sb->place(-width => 23, -height => 141);
    drain();
    is($sb->Width, 23, 'vertical again') or diag $sb->Height;
    is($main->Scrollbar(-width => 21)->ReqWidth, 29, 'the width asked for is -width plus both insets');
};

subtest 'activation' => sub {
    my @cases = (['arrow1', 'arrow1'], ['arrow2', 'arrow2'], ['s', 'slider'], ['arr', ''], ['trough1', ''], ['', '']);
    for my $c (@cases) {
        $sb->activate($c->[0]);
        is(scalar($sb->activate) // '', $c->[1], "activate '$c->[0]'");
    }
};

SKIP: {
    skip 'pixels here are 0x00RRGGBB colours: a TrueColor screen only', 1
        unless Qv::Probe::display_info(Qv::Probe::widget_window($main))->{class} == 4;
    subtest 'the colours of the parts' => sub {
        $sb->configure(-troughcolor => '#00ff00', -background => '#0000ff', -activebackground => '#ff0000',
                       -highlightbackground => '#ffff00', -highlightcolor => '#ff00ff');
        $sb->set(0.2, 0.4);
        drain();
        my @points = ([0, 0, 0xffff00, 'the focus ring'], [11, 30, 0x00ff00, 'the trough'],
                      [11, 50, 0x0000ff, 'the slider'], [11, 15, 0x0000ff, 'an arrow'], [11, 100, 0x00ff00, 'trough2']);
        is(sprintf('%06x', pel($sb, $_->[0], $_->[1])), sprintf('%06x', $_->[2]), $_->[3]) for @points;
        $sb->activate('slider');
        drain();
        is(sprintf('%06x', pel($sb, 11, 50)), 'ff0000', 'the active slider in -activebackground');
        is(sprintf('%06x', pel($sb, 11, 15)), '0000ff', '... the arrows stay in -background');
        $sb->activate('arrow1');
        drain();
        is(sprintf('%06x', pel($sb, 11, 15)), 'ff0000', 'an active arrow');
        $sb->activate('');
        $sb->place(-width => 5, -height => 7);    # smaller than its insets: nothing may go negative
        drain();
        is(sprintf('%06x', pel($sb, 0, 0)), 'ffff00', 'a scrollbar smaller than its insets still draws its ring');
        $sb->place(-width => 23, -height => 141);
        drain();
    };
}

subtest 'destruction in both orders' => sub {
    my $one = $main->Scrollbar;
    my $path = $one->PathName;
    $one->destroy;
    ok(!defined $main->Widget($path), 'the window first');
    fails_with(sub { $one->get }, qr/is not a Qv object/, '... takes the command with it');
    my $two = $main->Scrollbar;
    $path = $two->PathName;
    Qv::Probe::delete_widget($two);
    drain();
    ok(!defined $main->Widget($path), 'the command first takes the window with it');
};

subtest 'the class bindings drive -command' => sub {
    my @calls;
    $sb->configure(-command => sub { push @calls, "@_" }, -repeatdelay => 40, -repeatinterval => 20);
    $sb->set(0.2, 0.4);
    drain();
    my @clicks = ([11, 10, 'scroll -1 units', 'arrow1'], [11, 130, 'scroll 1 units', 'arrow2'],
                  [11, 30, 'scroll -1 pages', 'trough1'], [11, 100, 'scroll 1 pages', 'trough2']);
    for my $c (@clicks) {
        @calls = ();
        click_at($sb, $c->[0], $c->[1]);
        is_deeply(\@calls, [$c->[2]], "a click on $c->[3]");
    }
    @calls = ();
    click_at($sb, 11, 130, 'hold');
    my $until = Qv::timeofday() + 0.3;
    Qv::DoOneEvent(0x10) while Qv::timeofday() < $until;
    Qv::Probe::pm_button(1, 2);
    drain();
    cmp_ok(scalar(@calls), '>=', 4, 'holding the button repeats the step') or diag scalar @calls;
    my $held = @calls;
    $until = Qv::timeofday() + 0.1;
    Qv::DoOneEvent(0x10 | 2) while Qv::timeofday() < $until;
    is(scalar(@calls), $held, 'the release stops it');

    @calls = ();
    click_at($sb, 11, 45, 'hold');    # on the slider, whose top is at fraction 0.2
    pointer_at($sb, 11, 95);          # 50 pixels down: half the travel
    Qv::Probe::pm_button(1, 2);
    drain();
    is($calls[-1], 'moveto 0.7', 'dragging the slider moves the view');
    $sb->configure(-jump => 1);
    @calls = ();
    click_at($sb, 11, 45, 'hold');
    pointer_at($sb, 11, 70);
    is_deeply(\@calls, [], 'with -jump nothing moves during the drag');
    Qv::Probe::pm_button(1, 2);
    drain();
    is_deeply(\@calls, ['moveto 0.45'], '... only on release');
    $sb->configure(-jump => 0);

    pointer_at($sb, 11, 10);
    is(scalar($sb->activate), 'arrow1', 'the element under the pointer is active');
    pointer_at($main, 150, 150);
    is(scalar($sb->activate) // '', '', '... until the pointer leaves');
};

# A -command that destroys its scrollbar, on the first step or on a
# repeat: the bindings stop there and report nothing.
subtest 'a -command that destroys the scrollbar' => sub {
    my @errors;
    no warnings 'redefine';
    local *Qv::Error = sub { push @errors, $_[1] };
    for my $on (1, 3) {
        my $calls = 0;
        my $bar;
        $bar = $main->Scrollbar(-repeatdelay => 20, -repeatinterval => 10,
                                -command => sub { $bar->destroy if ++$calls == $on });
        $bar->place(-x => 150, -y => 10, -height => 150);
        drain();
        click_at($bar, 7, 5, 'hold');
        my $until = Qv::timeofday() + 0.2;
        Qv::DoOneEvent(0x10 | 2) while Qv::timeofday() < $until;
        Qv::Probe::pm_button(1, 2);
        drain();
        ok(!$bar->IsWidget, "destroyed by step $on");
        is_deeply(\@errors, [], '... and nothing reported');
    }
};

# The border and highlight hold no element: the class bindings there
# activate nothing, scroll nothing and say nothing.
subtest 'the pointer over the border' => sub {
    my @calls;
    my $bar = $main->Scrollbar(-borderwidth => 4, -highlightthickness => 3, -command => sub { push @calls, "@_" });
    $bar->place(-x => 150, -y => 10, -height => 150);
    drain();
    my @warnings;
    local $SIG{__WARN__} = sub { push @warnings, $_[0] };
    is($bar->identify(1, 1), undef, 'identify names no element at (1, 1)');
    pointer_at($bar, 1, 1);
    pointer_at($bar, 2, 75);
    click_at($bar, 1, 1);
    click_at($bar, 2, 75);
    is(scalar($bar->activate) // '', '', 'nothing is active');
    is_deeply(\@calls, [], 'nothing scrolls');
    is_deeply(\@warnings, [], 'and no warning is printed');
    pointer_at($main, 150, 150);
    $bar->destroy;
};

subtest 'a ConfigureNotify whose new geometry runs a binding that ends the application' => sub {
    my $app = Qv::MainWindow->new(-width => 100, -height => 80);
    Qv::bind($app, '<Configure>', sub { eval { $app->destroy } });
    my $sb = $app->Create('scrollbar', '.sb');
    # making the window sends its owed ConfigureNotify; the scrollbar's
    # answer (a new request and border) runs the binding
    is(error_of(sub { $sb->SelectionOwn }), undef, 'the scrollbar is made and owns the selection');
    ok(!eval { Qv::winfo($app, 'exists') }, 'the binding ended the application');
};

done_testing;
