# Window records and the window tree as an extension drives them through
# the tables: displays, main windows and children with path names,
# mapping, platform windows made on demand, ordered destruction, geometry
# and attributes before and after a window exists, stacking, the
# geometry-manager registry and maintained geometry, and the emulated
# display with its entries that have no effect.
use strict;
use warnings;
use Test::More;
use FindBin;
use lib "$FindBin::Bin/lib";
use QvTest qw(panics_with drain fails_with);
use Qv;
use Qv::Probe;

my @log;
Qv::Probe::log_to(\@log);
sub info { Qv::Probe::info($_[0]) }
sub op { Qv::Probe::win_op(@_) }
sub events_of { my ($type) = @_; [ map { "$_->{type}:$_->{window}" } grep { $_->{type} == $type } @log ] }

use constant {
    DestroyNotify => 17, UnmapNotify => 18, MapNotify => 19, ConfigureNotify => 22,
    StructureNotifyMask => 1 << 17, SubstructureNotifyMask => 1 << 19,
    MAPPED => 0x1, TOP_LEVEL => 0x2, NEED_CONFIG_NOTIFY => 0x8,
};

my $interp = Qv::Probe::new_interp();
my $main = Qv::Probe::main_window($interp, undef, 'app');
Qv::Probe::generic_add('g');
my (undef, $screen_height) = Qv::Probe::pm_screen();

subtest 'the emulated display and screen' => sub {
    my $d = Qv::Probe::display_info($main);
    is($d->{name}, 'PM:0', 'no name and no $DISPLAY: PM:0') unless $ENV{DISPLAY};
    is_deeply([@$d{qw(nscreens default_screen class)}], [1, 0, 4], 'one screen, a TrueColor visual');
    is_deeply([@$d{qw(red_mask green_mask blue_mask)}], [0xff0000, 0xff00, 0xff],
              'masks follow the 0x00RRGGBB pixels');
    is_deeply([@$d{qw(white black map_entries bits_per_rgb)}], [0xffffff, 0, 256, 24], 'pixels and entries');
    is_deeply([@$d{qw(width mwidth)}], [1024, 361], 'millimetres from the device resolution');
    is($d->{root_hwnd}, 1, 'the root window is the desktop');
    is(Qv::MainWindow::Count('x'), 1, 'Qv::MainWindow::Count');
    my $before = $d->{request};
    my $atom = Qv::Probe::intern_atom($main, 'A');
    is(Qv::Probe::intern_atom($main, 'B'), $atom + 1, 'atoms are consecutive');
    cmp_ok($atom, '>=', 69, 'after the predefined atoms');
    is(Qv::Probe::display_info($main)->{request}, $before + 2, 'each atom is a request');
    is_deeply([Qv::Probe::property($main)], [0, 0, 0, 0, 0, 1], 'a property read finds nothing');
    is(Qv::Probe::server_info($interp), 'OS/2 4.5', 'server text from the minor version 45');
    Qv::Probe::bell($main);
    my ($beeps, $freq, $ms) = Qv::Probe::pm_beeps();
    is_deeply([$freq, $ms], [770, 300], 'the bell is one tone');
};

subtest 'visual information by mask' => sub {
    my ($CLASS, $DEPTH) = (0x8, 0x4);
    for my $case ([$CLASS, 4, 24, 1, 'TrueColor asked, found'],
                  [$CLASS, 3, 24, undef, 'another class: none'],
                  [$DEPTH, 0, 24, 1, 'depth 24 found'],
                  [$DEPTH, 0, 8, undef, 'depth 8: none'],
                  [0, 0, 0, 1, 'no mask: the visual']) {
        my ($mask, $class, $depth, $want, $name) = @$case;
        is(Qv::Probe::visual_info($main, $mask, $class, $depth), $want, $name);
    }
};

subtest 'screen names' => sub {
    local $ENV{DISPLAY};
    is(Qv::Probe::default_screen(''), 'PM:0', 'an empty name counts as none');
    is(Qv::Probe::default_screen('PM:0.0'), 'PM:0.0', 'a given name stays');
    fails_with(sub { Qv::Probe::create($interp, $main, '.t1', 'PM:0.1') }, qr/^bad screen number "1"/,
               'screen 1 does not exist');
    fails_with(sub { Qv::Probe::name_to_window($interp, '.t1', $main) }, qr/^bad window path name "\.t1"/,
               'no entry for it');
    my $top = Qv::Probe::create($interp, $main, '.t2', 'PM:0.0');
    is(Qv::Probe::display_info($top)->{display}, Qv::Probe::display_info($main)->{display},
       'PM:0 and PM:0.0 share one display');
    ok(info($top)->{flags} & TOP_LEVEL, 'a screen name makes a toplevel');
    fails_with(sub { Qv::Probe::create($interp, $main, '.t3', 'other:0') },
               qr/^XOpenDisplay: tried to open multiple displays/, 'a second display is an error, not a panic');
    op($top, 'destroy');
};

subtest 'path names' => sub {
    my $a = Qv::Probe::create($interp, $main, '.a');
    is(info($a)->{path}, '.a', 'a child of the main window');
    is(info(Qv::Probe::create($interp, $main, '.a.b'))->{path}, '.a.b', 'a grandchild');
    for my $case (['.a.B', qr/^window name starts with an upper-case letter: "B"/, 'upper case'],
                  ['.a.b', qr/^window name "b" already exists in parent/, 'a duplicate'],
                  ['nodot', qr/^bad window path name "nodot"/, 'no dot'],
                  ['.zz.c', qr/^bad window path name "\.zz"/, 'no parent']) {
        my ($path, $re, $name) = @$case;
        fails_with(sub { Qv::Probe::create($interp, $main, $path) }, $re, $name);
    }
    is_deeply(info($a)->{children}, ['.a.b'], 'the refused windows left no child behind');
    my $b = Qv::Probe::name_to_window($interp, '.a.b', $main);
    is(info($b)->{path}, '.a.b', 'the duplicate did not take the first window\'s entry');
    is(info($main)->{main_refcount}, 3, 'the application counts its live records');
    op($a, 'destroy');
    is(info($main)->{main_refcount}, 1, 'destruction gives the counts back');
};

subtest 'mapping and platform windows' => sub {
    op($main, 'moveresize', 100, 100, 200, 150);
    op($main, 'request', 200, 150);  # the window manager's size at the first map
    my $c = Qv::Probe::create($interp, $main, '.c');
    op($c, 'moveresize', 10, 20, 30, 40);
    is(info($c)->{id}, 0, 'no platform window before it is needed');
    op($c, 'exist');
    ok(info($main)->{id}, 'making a child exist makes its parent exist first');
    my $pm = Qv::Probe::pm_window($c);
    is_deeply([@$pm{qw(x y cx cy visible)}], [10, 150 - 20 - 40, 30, 40, 0],
              'at the stored geometry, flipped, and hidden until mapped');
    @log = ();
    op($main, 'map');
    op($c, 'map');
    is_deeply(events_of(MapNotify), ['19:.c'], "a child's MapNotify at once; the framed toplevel's is queued");
    ok(Qv::Probe::pm_window($c)->{visible}, 'mapped: shown');
    @log = ();
    op($c, 'map');
    is_deeply(events_of(MapNotify), [], 'mapping a mapped window does nothing');
    drain();
    is_deeply(events_of(MapNotify), ['19:.'], "the port queues the toplevel's alone: the child heard of its map once");
    ok((grep { $_->{type} == 15 && $_->{window} eq '.c' } @log), 'a queued VisibilityNotify follows');
    @log = ();
    op($c, 'unmap');
    ok(!(info($c)->{flags} & MAPPED), 'unmapped');
    ok(!Qv::Probe::pm_window($c)->{visible}, 'and hidden');
    is_deeply(events_of(UnmapNotify), ['18:.c'], 'an UnmapNotify');
    drain();
    is_deeply(events_of(UnmapNotify), ['18:.c'], '... and no second one queued');
    op($c, 'destroy');
};

subtest 'destruction' => sub {
    my $p = Qv::Probe::create($interp, $main, '.p');
    my $q = Qv::Probe::create($interp, $main, '.p.q');
    Qv::Probe::create($interp, $main, '.p.q.r');
    Qv::Probe::create($interp, $main, '.p.s');
    @log = ();
    op($p, 'destroy');
    is_deeply(events_of(DestroyNotify), ['17:.p.q.r', '17:.p.q', '17:.p.s', '17:.p'],
              'children first, each before its parent, even never mapped');
    fails_with(sub { Qv::Probe::name_to_window($interp, '.p.q', $main) }, qr/bad window path name/,
               'their path names are gone');
    is_deeply(info($main)->{children}, [], 'and so are they from the tree');
};

subtest 'geometry before and after the window exists' => sub {
    my $w = Qv::Probe::create($interp, $main, '.g');
    @log = ();
    op($w, 'move', 5, 6);
    op($w, 'resize', 50, 60);
    is_deeply(events_of(ConfigureNotify), [], 'nothing dispatched while there is no platform window');
    my $i = info($w);
    ok($i->{flags} & NEED_CONFIG_NOTIFY, 'a ConfigureNotify is owed');
    is($i->{dirty_changes}, 0x1f, 'the changes stay dirty');
    op($w, 'exist');
    my @c = grep { $_->{type} == ConfigureNotify } @log;
    is(scalar @c, 1, 'exactly one ConfigureNotify when it is made');
    is_deeply([@{ $c[0] }{qw(x y width height)}], [5, 6, 50, 60], 'with the latest geometry');
    is(info($w)->{dirty_changes}, 0, 'nothing dirty any more');
    @log = ();
    op($w, 'moveresize', 7, 8, 20, 10);
    is_deeply(events_of(ConfigureNotify), ['22:.g'], 'after: dispatched inside the call');
    my $pm = Qv::Probe::pm_window($w);
    is_deeply([@$pm{qw(x y cx cy)}], [7, 150 - 8 - 10, 20, 10], 'and PM has it, flipped');
    op($w, 'resize', 30, 12);
    $pm = Qv::Probe::pm_window($w);
    is_deeply([@$pm{qw(x y cx cy)}], [7, 150 - 8 - 12, 30, 12], 'a resize keeps the top-left corner');
    op($w, 'configure', 0x1 | 0x10, 9, 0, 0, 0, 2);
    is_deeply([@{ info($w) }{qw(x y border_width)}], [9, 8, 2], 'configure stores what the mask selects');
    panics_with(sub { op($w, 'configure', 0x40) }, "Can't set sibling or stack mode from Qv_ConfigureWindow.",
                'stacking through configure is refused');
    is(op($w, 'visual', 8, 0), 0, 'the visual cannot change once the window exists');
    op($w, 'destroy');
};

subtest 'attributes before the window exists' => sub {
    my $w = Qv::Probe::create($interp, $main, '.at');
    my ($BACK_PIXMAP, $BACK_PIXEL, $BORDER_PIXMAP, $BORDER_PIXEL, $CURSOR) = (1, 2, 4, 8, 0x4000);
    my $base = info($w)->{dirty_atts};
    is($base, 0x2810, 'new windows: bit gravity, event mask and colormap dirty');
    for my $case (['background_pixmap', 3, 'background', 0xff0000, $BACK_PIXEL, $BACK_PIXMAP],
                  ['background', 0x00ff00, 'background_pixmap', 5, $BACK_PIXMAP, $BACK_PIXEL],
                  ['border_pixmap', 6, 'border', 0x0000ff, $BORDER_PIXEL, $BORDER_PIXMAP],
                  ['border', 0x123456, 'border_pixmap', 7, $BORDER_PIXMAP, $BORDER_PIXEL]) {
        my ($first, $v1, $second, $v2, $dirty, $clean) = @$case;
        op($w, $first, $v1);
        op($w, $second, $v2);
        my $d = info($w)->{dirty_atts};
        ok(($d & $dirty) && !($d & $clean), "$second after $first: only the latest is dirty");
    }
    is(info($w)->{background_pixel}, 0x00ff00, 'the values are stored');
    op($w, 'cursor', 42);
    ok(info($w)->{dirty_atts} & $CURSOR, 'a cursor waits too');
    is(op($w, 'visual', 24, 77), 1, 'before it exists the visual can change');
    is(info($w)->{colormap}, 77, 'with its colormap');
    op($w, 'destroy');
};

subtest 'stacking' => sub {
    my @w = map { Qv::Probe::create($interp, $main, ".s$_") } 1 .. 3;
    my $grand = Qv::Probe::create($interp, $main, '.s3.x');
    my $order = sub { join ' ', @{ info($main)->{children} } };
    is(op($w[2], 'restack', 1, 0), 0, 'below nothing');
    is($order->(), '.s3 .s1 .s2', 'becomes the first child');
    op($w[2], 'restack', 0, 0);
    is($order->(), '.s1 .s2 .s3', 'above nothing: the last child');
    op($w[0], 'restack', 0, $grand);
    is($order->(), '.s2 .s3 .s1', 'relative to a grandchild: above its ancestor among the siblings');
    my $other = Qv::Probe::main_window(Qv::Probe::new_interp(), undef, 'other');
    is(op($w[0], 'restack', 0, $other), 1, 'a window of another family is refused');
    $_ && op($_, 'exist') for @w;
    op($w[0], 'restack', 1, $w[2]);
    my @pm = Qv::Probe::pm_child_order($main);
    is_deeply(\@pm, [map { info($_)->{hwnd} } $w[2], $w[0], $w[1]], 'PM follows the toolkit order, top first');
    op($w[1], 'raise');
    is((Qv::Probe::pm_child_order($main))[0], info($w[1])->{hwnd}, 'XRaiseWindow puts it on top');
    op($w[1], 'lower');
    is((Qv::Probe::pm_child_order($main))[-1], info($w[1])->{hwnd}, 'XLowerWindow puts it at the bottom');
    op($_, 'destroy') for @w, $other;

    # the child list through restacking and destruction at either end and
    # in the middle
    my %t = map { $_ => Qv::Probe::create($interp, $main, ".t$_") } 1 .. 4;
    my $ts = sub { join ' ', grep { /^\.t/ } @{ info($main)->{children} } };
    op($t{4}, 'restack', 1, $t{1});
    my @steps = (
        [sub { op($t{2}, 'destroy') }, '.t4 .t1 .t3', 'a middle child destroyed'],
        [sub { op($t{4}, 'destroy') }, '.t1 .t3', 'the lowest'],
        [sub { op($t{3}, 'destroy') }, '.t1', 'the highest'],
        [sub { $t{5} = Qv::Probe::create($interp, $main, '.t5') }, '.t1 .t5', 'a new child goes on top'],
        [sub { op($t{1}, 'restack', 0, $t{5}) }, '.t5 .t1', 'and is restacked from the top'],
    );
    is($ts->(), '.t4 .t1 .t2 .t3', 'restacked below the first');
    for my $step (@steps) {
        $step->[0]->();
        is($ts->(), $step->[1], $step->[2]);
    }
    op($_, 'destroy') for @t{1, 5};
};

# Platform windows made in any order stack as the child list does: the
# parent remembers which children above have none yet, and that must
# follow every change of the list.
subtest 'platform windows made in any order' => sub {
    my @cases = (
        # name, steps on children 1..5 ([exist, n], [restack n above/below m], [destroy, n], [new, n])
        ['in stacking order', [map { [exist => $_] } 1 .. 5]],
        ['highest first', [map { [exist => $_] } reverse 1 .. 5]],
        ['every other, then the rest', [map { [exist => $_] } 1, 3, 5, 2, 4]],
        ['a bare child raised to the top, then made', [[exist => 1], [exist => 2], [above => 3, 5], [exist => 4],
                                                       [exist => 3], [exist => 5]]],
        ['a made child restacked among the bare ones', [[exist => 1], [exist => 2], [below => 2, 5], [exist => 3],
                                                        [exist => 4], [exist => 5]]],
        ['the first bare one destroyed', [[exist => 1], [exist => 2], [destroy => 3], [exist => 4], [exist => 5]]],
        ['a new child among bare ones', [[exist => 1], [new => 6], [below => 6, 3], [exist => 6], [exist => 2],
                                         [exist => 4], [exist => 3], [exist => 5]]],
    );
    my $serial = 0;
    for my $case (@cases) {
        my ($name, $steps) = @$case;
        my $p = Qv::Probe::create($interp, $main, '.u' . $serial++);
        op($p, 'exist');
        my %c = map { $_ => Qv::Probe::create($interp, $p, info($p)->{path} . ".c$_") } 1 .. 5;
        for my $step (@$steps) {
            my ($what, $n, $m) = @$step;
            if ($what eq 'exist') { op($c{$n}, 'exist') }
            elsif ($what eq 'destroy') { op(delete $c{$n}, 'destroy') }
            elsif ($what eq 'new') { $c{$n} = Qv::Probe::create($interp, $p, info($p)->{path} . ".c$n") }
            else { op($c{$n}, 'restack', $what eq 'above' ? 0 : 1, $c{$m}) }
        }
        my %byPath = map { info($_)->{path} => $_ } values %c;
        my @want = map { info($byPath{$_})->{hwnd} } reverse @{ info($p)->{children} };
        is_deeply([Qv::Probe::pm_child_order($p)], \@want, "$name: PM stacks them as the child list");
        op($_, 'destroy') for values %c;
        op($p, 'destroy');
    }
};

subtest 'geometry managers' => sub {
    my $w = Qv::Probe::create($interp, $main, '.m');
    op($w, 'manage', 1, 'one');
    @log = ();
    op($w, 'request', 0, -5);
    is_deeply([@{ info($w) }{qw(req_width req_height)}], [1, 1], '0 by -5 is stored as 1 by 1');
    is(scalar @log, 0, 'the same size as before: the manager is not told');
    op($w, 'request', 40, 30);
    is_deeply([map { "$_->{geometry}:$_->{tag}:$_->{width}x$_->{height}" } @log], ['request:one:40x30'],
              'a new size reaches the request procedure');
    @log = ();
    op($w, 'manage', 1, 'two');
    is_deeply([map { "$_->{geometry}:$_->{tag}" } @log], ['lost:one'],
              'new client data: the lost-slave procedure with the old data');
    @log = ();
    op($w, 'manage', 0);
    op($w, 'manage', 2, 'three');
    is(scalar @log, 0, 'dropping the manager tells nobody');
    op($w, 'exist');
    op($w, 'internal_border', 4);
    op($w, 'internal_border', -3);
    is(info($w)->{internal_border}, 0, 'a negative internal border is 0');
    @log = ();
    op($w, 'internal_border', 0);
    is(scalar @log, 0, 'an unchanged internal border does nothing');
    op($w, 'internal_border', 4);
    is_deeply(events_of(ConfigureNotify), ['22:.m'], 'a new internal border dispatches a ConfigureNotify');
    op($w, 'destroy');
};

subtest 'maintained geometry' => sub {
    my $p = Qv::Probe::create($interp, $main, '.mp');
    my $mid = Qv::Probe::create($interp, $main, '.mp.mid');
    my $master = Qv::Probe::create($interp, $main, '.mp.mid.master');
    my $slave = Qv::Probe::create($interp, $main, '.mp.slave');
    op($_, 'moveresize', 0, 0, 100, 100) for $p;
    op($mid, 'moveresize', 10, 20, 80, 80);
    op($mid, 'border_width', 1);
    op($master, 'moveresize', 3, 4, 50, 50);
    op($master, 'border_width', 2);
    op($_, 'map') for $p, $mid, $master;
    op($slave, 'maintain', $master, 5, 6, 20, 10);
    my $s = info($slave);
    is_deeply([@$s{qw(x y width height)}], [5 + 3 + 2 + 10 + 1, 6 + 4 + 2 + 20 + 1, 20, 10],
              'offset by the master\'s and the intermediate window\'s positions and borders');
    ok($s->{flags} & MAPPED, 'mapped while the path is mapped');
    op($mid, 'unmap');
    drain();
    ok(!(info($slave)->{flags} & MAPPED), 'unmapped at idle time while the intermediate window is');
    op($mid, 'map');
    op($mid, 'move', 30, 20);
    drain();
    is(info($slave)->{x}, 5 + 3 + 2 + 30 + 1, 'moving the master\'s parent moves the slave at idle time');
    ok(info($slave)->{flags} & MAPPED, 'and maps it again');
    my $slave2 = Qv::Probe::create($interp, $main, '.mp.slave2');
    op($slave2, 'maintain', $master, 0, 0, 5, 5);
    op($master, 'destroy');
    ok(!(info($slave)->{flags} & MAPPED) && !(info($slave2)->{flags} & MAPPED),
       'destroying the master unmaps every slave');
    @log = ();
    op($mid, 'move', 0, 0);
    drain();
    is(info($slave)->{x}, 5 + 3 + 2 + 30 + 1, 'and ends the relations: the slave no longer follows');
    my $far = Qv::Probe::create($interp, $main, '.far');
    my $inner = Qv::Probe::create($interp, $main, '.mp.inner');
    op($far, 'moveresize', 7, 9, 10, 10);
    op($inner, 'maintain', $far, 1, 1, 4, 4);
    my $m = info($main);
    is_deeply([@{ info($inner) }{qw(x y)}], [1 + 7 + $m->{x}, 1 + 9 + $m->{y}],
              'a master outside the slave\'s parent: every ancestor counts and the walk stops at the root');
    op($far, 'destroy');
    op($p, 'destroy');
};

subtest 'Synchronize, and the main window\'s end' => sub {
    my $i2 = Qv::Probe::new_interp();
    my $m2 = Qv::Probe::main_window($i2, undef, 'second');
    is(Qv::MainWindow::Count('x'), 2, 'two main windows');
    my $before = Qv::Probe::display_info($m2)->{request};
    my $widget = Qv::Probe::new_widget($i2, '.w');
    @log = ();
    op($m2, 'destroy');
    is(Qv::MainWindow::Count('x'), 1, 'one left once it is destroyed');
    is_deeply(events_of(DestroyNotify), ['17:.'], 'it saw its DestroyNotify');
    eval { Qv::MainWindow::Synchronize() };
    like($@, qr/^Usage: Qv::MainWindow::Synchronize\(win,flag = True\)/, 'Synchronize checks its arguments');
};

subtest 'deleting a widget\'s command' => sub {
    my $i3 = Qv::Probe::new_interp();
    my $widget = Qv::Probe::new_widget($i3, '.dw');
    my $deleted = Qv::Probe::delete_count();
    Qv::Probe::delete_widget($widget);
    is(Qv::Probe::delete_count(), $deleted + 1, 'the delete procedure ran once');
    eval { $widget->echo };
    like($@, qr/^\.dw has been deleted/, 'a method call then says the widget has been deleted');

    my $first = Qv::Probe::new_widget($i3, '.same');
    my $second = Qv::Probe::new_widget($i3, '.same');
    my $held = Internals::SvREFCNT(%$second);
    Qv::Probe::delete_widget($first);
    is(Internals::SvREFCNT(%$second), $held, 'deleting a widget whose name was taken again leaves the new one alone');
    is_deeply([$second->echo], [qw(.same echo)], '... working');
    eval { $first->echo };
    like($@, qr/^\.same has been deleted/, '... and deletes the old one');
};

subtest 'entries that cannot work here' => sub {
    panics_with(sub { Qv::Probe::not_implemented() }, 'Not implemented: QvpWindowWasRecentlyDeleted',
                'stop with a panic that names the entry');
};

Qv::Probe::handlers_forget();
done_testing();
