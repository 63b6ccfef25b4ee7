# Keyboard focus: the focus command's forms and messages, the FocusOut and
# FocusIn events of every move (only the synthesised ones reach handlers),
# platform focus changes turned into moves among the application's windows,
# deferred focus for windows not yet mapped, stale platform events, key
# events redirected to the focus window, and the focus window's death.
use strict;
use warnings;
use Test::More;
use FindBin;
use lib "$FindBin::Bin/lib";
use QvTest qw(drain frame_toplevel);
use Qv;
use Qv::Probe;

use constant { EnterNotify => 7, LeaveNotify => 8, FocusIn => 9, NotifyNonlinear => 3, QV_CLAIM_MODE => 20 };

my @log;
Qv::Probe::watch_to(\@log);
my $interp = Qv::Probe::new_interp();
my $main = Qv::Probe::main_window($interp, undef, 'app');
my %win = ('.' => $main);
# mapping a toplevel activates its frame: '.u', framed last, has the focus
frame_toplevel($main, 100, 50, 200, 150);
my %w;
# path, parent path, screen ('' for a toplevel), x, y, width, height, mapped
for my $row (['.a', 10, 20, 40, 30, 1], ['.b', 60, 20, 40, 30, 1], ['.a.x', 5, 5, 10, 10, 1],
              ['.t', 400, 50, 100, 100, 1, ''], ['.u', 600, 50, 100, 100, 1, ''], ['.t.c', 10, 10, 30, 30, 1],
              ['.late', 10, 60, 30, 30, 0]) {
    my ($path, $x, $y, $width, $height, $mapped, $screen) = @$row;
    $win{$path} = Qv::Probe::create($interp, $main, $path, $screen);
    Qv::Probe::win_op($win{$path}, 'moveresize', $x, $y, $width, $height) unless defined $screen;
    frame_toplevel($win{$path}, $x, $y, $width, $height) if defined $screen;
}
Qv::Probe::win_op($win{$_}, 'map') for qw(.a .b .a.x .t.c);
$w{$_} = Qv::Probe::ev_widget($interp, $win{$_}, 'Qv::Widget') for keys %win;
Qv::Probe::watch(@win{qw(. .a .b .a.x .t .u .t.c .late)});
drain();

# Runs code, then the queue; the focus and key lines logged meanwhile.
sub seen {
    my ($code) = @_;
    drain();
    @log = ();
    $code->();
    drain();
    return [grep { /^(Focus|Key)/ } @log];
}
sub focus { Qv::focus($w{ $_[0] }, @_[1 .. $#_]) }
sub focus_now { my $f = Qv::focus($w{'.'}, '-displayof'); defined $f ? $f : '' }

subtest 'the platform gives the application the focus' => sub {
    is_deeply(seen(sub { Qv::Probe::pm_focus($main) }), ['FocusOut .u Ancestor', 'FocusIn . Ancestor'],
              'the toplevel gets one synthesised FocusIn, after the one that had it');
    is(focus_now(), $w{'.'}, 'it is the focus window');
    is(Qv::GetFocusWin($w{'.a'}), $w{'.'}, 'Qv::GetFocusWin agrees');
    is(Qv::Probe::grab_info($main)->{focus}, '.', "the display's focus window");
};

subtest 'moves among the windows of a toplevel' => sub {
    my @cases = (
        ['.a',   ['FocusOut . Inferior', 'FocusIn .a Ancestor'], 'down into a child'],
        ['.a.x', ['FocusOut .a Inferior', 'FocusIn .a.x Ancestor'], 'one level further down'],
        ['.b',   ['FocusOut .a.x Nonlinear', 'FocusOut .a NonlinearVirtual', 'FocusIn .b Nonlinear'],
         'across to a cousin'],
        ['.',    ['FocusOut .b Ancestor', 'FocusIn . Inferior'], 'up to the toplevel'],
        ['.a.x', ['FocusOut . Inferior', 'FocusIn .a Virtual', 'FocusIn .a.x Ancestor'], 'two levels down'],
        ['.a.x', [], 'the focus window again: nothing'],
    );
    for my $case (@cases) {
        my ($path, $want, $name) = @$case;
        is_deeply(seen(sub { focus($path) }), $want, $name);
        is(focus_now(), $w{$path}, "$name: focus is $path");
    }
    is(Qv::Probe::pm_focus_path(), '.', 'the platform focus stays with the toplevel');
};

subtest 'the platform moves the focus to another toplevel and back' => sub {
    is_deeply(seen(sub { Qv::Probe::pm_focus($win{'.t'}) }),
              ['FocusOut .a.x Ancestor', 'FocusOut .a Virtual', 'FocusOut . Virtual', 'FocusIn .t Ancestor'],
              'the old focus window and its ancestors lose it, the new toplevel gets it');
    is(focus('.', '-lastfor'), $w{'.a.x'}, '-lastfor remembers the last focus window of the toplevel');
    is(focus('.u', '-lastfor'), $w{'.u'}, '-lastfor of a toplevel that never had the focus: the toplevel');
    is_deeply(seen(sub { Qv::Probe::pm_focus($main) }),
              ['FocusOut .t Ancestor', 'FocusIn . Virtual', 'FocusIn .a Virtual', 'FocusIn .a.x Ancestor'],
              'coming back, the remembered window gets the focus');
    is_deeply(seen(sub { focus('.t.c') }),
              ['FocusOut .a.x Nonlinear', 'FocusOut .a NonlinearVirtual', 'FocusOut . NonlinearVirtual',
               'FocusIn .t NonlinearVirtual', 'FocusIn .t.c Nonlinear'],
              'the application holds the focus: a window of another toplevel takes it');
    is(Qv::Probe::pm_focus_path(), '.t', 'the platform focus followed to its toplevel');
};

subtest 'without the focus, a request only changes what a toplevel remembers' => sub {
    Qv::Probe::pm_focus_desktop();
    drain();
    is(focus_now(), '', 'the desktop took the focus: the application has none');
    is_deeply(seen(sub { focus('.b') }), [], 'focus .b: no events');
    is(focus('.', '-lastfor'), $w{'.b'}, 'but . now remembers .b');
    is_deeply(seen(sub { Qv::Probe::pm_focus($main) }), ['FocusIn . Virtual', 'FocusIn .b Ancestor'],
              '.b gets the focus when its toplevel is activated');
    Qv::Probe::pm_focus_desktop();
    drain();
    is_deeply(seen(sub { focus('.a', '-force') }), ['FocusIn . Virtual', 'FocusIn .a Ancestor'],
              '-force takes the focus from elsewhere');
    is(Qv::Probe::pm_focus_path(), '.', 'and the platform focus with it');
};

subtest 'a window not yet mapped gets the focus once it is visible' => sub {
    is_deeply(seen(sub { focus('.late') }), [], 'focus .late while unmapped: nothing yet');
    is_deeply(seen(sub { Qv::Probe::win_op($win{'.late'}, 'map') }),
              ['FocusOut .a Nonlinear', 'FocusIn .late Nonlinear'], 'mapping it moves the focus');
    Qv::Probe::win_op($win{'.late'}, 'unmap');
    focus('.a');
    is_deeply(seen(sub { focus('.late'); focus('.b') }), ['FocusOut .a Nonlinear', 'FocusIn .b Nonlinear'],
              'a later request cancels the waiting one');
    is_deeply(seen(sub { Qv::Probe::win_op($win{'.late'}, 'map') }), [],
              'and the first window does not take the focus when it becomes visible');
};

subtest 'platform focus events older than the last change are swallowed' => sub {
    my $serial = Qv::Probe::display_info($main)->{request} - 5;
    is_deeply(seen(sub { Qv::Probe::event($win{'.t'}, { type => FocusIn, serial => $serial }, 0, 'handle') }), [],
              'a stale FocusIn for another toplevel changes nothing');
    is(focus_now(), $w{'.b'}, 'the focus stays');
    my $fresh = Qv::Probe::display_info($main)->{request} + 1;
    is_deeply(seen(sub { Qv::Probe::event($win{'.t'}, { type => FocusIn, serial => $fresh }, 0, 'handle') }),
              ['FocusOut .b Nonlinear', 'FocusOut . NonlinearVirtual', 'FocusIn .t NonlinearVirtual',
               'FocusIn .t.c Nonlinear'], 'the same event with a current serial moves the focus');
    Qv::Probe::pm_focus($main);
    focus('.b');
    drain();
};

subtest 'key events go to the focus window' => sub {
    my $got = seen(sub { Qv::Probe::pm_key(0, ord 'q', 1, 1); Qv::Probe::pm_key(0, ord 'q', 0, 1) });
    is_deeply($got, ['KeyPress .b'], 'a key struck in the toplevel reaches .b');
    Qv::Probe::pm_focus_desktop();
    drain();
    is_deeply(seen(sub { Qv::Probe::event($win{'.a'}, { type => 2 }, 0, 'handle') }), [],
              'without a focus window a key event is not dispatched');
    Qv::Probe::pm_focus($main);
    drain();
};

subtest 'the focus window dies' => sub {
    my $d = $win{'.b.d'} = Qv::Probe::create($interp, $main, '.b.d');
    Qv::Probe::win_op($d, 'map');
    $w{'.b.d'} = Qv::Probe::ev_widget($interp, $d, 'Qv::Widget');
    Qv::Probe::watch($d);
    focus('.b.d');
    drain();
    is_deeply(seen(sub { Qv::Probe::win_op($d, 'destroy') }), ['FocusOut .b Virtual', 'FocusIn . Inferior'],
              'the toplevel receives a synthesised FocusIn (the dead window hears nothing)');
    is(focus_now(), $w{'.'}, 'and has the focus');
    is(focus('.', '-lastfor'), $w{'.'}, 'it is what the toplevel remembers');
};

subtest 'implicit focus and requests from embedded applications' => sub {
    Qv::Probe::pm_focus_desktop();
    drain();
    focus('.a');
    is_deeply(seen(sub { Qv::Probe::platform_event($win{'.t'}, EnterNotify, 0, NotifyNonlinear, 1) }),
              ['FocusIn .t Virtual', 'FocusIn .t.c Ancestor'],
              'the pointer entering a toplevel that the platform focuses implicitly');
    is(Qv::Probe::grab_info($main)->{implicit}, '.t', 'the implicit focus window');
    is_deeply(seen(sub { Qv::Probe::platform_event($win{'.t'}, LeaveNotify, 0, NotifyNonlinear, 0) }),
              ['FocusOut .t.c Ancestor', 'FocusOut .t Virtual'], 'leaving it gives the implicit focus up');
    is_deeply([@{ Qv::Probe::grab_info($main) }{qw(implicit focus)}], ['', ''], 'nothing is left');
    is_deeply(seen(sub { Qv::Probe::platform_event($win{'.b'}, FocusIn, QV_CLAIM_MODE, 1, 0) }),
              ['FocusIn . Virtual', 'FocusIn .b Ancestor'],
              'a FocusIn with the claim mode is a forced request for that window');
};

subtest 'the command\'s forms and messages' => sub {
    my @errors = (
        [['-displayof', '.a'], 'wrong # args: should be "focus -displayof window"'],
        [['-force', '.a', '.b'], 'wrong # args: should be "focus -force window"'],
        [['-lastfor', '.a'], 'wrong # args: should be "focus -lastfor window"'],
        [['-l', '.a'], 'wrong # args: should be "focus -lastfor window"'],
        [['-bogus', '.a'], 'bad option "-bogus": must be -displayof, -force, or -lastfor'],
        [['-'], 'bad option "-": must be -displayof, -force, or -lastfor'],
    );
    for my $case (@errors) {
        my ($args, $message) = @$case;
        eval { Qv::focus($w{'.'}, @$args) };
        like($@, qr/^\Q$message\E/, "focus @$args");
    }
    is(focus('.', '-d'), $w{'.b'}, 'options match by unique prefix');
    for my $xsub (['GetFocusWin', \&Qv::GetFocusWin], ['GetPointerCoords', \&Qv::GetPointerCoords]) {
        eval { $xsub->[1]->() };
        like($@, qr/^Usage: Qv::$xsub->[0]\(win\)/, "Qv::$xsub->[0] checks its argument count");
    }
};

done_testing();
