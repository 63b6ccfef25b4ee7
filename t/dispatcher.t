# The event dispatcher and the port's message translation: PM input and
# paint messages injected through the platform driver arrive as X events
# with the field rules of this port; generic and window handlers see them
# in the dispatcher's order; queued motion collapses; the restrict
# procedure holds events back.
use strict;
use warnings;
use Test::More;
use FindBin;
use lib "$FindBin::Bin/lib";
use QvTest qw(drain frame_toplevel);
use Qv;
use Qv::Probe;

my $DONT_WAIT = Qv::DONT_WAIT();
my @log;
Qv::Probe::log_to(\@log);
sub op { Qv::Probe::win_op(@_) }
sub info { Qv::Probe::info($_[0]) }
sub kinds { [ map { "$_->{tag}:$_->{type}" } @log ] }

use constant {
    KeyPress => 2, KeyRelease => 3, ButtonPress => 4, ButtonRelease => 5, MotionNotify => 6,
    FocusIn => 9, Expose => 12, ConfigureNotify => 22, ClientMessage => 33,
    ShiftMask => 1, LockMask => 2, ControlMask => 4, Button1Mask => 0x100,
    VK_TAB => 6, VK_BACKTAB => 7, VK_SHIFT => 9, VK_CTRL => 0x0a, VK_CAPSLOCK => 0x0e, VK_SPACE => 0x10,
    VK_F1 => 0x20, VK_F10 => 0x29,
    PRESS => 1, RELEASE => 2, DBLCLK => 3,
    StructureNotifyMask => 1 << 17, SubstructureNotifyMask => 1 << 19, ButtonPressMask => 4,
    KeyPressMask => 1, ExposureMask => 1 << 15,
};

my ($SW, $SH) = Qv::Probe::pm_screen();
my $interp = Qv::Probe::new_interp();
my $main = Qv::Probe::main_window($interp, undef, 'app');
my $win = Qv::Probe::create($interp, $main, '.w');
op($win, 'moveresize', 10, 20, 40, 30);
frame_toplevel($main, 100, 50, 200, 150);
op($win, 'map');
Qv::Probe::generic_add('g');
drain();
@log = ();

# Desktop PM coordinates of the pixel at X position (x, y) inside .w.
sub at { my ($x, $y) = @_; (100 + 10 + $x, $SH - 1 - (50 + 20 + $y)) }
sub input { my @types = @_; my %t = map { $_ => 1 } @types; [ grep { $t{ $_->{type} } } @log ] }

subtest 'pointer coordinates flip with one less' => sub {
    for my $case ([0, 0, 'the top-left pixel'], [39, 29, 'the bottom-right pixel'], [5, 7, 'inside']) {
        my ($x, $y, $name) = @$case;
        @log = ();
        Qv::Probe::pm_pointer(at($x, $y));
        Qv::Probe::pm_button(1, PRESS);
        Qv::Probe::pm_button(1, RELEASE);
        drain();
        my ($press, $release) = @{ input(ButtonPress, ButtonRelease) };
        is_deeply([@$press{qw(window x y x_root y_root)}], ['.w', $x, $y, 110 + $x, 70 + $y], "$name: window and root");
        is($press->{state} & Button1Mask, 0, "$name: a press reports its button up");
        ok($release->{state} & Button1Mask, "$name: a release reports it down");
        is($press->{same_screen}, 1, "$name: same screen");
    }
    @log = ();
    Qv::Probe::pm_pointer(100, $SH - 1 - 50);
    Qv::Probe::pm_button(1, PRESS);
    Qv::Probe::pm_button(1, RELEASE);
    drain();
    my ($press) = @{ input(ButtonPress) };
    is_deeply([@$press{qw(window x y)}], ['.', 0, 0], 'a desktop-level window flips against its own height');
};

subtest 'buttons' => sub {
    Qv::Probe::pm_pointer(at(3, 3));
    for my $case ([1, PRESS, [[ButtonPress, 1]], 'left'],
                  [2, PRESS, [[ButtonPress, 2]], 'PM button 2 is X button 2'],
                  [3, PRESS, [[ButtonPress, 3]], 'PM button 3 is X button 3'],
                  [1, DBLCLK, [[ButtonPress, 1], [ButtonRelease, 1]], 'a double click is a press and a release']) {
        my ($button, $action, $want, $name) = @$case;
        drain();
        @log = ();
        Qv::Probe::pm_button($button, $action);
        drain();
        is_deeply([map { [$_->{type}, $_->{button}] } @{ input(ButtonPress, ButtonRelease) }], $want, $name);
        Qv::Probe::pm_button($button, RELEASE) if $action == PRESS;
    }
    drain();
};

subtest 'motion collapses to its latest position' => sub {
    drain();
    @log = ();
    Qv::Probe::event($win, { type => MotionNotify, x => $_ }, 0) for 1 .. 3;
    drain();
    my @motion = @{ input(MotionNotify) };
    is(scalar @motion, 1, 'three queued motion events, then idle: one event');
    is($motion[0]{x}, 3, 'at the last position');
    @log = ();
    Qv::Probe::pm_pointer(at(4, 6));
    drain();
    is_deeply([map { [@$_{qw(x y is_hint)}] } @{ input(MotionNotify) }], [[4, 6, 0]], 'PM motion, translated');
};

subtest 'keys' => sub {
    is(Qv::Probe::pm_focus($win), 1, 'the window takes the focus');
    drain();
    ok((grep { $_->{type} == FocusIn && $_->{window} eq '.w' } @log), 'FocusIn reaches it');
    my $accels = Qv::Probe::pm_accels();
    my @cases = (
        # [keys to send as [vk, ch, down, repeat]...], type, keycode, chars, state bits set, bits clear, name
        [[[0, ord 'a', 1, 1]], KeyPress, 0x161, 'a', 0, ShiftMask, 'the letter a'],
        [[[0, ord 'a', 1, 3]], KeyPress, 0x161, 'aaa', 0, 0, 'a repeat count of 3'],
        [[[VK_SHIFT, 0, 1, 1]], KeyPress, VK_SHIFT, '', 0, ShiftMask, 'pressing Shift: no ShiftMask'],
        [[[VK_BACKTAB, 0, 1, 1]], KeyPress, VK_TAB, '', ShiftMask, 0, 'Shift+Tab is Tab with ShiftMask'],
        [[[VK_CAPSLOCK, 0, 1, 1]], KeyPress, VK_CAPSLOCK, '', ShiftMask, 0, 'Caps Lock keeps Shift'],
        [[[VK_CAPSLOCK, 0, 0, 1]], KeyRelease, VK_CAPSLOCK, '', ShiftMask, 0, 'Caps Lock up'],
        [[[VK_SHIFT, 0, 0, 1]], KeyRelease, VK_SHIFT, '', ShiftMask, 0, 'releasing Shift: ShiftMask'],
        [[[VK_CTRL, 0, 1, 1], [0, 1, 1, 1], [0, 1, 0, 1]], KeyRelease, 0x161, 'a', ControlMask, 0,
         'Ctrl+A released reports a'],
        [[[VK_CTRL, 0, 0, 1]], KeyRelease, VK_CTRL, '', ControlMask, 0, 'Ctrl up'],
        [[[VK_F1, 0, 1, 1]], KeyPress, VK_F1, '', 0, 0, 'F1 reaches the toolkit'],
        [[[VK_F10, 0, 1, 1]], KeyPress, VK_F10, '', 0, 0, 'F10 too'],
        [[[VK_F10, 0, 0, 1]], KeyRelease, VK_F10, '', 0, 0, 'F10 up'],
        [[[VK_SPACE, ord ' ', 1, 1]], KeyPress, VK_SPACE, ' ', 0, 0, 'and the space bar'],
    );
    for my $case (@cases) {
        my ($keys, $type, $keycode, $chars, $set, $clear, $name) = @$case;
        drain();
        @log = ();
        Qv::Probe::pm_key(@$_) for @$keys;
        drain();
        my $last = (grep { $_->{type} == KeyPress || $_->{type} == KeyRelease } @log)[-1];
        is_deeply([@$last{qw(type keycode chars count window)}], [$type, $keycode, $chars, length $chars, '.w'],
                  "$name: fields");
        is($last->{state} & ($set | $clear), $set, "$name: state");
    }
    is(Qv::Probe::pm_accels(), $accels, 'no key went to PM\'s accelerator actions');
    Qv::Probe::pm_key(VK_SPACE, ord ' ', 0, 1);
    Qv::Probe::pm_key(0, ord 'a', 0, 1);
    drain();
};

subtest 'a repeat count above four characters' => sub {
    for my $case ([4, [4]], [5, [4, 1]], [10, [4, 4, 2]], [255, [(4) x 63, 3]]) {
        my ($repeat, $counts) = @$case;
        drain();
        @log = ();
        Qv::Probe::pm_key(0, ord 'z', 1, $repeat);
        drain();
        my @keys = grep { $_->{type} == KeyPress } @log;
        is_deeply([map { $_->{count} } @keys], $counts, "repeat $repeat is split");
        is(join('', map { $_->{chars} } @keys), 'z' x $repeat, "repeat $repeat: every character once");
    }
    Qv::Probe::pm_key(0, ord 'z', 0, 1);
    drain();
};

subtest 'exposures' => sub {
    for my $case ([[5, 30 - 10, 15, 30], [5, 0, 10, 10], 'touching the top edge: y 0'],
                  [[0, 0, 40, 5], [0, 25, 40, 5], 'the bottom rows'],
                  [[0, 0, 40, 30], [0, 0, 40, 30], 'the whole window']) {
        my ($pmRect, $want, $name) = @$case;
        drain();
        @log = ();
        Qv::Probe::pm_invalidate($win, @$pmRect);
        drain();
        my ($e) = @{ input(Expose) };
        is_deeply([@$e{qw(x y width height count)}], [@$want, 0], $name);
    }
};

subtest 'dispatch order and handlers' => sub {
    my $h = Qv::Probe::create($interp, $main, '.h');
    op($h, 'exist');
    Qv::Probe::generic_delete('g');
    Qv::Probe::handler_add($h, ButtonPressMask, 'first');
    Qv::Probe::handler_add($h, ButtonPressMask, 'second');
    Qv::Probe::handler_add($h, ButtonPressMask, 'third');
    my $press = sub { @log = (); Qv::Probe::event($h, { type => ButtonPress, button => 1 }, 0, 'handle') };
    $press->();
    is_deeply(kinds(), ['first:4', 'second:4', 'third:4'], 'window handlers in creation order');
    Qv::Probe::handler_add($h, KeyPressMask, 'second');
    $press->();
    is_deeply(kinds(), ['first:4', 'third:4'], 'the same procedure and data again: one handler, the new mask');
    Qv::Probe::handler_add($h, ButtonPressMask, 'second');
    Qv::Probe::handler_add($h, ButtonPressMask, 'first', 'delete:second');
    $press->();
    is_deeply(kinds(), ['first:4', 'third:4'], 'a handler that deletes the next one: it is not called');
    Qv::Probe::generic_add('gen', 'done');
    $press->();
    is_deeply(kinds(), ['gen:4'], 'a generic handler that answers 1 hides the event');
    Qv::Probe::generic_delete('gen');
    Qv::Probe::generic_add('g');
    Qv::Probe::handler_add($h, ButtonPressMask, 'first', 'destroy');
    $press->();
    is_deeply([grep { $_->{tag} ne 'g' } @log]->[0]{tag}, 'first', 'the destroying handler ran');
    ok(!(grep { $_->{tag} eq 'third' } @log), 'handlers after a destroyed window are not called');
    Qv::Probe::handlers_forget();
    Qv::Probe::generic_add('g');
};

subtest 'structure and substructure' => sub {
    my $parent = Qv::Probe::create($interp, $main, '.sp');
    my $child = Qv::Probe::create($interp, $main, '.sp.c');
    op($_, 'exist') for $parent, $child;
    Qv::Probe::handler_add($parent, StructureNotifyMask, 'structure');
    Qv::Probe::handler_add($parent, SubstructureNotifyMask, 'substructure');
    @log = ();
    Qv::Probe::event($parent, { type => ConfigureNotify, about => $child }, 0, 'handle');
    is_deeply([grep { !/^g:/ } @{ kinds() }], ['substructure:22'], 'about a child: only the substructure handler');
    @log = ();
    Qv::Probe::event($parent, { type => ConfigureNotify }, 0, 'handle');
    is_deeply([grep { !/^g:/ } @{ kinds() }], ['structure:22'], 'about itself: the structure handler');
    Qv::Probe::handlers_forget();
    Qv::Probe::generic_add('g');
    op($parent, 'destroy');
};

subtest 'the queue: motion, exposures and other events' => sub {
    my $q = sub { my ($type, %f) = @_; Qv::Probe::event($win, { type => $type, %f }, 0) };
    drain();
    @log = ();
    $q->(MotionNotify, x => 1);
    $q->(MotionNotify, x => 2);
    $q->(Expose, width => 3, height => 3);
    drain();
    is_deeply([map { $_->{type} } @log], [Expose, MotionNotify], 'an exposure overtakes pending motion');
    is($log[1]{x}, 2, 'which holds the latest position');
    @log = ();
    $q->(MotionNotify, x => 4);
    $q->(ButtonPress, button => 1);
    drain();
    is_deeply([map { $_->{type} } @log], [MotionNotify, ButtonPress], 'other events flush it first');
    @log = ();
    $q->(ClientMessage, message_type => 99, l0 => 7);
    drain();
    is_deeply([map { [$_->{type}, $_->{message_type}, $_->{l0}, $_->{format}] } @log], [[ClientMessage, 99, 7, 32]],
              'a client message reaches the generic handlers');
};

subtest 'the restrict procedure' => sub {
    drain();
    @log = ();
    Qv::Probe::restrict(0);
    my $ran = 0;
    Qv::after(0, sub { $ran++ });
    Qv::Probe::event($win, { type => ButtonPress, button => 1 }, 0);
    Qv::DoOneEvent($DONT_WAIT) for 1 .. 5;
    is(scalar @log, 0, 'deferred: the window event stays queued');
    is($ran, 1, 'while timers go on');
    Qv::Probe::restrict(1);
    drain();
    is(scalar @log, 1, 'processed once the procedure allows it');
    @log = ();
    Qv::Probe::restrict(2);
    Qv::Probe::event($win, { type => ButtonPress, button => 1 }, 0);
    drain();
    Qv::Probe::restrict(undef);
    drain();
    is(scalar @log, 0, 'discarded for good');
};

subtest 'event times' => sub {
    Qv::Probe::event($win, { type => ButtonPress, button => 1, time => 4242 }, 0, 'handle');
    is(Qv::Probe::current_time($win), 4242, 'the last input event\'s time outside a dispatch');
};

Qv::Probe::handlers_forget();
done_testing();
