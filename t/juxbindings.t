# The class bindings of the Jux widgets, driven by clicks and keys injected
# through the window-system driver: the lists select by -selectmode with
# plain, shift and control clicks and drags, run -command on a double
# click and Return and -browsecmd as the anchor moves, page with Home, End,
# Prior and Next, and open and close branches at an indicator; the grid
# selects and moves its anchor and starts and ends an edit with Return; the
# notebook frame activates tabs by click, arrows and Control-Tab.
use strict;
use warnings;
use Test::More;
use FindBin;
use lib "$FindBin::Bin/lib";
use QvTest qw(drain click_at pointer_at);
use Qv;
use Qv::Probe;
use Qv::HList;
use Qv::TList;
use Qv::JuxGrid;
use Qv::NBFrame;

use constant { PRESS => 1, RELEASE => 2, VK_SHIFT => 9, VK_CTRL => 0x0a, VK_NEWLINE => 8, VK_TAB => 0x06,
               VK_PAGEUP => 0x11, VK_PAGEDOWN => 0x12, VK_END => 0x13, VK_HOME => 0x14, VK_LEFT => 0x15,
               VK_UP => 0x16, VK_RIGHT => 0x17, VK_DOWN => 0x18 };

my $main = Qv::MainWindow->new(-width => 300, -height => 300);
Qv::Probe::pm_pointer(0, 0);

sub key { my ($vk, $ch) = @_; Qv::Probe::pm_key($vk, $ch // 0, 1, 1); Qv::Probe::pm_key($vk, $ch // 0, 0, 1); drain() }
sub with_key {
    my ($vk, $code) = @_;
    Qv::Probe::pm_key($vk, 0, 1, 1);
    drain();
    $code->();
    Qv::Probe::pm_key($vk, 0, 0, 1);
    drain();
}

my (@browsed, @commands);
sub hlist {
    my (@options) = @_;
    my $h = $main->HList(-browsecmd => sub { push @browsed, $_[0] }, -command => sub { push @commands, $_[0] },
                         @options);
    $h->add("e$_", -text => "entry $_") for 0 .. 29;
    $h->place(-x => 0, -y => 0, -width => 200, -height => 150);
    drain();
    Qv::focus($h);
    drain();
    return $h;
}
# The y of the middle of entry n's row in the list.
sub row_y { my ($h, $n) = @_; my @box = $h->info('bbox', "e$n"); ($box[1] + $box[3]) / 2 }

subtest 'hierarchical list: clicks by -selectmode' => sub {
    my $h = hlist(-selectmode => 'extended');
    click_at($h, 20, row_y($h, 1));
    is_deeply([$h->info('selection')], ['e1'], 'a click selects the entry');
    is($h->info('anchor'), 'e1', '... makes it the anchor');
    is($browsed[-1], 'e1', '... and runs -browsecmd');
    with_key(VK_SHIFT, sub { click_at($h, 20, row_y($h, 3)) });
    is_deeply([$h->info('selection')], [qw(e1 e2 e3)], 'shift-click extends from the anchor');
    with_key(VK_CTRL, sub { click_at($h, 20, row_y($h, 2)) });
    is_deeply([$h->info('selection')], [qw(e1 e3)], 'control-click toggles one entry');
    click_at($h, 20, row_y($h, 4), 1);
    pointer_at($h, 20, row_y($h, 6));
    Qv::Probe::pm_button(1, RELEASE);
    drain();
    is_deeply([$h->info('selection')], [qw(e4 e5 e6)], 'a drag selects from the press to the pointer');
    $h->configure(-selectmode => 'single');
    with_key(VK_SHIFT, sub { click_at($h, 20, row_y($h, 2)) });
    is_deeply([$h->info('selection')], ['e2'], 'single: a shift-click still selects one entry');
    $h->configure(-selectmode => 'multiple');
    click_at($h, 20, row_y($h, 0));
    is_deeply([$h->info('selection')], [qw(e0 e2)], 'multiple: a click toggles');
    click_at($h, 20, row_y($h, 5));
    Qv::Probe::pm_button(1, PRESS);
    Qv::Probe::pm_button(1, RELEASE);
    drain();
    is($commands[-1], 'e5', 'a double click runs -command with the entry');
    $h->destroy;
};

subtest 'hierarchical list: keys' => sub {
    my $h = hlist(-selectmode => 'browse');
    click_at($h, 20, row_y($h, 2));
    key(VK_DOWN);
    is_deeply([$h->info('anchor'), $h->info('selection')], [qw(e3 e3)], 'Down moves the anchor and the selection');
    is($browsed[-1], 'e3', '... and runs -browsecmd');
    key(VK_UP);
    key(VK_UP);
    is($h->info('anchor'), 'e1', 'Up moves it back');
    key(VK_NEWLINE, 13);
    is($commands[-1], 'e1', 'Return runs -command with the anchor');
    key(VK_END);
    is($h->info('anchor'), 'e29', 'End goes to the last entry');
    ok($h->info('bbox', 'e29'), '... and brings it into view');
    key(VK_HOME);
    is($h->info('anchor'), 'e0', 'Home to the first');
    key(VK_PAGEDOWN);
    my $after = $h->info('anchor');
    ok($after =~ /^e(\d+)$/ && $1 > 3, 'Next pages down') or diag($after);
    key(VK_PAGEUP);
    is($h->info('anchor'), 'e0', 'Prior pages back up');
    $h->destroy;
};

subtest 'hierarchical list: indicators open and close branches' => sub {
    my $h = hlist(-indicator => 1);
    $h->add("e0.$_", -text => "child $_") for 1 .. 2;
    $h->indicator('create', 'e0', -itemtype => 'text', -text => '-');
    drain();
    my @box = $h->info('bbox', 'e0');
    my ($x) = grep { ($h->info('item', $_, row_y($h, 0)))[1] // '' eq 'indicator' } 0 .. 40;
    ok(defined $x, 'the indicator is found in the row') or return;
    click_at($h, $x, row_y($h, 0));
    is_deeply([map { $h->info('hidden', "e0.$_") } 1, 2], [1, 1], 'a click on the indicator closes the branch');
    is_deeply([$h->info('selection')], [], '... and selects nothing');
    click_at($h, $x, row_y($h, 0));
    is_deeply([map { $h->info('hidden', "e0.$_") } 1, 2], [0, 0], 'a second click opens it');
    my @heard;
    $h->configure(-indicatorcmd => sub { push @heard, $_[0] });
    click_at($h, $x, row_y($h, 0));
    is_deeply(\@heard, ['e0'], 'with -indicatorcmd the click is its to handle');
    $h->destroy;
};

subtest 'tabular list' => sub {
    my $t = $main->TList(-orient => 'horizontal', -selectmode => 'extended', -command => sub { push @commands, $_[0] });
    $t->insert('end', -text => "e$_") for 0 .. 19;
    $t->place(-x => 0, -y => 0, -width => 60, -height => 150);
    drain();
    click_at($t, 10, 10);
    is_deeply([$t->info('selection')], [0], 'a click selects the entry under the pointer');
    with_key(VK_SHIFT, sub { click_at($t, 10, 40) });
    my @sel = split ' ', join ' ', $t->info('selection');
    ok(@sel > 1 && $sel[0] == 0, 'shift-click extends from the anchor') or diag("@sel");
    key(VK_DOWN);
    ok($t->info('anchor') > 0, 'Down moves the anchor');
    key(VK_NEWLINE, 13);
    is($commands[-1], $t->info('anchor'), 'Return runs -command with it');
    $t->destroy;
};

subtest 'grid' => sub {
    my $g = $main->JuxGrid(-selectunit => 'cell', -selectmode => 'extended');
    for my $x (0 .. 5) { $g->set($x, $_, -text => "$x,$_") for 0 .. 20 }
    $g->place(-x => 0, -y => 0, -width => 250, -height => 150);
    drain();
    my @rect = $g->info('bbox', 2, 3);
    click_at($g, $rect[0] + 3, $rect[1] + 3);
    is_deeply([$g->anchor('get')], [2, 3], 'a click makes the cell the anchor');
    is($g->selection('includes', 2, 3), 1, '... and selects it');
    my @far = $g->info('bbox', 2, 4);
    click_at($g, $rect[0] + 3, $rect[1] + 3, 1);
    pointer_at($g, $far[0] + 3, $far[1] + 3);
    Qv::Probe::pm_button(1, RELEASE);
    drain();
    is($g->selection('includes', 2, 3, 2, 4), 1, 'a drag selects from the anchor');
    is($g->selection('includes', 2, 5), 0, '... and no further');
    Qv::focus($g);
    key(VK_RIGHT);
    key(VK_DOWN);
    is_deeply([$g->anchor('get')], [3, 4], 'the arrow keys move the anchor');
    my @edits;
    $g->configure(-editnotifycmd => sub { push @edits, "edit @_"; 1 }, -editdonecmd => sub { push @edits, "done @_" });
    key(VK_NEWLINE, 13);
    key(VK_NEWLINE, 13);
    is_deeply(\@edits, ['edit 3 4', 'done 3 4'], 'Return starts the edit of the anchor cell, a second ends it');
    my ($before) = split ' ', join ' ', $g->yview;
    key(VK_PAGEDOWN);
    my ($after) = split ' ', join ' ', $g->yview;
    ok($after > $before, 'Next pages down');
    $g->destroy;
};

subtest 'grid: clicks and drags by -selectmode, keys keep the anchor in view' => sub {
    my @cases = (
        # mode, selected after two clicks on (1, 1), cells selected after a drag from (1, 1) to (1, 3)
        [single => 1, [[1, 1]]],
        [browse => 1, [[1, 3]]],
        [multiple => 0, [[1, 1], [1, 2], [1, 3]]],
        [extended => 1, [[1, 1], [1, 2], [1, 3]]],
    );
    for my $case (@cases) {
        my ($mode, $twice, $dragged) = @$case;
        my $g = $main->JuxGrid(-selectunit => 'cell', -selectmode => $mode);
        for my $x (0 .. 30) { $g->set($x, $_, -text => "$x,$_") for 0 .. 40 }
        $g->place(-x => 0, -y => 0, -width => 250, -height => 150);
        drain();
        my @from = $g->info('bbox', 1, 1);
        my @to = $g->info('bbox', 1, 3);
        click_at($g, $from[0] + 3, $from[1] + 3) for 1 .. 2;
        is($g->selection('includes', 1, 1), $twice, "$mode: two clicks on a cell");
        click_at($g, $from[0] + 3, $from[1] + 3, 1);
        pointer_at($g, $to[0] + 3, $to[1] + 3);
        Qv::Probe::pm_button(1, RELEASE);
        drain();
        my @selected = grep { $g->selection('includes', @$_) } map { [1, $_] } 0 .. 4;
        is_deeply(\@selected, $dragged, "$mode: a drag down the column");
        Qv::focus($g);
        key(VK_DOWN) for 1 .. 30;
        key(VK_RIGHT) for 1 .. 20;
        my @anchor = $g->anchor('get');
        is($anchor[1], $mode eq 'browse' ? 33 : 31, "$mode: the keys move the anchor");
        is(scalar(() = $g->info('bbox', @anchor)), 4, '... and the view follows it');
        $g->destroy;
    }
};

subtest 'notebook frame' => sub {
    my $nb = $main->NBFrame;
    $nb->add($_, -label => "Page $_") for qw(one two three);
    $nb->place(-x => 0, -y => 0, -width => 250, -height => 150);
    drain();
    $nb->activate('one');
    my ($x) = grep { ($nb->identify($_, 8) // '') eq 'two' } 0 .. 249;
    ok(defined $x, 'the second tab is found') or return;
    click_at($nb, $x, 8);
    is($nb->info('active'), 'two', 'a click on a tab activates its page');
    key(VK_RIGHT);
    is($nb->info('active'), 'three', 'Right the next tab');
    key(VK_RIGHT);
    is($nb->info('active'), 'three', '... stopping at the last');
    key(VK_LEFT);
    is($nb->info('active'), 'two', 'Left the one before');
    key(VK_RIGHT);
    with_key(VK_CTRL, sub { key(VK_TAB, 9) });
    is($nb->info('active'), 'one', 'Control-Tab goes round to the first');
    $nb->pageconfigure('two', -state => 'disabled');
    key(VK_RIGHT);
    is($nb->info('active'), 'three', 'Right passes over a disabled tab');
    key(VK_LEFT);
    is($nb->info('active'), 'one', '... and so does Left');
    $nb->pageconfigure('one', -state => 'disabled');
    $nb->activate('three');
    with_key(VK_CTRL, sub { key(VK_TAB, 9) });
    is($nb->info('active'), 'three', 'Control-Tab with every other tab disabled stays');
    $nb->destroy;
};

subtest 'keys step over what does not show, and across a tabular list\'s lines' => sub {
    my $h = hlist(-selectmode => 'browse');
    $h->add("e1.$_", -text => "child $_") for 0 .. 1;
    $h->hide('entry', 'e2');
    $h->hide('entry', 'e1');
    drain();
    $h->anchor('set', 'e0');
    key(VK_DOWN);
    is($h->info('anchor'), 'e3', 'Down steps over a hidden entry and the children of a hidden one');
    key(VK_UP);
    is($h->info('anchor'), 'e0', '... and so does Up');
    $h->destroy;
    my @cases = (
        # orientation, key, its name, anchor before, anchor after ('right', 'down': that neighbour of 0)
        [vertical => VK_END, 'End', 0, 59],
        [vertical => VK_HOME, 'Home', 30, 0],
        [horizontal => VK_END, 'End', 0, 59],
        [vertical => VK_RIGHT, 'Right', 0, 'right'],
        [vertical => VK_LEFT, 'Left', 'right', 0],
        [horizontal => VK_RIGHT, 'Right', 0, 1],
        [horizontal => VK_DOWN, 'Down', 0, 'down'],
    );
    for my $case (@cases) {
        my ($orient, $vk, $name, $from, $want) = @$case;
        my $t = $main->TList(-orient => $orient);
        $t->insert('end', -text => "e$_") for 0 .. 59;
        $t->place(-x => 0, -y => 0, -width => 100, -height => 100);
        drain();
        Qv::focus($t);
        drain();
        $_ = $t->info($_, 0) for grep { !/^\d+$/ } $from, $want;
        $t->anchor('set', $from);
        key($vk);
        is($t->info('anchor'), $want, "$orient tabular list: $name from $from goes to $want");
        $t->destroy;
    }
    my $t = $main->TList(-orient => 'vertical');
    $t->insert('end', -text => "e$_") for 0 .. 59;
    $t->place(-x => 0, -y => 0, -width => 100, -height => 100);
    drain();
    Qv::focus($t);
    drain();
    key(VK_PAGEDOWN);
    my ($left) = split ' ', join ' ', $t->xview;
    $left =~ s/[{}]//g;
    ok($left > 0, 'Next pages a vertical tabular list sideways');
    cmp_ok($t->info('anchor'), '>', 4, '... and the anchor goes to the page shown');
    $t->destroy;
};

subtest 'a callback the bindings run may destroy the widget' => sub {
    # Each binding of the lists and the grid, with one callback option of
    # the widget destroying it: the binding stops there, with no error in
    # the background, and the loop goes on.
    my @bgerrors;
    no warnings 'redefine';
    local *Qv::Error = sub { my ($w, $msg) = @_; push @bgerrors, $msg };
    my %input = (
        click => sub { my ($at) = @_; $at->(20, 25); Qv::Probe::pm_button(1, PRESS); Qv::Probe::pm_button(1, RELEASE) },
        'shift-click' => sub {
            my ($at) = @_;
            Qv::Probe::pm_key(VK_SHIFT, 0, 1, 1);
            $at->(20, 45);
            Qv::Probe::pm_button(1, PRESS);
            Qv::Probe::pm_button(1, RELEASE);
            Qv::Probe::pm_key(VK_SHIFT, 0, 0, 1);
        },
        drag => sub {
            my ($at) = @_;
            $at->(20, 5);
            Qv::Probe::pm_button(1, PRESS);
            drain();
            $at->(20, 60);
            Qv::Probe::pm_button(1, RELEASE);
        },
        'indicator click' => sub { my ($at) = @_; $at->(9, 25); Qv::Probe::pm_button(1, PRESS); Qv::Probe::pm_button(1, RELEASE) },
        'double click' => sub {
            my ($at) = @_;
            $at->(20, 25);
            Qv::Probe::pm_button(1, PRESS);
            Qv::Probe::pm_button(1, RELEASE);
            Qv::Probe::pm_button(1, PRESS);
        },
        map { my $vk = $_->[1]; ($_->[0] => sub { Qv::Probe::pm_key($vk, $vk == VK_NEWLINE ? 13 : 0, 1, 1);
                                                    Qv::Probe::pm_key($vk, 0, 0, 1) }) }
            [Up => VK_UP], [Down => VK_DOWN], [Left => VK_LEFT], [Right => VK_RIGHT], [Return => VK_NEWLINE],
            [Home => VK_HOME], [End => VK_END], [Prior => VK_PAGEUP], [Next => VK_PAGEDOWN],
    );
    my %make = (
        HList => sub {
            my $w = $main->HList(-indicator => 1, @_);
            $w->add("e$_", -text => "entry $_") for 0 .. 29;
            $w->indicator('create', "e$_", -itemtype => 'text', -text => '+') for 0 .. 29;
            $w;
        },
        TList => sub { my $w = $main->TList(-orient => 'horizontal', @_); $w->insert('end', -text => "e$_") for 0 .. 29; $w },
        JuxGrid => sub {
            my $w = $main->JuxGrid(@_);
            for my $x (0 .. 5) { $w->set($x, $_, -text => "$x,$_") for 0 .. 20 }
            $w;
        },
    );
    my %options = (
        # (no binding of the lists changes their size: their -sizecmd does not run)
        HList => [qw(-browsecmd -command -indicatorcmd -xscrollcommand -yscrollcommand)],
        TList => [qw(-browsecmd -command -xscrollcommand -yscrollcommand)],
        JuxGrid => [qw(-editnotifycmd -editdonecmd -formatcmd -sizecmd -xscrollcommand -yscrollcommand)],
    );
    my ($cases, $clean, %reached) = (0, 0);
    for my $class (sort keys %make) {
        for my $option (@{ $options{$class} }) {
            for my $mode (qw(single browse multiple extended)) {
                for my $event (sort keys %input) {
                    my ($w, $armed) = (undef, 0);
                    $w = $make{$class}->($option => sub { $w->destroy if $armed && $w->IsWidget; 1 },
                                         -selectmode => $mode);
                    $w->place(-x => 0, -y => 0, -width => 150, -height => 100);
                    drain();
                    Qv::focus($w);
                    drain();
                    if ($class eq 'JuxGrid') {
                        $w->anchor('set', 1, 1);
                        $w->edit('set', 1, 1) if $event eq 'Return' && $option eq '-editdonecmd'; # Return ends it
                    } else {
                        $w->anchor('set', $class eq 'HList' ? 'e1' : 1); # Return runs -command with it
                    }
                    my ($rootX, $rootY) = $w->GetRootCoords;
                    my (undef, $screenHeight) = Qv::Probe::pm_screen();
                    my $at = sub { Qv::Probe::pm_pointer($rootX + $_[0], $screenHeight - 1 - ($rootY + $_[1])) };
                    @bgerrors = ();
                    $armed = 1;
                    $input{$event}->($at);
                    drain();
                    Qv::Probe::pm_button(1, RELEASE) if $event eq 'double click';
                    drain();
                    $cases++;
                    $reached{"$class $option"} ||= !$w->IsWidget;
                    if (@bgerrors) { diag("$class $option -selectmode $mode, $event: @bgerrors") }
                    else { $clean++ }
                    $w->destroy if $w->IsWidget;
                    drain();
                }
            }
        }
    }
    is($clean, $cases, "every binding of every list and grid, with each callback destroying it ($cases cases)");
    is_deeply([grep { !$reached{$_} } sort keys %reached], [], '... each callback reached by some binding');
    ok(Qv::winfo($main, 'exists'), '... and the application goes on');
};

done_testing;
