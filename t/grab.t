# Grabs and the pointer: the grab command's forms and messages, local and
# global grabs with their crossing events, pointer events redirected by a
# grab, the implicit grab of a held button, the grab window's death, and on
# PM the routing of injected pointer input: Enter and Leave as the pointer
# moves between windows, capture while a button is held, the poll that
# finds a pointer that left, and the pointer shape.
use strict;
use warnings;
use Test::More;
use FindBin;
use lib "$FindBin::Bin/lib";
use QvTest qw(drain frame_toplevel);
use Qv;
use Qv::Probe;

use constant { PRESS => 1, RELEASE => 2, SPTR_ARROW => 1, SPTR_WAIT => 3 };

my ($SW, $SH) = Qv::Probe::pm_screen();
my @log;
Qv::Probe::watch_to(\@log);
my $interp = Qv::Probe::new_interp();
my $main = Qv::Probe::main_window($interp, undef, 'app');
frame_toplevel($main, 100, 50, 200, 150);
my (%win, %w);
$win{'.'} = $main;
# path, x, y, width, height, screen ('' for a toplevel)
for my $row (['.a', 10, 20, 40, 30], ['.b', 60, 20, 40, 30], ['.t', 400, 50, 100, 100, ''],
              ['.t.c', 10, 10, 30, 30], ['.u', 600, 50, 100, 100, '']) {
    my ($path, $x, $y, $width, $height, $screen) = @$row;
    $win{$path} = Qv::Probe::create($interp, $main, $path, $screen);
    Qv::Probe::win_op($win{$path}, 'moveresize', $x, $y, $width, $height) unless defined $screen;
    frame_toplevel($win{$path}, $x, $y, $width, $height) if defined $screen;
}
Qv::Probe::win_op($win{$_}, 'map') for qw(.a .b .t.c);
$w{$_} = Qv::Probe::ev_widget($interp, $win{$_}, 'Qv::Widget') for keys %win;
Qv::Probe::watch(@win{qw(. .a .b .t .t.c .u)});
drain();

# Root (X) positions of the windows' insides.
my %origin = ('.' => [100, 50], '.a' => [110, 70], '.b' => [160, 70], '.t' => [400, 50], '.t.c' => [410, 60],
              '.u' => [600, 50]);
# Moves the pointer to (x, y) inside a window, or to a root position.
sub point { my ($path, $x, $y) = @_; my ($ox, $oy) = $path ? @{ $origin{$path} } : (0, 0);
            Qv::Probe::pm_pointer($ox + $x, $SH - 1 - ($oy + $y)) }
# Runs code, then the queue; the lines logged meanwhile.
sub seen { my ($code) = @_; drain(); @log = (); $code->(); drain(); return [@log] }
sub crossings { [grep { /^(Enter|Leave)/ } @{ seen($_[0]) }] }
sub grab { Qv::grab($w{ $_[0] }, @_[1 .. $#_]) }
sub info { Qv::Probe::grab_info($main) }

point('.a', 5, 5);
drain();

subtest 'Enter and Leave as the injected pointer moves' => sub {
    my @cases = (
        ['.b', 5, 5, ['LeaveNotify .a Nonlinear', 'EnterNotify .b Nonlinear'], 'to a sibling'],
        ['.', 5, 5, ['LeaveNotify .b Ancestor', 'EnterNotify . Inferior'], 'up to the parent'],
        ['.a', 1, 1, ['LeaveNotify . Inferior', 'EnterNotify .a Ancestor'], 'down into a child'],
        ['.t.c', 3, 3, ['LeaveNotify .a Nonlinear', 'LeaveNotify . NonlinearVirtual',
                        'EnterNotify .t NonlinearVirtual', 'EnterNotify .t.c Nonlinear'], 'into another toplevel'],
    );
    for my $case (@cases) {
        my ($path, $x, $y, $want, $name) = @$case;
        my $got = seen(sub { point($path, $x, $y) });
        is_deeply([grep { /^(Enter|Leave)/ } @$got], $want, "$name: crossings");
        is_deeply([grep { /^Motion/ } @$got], [], "$name: the motion that found the change is not delivered");
    }
    is_deeply(seen(sub { point('.t.c', 7, 8) }), ['MotionNotify .t.c 7,8'], 'motion inside one window is');
    is(info()->{server}, '.t.c', 'the window really under the pointer is noted');
};

subtest 'the poll finds a pointer that left every window' => sub {
    is_deeply(seen(sub { point(undef, 5, 5) }), [], 'leaving for the desktop: no mouse message, nothing');
    select(undef, undef, undef, 0.3);
    drain();
    is_deeply(\@log, ['LeaveNotify .t.c Ancestor', 'LeaveNotify .t Virtual'], 'within 250 ms the Leave events arrive');
    is(info()->{server}, '', 'the pointer is outside the application');
};

subtest 'capture while a button is held' => sub {
    point('.a', 5, 5);
    drain();
    is_deeply(seen(sub { Qv::Probe::pm_button(1, PRESS) }),
              ['ButtonPress .a 1 5,5', 'FocusOut .u Ancestor', 'FocusIn . Ancestor'],
              'the press, which activates the frame of ".", framed before ".u" took the focus');
    is(Qv::Probe::pm_capture(), '.a', 'the window under the pointer captures it');
    is_deeply(seen(sub { point('.b', 2, 2) }), ['LeaveNotify .a Virtual', 'MotionNotify .a 52,2'],
              'moving out: one LeaveNotify, for the button window only, which keeps the motion');
    is_deeply(seen(sub { point('.b', 3, 4) }), ['MotionNotify .a 53,4'], 'motion keeps going to it');
    is_deeply(seen(sub { Qv::Probe::pm_button(1, RELEASE) }),
              ['ButtonRelease .a 1 53,4', 'LeaveNotify .a Nonlinear', 'EnterNotify .b Nonlinear'],
              'the release outside goes to it, then the window under the pointer is entered');
    is(Qv::Probe::pm_capture(), '', 'capture ends with the last button');
};

subtest 'the grab command\'s messages' => sub {
    my @errors = (
        [['-global', '.a'], '.', 'wrong # args: should be "grab ?-global? window" or "grab option ?arg arg ...?"'],
        [['current', '.a'], '.', 'wrong # args: should be "grab current ?window?"'],
        [['release', '.a'], '.', 'wrong # args: should be "grab release window"'],
        [['set', '-g', '.a'], '.', 'wrong # args: should be "grab set ?-global? window"'],
        [['set', '-x'], '.', 'bad argument "-x": must be "grab set ?-global? window"'],
        [['status', '.a'], '.', 'wrong # args: should be "grab status window"'],
        [['s'], '.', 'unknown or ambiguous option "s": must be current, release, set, or status'],
        [['bogus'], '.', 'unknown or ambiguous option "bogus": must be current, release, set, or status'],
    );
    for my $case (@errors) {
        my ($args, $path, $message) = @$case;
        eval { grab($path, @$args) };
        like($@, qr/^\Q$message\E/, "grab @$args");
    }
    is(grab('.t', 'status'), 'none', 'status without a grab');
    is(grab('.', 'current'), undef, 'current without a grab: empty');
};

subtest 'a local grab' => sub {
    point('.a', 5, 5);
    drain();
    @log = ();
    grab('.t');
    is(grab('.t', 'st'), 'local', 'status says local at once');
    is(info()->{grab}, '', 'the grab window changes only when the queue gets there');
    drain();
    is_deeply(\@log, ['LeaveNotify .a Nonlinear Grab', 'LeaveNotify . NonlinearVirtual Grab'],
              'the window under the pointer and its ancestors are left, with mode NotifyGrab');
    is(info()->{grab}, '.t', 'then it is the grab window');
    is(grab('.', 'current'), $w{'.t'}, 'current with a window: its display\'s grab window');
    is_deeply([grab('.', 'cu')], [$w{'.t'}], 'current by prefix');
    is_deeply(seen(sub { grab('.t') }), [], 'the same grab again: nothing happens');
    is(grab('.a', 'status'), 'none', 'another window: none');
};

subtest 'pointer events under a local grab' => sub {
    is_deeply(seen(sub { Qv::Probe::pm_button(1, PRESS) }), ['ButtonPress .t 1 -285,25'],
              'a press in another toplevel goes to the grab window, in its coordinates');
    is_deeply(seen(sub { point('.a', 8, 6) }), ['MotionNotify .t -282,26'], 'so does motion');
    is_deeply([grep { /^Button/ } @{ seen(sub { Qv::Probe::pm_button(1, RELEASE) }) }],
              ['ButtonRelease .t 1 -282,26'], 'and the release');
    is_deeply(crossings(sub { point('.b', 2, 2) }), [], 'crossings among windows outside the grab are dropped');
    is_deeply(crossings(sub { point('.t.c', 2, 2) }),
              ['EnterNotify .t NonlinearVirtual', 'EnterNotify .t.c Nonlinear'], 'entering the grab tree is seen');
    is_deeply(seen(sub { point('.t.c', 4, 4) }), ['MotionNotify .t.c 4,4'], 'motion inside it is not redirected');
};

subtest 'the implicit grab of a held button' => sub {
    is_deeply(seen(sub { Qv::Probe::pm_button(1, PRESS) }),
              ['ButtonPress .t.c 1 4,4', 'FocusOut . Nonlinear', 'FocusIn .t Nonlinear'],
              'a press inside the grab, which activates the frame of ".t"');
    is(info()->{button}, '.t.c', 'makes the button window');
    point('.t', 50, 60);
    is_deeply(seen(sub { point('.t', 52, 61) }), ['MotionNotify .t.c 42,51'],
              'motion during the press goes to the window where the button went down');
    is_deeply([grep { /^Button/ } @{ seen(sub { Qv::Probe::pm_button(2, PRESS); Qv::Probe::pm_button(1, RELEASE) }) }],
              ['ButtonPress .t.c 2 42,51', 'ButtonRelease .t.c 1 42,51'], 'a second button, then the first released');
    is(info()->{button}, '.t.c', 'one button is still down: the implicit grab lasts');
    my $got = seen(sub { Qv::Probe::pm_button(2, RELEASE) });
    is_deeply([grep { /^Button/ } @$got], ['ButtonRelease .t.c 2 42,51'], 'the last release');
    is(info()->{button}, '', 'ends it');
    ok((grep { $_ eq 'EnterNotify .t Inferior Ungrab' } @$got), 'and the window under the pointer is entered again');
};

subtest 'details under a grab' => sub {
    grab('.t.c');
    drain();
    is(info()->{grab}, '.t.c', 'grab moved to .t.c');
    point(undef, 5, 5);
    select(undef, undef, undef, 0.3);
    drain();
    is_deeply(crossings(sub { point('.t', 80, 80) }), ['EnterNotify .t Virtual'],
              'an Enter into an ancestor of the grab window arrives with NotifyVirtual');
    is_deeply(crossings(sub { point('.u', 5, 5) }), ['LeaveNotify .t NonlinearVirtual'],
              'leaving it for an unrelated toplevel: the ancestor\'s Leave is virtual, the Enter dropped');
    Qv::grab($w{'.t.c'}, 'release');
    is(grab('.t.c', 'status'), 'none', 'release');
    drain();
    is(info()->{grab}, '', 'no grab window once the queue caught up');
    is_deeply(seen(sub { Qv::grab($w{'.a'}, 'release') }), [], 'releasing a window without grab: nothing');
};

subtest 'a global grab' => sub {
    point('.a', 5, 5);
    drain();
    grab('.t', '-global');
    is(grab('.t', 'status'), 'global', 'status global');
    is(info()->{flags} & 1, 1, 'the global flag');
    is(Qv::Probe::pm_capture(), '.t', 'the platform pointer is grabbed: PM capture on the grab window');
    is_deeply(seen(sub { Qv::Probe::pm_button(1, PRESS) }), ['ButtonPress .t 1 -285,25'],
              'a press outside the tree goes to the grab window');
    is(Qv::Probe::pm_capture(), '.t', 'which keeps the capture');
    Qv::Probe::pm_button(1, RELEASE);
    drain();
    grab('.t', 'set');
    is(grab('.t', 'status'), 'local', 'set makes it local again');
    is(Qv::Probe::pm_capture(), '', 'and gives the platform pointer back');
    grab('.t', 'set', '-global');
    is(grab('.t', 'status'), 'global', 'set -global');
    Qv::grab($w{'.t'}, 'release');
    is(Qv::Probe::pm_capture(), '', 'release gives it back');
    drain();
};

subtest 'a local grab made while a button is down' => sub {
    point('.a', 5, 5);
    drain();
    Qv::Probe::pm_button(1, PRESS);
    drain();
    grab('.t');
    is(grab('.t', 'status'), 'local', 'is still a local grab');
    is(info()->{flags}, 4, 'made global for the time being');
    is(Qv::Probe::pm_capture(), '.t', 'with the platform pointer on the grab window');
    is_deeply([grep { /^Button/ } @{ seen(sub { Qv::Probe::pm_button(1, RELEASE) }) }],
              ['ButtonRelease .t 1 -285,25'], 'the release goes to the grab window');
    is(info()->{flags}, 0, 'and ends the temporary global grab');
    is(Qv::Probe::pm_capture(), '', 'giving the platform pointer back');
    Qv::grab($w{'.t'}, 'release');
    drain();
};

subtest 'another application cannot take the grab' => sub {
    my $other = Qv::Probe::new_interp();
    my $main2 = Qv::Probe::main_window($other, undef, 'other');
    frame_toplevel($main2, 100, 400, 50, 50);
    is_deeply([Qv::Probe::grab($interp, $win{'.t'}, 0)], [0, ''], 'the first application grabs');
    is_deeply([Qv::Probe::grab($other, $main2, 0)], [1, 'grab failed: another application has grab'],
              'the second one fails');
    Qv::Probe::ungrab($win{'.t'});
    is_deeply([Qv::Probe::grab($other, $main2, 1)], [0, ''], 'once released it can');
    Qv::Probe::ungrab($main2);
    Qv::Probe::win_op($main2, 'destroy');
    drain();
};

subtest 'positions in the tree' => sub {
    my @cases = (['.t.c', '.t', 1], ['.t', '.t', 1], ['.t', '.t.c', 2], ['.a', '.t.c', 3], ['.', '.a', 2],
                 ['.a', '.b', 3]);
    is(Qv::Probe::position_in_tree($win{ $_->[0] }, $win{ $_->[1] }), $_->[2], "$_->[0] in the tree of $_->[1]")
        for @cases;
};

subtest 'the grab window dies' => sub {
    my $d = $win{'.d'} = Qv::Probe::create($interp, $main, '.d', '');
    frame_toplevel($d, 700, 400, 50, 50);
    point('.a', 5, 5);
    drain();
    Qv::Probe::grab($interp, $d, 0);
    drain();
    is(info()->{grab}, '.d', 'a grab on .d');
    is_deeply(crossings(sub { Qv::Probe::win_op($d, 'destroy') }),
              ['EnterNotify . NonlinearVirtual Ungrab', 'EnterNotify .a Nonlinear Ungrab'],
              'its death releases the grab: the window under the pointer is entered again');
    is_deeply([@{ info() }{qw(grab eventual)}], ['', ''], 'no grab is left');
};

subtest 'the parent of the window under the pointer dies' => sub {
    my $outer = Qv::Probe::create($interp, $main, '.o');
    my $inner = Qv::Probe::create($interp, $main, '.o.i');
    Qv::Probe::win_op($outer, 'moveresize', 120, 10, 60, 60);
    Qv::Probe::win_op($inner, 'moveresize', 10, 10, 30, 30);
    Qv::Probe::win_op($_, 'map') for $outer, $inner;
    drain();
    Qv::Probe::pm_pointer(100 + 120 + 15, $SH - 1 - (50 + 10 + 15));
    drain();
    is(info()->{server}, '.o.i', 'the pointer is in the child');
    Qv::Probe::win_op($outer, 'destroy');
    is(info()->{server}, '.', 'the role goes up past both dying windows');
    is_deeply([Qv::Probe::grab($interp, $win{'.a'}, 0)], [0, ''], 'a grab afterwards works');
    Qv::Probe::ungrab($win{'.a'});
    drain();
};

subtest 'the pointer shape' => sub {
    point('.a', 5, 5);
    drain();
    my $shape = Qv::Probe::pm_shape();
    Qv::Probe::define_cursor($interp, $win{'.b'}, 'watch');
    is(Qv::Probe::pm_shape(), $shape, 'a new cursor on a window not under the pointer changes no shape');
    Qv::Probe::define_cursor($interp, $win{'.a'}, 'watch');
    is(Qv::Probe::pm_shape(), SPTR_WAIT, 'on the window under the pointer it shows at once');
    point('.', 2, 2);
    drain();
    is(Qv::Probe::pm_shape(), SPTR_ARROW, 'moving to a window without cursor: its toplevel\'s arrow');
};

is_deeply([Qv::GetPointerCoords($w{'.'})], [102, 52], 'Qv::GetPointerCoords: root coordinates, y flipped');

done_testing();
