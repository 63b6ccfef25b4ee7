# Events in Perl: event objects and their fields by letter, the action of
# bindings made from Perl ($Qv::widget and $Qv::event during the call,
# "Qv::Ev" arguments, statuses), client messages to per-widget callbacks,
# the close request, generic handlers seeing injected PM input, and
# geometry managed by Perl methods.
use strict;
use warnings;
use Test::More;
use POSIX ();
use FindBin;
use lib "$FindBin::Bin/lib";
use QvTest qw(drain fails_with frame_toplevel);
use Qv;
use Qv::Probe;

sub op { Qv::Probe::win_op(@_) }
sub Ev { my ($v) = @_; ref $v eq 'ARRAY' ? bless($v, 'Qv::Ev') : bless(\$v, 'Qv::Ev') }

use constant {
    KeyPress => 2, ButtonPress => 4, MotionNotify => 6, FocusIn => 9, Expose => 12, ConfigureNotify => 22,
    ClientMessage => 33, ShiftMask => 1, ControlMask => 4, PRESS => 1, RELEASE => 2,
};

# Widgets of this test: Perl methods for the geometry calls, and a log.
my @calls;
package Test::W {
    our @ISA = ('Qv::Widget');
    sub SlaveGeometryRequest {
        my ($m, $s) = @_;
        push @calls, ['request', $m, $s, $Qv::widget];
        die "refused\n" if $s->{refuse};
    }
    sub LostSlave { my ($m, $s) = @_; push @calls, ['lost', $m, $s] }
    sub echo { my ($w, @args) = @_; push @calls, ['echo', $w, @args]; }
}
my @bgerrors;
{ no warnings 'redefine'; *Qv::Error = sub { push @bgerrors, [@_] }; }

my ($SW, $SH) = Qv::Probe::pm_screen();
my $interp = Qv::Probe::new_interp();
my $main = Qv::Probe::main_window($interp, undef, 'events');
my $win = Qv::Probe::create($interp, $main, '.w');
op($win, 'moveresize', 10, 20, 40, 30);
frame_toplevel($main, 100, 50, 200, 150);
op($win, 'map');
my $mainWidget = Qv::Probe::ev_widget($interp, $main, 'Test::W');
my $widget = Qv::Probe::ev_widget($interp, $win, 'Test::W');
drain();

# Fires the binding action on an event of .w; returns status and result.
sub fire {
    my ($cb, $fields, $keysym) = @_;
    Qv::Probe::fire($interp, $win, Qv::Callback->new($cb), $fields, $keysym // 0);
}
# The event object a binding on this event sees.
sub event_of { my ($fields, $keysym) = @_; my $e; fire(sub { $e = $Qv::event }, $fields, $keysym); $e }

subtest 'a binding callback' => sub {
    local $Qv::widget = 'before';
    local $Qv::event = 'before';
    my @seen;
    my ($status) = fire(sub { @seen = (@_, $Qv::widget, $Qv::event) }, { type => ButtonPress, x => 3, y => 4 });
    is($status, 0, 'status 0');
    is(scalar @seen, 3, 'the callback gets one argument');
    is($seen[0], $widget, 'the widget first');
    is($seen[1], $widget, '$Qv::widget is the widget during the call');
    isa_ok($seen[2], 'XEvent', '$Qv::event');
    is("$Qv::widget $Qv::event", 'before before', 'both are restored afterwards');
    is($widget->{_XEvent_}, $seen[2], 'the widget keeps the event object');

    my @args;
    fire([sub { @args = @_ }, Ev('x'), Ev('y'), 'plain', Ev('%x,%y'), Ev('at %@ 100%'), Ev(undef)],
         { type => ButtonPress, x => 10, y => 20 });
    is_deeply(\@args, [$widget, 10, 20, 'plain', '10,20', 'at @10,20 100', undef],
              'fields, texts with %-letters (a final % dropped), undef');
    @args = ();
    fire([sub { @args = @_ }, Ev([sub { ("n$_[1]", 'm') }, Ev('b')])], { type => ButtonPress, button => 3 });
    is_deeply(\@args, [$widget, 'n3', 'm'], 'a nested callback: its results become arguments');
    @calls = ();
    fire(['echo', Ev('b')], { type => ButtonPress, button => 2 });
    is_deeply(\@calls, [['echo', $widget, 2]], 'a method name: called on the widget');

    for my $case ([sub { die "oops\n" }, 1, "oops\n", 'an error: status 1 and its text'],
                  [sub { die "_QV_BREAK_\n" }, 3, undef, 'a break: status 3'],
                  [[sub { 1 }, Ev([sub { die "inner\n" }])], 1, "inner\n", 'a failing nested callback']) {
        my ($cb, $want, $text, $name) = @$case;
        my ($status, $result) = fire($cb, { type => ButtonPress });
        is($status, $want, $name);
        is($result, $text, "$name: result") if defined $text;
    }
    my ($status2) = Qv::Probe::fire($interp, $win, Qv::Callback->new(sub { fail('no window: not called') }),
                                    { type => ButtonPress }, 0, 1);
    is($status2, 0, 'without a window nothing is called');
};

subtest 'event fields by letter' => sub {
    my $atom = Qv::Probe::atom($main, 'QV_TEST_MESSAGE');
    my @cases = (
        # [event fields, keysym, [letter, expected]...]
        [{ type => ButtonPress, serial => 77, x => 3, y => 4, x_root => 113, y_root => 74, state => 5, button => 2,
           time => 1234, send_event => 1 }, 0,
         ['#', 77], ['b', 2], ['k', 2], ['x', 3], ['y', 4], ['X', 113], ['Y', 74], ['t', 1234], ['E', 1],
         ['s', 'Control-Shift-'], ['T', 'ButtonPress'], ['@', '@3,4'], ['xy', '@3,4'], ['A', undef], ['K', undef],
         ['c', 0], ['Q', undef], ['m', 'NotifyNormal']],
        [{ type => KeyPress, keycode => 0x161, chars => 'a', state => 0x108 }, 0x61,
         ['A', 'a'], ['K', 'a'], ['N', 0x61], ['k', 0x161], ['s', 'B1-Mod1-'], ['T', 'KeyPress']],
        [{ type => KeyPress, keycode => 0x2b }, 0xffc9, ['K', 'L2'], ['A', ''], ['N', 0xffc9]], # F12 prints as L2
        [{ type => Expose, x => 1, y => 2, width => 30, height => 40, count => 3 }, 0,
         ['x', 1], ['y', 2], ['w', 30], ['h', 40], ['c', 3], ['t', 0], ['X', 0]],
        [{ type => ConfigureNotify, x => 5, y => 6, width => 7, height => 8, border_width => 2 }, 0,
         ['x', 5], ['w', 7], ['h', 8], ['B', 2], ['T', 'ConfigureNotify']],
        [{ type => FocusIn, mode => 1, detail => 3 }, 0, ['m', 'NotifyGrab'], ['d', 'NotifyNonlinear'], ['s', 0]],
        [{ type => ClientMessage, message_type => $atom, format => 8, data => 'hello' }, 0,
         ['d', 'QV_TEST_MESSAGE'], ['f', 8], ['A', "hello" . ("\0" x 15)], ['T', 'ClientMessage']],
    );
    for my $case (@cases) {
        my ($fields, $keysym, @letters) = @$case;
        my $e = event_of($fields, $keysym);
        for my $l (@letters) {
            my ($letter, $want) = @$l;
            is($e->Info($letter), $want, "type $fields->{type}: field $letter");
        }
    }
    my $e = event_of({ type => ButtonPress, state => 5, button => 1 });
    my $s = $e->Info('s');
    ok($s eq 'Control-Shift-' && $s == 5, 'the state is its names and its number at once');
    my $d = event_of({ type => ClientMessage, message_type => $atom })->Info('d');
    ok($d eq 'QV_TEST_MESSAGE' && $d == $atom, 'an atom field is its name and its number');
    is($e->Info('W'), $widget, 'W: the widget of the window');
    isa_ok($e->Info('R'), 'Window', 'R: a root without widget');
    isa_ok($e->Info('D'), 'DisplayPtr', 'D');
    is(XEvent::Info($e, 'b'), 1, 'XEvent::Info as a sub');
};

subtest 'kept event objects' => sub {
    my $gone = Qv::Probe::create($interp, $main, '.gone');
    op($gone, 'map');
    Qv::Probe::ev_widget($interp, $gone, 'Test::W');
    my $e;
    Qv::Probe::fire($interp, $gone, Qv::Callback->new(sub { $e = $Qv::event }), { type => ButtonPress, x => 9 }, 0);
    is(ref $e->Info('W'), 'Test::W', 'while the window lives: its widget');
    op($gone, 'destroy');
    drain();
    isa_ok($e->Info('W'), 'Window', 'after the window is gone: only its id');
    is($e->Info('x'), 9, 'the copied fields stay readable');
    fails_with(sub { ${$e} = 'x' x length ${$e} }, qr/read-only/, 'the bytes are read-only');
    my $long = Qv::Probe::create($interp, $main, '.' . ('l' x 300));
    op($long, 'map');
    my $longWidget = Qv::Probe::ev_widget($interp, $long, 'Test::W');
    my $le;
    Qv::Probe::fire($interp, $long, Qv::Callback->new(sub { $le = $Qv::event }), { type => ButtonPress }, 0);
    is($le->Info('W'), $longWidget, 'a path name longer than any scratch buffer still names its widget');
    fails_with(sub { XEvent::Info($e) }, qr/^Usage: XEvent::Info\(obj,s\)/, 'XEvent::Info takes two arguments');
    fails_with(sub { XEvent::Info('nothing', 'x') }, qr/^obj is not an XEvent/, 'a string is no event object');
    fails_with(sub { XEvent::Info(bless(\my $s, 'XEvent'), 'x') }, qr/^obj is not an XEvent/,
               'nor is an object of the wrong size');
};

subtest 'generic handlers see injected input' => sub {
    my @seen;
    # Button 1 answers 0, button 2 dies, button 3 answers 1.
    Qv::CreateGenericHandler($widget, sub {
        my $e = $Qv::event;
        return 0 unless $e->Info('T') eq 'ButtonPress';
        push @seen, [$Qv::widget, $e->Info('b'), $e->Info('x'), $e->Info('y'), ref $_[-2], $_[-1]];
        die "generic broke\n" if $e->Info('b') == 2;
        return $e->Info('b') == 3 ? 1 : 0;
    });
    Qv::Probe::log_to(\my @log);
    Qv::Probe::handler_add($win, 4, 'h');
    drain();
    Qv::Probe::pm_pointer(100 + 10 + 5, $SH - 1 - (50 + 20 + 7));
    for my $case ([1, 1, undef, 'a handler that answers 0 lets the event go on'],
                  [2, 1, qr/^generic broke/, 'one that dies is a background error and the event goes on'],
                  [3, 0, undef, 'one that answers 1 hides the event from the rest']) {
        my ($button, $reached, $error, $name) = @$case;
        @seen = @log = @bgerrors = ();
        Qv::Probe::pm_button($button, PRESS);
        Qv::Probe::pm_button($button, RELEASE);
        drain();
        is_deeply($seen[0], [$widget, $button, 5, 7, 'XEvent', $widget], "button $button: widget, event, position");
        is(scalar(grep { $_->{tag} eq 'h' && $_->{type} == ButtonPress } @log), $reached, $name);
        next unless $error;
        like($bgerrors[0][1] // '', $error, "button $button: the error's text");
        like(join("\n", @{ $bgerrors[0] }), qr/Generic Event/, "button $button: labelled \"Generic Event\"");
    }
    Qv::Probe::handlers_forget();
    Qv::Probe::log_to(undef);
    fails_with(sub { Qv::CreateGenericHandler($widget) }, qr/^Usage/, 'one argument');
    fails_with(sub { Qv::CreateGenericHandler('nothing', sub {}) }, qr/^Not a widget nothing/, 'no widget');
};

subtest 'client messages' => sub {
    my $ping = Qv::Probe::atom($main, 'QV_PING');
    my $other = Qv::Probe::atom($main, 'QV_OTHER');
    is($widget->BindClientMessage(), $widget, 'no table yet: the widget');
    is($widget->BindClientMessage('QV_PING'), $widget, 'no callback: the widget');
    my @got;
    is($widget->BindClientMessage('QV_PING', sub { push @got, ['ping', @_, $Qv::widget, $Qv::event->Info('d')] }),
       $widget, 'storing returns the widget');
    is(ref $widget->BindClientMessage(), 'HASH', 'the table');
    is_deeply([keys %{ $widget->BindClientMessage() }], ['QV_PING'], 'holds the atom name');
    isa_ok($widget->BindClientMessage('QV_PING'), 'Qv::Callback', 'an atom\'s callback');
    Qv::Probe::dispatch($win, { type => ClientMessage, message_type => $ping, format => 32 });
    is_deeply(\@got, [['ping', $widget, $widget, 'QV_PING']], 'the atom\'s callback runs with the widget');
    @got = ();
    Qv::Probe::dispatch($win, { type => ClientMessage, message_type => $other });
    is_deeply(\@got, [], 'another atom without "any": nothing');
    $widget->BindClientMessage('any', sub { push @got, ['any', $Qv::event->Info('d')] });
    Qv::Probe::dispatch($win, { type => ClientMessage, message_type => $other });
    is_deeply(\@got, [['any', 'QV_OTHER']], '"any" catches the rest');
    @got = ();
    my $bare = Qv::Probe::create($interp, $main, '.bare');
    op($bare, 'map');
    $mainWidget->BindClientMessage('QV_PING', sub { push @got, ['main', $Qv::widget, ref $Qv::event->Info('W')] });
    Qv::Probe::dispatch($bare, { type => ClientMessage, message_type => $ping });
    is_deeply(\@got, [['main', $mainWidget, 'Window']], 'a window without widget: the main window\'s table');
    @got = ();
    $widget->BindClientMessage('WM_PROTOCOLS', sub { push @got, ['protocols'] });
    Qv::Probe::dispatch($win, { type => ClientMessage, message_type => Qv::Probe::atom($main, 'WM_PROTOCOLS') });
    is_deeply(\@got, [], 'protocol messages belong to the window manager');
    @bgerrors = ();
    $widget->BindClientMessage('QV_PING', sub { die "no pong\n" });
    Qv::Probe::dispatch($win, { type => ClientMessage, message_type => $ping });
    drain();
    like(join("\n", @{ $bgerrors[0] // [] }), qr/no pong.*ClientMessage handler/s,
         'an error is a background error "ClientMessage handler"');
    fails_with(sub { Qv::Widget::BindClientMessage() }, qr/^Usage: \$w->BindClientMessage\(atom,callback\)/,
               'no arguments');
};

subtest 'the close request' => sub {
    my @seen;
    Qv::CreateGenericHandler($widget, sub {
        my $e = $Qv::event;
        push @seen, [$e->Info('W'), $e->Info('d'), $e->Info('f'), unpack('l!', $e->Info('A'))]
            if $e->Info('T') eq 'ClientMessage';
        0;
    });
    Qv::Probe::pm_close($win);
    drain();
    is_deeply(\@seen, [[$widget, 'WM_PROTOCOLS', 32, Qv::Probe::atom($main, 'WM_DELETE_WINDOW')]],
              'WM_CLOSE arrives as WM_PROTOCOLS with WM_DELETE_WINDOW');
};

subtest 'geometry managed in Perl' => sub {
    my $m = Qv::Probe::create($interp, $main, '.m');
    my $s = Qv::Probe::create_child($interp, $m, 's');
    my $m2 = Qv::Probe::create($interp, $main, '.m2');
    my ($mw, $sw, $m2w) = map { Qv::Probe::ev_widget($interp, $_, 'Test::W') } $m, $s, $m2;
    @calls = ();
    $mw->ManageGeometry($sw);
    op($s, 'request', 30, 40);
    is_deeply(\@calls, [], 'a request waits for the idle pass (the widget that asked still uses its record)');
    op($s, 'request', 32, 42);
    drain();
    is_deeply(\@calls, [['request', $mw, $sw, $mw]],
              '... then one call answers both, the master\'s method with $Qv::widget the master');
    $mw->{_ManageGeometry_} = 12345;
    $mw->ManageGeometry($sw);
    @calls = ();
    op($s, 'request', 31, 41);
    drain();
    is(scalar @calls, 1, 'a scribbled manager entry is not used');
    $sw->{refuse} = 1;
    @bgerrors = ();
    ok(eval { op($s, 'request', 1, 1); 1 }, 'an error in the method does not leave the manager that asked');
    drain();
    like(join("\n", @{ $bgerrors[0] // [] }), qr/refused.*SlaveGeometryRequest/s,
         '... it is a background error, labelled with the method');
    delete $sw->{refuse};
    @calls = ();
    $m2w->ManageGeometry($sw);
    is_deeply($calls[0], ['lost', $mw, $sw], 'another master: the first one loses the slave');
    my $x = Qv::Probe::create($interp, $main, '.x');
    my $xw = Qv::Probe::ev_widget($interp, $x, 'Test::W');
    $m2w->ManageGeometry($xw);
    $mw->{_ManageGeometry_} = $m2w->{_ManageGeometry_};
    $mw->ManageGeometry($xw);
    is_deeply($calls[-1], ['lost', $m2w, $xw], 'a manager entry copied from another master is not used');
    @calls = ();
    op($m, 'destroy');
    op($x, 'request', 5, 5);
    drain();
    is_deeply(\@calls, [], 'once the master is gone its manager does nothing');
    my $y = Qv::Probe::create($interp, $main, '.y');
    my $yw = Qv::Probe::ev_widget($interp, $y, 'Test::W');
    $m2w->ManageGeometry($yw);
    @calls = ();
    op($y, 'request', 6, 6);
    op($y, 'destroy');
    drain();
    is_deeply([grep { $_->[0] eq 'request' } @calls], [], 'a slave destroyed before the idle pass is not asked about');
    fails_with(sub { $m2w->ManageGeometry() }, qr/^usage \$master->ManageGeometry\(\$slave\)/, 'usage');
    fails_with(sub { Qv::Widget::ManageGeometry('x', $sw) }, qr/^Not a \(master\) widget x/, 'no master');
    fails_with(sub { $m2w->ManageGeometry('y') }, qr/^Not a \(slave\) widget y/, 'no slave');
};

# A manager in Perl that destroys the slave from its size request: the
# widget that asked goes on after asking, so the method runs at idle.
subtest 'a Perl manager destroys the slave from its request' => sub {
    no warnings 'redefine';
    local *Test::W::SlaveGeometryRequest = sub { push @calls, ['request']; $_[1]->destroy };
    for my $case (['Button', -text => 'a longer text'], ['Label', -text => 'a longer text'],
                  ['Message', -text => 'a longer text'], ['Frame', -width => 90]) {
        my ($class, @options) = @$case;
        my $owner = Qv::MainWindow->new;
        my $w = $owner->$class;
        my $boss = bless $owner->Frame, 'Test::W';
        $boss->ManageGeometry($w);
        drain();
        @calls = ();
        ok(eval { $w->configure(@options); 1 }, "$class: the configure that asks returns") or diag $@;
        drain();
        ok(!$w->IsWidget && @calls == 1, "$class: the method destroyed it at idle");
        $owner->destroy;
    }
};

subtest 'the stream of a file handle' => sub {
    open(my $in, '<', $0) or die $!;
    open(my $out, '>', \my $buffer) or die $!;
    is_deeply([Qv::Probe::file_of($interp, $in, 0)], [0, fileno $in], 'a handle read from: its input stream');
    is_deeply([Qv::Probe::file_of($interp, \*STDOUT, 1)], [0, 1], 'STDOUT for writing');
    is_deeply([Qv::Probe::file_of($interp, $in, 1)], [1, "Cannot get file from $in"], 'no output stream');
    is_deeply([Qv::Probe::file_of($interp, $out, 1)], [1, "Cannot get file from $out"],
              'an in-memory handle has none');
};

# A method that dies while a geometry manager lays out (grid asking for the
# main window's size, whose manager is written in Perl) leaves neither the
# layout nor the process broken: it ran in a child, as a crash would end it.
subtest 'a die in a Perl manager asked during a layout' => sub {
    my $pid = fork // die "fork: $!";
    if ($pid == 0) {
        alarm 10;
        no warnings qw(redefine once);
        local *Qv::Widget::SlaveGeometryRequest = sub { die "no room\n" };
        local *Qv::Widget::LostSlave = sub { };
        local *Qv::Error = sub { };
        my $m = Qv::MainWindow->new;
        my $f = $m->Frame(-width => 50, -height => 50);
        Qv::grid($f);
        $m->Frame->ManageGeometry($m);
        for my $width (60, 70, 80) {
            $f->configure(-width => $width);
            eval { Qv::DoOneEvent(Qv::DONT_WAIT()) } for 1 .. 3;
        }
        $m->destroy;
        POSIX::_exit(0);
    }
    waitpid($pid, 0);
    is($?, 0, 'the child ended normally');
};

done_testing();
