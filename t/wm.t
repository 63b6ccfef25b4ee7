# The window manager: toplevels framed at their first map (decorations,
# title, icon, task entry, where the frame goes), the user's moves and
# resizes through the driver's frame actions reaching the toplevel as
# ConfigureNotify, track limits, gridding (also by a widget cut from its
# tree while it dies), minimise and restore as unmap and map, the close
# request and protocol handlers, root coordinates and the window at a root
# point, restacking, the states a map starts in, and the frame's end with
# its toplevel.
#
# The substitute's system values: a 1024 x 768 screen, 4-pixel sizing
# borders, 1-pixel thin borders and a 20-pixel title bar; a new task's
# suggested window is 768 x 576 with its bottom at PM y 192, cascading by
# 24 pixels per task (the frames below are made in a fixed order).
use strict;
use warnings;
use Test::More;
use Qv;
use Qv::Listbox;
use Qv::Probe;
use Qv::Text;
use FindBin;
use lib "$FindBin::Bin/lib";
use QvTest qw(panics_with frame_toplevel);

my $DONT_WAIT = Qv::DONT_WAIT();
# The toolkit's events and every PM message, also those that make none
# (such as clicks on the title bar).
sub drain { 1 while Qv::DoOneEvent($DONT_WAIT) || Qv::Probe::pm_pending() }
sub win_of { Qv::Probe::widget_window($_[0]) }
sub frame_of { Qv::Probe::pm_frame(win_of($_[0])) }
sub wm { Qv::Probe::wm_info(win_of($_[0])) }
sub act { my ($widget, @action) = @_; Qv::Probe::pm_frame_action(win_of($widget), @action); drain() }
sub geometry { my ($w) = @_; [map { Qv::winfo($w, $_) } qw(x y width height)] }

use constant {
    SH => 768, FCF_NORMAL => 0x183b, FCF_OVERRIDE => 0x1200, SWL_INVISIBLE => 1, SWL_VISIBLE => 4,
    MAPPED => 1, NormalState => 1, IconicState => 3, WithdrawnState => 0,
    WIDTH_FIXED => 0x400, HEIGHT_FIXED => 0x800,
};

my @bgerrors;
{ no warnings 'redefine'; *Qv::Error = sub { push @bgerrors, [@_] }; }

my $main = Qv::MainWindow->new(-width => 120, -height => 80);
drain();

subtest 'the first map frames the toplevel' => sub {
    my $f = frame_of($main);
    is_deeply([@$f{qw(titlebar sysmenu minmax icon)}], [1, 1, 1, 4096],
              'title bar, system menu, min/max buttons and the library pointer as icon');
    is($f->{text}, 'wm', 'the title is the window\'s name');
    is_deeply([@$f{qw(task_title task_visibility)}], ['wm', SWL_VISIBLE], 'a visible task-list entry');
    is($f->{client}, Qv::Probe::info(win_of($main))->{hwnd}, 'the toplevel\'s window is the frame\'s client');
    is_deeply([@$f{qw(x y cx cy visible)}], [0, 192, 120 + 8, 80 + 28, 1],
              'the requested size plus decorations, at the suggested position');
    is(wm($main)->{frameFlags}, FCF_NORMAL, 'the frame flags of a normal toplevel');
    my $pel = sub { sprintf '%06x', Qv::Probe::pm_desktop_pel(@_) };
    is_deeply([$pel->(1, 192 + 1), $pel->(4 + 20 + 2, 192 + 108 - 4 - 10)], ['cccccc', '000080'],
              'on the screen: the border, and the title bar of the active frame');
    is_deeply(geometry($main), [4, SH - 192 - 108 + 24, 120, 80], 'the toplevel lies inside the frame');
    is(Qv::winfo($main, 'rootx') . ',' . Qv::winfo($main, 'rooty'), '4,492', 'its root position');
    ok(Qv::Probe::info(win_of($main))->{flags} & MAPPED, 'mapped');
    is(Qv::winfo($main, 'manager'), 'wm', 'the window manager manages its geometry');
};

subtest 'a later toplevel cascades; a big one is pulled onto the screen' => sub {
    my $second = $main->Create('toplevel', '.second', -width => 50, -height => 40);
    drain();
    is_deeply([@{ frame_of($second) }{qw(x y cx cy)}], [24, 168, 58, 68], 'one step further');
    my $big = $main->Create('toplevel', '.big', -width => 1000, -height => 700);
    drain();
    is_deeply([@{ frame_of($big) }{qw(x y cx cy)}], [16, SH - 728, 1008, 728],
              'pulled back so that it fits, its top at the screen\'s top');
    Qv::destroy($_) for $second, $big;
    drain();
};

subtest 'the user moves and resizes the frame' => sub {
    my @seen;
    Qv::bind($main, '<Configure>', sub { push @seen, geometry($main) });
    act($main, 'move', 50, 100);
    is_deeply(\@seen, [[54, SH - 100 - 108 + 24, 120, 80]], 'a move: one ConfigureNotify with the new position');
    @seen = ();
    act($main, 'resize', 300, 200);
    is_deeply(\@seen, [[54, 584, 292, 172]], 'a resize keeps the top-left corner');
    is_deeply([@{ frame_of($main) }{qw(x y cx cy)}], [50, 8, 300, 200], 'the frame has it');
    is_deeply([@{ wm($main) }{qw(width height x y)}], [292, 172, 50, 560], 'and the record: requested size, position');
    is_deeply([@{ Qv::Probe::pm_window(win_of($main)) }{qw(x y cx cy)}], [4, 4, 292, 172],
              'the client fills the frame inside its decorations');
    $main->configure(-borderwidth => 2);  # a ConfigureNotify through a resize of the toplevel's own window
    is_deeply([@{ Qv::Probe::pm_window(win_of($main)) }{qw(x y cx cy)}], [4, 4, 292, 172],
              'which keeps the client where the frame has it');
    $main->configure(-borderwidth => 0);
    Qv::bind($main, '<Configure>', '');
};

subtest 'track limits' => sub {
    my $w = win_of($main);
    is_deeply([Qv::Probe::pm_track_limits($w)], [1 + 8, 1 + 28, 1024, 768], 'by default 1 x 1 up to the screen');
    Qv::Probe::wm_set($w, $_->[0], $_->[1]) for [minWidth => 100], [minHeight => 50], [maxWidth => 400],
        [maxHeight => 300];
    is_deeply([Qv::Probe::pm_track_limits($w)], [108, 78, 408, 328], 'minimum and maximum sizes plus decorations');
    act($main, 'resize', 50, 1000);
    is_deeply([@{ geometry($main) }[2, 3]], [100, 300], 'the user\'s resize stops at the limits');
    Qv::Probe::wm_set($w, flags => wm($main)->{flags} | WIDTH_FIXED | HEIGHT_FIXED);
    is_deeply([Qv::Probe::pm_track_limits($w)], [108, 328, 108, 328], 'not resizable: the current size only');
    act($main, 'resize', 200, 200);
    is_deeply([@{ geometry($main) }[2, 3]], [100, 300], 'and the frame keeps it');
    Qv::Probe::wm_set($w, flags => wm($main)->{flags} & ~(WIDTH_FIXED | HEIGHT_FIXED));
    Qv::Probe::wm_set($w, $_, $_ =~ /min/ ? 1 : 0) for qw(minWidth minHeight maxWidth maxHeight);
};

subtest 'gridding' => sub {
    my $top = $main->Create('toplevel', '.grid', -width => 110, -height => 60);
    my $grid = Qv::Probe::widget_window($top->Create('frame', '.grid.g'));
    drain();
    my $w = win_of($top);
    Qv::Probe::wm_op($grid, 'grid', 10, 5, 10, 12);
    drain();
    is_deeply([@{ wm($top) }{qw(reqGridWidth reqGridHeight widthInc heightInc)}], [10, 5, 10, 12],
              'a child grids its toplevel: base and increments are stored');
    Qv::Probe::wm_op($w, 'grid', 1, 1, 2, 2);
    is(wm($top)->{widthInc}, 10, 'another window cannot change the grid');
    is_deeply([Qv::Probe::pm_track_limits($w)], [10 + 10 + 8, 0 + 12 + 28, 10 + 10 * 100 + 8, 12 * 61 + 28],
              'limits in whole grid units above the base');
    act($top, 'resize', 10 + 10 * 7 + 8, 12 * 4 + 28);
    is_deeply([@{ wm($top) }{qw(width height)}], [7, 4], 'a user resize is requested in grid units');
    Qv::Probe::wm_op($w, 'ungrid');
    is(wm($top)->{widthInc}, 10, 'nor end it');
    Qv::Probe::wm_op($grid, 'ungrid');
    is_deeply([@{ wm($top) }{qw(width height widthInc heightInc)}], [80, 48, 1, 1], 'ungridded: back to pixels');
    Qv::destroy($top);
    drain();
};

subtest 'a gridding widget cut from its tree while it dies' => sub {
    # the widget's child's <Destroy> destroys the widget's parent while the
    # widget's own destruction is under way: the parent lets go of it first
    for my $type (qw(text listbox)) {
        my $top = $main->Create('toplevel', '.cut');
        my $parent = $top->Create('frame', '.cut.p');
        my $gridding = $parent->Create($type, '.cut.p.w', -setgrid => 1, -width => 5, -height => 2);
        my $child = $gridding->Create('frame', '.cut.p.w.c');
        $parent->pack;
        $gridding->pack;
        drain();
        isnt(wm($top)->{widthInc}, 1, "$type: it grids its toplevel");
        $child->bind('<Destroy>', sub { $parent->destroy });
        $gridding->destroy;
        drain();
        is(wm($top)->{widthInc}, 1, "$type: the grid ends with it");
        $top->Create('listbox', '.cut.l', -setgrid => 1)->pack;
        drain();
        isnt(wm($top)->{widthInc}, 1, "$type: and another widget may grid the toplevel");
        Qv::destroy($top);
        drain();
    }
};

subtest 'minimise and restore are unmap and map' => sub {
    my @seen;
    Qv::bind($main, "<$_>", [sub { push @seen, $_[1] }, $_]) for qw(Map Unmap);
    act($main, 'minimize');
    is_deeply(\@seen, ['Unmap'], 'minimised: the toplevel is unmapped');
    is(wm($main)->{initialState}, IconicState, 'and iconic');
    ok(frame_of($main)->{minimized}, 'the frame stays minimised');
    @seen = ();
    act($main, 'restore');
    is_deeply(\@seen, ['Map'], 'restored: mapped again');
    is(wm($main)->{initialState}, NormalState, 'and normal');
    is_deeply([@{ frame_of($main) }{qw(minimized visible)}], [0, 1], 'the frame shows again');
    Qv::bind($main, "<$_>", '') for qw(Map Unmap);
};

subtest 'the close request' => sub {
    my $top = $main->Create('toplevel', '.closing');
    drain();
    my $w = win_of($top);
    my @ran;
    Qv::Probe::wm_protocol($w, 'WM_DELETE_WINDOW', sub { push @ran, 'asked' });
    act($top, 'close');
    is_deeply(\@ran, ['asked'], 'the WM_DELETE_WINDOW handler runs when the frame is closed');
    ok(Qv::Probe::pm_is_window(wm($top)->{frame}), 'and the toplevel stays');
    Qv::Probe::wm_protocol($w, 'WM_TAKE_FOCUS', sub { die "focus broke\n" });
    Qv::Probe::wm_protocol($w, 'WM_DELETE_WINDOW', sub { die "no closing\n" });
    @bgerrors = ();
    act($top, 'close');
    like($bgerrors[0][1] // '', qr/^no closing/, 'an error in the handler is a background error');
    like(join("\n", @{ $bgerrors[0] // [] }), qr/\(command for "WM_DELETE_WINDOW" window manager protocol\)/,
         'naming the protocol');

    my $plain = $main->Create('toplevel', '.plain');
    drain();
    my $frame = wm($plain)->{frame};
    my $destroyed = 0;
    Qv::bind($plain, '<Destroy>', sub { $destroyed++ });
    act($plain, 'close');
    is($destroyed, 1, 'without a handler the close request destroys the toplevel');
    ok(!Qv::Probe::pm_is_window($frame), 'and its frame');
    ok(!(grep { $_ eq 'plain' } Qv::Probe::pm_tasks()), 'and its task-list entry');
    Qv::destroy($top);
    drain();
};

subtest 'root coordinates and the window at a point' => sub {
    my $top = $main->Create('toplevel', '.coords');
    my $w = win_of($top);
    Qv::Probe::wm_op($w, 'move', 200, 300);
    my $child = $top->Create('frame', '.coords.c', -width => 30, -height => 20);
    Qv::place($child, -x => 10, -y => 15);
    drain();
    is_deeply([@{ frame_of($top) }{qw(x y)}], [200, SH - 300 - 228], 'a given position places the frame');
    is_deeply([Qv::winfo($child, 'rootx'), Qv::winfo($child, 'rooty')], [200 + 4 + 10, 300 + 24 + 15],
              'winfo rootx and rooty of a child: frame, decoration and its offset');
    is_deeply([Qv::Probe::wm_op(win_of($child), 'root')], [214, 339], 'Qv_GetRootCoords agrees');
    my $at = sub { my $found = Qv::winfo($main, 'containing', '-displayof', @_); defined $found ? Qv::winfo($found, 'name') : '' };
    is($at->(214 + 5, 339 + 5), 'c', 'containing: the child at its root position');
    is($at->(214 - 2, 339), 'coords', '... the toplevel beside it');
    is($at->(250, 310), '', '... nothing on the title bar');
    Qv::Probe::wm_op($w, 'move', 220, 310);
    is_deeply([@{ frame_of($top) }{qw(x y)}], [220, SH - 310 - 228], 'a mapped toplevel moves at once');
    drain();
    is_deeply([Qv::winfo($child, 'rootx'), Qv::winfo($child, 'rooty')], [234, 349], 'and its child with it');
    Qv::Probe::wm_op($w, 'move', 200, 300);
    drain();
    is_deeply([Qv::Probe::wm_op($w, 'vroot')], [0, 0, 1024, 768], 'the virtual root is the screen');
    is_deeply([map { Qv::winfo($top, $_) } qw(vrootx vrooty vrootwidth vrootheight)], [0, 0, 1024, 768],
              'and winfo says so');
    Qv::destroy($top);
    drain();
};

subtest 'colormap windows' => sub {
    my $top = $main->Create('toplevel', '.cmaps');
    my $own = $top->Create('frame', '.cmaps.own', -colormap => 'new', -width => 10, -height => 10);
    my $shared = $top->Create('frame', '.cmaps.shared', -width => 10, -height => 10);
    Qv::place($_, -x => 0, -y => 0) for $own, $shared;
    drain();
    is(wm($top)->{cmapCount}, 2, 'a child with a colormap of its own is listed, with the toplevel after it');
    Qv::destroy($own);
    is(wm($top)->{cmapCount}, 1, 'its death takes it off the list');
    Qv::destroy($top);
    drain();
};

subtest 'restacking moves frames' => sub {
    my @tops = map { $main->Create('toplevel', ".s$_", -width => 20, -height => 20) } 1, 2;
    drain();
    my ($one, $two) = map { wm($_)->{frame} } @tops;
    Qv::lower($tops[1], $tops[0]);
    is(frame_of($tops[0])->{next}, $two, 'lower below another: directly under it');
    Qv::raise($tops[1]);
    isnt(frame_of($tops[0])->{next}, $two, 'raise: on top again');
    is(frame_of($tops[1])->{next}, $one, '... just above the one under it');
    Qv::destroy($_) for @tops;
    drain();
};

subtest 'the state a map starts in' => sub {
    my ($iconic, $withdrawn, $override) = map { $main->Create('toplevel', ".$_") } qw(iconic withdrawn override);
    Qv::Probe::wm_set(win_of($iconic), initialState => IconicState);
    Qv::Probe::wm_set(win_of($withdrawn), initialState => WithdrawnState);
    Qv::Probe::wm_op(win_of($override), 'override', 1);
    drain();
    ok(frame_of($iconic)->{minimized}, 'iconic: the frame is minimised');
    ok(!(Qv::Probe::info(win_of($iconic))->{flags} & MAPPED), '... and the toplevel unmapped');
    act($iconic, 'restore');
    ok((Qv::Probe::info(win_of($iconic))->{flags} & MAPPED) && !frame_of($iconic)->{minimized},
       'restoring it maps the toplevel');
    is_deeply([@{ frame_of($withdrawn) }{qw(visible task_visibility)}], [0, SWL_INVISIBLE],
              'withdrawn: frame and task entry hidden');
    my $f = frame_of($override);
    is(wm($override)->{frameFlags}, FCF_OVERRIDE, 'override-redirect: a thin border only');
    is_deeply([@$f{qw(titlebar sysmenu minmax cx cy)}, exists $f->{task_title}], [0, 0, 0, 200 + 2, 200 + 2, ''],
              '... no decorations and no task-list entry');
    Qv::Probe::win_op(win_of($override), 'unmap');
    ok(!frame_of($override)->{visible}, 'an unmapped toplevel hides its frame');
    Qv::Probe::win_op(win_of($override), 'map');
    ok(frame_of($override)->{visible}, 'a map shows it again');
    Qv::destroy($_) for $iconic, $withdrawn, $override;
    drain();
};

subtest 'focus questions and a non-toplevel move' => sub {
    my $child = $main->Create('frame', '.f', -width => 20, -height => 20);
    Qv::place($child, -x => 0, -y => 0);
    drain();
    act($main, 'activate');
    is(frame_of($main)->{focus}, 'frame', 'a click on the title bar gives the frame the platform focus');
    Qv::focus($child);
    drain();
    is(frame_of($main)->{focus}, 'client', 'the focus command takes it from there into the toplevel\'s window');
    is(Qv::winfo(Qv::focus($main, '-displayof'), 'name'), 'f', '... and gives it to the child');
    is(Qv::Probe::wm_op(win_of($main), 'wrapper'), win_of($main), 'the wrapper of a toplevel is its own window');
    is(Qv::Probe::wm_op(win_of($main), 'focus_toplevel'), win_of($main), 'a toplevel is its focus toplevel');
    is(Qv::Probe::wm_op(win_of($child), 'focus_toplevel'), 0, 'a child is none');
    panics_with(sub { Qv::Probe::wm_op(win_of($child), 'move', 1, 1) },
                'Qv_MoveToplevelWindow called with non-toplevel window', 'moving a child as a toplevel panics');
    Qv::destroy($child);
};

subtest 'a toplevel destroyed by its own geometry update' => sub {
    my $top = $main->Create('toplevel', '.doomed', -width => 60, -height => 40);
    my $bar = $top->Create('frame', '.doomed.bar');
    drain();
    act($top, 'resize', 100, 100);  # the user's size: later requests keep it
    Qv::Probe::win_op(win_of($bar), 'exist');
    Qv::Probe::wm_menubar(win_of($top), win_of($bar), 10);
    my $fired = 0;
    Qv::bind($bar, '<Configure>', sub { $fired++; Qv::destroy($top) });
    $top->configure(-width => 70);  # a request: the update at idle fits the menubar, whose binding kills $top
    drain();
    is($fired, 1, 'the menubar\'s binding ran inside the update');
    is_deeply([Qv::Probe::call_cmd(win_of($main), 'winfo', 'exists', '.doomed')], [0, 0],
              'the toplevel is gone and the update stopped with it');
};

subtest 'the main window goes with its frame' => sub {
    my $frame = wm($main)->{frame};
    Qv::destroy($main);
    drain();
    ok(!Qv::Probe::pm_is_window($frame), 'the frame is destroyed');
    is_deeply([Qv::Probe::pm_tasks()], [], 'no task-list entry is left');
};

done_testing();
