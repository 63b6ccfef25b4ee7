# The packer as scripts use it: a table of layouts with the geometry of
# every slave and the size the master asks for, worked out by hand from
# the packing rules; propagation on and off; the old syntax; info, slaves
# and forget; slaves handed between managers; destruction of slaves and
# masters, also while the master is being arranged; and the messages.
use strict;
use warnings;
use Test::More;
use Qv;
use FindBin;
use lib "$FindBin::Bin/lib";
use QvTest qw(drain geometry requested error_of released_under_unmap);

my $main = Qv::MainWindow->new(-width => 300, -height => 200);
drain();

# Frames and their path names.
my %path;
sub frame { my ($name, @options) = @_; my $w = $main->Create('frame', $name, @options); $path{$w} = $name; $w }
sub path { $path{$_[0]} }

# Each master is a frame placed at the origin of the main window, in its
# requested size unless the case gives a placed size; each slave is a
# frame that asks for exactly its -width and -height.
my $serial = 0;
sub layout {
    my ($masterOptions, $placed, @slaves) = @_;
    my $m = frame('.m' . $serial++, @$masterOptions);
    $m->place(-x => 0, -y => 0, @$placed);
    my @windows;
    for my $s (@slaves) {
        my ($w, $h, @options) = @$s;
        my $win = frame(path($m) . '.s' . @windows, -width => $w, -height => $h);
        $win->pack(@options);
        push @windows, $win;
    }
    drain();
    return ($m, @windows);
}

my @layouts = (
    ['two slaves on top, centred across', [], [], [[20, 10], [30, 15]], [30, 25], [[5, 0, 20, 10], [0, 10, 30, 15]]],
    ['left beside top, with padding', [], [], [[20, 10, -side => 'left'], [30, 15, -padx => 2]], [54, 15],
     [[0, 2, 20, 10], [22, 0, 30, 15]]],
    ['right and bottom', [], [], [[20, 10, -side => 'right'], [30, 15, -side => 'bottom']], [50, 15],
     [[30, 2, 20, 10], [0, 0, 30, 15]]],
    ['two expanding slaves share the surplus', [], [-width => 100, -height => 40],
     [[20, 10, -side => 'left', -expand => 1], [20, 10, -side => 'left', -expand => 1]], [40, 10],
     [[15, 15, 20, 10], [65, 15, 20, 10]]],
    ['an odd surplus leaves its remainder to the last', [], [-width => 101, -height => 40],
     [[20, 10, -side => 'left', -expand => 1, -fill => 'x'], [20, 10, -side => 'left', -expand => 1, -fill => 'x']],
     [40, 10], [[0, 15, 50, 10], [50, 15, 51, 10]]],
    ['an expanding slave stops at what a cross slave needs', [], [-width => 100, -height => 40],
     [[20, 10, -side => 'left', -expand => 1, -fill => 'both'], [70, 5, -side => 'top']], [90, 10],
     [[0, 0, 30, 40], [30, 0, 70, 5]]],
    ['fill with external and internal padding', [], [-width => 60, -height => 50],
     [[20, 10, -fill => 'both', -padx => 3, -pady => 4, -ipadx => 1]], [28, 18], [[3, 4, 54, 10]]],
    ['anchor se inside the padding', [], [-width => 50, -height => 30],
     [[10, 6, -expand => 1, -anchor => 'se', -padx => 2, -pady => 1]], [14, 8], [[38, 23, 10, 6]]],
    ['anchor n', [], [-width => 50, -height => 30], [[10, 6, -expand => 1, -anchor => 'n', -pady => 1]], [10, 8],
     [[20, 1, 10, 6]]],
    ['anchor w', [], [-width => 50, -height => 30], [[10, 6, -expand => 1, -anchor => 'w', -padx => 2]], [14, 6],
     [[2, 12, 10, 6]]],
    ['the master border is kept clear', [-borderwidth => 3], [], [[20, 10]], [26, 16], [[3, 3, 20, 10]]],
    ['a slave that does not fit is clipped, then unmapped', [], [-width => 30, -height => 15],
     [[20, 10], [20, 10], [20, 10]], [20, 30], [[5, 0, 20, 10], [5, 10, 20, 5], undef]],
);
for my $case (@layouts) {
    my ($name, $masterOptions, $placed, $slaves, $wantSize, $wantGeometry) = @$case;
    my ($m, @windows) = layout($masterOptions, $placed, @$slaves);
    is_deeply(requested($m), $wantSize, "$name: the master asks for its slaves' size");
    for my $i (0 .. $#windows) {
        if (defined $wantGeometry->[$i]) {
            is_deeply(geometry($windows[$i]), $wantGeometry->[$i], "$name: slave $i");
            is($windows[$i]->winfo('ismapped'), 1, "$name: slave $i mapped");
        } else {
            is($windows[$i]->winfo('ismapped'), 0, "$name: slave $i unmapped");
        }
    }
    $m->destroy;
}

# ---- propagation ----
{
    my ($m, $s) = layout([-width => 80, -height => 40], [], [20, 10]);
    is_deeply(requested($m), [20, 10], 'a propagating master asks for its slaves\' size');
    is($m->pack('propagate'), 1, 'propagation is on for a new master');
    $m->pack('propagate', 0);
    is($m->pack('propagate'), 0, 'and off once turned off');
    $m->configure(-width => 80, -height => 40);
    $s->configure(-width => 22);
    drain();
    is_deeply(requested($m), [80, 40], 'a master that does not propagate keeps its own request');
    is_deeply(geometry($s), [29, 0, 22, 10], 'and lays the slaves out in its own size');
    $m->pack('propagate', 1);
    drain();
    is_deeply(requested($m), [22, 10], 'turning it on again asks for the slaves\' size');
    is_deeply(geometry($s), [0, 0, 22, 10], 'and lays out in it');
    $m->destroy;
}

# ---- options kept, info, slaves, order ----
my ($m, $a, $b, $c) = layout([], [], [20, 10, -side => 'left', -padx => 5, -ipady => 2], [20, 10], [20, 10]);
is_deeply([$a->pack('info')],
          [-in => $m, -anchor => 'center', -expand => 0, -fill => 'none', -ipadx => 0, -ipady => 2, -padx => 5,
           -pady => 0, -side => 'left'],
          'info answers every setting');
is_deeply([$m->pack('slaves')], [$a, $b, $c], 'slaves in packing order');
$a->pack(-anchor => 'n');
is_deeply([($a->pack('info'))[3, 13, 17]], ['n', 5, 'left'], 'packing again changes only the options given');
is_deeply([$m->pack('slaves')], [$a, $b, $c], 'and keeps the place in the list');
$c->pack(-before => $a);
is_deeply([$m->pack('slaves')], [$c, $a, $b], '-before');
$c->pack(-after => $b);
is_deeply([$m->pack('slaves')], [$a, $b, $c], '-after');
$a->pack(-in => $m);
is_deeply([$m->pack('slaves')], [$b, $c, $a], '-in puts it at the end');
$a->pack(-a => $a, -i => $m, -p => 1);
is_deeply([$m->pack('slaves')], [$b, $c, $a], '-a is -after, -i is -in, -p is -padx (after itself: no move)');
is(($a->pack('info'))[13], 1, 'the abbreviated -padx applied');

$b->pack('forget');
is($b->winfo('ismapped'), 0, 'forget unmaps');
is_deeply([$m->pack('slaves')], [$c, $a], 'and takes the slave off the list');
is(error_of(sub { $b->pack('info') }), 'window "' . path($b) . '" isn\'t packed', 'info of a forgotten slave');
$b->pack;
is_deeply([($b->pack('info'))[7, 17]], ['none', 'top'], 'a forgotten slave packed again starts afresh');
$b->pack('forget', '.nowhere');
is_deeply([$m->pack('slaves')], [$c, $a], 'forget skips unknown names');
$c->pack('unpack');
is_deeply([$m->pack('slaves')], [$a], 'unpack');

# ---- the old syntax ----
$a->pack('forget');
my $old = frame(path($m) . '.old', -width => 20, -height => 10);
$m->pack('append', $old, '{left} padx 5 fill');
drain();
is_deeply(geometry($old), [0, 0, 25, 10], 'append: old-style padding is the slave\'s own share');
is_deeply(requested($m), [25, 10], 'and the master asks for it');
is(($old->pack('info'))[13], 2, 'info halves the old-style padding');
$old->pack('before', $a, 'bot fr sw');
is_deeply([$m->pack('slaves')], [$a, $old], 'pack before');
is_deeply([($a->pack('info'))[3, 17]], ['sw', 'bottom'], 'with prefixes of the old words');
$a->pack;
$old->pack('before', $a, ['b', 'e', 'filly']);
is_deeply([$m->pack('slaves')], [$a, $old], 'the old syntax skips a window that is its own predecessor');
my $o2 = frame(path($m) . '.o2', -width => 5, -height => 5);
$a->pack('after', $o2, 'right frame ne');
is_deeply([$m->pack('slaves')], [$a, $o2, $old], 'pack after');
is_deeply([($o2->pack('info'))[3, 17]], ['ne', 'right'], 'with its side and anchor');
$a->pack('before', $o2, 'top', $old, 'left');
is_deeply([$m->pack('slaves')], [$o2, $old, $a], 'pack before with several pairs keeps their order');

# ---- hand-over between managers ----
{
    my $s = frame(path($m) . '.h', -width => 7, -height => 7);
    $s->place(-x => 1, -y => 1);
    drain();
    $s->pack(-side => 'bottom');
    is_deeply([$m->place('slaves')], [], 'packing a placed window takes it from the placer');
    is_deeply([($m->pack('slaves'))[-1]], [$s], 'and packs it');
    $s->place(-x => 2, -y => 3);
    is_deeply([grep { $_ == $s } $m->pack('slaves')], [], 'placing it again takes it from the packer');
    drain();
    is_deeply(geometry($s), [2, 3, 7, 7], 'and the placer puts it');
    $s->destroy;
}

# ---- destruction ----
{
    my ($dm, @s) = layout([], [], [20, 10], [20, 10], [20, 10]);
    $s[1]->destroy;
    drain();
    is_deeply([$dm->pack('slaves')], [$s[0], $s[2]], 'a destroyed slave leaves the list');
    is_deeply(requested($dm), [20, 20], 'and the master shrinks');

    my $inner = frame('.inner', -width => 4, -height => 4);
    $inner->pack(-in => $dm);
    drain();
    is_deeply(geometry($inner), [8, 20, 4, 4], 'a slave packed in a descendant of its parent');
    $dm->destroy;
    drain();
    is(error_of(sub { $inner->pack('info') }), 'window ".inner" isn\'t packed', 'loses its destroyed master');
    is($inner->winfo('ismapped'), 0, 'and is unmapped');
    $inner->destroy;

    my ($bm, @bs) = layout([], [], map { [20, 10] } 1 .. 4);
    my $fired = 0;
    Qv::bind($bs[0], '<Configure>', sub { $fired++; $bm->destroy });
    $bm->place(-width => 50, -height => 100);
    drain();
    is($fired, 1, 'a slave\'s binding destroyed the master while it was arranged');
    is(error_of(sub { $bs[1]->winfo('ismapped') }), path($bs[1]) . ' has been deleted', 'the slaves went with it');

    my ($gm, $g) = layout([], [], [5, 5]);
    $g->grid;
    drain();
    Qv::bind($g, '<Unmap>', sub { $g->destroy });
    is(error_of(sub { $g->pack }), 'a window died while it was being packed',
       'a slave whose <Unmap> binding destroys it as the grid lets go');
    is_deeply([$gm->pack('slaves'), Qv::grid('slaves', $gm)], [], 'is neither packed nor gridded');
    $gm->destroy;

    # The same binding destroys the master the slave is packed into, or
    # the slave it is packed after: nothing is packed, and what is left
    # still packs.
    for my $case (['the master named by -in', 'master'], ['the slave named by -after', 'after']) {
        my ($what, $victim) = @$case;
        my ($m, $after) = layout([], [], [5, 5]);
        my $s = frame(path($m) . '.g', -width => 5, -height => 5);
        $s->place(-x => 0, -y => 0);
        drain();
        my %doomed = (master => $m, after => $after);
        Qv::bind($s, '<Unmap>', sub { $doomed{$victim}->destroy });
        is(error_of(sub { $s->pack(-in => $m, -after => $after) }), 'a window died while it was being packed',
           "a slave whose <Unmap> binding destroys $what as the placer lets go");
        my $survivor = $victim eq 'master' ? undef : $m;
        if ($survivor) {
            Qv::bind($s, '<Unmap>', '');
            $s->pack(-in => $m);
            drain();
            is_deeply([map { path($_) } $m->pack('slaves')], [path($s)], "$what: the slave packs in the master left");
        }
        eval { $m->destroy };
    }

    # A slave packed into a master that is not its parent is moved there
    # by the maintained geometry; its <Configure> binding destroying it,
    # or its parent, there leaves nothing to map.
    for my $victim ('slave', 'parent') {
        my $p = frame('.mp' . $serial++, -width => 40, -height => 40);
        $p->place(-x => 0, -y => 0);
        my $m = frame(path($p) . '.m', -width => 30, -height => 30);
        $m->place(-x => 5, -y => 5);
        my $s = frame(path($p) . '.s', -width => 5, -height => 5);
        $s->place(-x => 20, -y => 20);
        drain();
        my $fired = 0;
        Qv::bind($s, '<Configure>', sub { $fired++ or ($victim eq 'slave' ? $s : $p)->destroy });
        $s->pack(-in => $m);
        drain();
        is_deeply([$fired, error_of(sub { $s->winfo('ismapped') })], [1, path($s) . ' has been deleted'],
                  "a slave packed in another master whose <Configure> binding destroys the $victim");
        eval { $p->destroy };
    }
}

# Two managers that size one master from their slaves would resize it after
# each other for ever: the second is refused, naming both.
{
    my ($pm, $packed) = layout([], [], [20, 10]);
    my $mp = path($pm);
    my $other = frame("$mp.g", -width => 40, -height => 5);
    my $outer = frame('.outer2', -width => 8, -height => 8);
    my @cases = (
        [sub { $other->grid }, "can't manage $mp.g with grid inside $mp: its slaves are managed by pack", 'grid'],
        [sub { $outer->grid(-in => $pm) }, "can't manage .outer2 with grid inside $mp: its slaves are managed by pack",
         'grid -in'],
    );
    is(error_of($_->[0]), $_->[1], "a packed master refuses $_->[2]") for @cases;
    my ($gm, $g) = layout([], [], [5, 5]);
    $g->grid;    # its only slave moves from pack to grid
    my $gp = path($gm);
    my $late = frame("$gp.late", -width => 30, -height => 3);
    my $refusal = "can't manage $gp.late with pack inside $gp: its slaves are managed by grid";
    is(error_of(sub { $late->pack }), $refusal, 'a gridded master refuses pack');
    is(error_of(sub { $late->pack(-in => $gm) }), $refusal, '... also with -in');
    drain();
    is_deeply([requested($pm), requested($gm)], [[20, 10], [5, 5]], 'update returns, each master sized by its own');
    $_->destroy for $pm, $gm, $outer;
}

# ---- errors ----
my $e = frame('.e');
my $ec = frame('.e.c');
my $f = frame('.f');
my $p1 = frame('.p1');
my $p2 = frame('.p2');
$p1->pack(-in => $p2);
my $unknown = 'unknown or ambiguous option "%s": must be -after, -anchor, -before, -expand, -fill, -in, -ipadx, '
    . '-ipady, -padx, -pady, or -side';
my $oldBad = 'bad option "%s": should be top, bottom, left, right, expand, fill, fillx, filly, padx, pady, or frame';
my @errors = (
    [$f, ['bogus'], 'bad option "bogus": must be configure, forget, info, propagate, or slaves'],
    [$f, ['a'], 'bad option "a": must be configure, forget, info, propagate, or slaves'],
    [$f, ['info'], 'window ".f" isn\'t packed'],
    [$f, ['info', 'x'], 'wrong # args: should be "pack info window"'],
    [$f, ['propagate', 1, 2], 'wrong # args: should be "pack propagate window ?boolean?"'],
    [$f, ['slaves', 'x'], 'wrong # args: should be "pack slaves window"'],
    [$f, ['unpack', 'x'], 'wrong # args: should be "pack unpack window"'],
    [$f, [-side => 'up'], 'bad side "up": must be top, bottom, left, or right'],
    [$f, [-fill => 'xy'], 'bad fill style "xy": must be none, x, y, or both'],
    [$f, [-padx => -1], 'bad pad value "-1": must be positive screen distance'],
    [$f, [-ipady => 'abc'], 'bad pad value "abc": must be positive screen distance'],
    [$f, [-anchor => 'q'], 'bad anchor position "q": must be n, ne, e, se, s, sw, w, nw, or center'],
    [$f, ['-side'], 'extra option "-side" (option with no value?)'],
    [$f, [-side => 'top', '-' => 1], sprintf($unknown, '-')],
    [$f, [-side => 'top', x => 1], sprintf($unknown, 'x')],
    [$f, [-bogus => 1], sprintf($unknown, '-bogus')],
    [$f, [-after => $e], 'window ".e" isn\'t packed'],
    [$f, [-before => '.nope'], 'bad window path name ".nope"'],
    [$f, [-in => $f], "can't pack .f inside itself"],
    [$ec, [-in => $f], "can't pack .e.c inside .f"],
    [$e, [-in => $ec], "can't pack .e inside .e.c"],
    [$p2, [-in => $p1], "can't pack .p2 inside .p1"],
    [$main, [], q{can't pack ".": it's a top-level window}],
    [$f, ['after', $e], 'window ".f" isn\'t packed'],
    [$e, ['append', $ec], 'wrong # args: window ".e.c" should be followed by options'],
    [$e, ['append', $ec, 'top', $f], 'wrong # args: window ".f" should be followed by options'],
    [$e, ['append', $ec, 'bogus'], sprintf($oldBad, 'bogus')],
    [$e, ['append', $ec, 'f'], sprintf($oldBad, 'f')],
    [$e, ['append', $ec, 'padx'], 'wrong # args: "padx" option must be followed by screen distance'],
    [$e, ['append', $ec, 'pady -2'], 'bad pad value "-2": must be positive screen distance'],
    [$e, ['append', $ec, 'fr'], 'wrong # args: "frame" option must be followed by anchor point'],
    [$e, ['append', $e, 'top'], "can't pack .e inside .e"],
    [$ec, ['append', $e, 'top'], "can't pack .e inside .e.c"],
);
for my $case (@errors) {
    my ($w, $args, $want) = @$case;
    is(error_of(sub { $w->pack(@$args) }), $want, "message for pack @$args");
}
is_deeply([$p2->pack('slaves')], [$p1], 'a refused -in leaves the packing as it was');
is_deeply([$e->pack('slaves')], [], 'a window left without its option list packs nothing');

subtest 'a forgotten slave whose <Unmap> binding ends the application' => sub {
    my $app = Qv::MainWindow->new(-width => 100, -height => 80);
    my $slave = $app->Frame(-width => 20, -height => 20);
    $slave->pack;
    1 while Qv::DoOneEvent(Qv::DONT_WAIT());
    Qv::bind($app, '<Unmap>', sub { eval { $app->destroy } });
    is(error_of(sub { Qv::pack($slave, 'forget', '.', '.other') }), undef,
       'the names after it are not looked up in the dead application');
    ok(!eval { Qv::winfo($app, 'exists') }, 'the binding ended the application');
};

# Forgetting a slave packed in a sibling unmaps it; its toplevel's <Unmap>
# binding destroying the toplevel there lets the slave's record go under
# the forget.
is_deeply(released_under_unmap($main, sub { $_[0]->place(-x => 0, -y => 0); $_[1]->pack(-in => $_[0]) },
                               sub { $_[0]->pack('forget') }),
          [undef, 0], 'pack forget of a slave its <Unmap> binding destroys with the toplevel');

# The order of a master's slaves through moves at the head, in the middle
# and at the tail, each step checked against a list kept here.
subtest 'slave order through moves and forgets' => sub {
    my $m = frame('.order');
    my @s = map { frame(".order.s$_", -width => 2, -height => 2) } 0 .. 4;
    $_->pack(-in => $m) for @s;
    my @want = @s;
    my @steps = (
        # what is done, done to @want too
        ['-before the head', sub { $s[3]->pack(-before => $s[0]) }, sub { @want = @s[3, 0, 1, 2, 4] }],
        ['-after the tail', sub { $s[1]->pack(-after => $s[4]) }, sub { @want = @s[3, 0, 2, 4, 1] }],
        ['forget the head', sub { $s[3]->packForget }, sub { @want = @s[0, 2, 4, 1] }],
        ['forget the tail', sub { $s[1]->packForget }, sub { @want = @s[0, 2, 4] }],
        ['-before the middle', sub { $s[1]->pack(-before => $s[2]) }, sub { @want = @s[0, 1, 2, 4] }],
        ['forget the middle', sub { $s[2]->packForget }, sub { @want = @s[0, 1, 4] }],
        ['old-style before the head', sub { $s[0]->pack('before', $s[3], 'top') }, sub { @want = @s[3, 0, 1, 4] }],
        ['-before itself', sub { $s[1]->pack(-before => $s[1]) }, sub { }],
        ['appended again', sub { $s[3]->pack(-in => $m) }, sub { @want = @s[0, 1, 4, 3] }],
        ['-after its predecessor', sub { $s[4]->pack(-after => $s[1]) }, sub { }],
        ['-before the new tail', sub { $s[0]->pack(-before => $s[3]) }, sub { @want = @s[1, 4, 0, 3] }],
    );
    for my $step (@steps) {
        my ($name, $do, $expect) = @$step;
        $do->();
        $expect->();
        is_deeply([map { path($_) } $m->pack('slaves')], [map { path($_) } @want], $name);
    }
    $m->destroy;
};

# A window hears of each map and unmap once: its own binding and its
# toplevel's binding (through the binding tags) run once for each.
subtest 'map and unmap reach the bindings once' => sub {
    my $top = $main->Toplevel;
    my @seen;
    for my $w ($top, $main) {
        Qv::bind($w, "<$_>", [sub { push @seen, "$_[1] " . $_[0]->PathName }, $_]) for qw(Map Unmap);
    }
    drain();
    @seen = ();
    my $f = $top->Frame(-width => 10, -height => 10);
    my $p = $f->PathName;
    my @cases = (
        # what is done, what the bindings see
        ['pack', sub { $f->pack }, ["Map $p"]],
        ['pack forget', sub { $f->packForget }, ["Unmap $p"]],
        ['grid', sub { $f->grid }, ["Map $p"]],
        ['grid forget', sub { $f->gridForget }, ["Unmap $p"]],
        ['place', sub { $f->place(-x => 0, -y => 0) }, ["Map $p"]],
        ['place forget', sub { $f->placeForget }, ["Unmap $p"]],
    );
    for my $case (@cases) {
        my ($name, $do, $want) = @$case;
        $do->();
        drain();
        is_deeply([splice @seen], $want, $name);
    }
    Qv::bind($main, "<$_>", '') for qw(Map Unmap);
    $top->destroy;
};

done_testing();
