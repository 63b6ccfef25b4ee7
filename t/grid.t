# The grid manager as scripts use it: a table of layouts with the geometry
# of every slave and the size the master asks for, worked out by hand from
# the slot rules (spans and shortcuts, sticky, pads, weights growing and
# shrinking, minimum sizes, borders); bbox, location and size; slot
# configuration; propagation; forget and remove; slaves handed between
# managers; destruction during layout; and the messages.
use strict;
use warnings;
use Test::More;
use Qv;
use FindBin;
use lib "$FindBin::Bin/lib";
use QvTest qw(drain geometry requested error_of released_under_unmap);

my $main = Qv::MainWindow->new(-width => 300, -height => 200);
drain();

# A master is a frame placed at the origin of the main window, in its
# requested size unless the case gives a placed size.  Slaves are frames
# that ask for exactly their -width and -height; each case grids them with
# its own calls, given the slaves in order.
my $serial = 0;
my %path;
sub master {
    my ($options, $placed) = @_;
    my $name = '.m' . $serial++;
    my $m = $main->Create('frame', $name, @$options);
    $m->place(-x => 0, -y => 0, @$placed);
    $path{$m} = $name;
    return $m;
}
sub slaves {
    my ($m, @sizes) = @_;
    my $n = 0;
    return map { $main->Create('frame', "$path{$m}.s" . $n++, -width => $_->[0], -height => $_->[1]) } @sizes;
}

my @layouts = (
    ['two cells on a diagonal', [], [], [[20, 10], [30, 15]],
     sub { $_[1]->grid(-row => 0, -column => 0); $_[2]->grid(-row => 1, -column => 1) },
     [50, 25], [[0, 0, 20, 10], [20, 10, 30, 15]]],
    ['sticky sides', [], [], [[20, 10], [20, 10], [40, 20], [30, 10], [20, 10]],
     sub {
         my (undef, @s) = @_;
         $s[0]->grid(-row => 0, -column => 0, -sticky => 'e');
         $s[1]->grid(-row => 1, -column => 0, -sticky => 'ew');
         $s[2]->grid(-row => 2, -column => 0);
         $s[3]->grid(-row => 0, -column => 1);
         $s[4]->grid(-row => 2, -column => 1, -sticky => 'n,s');
     },
     [70, 40], [[20, 0, 20, 10], [0, 10, 40, 10], [0, 20, 40, 20], [40, 0, 30, 10], [45, 20, 20, 20]]],
    ['"-" spans, the span shares its size over its slots', [], [], [[30, 10], [10, 10]],
     sub { Qv::grid($_[1], '-', '-', $_[2]) }, [40, 10], [[0, 0, 30, 10], [30, 0, 10, 10]]],
    ['"x" leaves a column empty', [], [], [[10, 10], [10, 10]], sub { Qv::grid($_[1], 'x', $_[2]) }, [20, 10],
     [[0, 0, 10, 10], [10, 0, 10, 10]]],
    ['"^" extends the slave above', [], [], [[10, 10], [10, 10], [10, 10]],
     sub { Qv::grid($_[1], $_[2]); Qv::grid('^', $_[3]) }, [20, 20],
     [[0, 5, 10, 10], [10, 0, 10, 10], [10, 10, 10, 10]]],
    ['weights 1 and 3 share 40 pixels as 10 and 30', [], [-width => 60, -height => 10], [[10, 10], [10, 10]],
     sub {
         my ($m, @s) = @_;
         Qv::grid(@s, -sticky => 'ew');
         Qv::grid('columnconfigure', $m, 0, -weight => 1);
         Qv::grid('columnconfigure', $m, 1, -weight => 3);
     },
     [20, 10], [[0, 0, 20, 10], [20, 0, 40, 10]]],
    ['without weights the grid is centred', [], [-width => 60, -height => 30], [[20, 10]], sub { $_[1]->grid },
     [20, 10], [[20, 10, 20, 10]]],
    ['and clipped on the right when the master is too small', [], [-width => 10, -height => 5], [[20, 10], [5, 5]],
     sub { Qv::grid($_[1], $_[2]) }, [25, 10], [[0, 0, 20, 10], [20, 2, 5, 5]]],
    ['a weighted column shrinks', [], [-width => 30, -height => 10], [[20, 10], [20, 10]],
     sub { Qv::grid($_[1], $_[2]); Qv::grid('columnconfigure', $_[0], 0, -weight => 1) },
     [40, 10], [[0, 0, 10, 10], [10, 0, 20, 10]]],
    ['but not below its minimum size', [], [-width => 30, -height => 10], [[20, 10], [20, 10]],
     sub {
         Qv::grid($_[1], $_[2]);
         Qv::grid('columnconfigure', $_[0], 0, -weight => 1, -minsize => 15);
     },
     [40, 10], [[0, 0, 15, 10], [15, 0, 20, 10]]],
    ['row minimum size and column pad', [], [], [[10, 10]],
     sub {
         $_[1]->grid;
         Qv::grid('rowconfigure', $_[0], 0, -minsize => 30);
         Qv::grid('columnconfigure', $_[0], 0, -pad => 6);
     },
     [16, 30], [[3, 10, 10, 10]]],
    ['external and internal padding', [], [], [[10, 10]],
     sub { $_[1]->grid(-padx => 2, -pady => 3, -ipadx => 1) }, [16, 16], [[2, 3, 12, 10]]],
    ['the master border', [-borderwidth => 4], [], [[10, 10]], sub { $_[1]->grid }, [18, 18], [[4, 4, 10, 10]]],
);
my %keep; # masters the later tests ask about
for my $case (@layouts) {
    my ($name, $masterOptions, $placed, $sizes, $grid, $wantSize, $wantGeometry) = @$case;
    my $m = master($masterOptions, $placed);
    my @s = slaves($m, @$sizes);
    $grid->($m, @s);
    drain();
    is_deeply(requested($m), $wantSize, "$name: the master asks for the grid's size");
    is_deeply([map { geometry($_) } @s], $wantGeometry, "$name: the slaves' geometry");
    is_deeply([map { $_->winfo('ismapped') } @s], [map { 1 } @s], "$name: all mapped");
    $keep{$name} = [$m, @s];
}

# ---- bbox, location, size, slaves ----
{
    my ($m, $a, $b) = @{$keep{'"-" spans, the span shares its size over its slots'}};
    my @answers = (
        [['size', $m], [4, 1]],
        [['bbox', $m], [0, 0, 40, 10]],
        [['bbox', $m, 1, 0], [10, 0, 10, 10]],
        [['bbox', $m, 2, 0, 0, 0], [0, 0, 30, 10]],
        [['bbox', $m, 3, 0, 9, 9], [30, 0, 10, 10]],
        [['bbox', $m, -1, -1], [0, 0, 0, 0]],
        [['location', $m, 15, 5], [1, 0]],
        [['location', $m, 0, 0], [0, 0]],
        [['location', $m, -5, 3], [-1, 0]],
        [['location', $m, 100, 30], [4, 1]],
    );
    for my $case (@answers) {
        my ($args, $want) = @$case;
        is_deeply([Qv::grid(@$args)], $want, "grid @$args[0] @$args[2 .. $#$args]");
    }
    is_deeply([Qv::grid('slaves', $m)], [$b, $a], 'slaves, most recently gridded first');
    is_deeply([Qv::grid('slaves', $m, -column => 1)], [$a], 'slaves covering a column');
    is_deeply([Qv::grid('slaves', $m, -row => 0, -c => 3)], [$b], 'slaves covering a cell');
    is_deeply([Qv::grid('info', $a)],
              [-in => $m, -column => 0, -row => 0, -columnspan => 3, -rowspan => 1, -ipadx => 0, -ipady => 0,
               -padx => 0, -pady => 0, -sticky => '{}'],
              'info of a spanning slave');
    my ($cm, $c) = @{$keep{'"^" extends the slave above'}};
    is((Qv::grid('info', $c))[9], 2, '"^" gave the slave above a row span of 2');
    is_deeply([Qv::grid('slaves', $cm, -row => 1, -column => 0)], [$c], 'and it covers row 1');
    my ($sm, $se, $sew, $sbase, $s30, $sns) = @{$keep{'sticky sides'}};
    is((Qv::grid('info', $sns))[-1], 'ns', 'sticky prints in the order n, e, s, w');
    my $pending = master([], []);
    Qv::grid(slaves($pending, [10, 10], [10, 10]));
    is_deeply([Qv::grid('location', $pending, 15, 5)], [1, 0], 'location lays out a pending grid first');
    my $lone = $main->Create('frame', '.lone');
    is_deeply([Qv::grid('bbox', $lone)], [0, 0, 0, 0], 'bbox of a window that is no master');
    is_deeply([Qv::grid('size', $lone)], [0, 0], 'size of a window that is no master');
    is_deeply([Qv::grid('location', $lone, 5, 5)], [-1, -1], 'location of a window that is no master');
    is_deeply([Qv::grid('info', $lone)], [], 'info of a window that is not gridded');
}

# ---- slot configuration ----
{
    my $m = master([], []);
    is_deeply([Qv::grid('columnconfigure', $m, 0)], [-minsize => 0, -pad => 0, -weight => 0],
              'a slot of a master without table');
    Qv::grid('columnconfigure', $m, [0, 1], -weight => 2, -pad => 3);
    is_deeply([Qv::grid('columnconfigure', $m, 1)], [-minsize => 0, -pad => 3, -weight => 2],
              'an index list sets every slot');
    is(Qv::grid('col', $m, 0, '-w'), 2, 'one value by abbreviated option');
    is_deeply([Qv::grid('size', $m)], [2, 0], 'configured slots count in size');
    Qv::grid('columnconfigure', $m, 4, -minsize => 5);
    is_deeply([Qv::grid('size', $m)], [5, 0], 'up to the highest one');
    Qv::grid('columnconfigure', $m, 4, -minsize => 0);
    is_deeply([Qv::grid('size', $m)], [2, 0], 'emptying the highest slot lowers the count');
    Qv::grid('rowconfigure', $m, 0, -minsize => 7);
    is(Qv::grid('ro', $m, 0, '-minsize'), 7, 'rowconfigure');
    is_deeply([Qv::grid('rowconfigure', $m, 3)], [-minsize => 0, -pad => 0, -weight => 0],
              'a slot beyond the configured ones');
}

# ---- propagation ----
{
    my $m = master([-width => 80, -height => 40], []);
    my ($s) = slaves($m, [20, 10]);
    is(Qv::grid('propagate', $m), 1, 'propagation is on for a new master');
    Qv::grid('propagate', $m, 0);
    Qv::grid('propagate', $m, 0);
    is(Qv::grid('propagate', $m), 0, 'and off after being turned off twice');
    $s->grid;
    drain();
    is_deeply(requested($m), [80, 40], 'a master that does not propagate keeps its own request');
    is_deeply(geometry($s), [30, 15, 20, 10], 'and centres the grid in its own size');
    Qv::grid('propagate', $m, 1);
    drain();
    is_deeply(requested($m), [20, 10], 'turning it on asks for the grid\'s size');
}

# ---- forget and remove ----
{
    my $m = master([], []);
    my ($a, $b) = slaves($m, [10, 10], [10, 10]);
    $a->grid(-row => 2, -column => 1, -padx => 2, -sticky => 'we');
    $b->grid(-row => 0, -column => 0);
    Qv::grid('remove', $a);
    is($a->winfo('ismapped'), 0, 'remove unmaps');
    is_deeply([Qv::grid('slaves', $m)], [$b], 'and takes the slave off the list');
    $a->grid;
    is_deeply([(Qv::grid('info', $a))[3, 5, 15, 19]], [1, 2, 2, 'ew'], 'gridding it again restores its settings');
    Qv::grid('forget', $a, $b);
    $a->grid(-in => $m);
    is_deeply([(Qv::grid('info', $a))[3, 5, 15, 19]], [0, 3, 0, '{}'],
              'forget drops them (the row is the row end as last computed)');
    Qv::grid('forget', $b);
    is_deeply([Qv::grid('slaves', $m)], [$a], 'forget of a window that is not gridded does nothing');
}

# ---- hand-over between managers ----
{
    my $m = master([], []);
    my ($s) = slaves($m, [7, 7]);
    $s->pack;
    $s->grid(-row => 1);
    is_deeply([$m->pack('slaves')], [], 'gridding a packed window takes it from the packer');
    is($s->winfo('manager'), 'grid', 'the grid manages it');
    $s->place(-x => 3, -y => 4);
    is_deeply([Qv::grid('slaves', $m)], [], 'placing a gridded window takes it from the grid');
    $s->grid;
    is_deeply([$m->place('slaves')], [], 'and gridding a placed one takes it from the placer');
    drain();
    is_deeply(geometry($s), [0, 0, 7, 7], 'laid out by the grid in its old row');
    $s->pack;
    drain();
    Qv::bind($s, '<Unmap>', sub { $s->destroy });
    is(error_of(sub { $s->grid }), 'a window died while it was being gridded',
       'a slave whose <Unmap> binding destroys it as the packer lets go');
    is_deeply([$m->pack('slaves'), Qv::grid('slaves', $m)], [], 'is neither packed nor gridded');
}

# ---- destruction ----
{
    my $m = master([], []);
    my @s = slaves($m, map { [10, 10] } 1 .. 4);
    Qv::grid(@s);
    drain();
    $s[3]->destroy;
    drain();
    is_deeply(requested($m), [30, 10], 'a destroyed slave leaves the grid');
    my $fired = 0;
    Qv::bind($s[2], '<Configure>', sub { $fired++; $m->destroy }); # the first slave laid out
    Qv::grid('columnconfigure', $m, 0, -minsize => 20);
    drain();
    is($fired, 1, 'a slave\'s binding destroyed the master during its layout');
    is(error_of(sub { $s[1]->winfo('ismapped') }), "$path{$m}.s1 has been deleted",
       'the slaves went with it');
}

# A <Destroy> binding runs after the window's own end is under way: a
# window being destroyed takes no part in the grid, neither as slave nor
# as master, and no record outlives it.  Each case makes a frame .dN with
# children a and b, binds the named child, destroys the frame and then a
# window the binding may have linked to it.
{
    my @dying = (
        ['a dying slave gridded in a sibling that goes after it', 'a',
         sub { my ($a, $b) = @_; Qv::grid($a, -in => $b) }, 'a'],
        ['a dying slave gridded in its dying parent', 'a',
         sub { my ($a, $b, $d) = @_; Qv::grid($a, -in => $d) }, 'a'],
        ['a live window gridded in a master already past its end', 'a',
         sub { my ($a, $b, $d, $live) = @_; Qv::grid($live, -in => $a) }, 'a'],
        ['slots configured on a master already past its end', 'b',
         sub { my ($a, $b) = @_; Qv::grid('columnconfigure', $b, 0, -weight => 1) }, 'b'],
    );
    my $n = 0;
    for my $case (@dying) {
        my ($what, $bound, $script, $named) = @$case;
        my $name = '.d' . $n++;
        my $d = $main->Create('frame', $name);
        my %child = map { $_ => $main->Create('frame', "$name.$_", -width => 5, -height => 5) } qw(a b);
        my $live = $main->Create('frame', "$name-live");
        $live->place(-x => 0, -y => 0);
        my $message;
        Qv::bind($child{$bound}, '<Destroy>', sub {
            $message = error_of(sub { $script->($child{a}, $child{b}, $d, $live) }) });
        $d->destroy;
        drain();
        is($message, qq{bad window path name "$name.$named"}, $what);
        $live->destroy; # what a record left linked to a freed window would touch
        drain();
    }
}

# ---- errors ----
my $e = $main->Create('frame', '.e');
my $ec = $main->Create('frame', '.e.c');
my $f = $main->Create('frame', '.f');
my $g1 = $main->Create('frame', '.g1');
my $g2 = $main->Create('frame', '.g2');
my $fresh = master([], []);
my ($lonely) = slaves($fresh, [5, 5]);
$g1->grid(-in => $g2);
my $subcommands = 'must be bbox, columnconfigure, configure, forget, info, location, propagate, remove, '
    . 'rowconfigure, size, or slaves.';
my $unknown = 'unknown or ambiguous option "%s": must be -column, -columnspan, -in, -ipadx, -ipady, -padx, -pady, '
    . '-row, -rowspan, or -sticky';
my @errors = (
    [['bogus', $f], qq{bad option "bogus":  $subcommands}],
    [['s', $f], qq{bad option "s":  $subcommands}],
    [['bbox', $f, 1], 'wrong number of arguments: must be "grid bbox master ?column row ?column row??"'],
    [['bbox', $f, 'a', 1], q{'a' isn't numeric}],
    [['configure', 'x', $f], 'bad argument "x": must be name of window'],
    [['info', $f, 1], 'wrong # args: should be "grid info window"'],
    [['location', $f, 1], 'wrong # args: should be "grid location master x y"'],
    [['propagate', $f, 1, 2], 'wrong # args: should be "grid propagate window ?boolean?"'],
    [['size', $f, 1], 'wrong # args: should be "grid size window"'],
    [['slaves', $f, '-row'], 'wrong # args: should be "grid slaves window ?-option value...?"'],
    [['slaves', $f, 'row', 1], 'invalid args: should be "grid slaves window ?-option value...?"'],
    [['slaves', $f, '-row', -1], '-1 is an invalid value: should NOT be < 0'],
    [['slaves', $f, '-foo', 1], '-foo is an invalid option: should be "-row, -column"'],
    [['col', $f], 'wrong # args: should be "grid col master index ?-option value...?"'],
    [['columnconfigure', $f, 0, -weight => 1, '-pad'],
     'wrong # args: should be "grid columnconfigure master index ?-option value...?"'],
    [['rowconfigure', $f, 10000, -weight => 1], 'grid rowconfigure: "10000" is out of range'],
    [['columnconfigure', $f, 0, -weight => -1], 'invalid arg "-weight": should be non-negative'],
    [['columnconfigure', $f, 0, -pad => -1], 'invalid arg "-pad": should be non-negative'],
    [['columnconfigure', $f, 0, weight => 1], 'invalid arg "weight" :expecting -minsize, -pad, or -weight.'],
    [['columnconfigure', $f, 0, -foo => 1], 'invalid arg "-foo": expecting -minsize, -pad, or -weight.'],
    [['columnconfigure', $f, [0, 1], '-weight'], '0 1 must be a single element.'],
    [[$f, 'bogus'], 'unexpected parameter, "bogus", in configure list. Should be window name or option'],
    [['x', '-', $f], "Must specify window before shortcut '-'."],
    [[$f, 'y'], q{invalid window shortcut, "y" should be '-', 'x', or '^'}],
    [[$f, '-row'], 'extra option or option with no value'],
    [[$f, -bogus => 1], sprintf($unknown, '-bogus')],
    [[$f, -r => 1, '-' => 1], sprintf($unknown, '-')],
    [[$f, -row => -1], 'bad grid value "-1": must be a non-negative integer'],
    [[$f, -column => 'x'], 'bad column value "x": must be a non-negative integer'],
    [[$f, -columnspan => 0], 'bad columnspan value "0": must be a positive integer'],
    [[$f, -rowspan => 0], 'bad rowspan value "0": must be a positive integer'],
    [[$f, -padx => -1], 'bad padx value "-1": must be positive screen distance'],
    [[$f, -ipady => 'q'], 'bad ipady value "q": must be positive screen distance'],
    [[$f, -sticky => 'nq'], 'bad stickyness value "nq": must be a string containing n, e, s, and/or w'],
    [[$f, -in => $f], "Window can't be managed in itself"],
    [[$main], q{can't manage ".": it's a top-level window}],
    [[$ec, -in => $f], "can't put .e.c inside .f"],
    [[$e, -in => $ec], "can't put .e inside .e.c"],
    [[$g2, -in => $g1], "can't put .g2 inside .g1, would cause management loop."],
    [['^', $lonely], 'can\'t find slave to extend with "^".'],
    [[$f, -column => 9999, -columnspan => 2],
     "can't put .f beyond the grid: row and column plus span must not exceed 10000"],
    [[$f, -row => 10000], "can't put .f beyond the grid: row and column plus span must not exceed 10000"],
    [[$lonely, -column => 20000, -bogus => 1], sprintf($unknown, '-bogus')],
    [['x', 'x', -in => $f], "can't determine master window"],
    [['^', -in => $f], "can't use '^', cant find master"],
    [['x', 'x'], 'no application window for "grid"'],
);
for my $case (@errors) {
    my ($args, $want) = @$case;
    is(error_of(sub { Qv::grid(@$args) }), $want, "message for grid @$args");
}
is_deeply([Qv::grid('slaves', $g2)], [$g1], 'a refused loop leaves the grid as it was');
is_deeply([Qv::grid('slaves', $ec)], [], 'a refused master keeps no slave');
is_deeply([Qv::grid('info', $f)], [], 'a slave refused beyond the grid is not gridded');
is_deeply([Qv::grid('info', $lonely)], [], 'nor one moved beyond it by options that then failed');
drain();
{
    # options that move a gridded slave, then fail: it stays in its new
    # cell, which the table counts (the layout read past its slots)
    my $master = $main->Create('frame', '.moved');
    my $moving = $master->Create('frame', '.moved.m', -width => 5, -height => 5);
    Qv::grid($moving, -row => 0, -column => 1);
    drain();
    is(error_of(sub { Qv::grid($moving, -row => 226, -bogus => 1) }), sprintf($unknown, '-bogus'),
       'a move by options that then fail');
    drain();
    is_deeply([Qv::grid('size', $master)], [2, 227], '... leaves the slave at its new row, counted in the table');
    $master->destroy;
}

# A gridded slave whose options fail after a wider span keeps the span, and
# its master's grid is counted and laid out with it (the slots were left
# short of the span, and the layout read past them).
{
    my $m = $main->Frame;
    my $s = $m->Frame(-width => 4, -height => 4);
    Qv::grid($s, -row => 0, -column => 1);
    drain();
    like(error_of(sub { Qv::grid($s, -rowspan => 157, -bogus => 1) }), qr/-bogus/, 'a span then a bad option');
    is_deeply([Qv::grid('size', $m)], [2, 157], '... the grid counts the span the slave kept');
    drain();
    is({Qv::grid('info', $s)}->{-rowspan}, 157, '... and lays the slave out with it');
}

# Forgetting a slave grided in a sibling unmaps it; its toplevel's <Unmap>
# binding destroying the toplevel there lets the slave's record go under
# the forget.
is_deeply(released_under_unmap($main, sub { $_[0]->place(-x => 0, -y => 0); $_[1]->grid(-in => $_[0]) },
                               sub { Qv::grid('forget', $_[0]) }),
          [undef, 0], 'grid forget of a slave its <Unmap> binding destroys with the toplevel');
# The same binding of a main window ends the application under a forget
# of several windows: the names after the first are not looked up.
{
    my $app = Qv::MainWindow->new(-width => 40, -height => 30);
    my $w = $app->Frame(-width => 10, -height => 10);
    Qv::grid($w);
    drain();
    Qv::bind($app, '<Unmap>', sub { $app->destroy });
    is_deeply([error_of(sub { Qv::grid('forget', $w, '.other') }), Qv::winfo($main, 'exists')], [undef, 1],
              'grid forget of windows when the first one\'s <Unmap> binding ends the application');
}

# The order of a master's slaves (most recently gridded first) through
# forgets at the head, in the middle and at the tail, a slave moved to
# another master and back, and a slave destroyed.
subtest 'slave order through forgets and moves' => sub {
    my $m = master([], []);
    my @s = slaves($m, map { [2, 2] } 0 .. 4);
    my $other = $main->Create('frame', "$path{$m}.other");
    $s[$_]->grid(-in => $m, -row => 0, -column => $_) for 0 .. 4;
    my $name = sub { $path{$m} . '.s' . $_[0] };
    my @steps = (
        # what is done, the slaves after it, most recent first
        ['forget the most recent', sub { $s[4]->gridForget }, [3, 2, 1, 0]],
        ['forget the oldest', sub { $s[0]->gridForget }, [3, 2, 1]],
        ['forget the middle', sub { $s[2]->gridForget }, [3, 1]],
        ['gridded again', sub { $s[2]->grid(-in => $m, -row => 1) }, [2, 3, 1]],
        ['to another master', sub { $s[3]->grid(-in => $other) }, [2, 1]],
        ['and back', sub { $s[3]->grid(-in => $m, -row => 2) }, [3, 2, 1]],
        ['the middle one destroyed', sub { $s[2]->destroy }, [3, 1]],
        ['the oldest destroyed', sub { $s[1]->destroy }, [3]],
        ['the last forgotten', sub { $s[3]->gridForget }, []],
    );
    for my $step (@steps) {
        my ($what, $do, $want) = @$step;
        $do->();
        is_deeply([map { $_->PathName } Qv::grid('slaves', $m)], [map { $name->($_) } @$want], $what);
    }
    $m->destroy;
};

done_testing();
