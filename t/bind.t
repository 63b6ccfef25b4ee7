# Bindings and virtual events from Perl: the bind command (patterns parsed
# and printed, their errors, reading and deleting bindings), matching by
# specificity, double clicks in and out of 5 px and 500 ms, binding tags in
# order with break and continue, errors of bound callbacks, virtual events
# with the event command (add, delete, info, generate and its options), the
# physical path through the platform driver, PassEvent, and callbacks
# within callbacks (nested generates, error information of caught failures).
use strict;
use warnings;
use Test::More;
use FindBin;
use lib "$FindBin::Bin/lib";
use QvTest qw(drain error_of frame_toplevel);
use B ();
use Qv;
use Qv::Probe;

sub op { Qv::Probe::win_op(@_) }

use constant { PRESS => 1, RELEASE => 2 };

my @bgerrors;
{ no warnings 'redefine'; *Qv::Error = sub { push @bgerrors, [@_] }; }

my ($SW, $SH) = Qv::Probe::pm_screen();
my $interp = Qv::Probe::new_interp();
my $main = Qv::Probe::main_window($interp, undef, 'bind');
my $win = Qv::Probe::create($interp, $main, '.w');
op($win, 'moveresize', 10, 20, 40, 30);
op($win, 'class', 'Thing');
my $other = Qv::Probe::create($interp, $main, '.v');
op($other, 'moveresize', 60, 20, 40, 30);
frame_toplevel($main, 100, 50, 200, 150);
op($_, 'map') for $win, $other;
my $top = Qv::Probe::ev_widget($interp, $main, 'Test::B');
my $w = Qv::Probe::ev_widget($interp, $win, 'Test::B');
my $v = Qv::Probe::ev_widget($interp, $other, 'Test::B');
drain();
# key events go to the focus window
Qv::Probe::pm_focus($main);
drain();
Qv::focus($w);
drain();

my @log;
Qv::Probe::bind_log_to(\@log);
sub logger { my ($tag, @fields) = @_; sub { push @log, $tag } }
sub gen { my ($widget, @args) = @_; Qv::event($widget, 'generate', @args) }
sub fired { my ($code) = @_; @log = (); $code->(); drain(); [@log] }

subtest 'patterns print as they were meant' => sub {
    my @cases = (
        # [pattern, printed]
        ['x', 'x'], ['ab', 'ab'], ['<Key-less>', '<Key-less>'], ['<less>', '<Key-less>'], ['<KeyPress-a>', 'a'],
        ['<1>', '<Button-1>'], ['<Key-1>', '1'], ['<Control-M>', '<Control-Key-M>'],
        ['<Double-Button-1>', '<Double-Button-1>'], ['<Triple-1>', '<Triple-Button-1>'],
        ['<Double-Control-ButtonRelease-2>', '<Double-Control-ButtonRelease-2>'],
        ['<M-Alt-x>', '<Meta-Alt-Key-x>'], ['<Command-a>', '<Mod1-Key-a>'], ['<Option-M2-b>', '<Mod2-Key-b>'],
        ['<Lock-Shift-Control-a>', '<Control-Shift-Lock-Key-a>'], ['<B1-Motion>', '<B1-Motion>'],
        ['<Any-Enter>', '<Enter>'], ['<<Paste>>', '<<Paste>>'], [' <space> ', '<Key-space>'],
        ['<Configure>', '<Configure>'], ['<Button1-Button3-ButtonPress>', '<B1-B3-Button>'],
        ['a' x 40, 'a' x 30],   # at most 30 patterns a sequence
    );
    my $i = 0;
    for my $case (@cases) {
        my ($pattern, $printed) = @$case;
        my $tag = 'print' . $i++;
        Qv::bind($w, $tag, $pattern, sub { });
        is_deeply([Qv::bind($w, $tag)], [$printed], "'$pattern' prints as '$printed'");
    }
    Qv::bind($w, 'list', $_, sub { }) for '<1>', 'q', '<Enter>';
    is_deeply([Qv::bind($w, 'list')], ['<Enter>', 'q', '<Button-1>'], 'an object lists its bindings newest first');
};

subtest 'pattern and command errors' => sub {
    my @cases = (
        ["\x01", 'bad ASCII character 0x1'],
        ['<<>>', 'virtual event "<<>>" is badly formed'],
        ['<<Paste>', 'missing ">" in virtual binding'],
        ['<Motion-1>', 'specified button "1" for non-button event'],
        ['<Enter-a>', 'specified keysym "a" for non-key event'],
        ['<Foo>', 'bad event type or keysym "Foo"'],
        ['<Control->', 'no event type or button # or keysym'],
        ['<a b>', 'extra characters after detail in binding'],
        ['<a', 'missing ">" in binding'],
        ['', 'no events specified in binding'],
        ['<<A>> a', 'virtual events may not be composed'],
        ['<' . ('y' x 100) . '>', 'bad event type or keysym "' . ('y' x 47) . '"'],  # a field is cut at 47
    );
    for my $case (@cases) {
        my ($pattern, $message) = @$case;
        like(error_of(sub { Qv::bind($w, 'errors', $pattern, sub { }) }) // '', qr/^\Q$message\E/,
             "'$pattern': $message");
    }
    is_deeply([Qv::bind($w, 'errors')], [], 'failed bindings leave nothing behind');
    like(error_of(sub { Qv::bind($w, '<1>', 'a', 'b') }) // '',
         qr/^\Qwrong # args: should be "bind window ?pattern? ?command?"\E/, 'too many words');
    like(error_of(sub { Qv::bind($w, '.nope', '<1>', sub { }) }) // '', qr/^bad window path name "\.nope"/,
         'an unknown window');
};

subtest 'reading, replacing and deleting bindings' => sub {
    my $cb = sub { push @log, 'first' };
    Qv::bind($w, '<Key-r>', $cb);
    my $got = Qv::bind($w, '<Key-r>');
    isa_ok($got, 'Qv::Callback', 'the bound callback');
    is(Qv::bind($w, '<Key-s>') // '', '', 'no binding: empty');
    is(Qv::bind($w, '<Bogus>') // '', '', 'a bad pattern: empty, no error');
    Qv::bind($w, '<Key-r>', sub { push @log, 'second' });
    is_deeply(fired(sub { gen($w, '<Key-r>') }), ['second'], 'a new command replaces the old');
    Qv::bind($w, '<Key-r>', '+');
    Qv::bind($w, '<Key-r>', '');
    is_deeply(fired(sub { gen($w, '<Key-r>') }), [], 'an empty command deletes the binding');
    is(error_of(sub { Qv::bind($w, '<Key-r>', '') }), undef, 'deleting what is not there is no error');
    is(error_of(sub { Qv::bind($w, '<Nonsense>', '') }), undef, '... nor is deleting a bad pattern');
    ok(!grep({ $_ eq '<Key-r>' } Qv::bind($w)), 'the binding is gone from the list');
};

subtest 'the most specific binding wins' => sub {
    Qv::bind($w, 'Spec', '<Button-1>', logger('plain'));
    Qv::bind($w, 'Spec', '<Control-Button-1>', logger('control'));
    Qv::bind($w, 'Spec', '<Key>', logger('any key'));
    Qv::bind($w, 'Spec', '<Key-a>', logger('a'));
    Qv::bind($w, 'Spec', 'aD', logger('aD'));
    my $t = 10_000;
    my @cases = (
        # [events to generate, expected log, name]
        [[['<ButtonPress-1>', -state => 4]], ['control'], 'Control-click: <Control-Button-1>'],
        [[['<ButtonPress-1>', -state => 5]], ['control'], 'Control-Shift-click: still <Control-Button-1>'],
        [[['<ButtonPress-1>', -state => 0]], ['plain'], 'a plain click: <Button-1>'],
        [[['<Key-b>']], ['any key'], 'b: <Key>'],
        [[['<Key-a>']], ['a'], 'a: <Key-a> beats <Key>'],
        [[['<Key-a>'], ['<Key-Shift_L>'], ['<Key-D>']], ['a', 'any key', 'aD'], 'a Shift between a and D'],
    );
    op($win, 'class', 'Spec');
    for my $case (@cases) {
        my ($events, $want, $name) = @$case;
        is_deeply(fired(sub { gen($w, @$_, -time => $t += 1000) for @$events }), $want, $name);
    }
    op($win, 'class', 'Thing');
};

subtest 'double and triple clicks' => sub {
    Qv::bind($w, '<Button-1>', logger('single'));
    Qv::bind($w, '<Double-Button-1>', logger('double'));
    Qv::bind($w, '<Triple-Button-1>', logger('triple'));
    my $t = 100_000;
    my $click = sub {
        my ($dt, $x, $y) = @_;
        $t += $dt;
        gen($w, '<ButtonPress-1>', -time => $t, -x => $x // 5, -y => $y // 5);
        gen($w, '<ButtonRelease-1>', -time => $t + 10, -x => $x // 5, -y => $y // 5);
    };
    my @cases = (
        # [clicks as [time step, x, y], log, name]
        [[[5000], [200]], ['single', 'double'], 'two clicks 200 ms apart'],
        [[[5000], [500, 10, 10]], ['single', 'double'], '500 ms and 5 px still count'],
        [[[5000], [600]], ['single', 'single'], '600 ms apart: no double'],
        [[[5000], [100, 11, 5]], ['single', 'single'], '6 px apart: no double'],
        [[[5000], [100], [100]], ['single', 'double', 'triple'], 'a third click: <Triple> beats <Double>'],
    );
    for my $case (@cases) {
        my ($clicks, $want, $name) = @$case;
        is_deeply(fired(sub { $click->(@$_) for @$clicks }), $want, $name);
    }
    is_deeply(fired(sub { $click->(5000); gen($w, '<Key-x>', -time => $t + 20); $click->(100) }),
              ['single', 'single'], 'a key between the clicks breaks the double');
    is_deeply(fired(sub { $click->(5000); gen($w, '<Key-Shift_L>', -time => $t + 20); $click->(100) }),
              ['single', 'double'], '... unless it is a modifier key');
    Qv::bind($w, $_, '') for '<Button-1>', '<Double-Button-1>', '<Triple-Button-1>';
};

subtest 'the event ring' => sub {
    Qv::bind($w, '<Double-Key-x>', logger('double x'));
    Qv::bind($w, '<Double-Key-Shift_L>', logger('double shift'));
    my $t = 200_000;
    my $strokes = sub { my ($key) = @_; gen($w, "<$_-$key>", -time => $t += 20) for qw(KeyPress KeyRelease KeyPress) };
    is_deeply(fired(sub { $strokes->('x') }), ['double x'], 'x pressed twice: a double');
    is_deeply(fired(sub { $strokes->('Shift_L') }), [], 'a held modifier repeating is one press');
    Qv::bind($w, $_, '') for '<Double-Key-x>', '<Double-Key-Shift_L>';

    Qv::bind($w, '<Motion>', sub { push @log, $Qv::event->Info('x') });
    is_deeply(fired(sub { gen($w, '<Motion>', -x => $_, -when => 'tail') for 1 .. 3 }), [3],
              'three motions queued at the tail: one call with the last x');
    Qv::bind($w, '<Motion>', '');
};

subtest 'binding tags in order, break and continue' => sub {
    my @tags = ('.w', 'Thing', '.', 'all');
    Qv::bind($w, $_, '<Key-t>', logger($_)) for @tags;
    is_deeply(fired(sub { gen($w, '<Key-t>') }), \@tags, 'window, class, toplevel, all');
    Qv::bind($w, 'Thing', '<Key-t>', sub { push @log, 'Thing'; die "_QV_BREAK_\n" });
    is_deeply(fired(sub { gen($w, '<Key-t>') }), ['.w', 'Thing'], 'a break in the class skips the rest');
    # native actions answer any status: continue goes on, break stops
    Qv::Probe::bind_native($interp, 'Thing', '<Key-t>', 'native', 4);
    is_deeply(fired(sub { gen($w, '<Key-t>') }), ['.w', 'native', '.', 'all'], 'a continue goes on');
    is(Qv::bind($w, 'Thing', '<Key-t>'), '', 'a native action reads as an empty text');
    Qv::Probe::bind_native($interp, '.w', '<Key-t>', 'native', 3);
    is_deeply(fired(sub { gen($w, '<Key-t>') }), ['native'], 'a native break stops too');
    Qv::bind($w, '.w', '<Key-t>', logger('.w'));
    @bgerrors = ();
    Qv::bind($w, 'Thing', '<Key-t>', sub { push @log, 'Thing'; die "thing broke\n" });
    is_deeply(fired(sub { gen($w, '<Key-t>') }), ['.w', 'Thing'], 'an error stops the rest');
    is(scalar @bgerrors, 1, '... and becomes one background error');
    like($bgerrors[0][1] // '', qr/^thing broke/, '... with its text');
    like(join("\n", @{ $bgerrors[0] }), qr/^\(command bound to event\)$/m, '... and "(command bound to event)"');
    Qv::bind($w, $_, '<Key-t>', '') for @tags;
};

subtest 'virtual events' => sub {
    Qv::event($w, 'add', '<<Paste>>', '<Control-v>', '<Shift-Insert>');
    Qv::event($w, 'add', '<<Paste>>', '<Control-v>');
    is_deeply([Qv::event($w, 'info', '<<Paste>>')], ['<Control-Key-v>', '<Shift-Key-Insert>'],
              'info lists the sequences once each, as printed');
    ok(grep({ $_ eq '<<Paste>>' } Qv::event($w, 'info')), 'info without a name lists <<Paste>>');
    is_deeply([Qv::event($w, 'info', '<<Nothing>>')], [], 'an unknown virtual event has no sequences');

    Qv::bind($w, '<<Paste>>', logger('paste'));
    is_deeply(fired(sub { gen($w, '<Control-Key-v>') }), ['paste'], 'a physical sequence fires the virtual binding');
    is_deeply(fired(sub { gen($w, '<Shift-Key-Insert>') }), ['paste'], '... so does the other one');
    my $e;
    Qv::bind($w, '<<Paste>>', sub { $e = $Qv::event });
    gen($w, '<<Paste>>', -x => 3);
    is($e->Info('T'), 35, 'generated itself: field T has the number 35');
    my $type = $e->Info('T');
    ok(!(B::svref_2object(\$type)->FLAGS & B::SVf_POK), '... and no text');
    Qv::bind($w, '<<Paste>>', logger('paste'));
    Qv::bind($w, '<Control-Key-v>', logger('physical'));
    is_deeply(fired(sub { gen($w, '<Control-Key-v>') }), ['physical'], 'an equally specific physical binding wins');
    Qv::bind($w, '<Control-Key-v>', '');

    Qv::event($w, 'delete', '<<Paste>>', '<Control-v>');
    is_deeply([Qv::event($w, 'info', '<<Paste>>')], ['<Shift-Key-Insert>'], 'deleting one sequence keeps the other');
    is_deeply(fired(sub { gen($w, '<Control-Key-v>') }), [], 'the deleted one fires nothing');
    Qv::event($w, 'delete', '<<Paste>>');
    ok(!grep({ $_ eq '<<Paste>>' } Qv::event($w, 'info')), 'deleting the virtual event removes it');
    is(error_of(sub { Qv::event($w, 'delete', '<<Paste>>', '<Key-z>') }), undef,
       'deleting what does not exist is no error');
    Qv::bind($w, '<<Paste>>', '');

    # a tag that names a window that does not exist matches nothing, and a
    # physical event of a virtual one finds no action there
    Qv::event($w, 'add', '<<Gone>>', '<Key-g>');
    Qv::bindtags($w, ['.nowindow', 'all']);
    Qv::bind($w, 'all', '<<Gone>>', logger('all'));
    is_deeply(fired(sub { gen($w, '<Key-g>') }), ['all'], 'a tag naming no window is passed over');
    Qv::bindtags($w, []);
    Qv::bind($w, 'all', '<<Gone>>', '');
    Qv::event($w, 'delete', '<<Gone>>');

    # more tags than the dispatcher keeps in its frame: every one runs in
    # order, and an action that ends the process leaves cleanly
    my @many = map { "many$_" } 1 .. 25;
    Qv::bindtags($w, \@many);
    Qv::bind($w, $_, '<<Many>>', logger($_)) for @many;
    is_deeply(fired(sub { gen($w, '<<Many>>') }), \@many, 'each of 25 tags runs its action in order');
    Qv::bind($w, 'many3', '<<Many>>', sub { exit 7 });
    my $pid = fork();
    if (defined $pid && $pid == 0) { gen($w, '<<Many>>'); exit 0 }
    waitpid($pid, 0);
    is($? >> 8, 7, 'an action that exits ends the dispatch of 25 tags');
    Qv::bind($w, $_, '<<Many>>', '') for @many;
    Qv::bindtags($w, []);
};

subtest 'event command errors' => sub {
    my @cases = (
        [['event'], 'wrong # args: should be "event option ?arg1?"'],
        [['event', 'frob'], 'bad option "frob": should be add, delete, generate, info'],
        [['event', ''], 'bad option "": should be add, delete, generate, info'],
        [['event', 'add', '<<x>>'], 'wrong # args: should be "event add virtual sequence ?sequence ...?"'],
        [['event', 'delete'], 'wrong # args: should be "event delete virtual ?sequence sequence ...?"'],
        [['event', 'info', 'a', 'b'], 'wrong # args: should be "event info ?virtual?"'],
        [['event', 'add', '<<A>>', '<<B>>'], 'virtual event not allowed in definition of another virtual event'],
        [['event', 'add', 'Paste', 'a'], 'virtual event "Paste" is badly formed'],
        [['event', 'info', '<<>>'], 'virtual event "<<>>" is badly formed'],
        # the widget the method is called on becomes the window of generate
        [['event', 'generate', '<Double-1>'], 'Double or Triple modifier not allowed'],
        [['event', 'generate', '<1> <2>'], 'only one event specification allowed'],
        [['event', 'generate', '<1>', '-x'], 'value for "-x" missing'],
        [['event', 'generate', '<1>', -when => 'soon'], 'bad position "soon": should be now, head, mark, tail'],
        [['event', 'generate', '<1>', -keycode => 3], 'bad option to <1> event: "-keycode"'],
        [['event', 'generate', '<1>', -frob => 3], 'bad option to <1> event: "-frob"'],
        [['event', 'generate', '<Key-a>', -keysym => 'nokey'], 'unknown keysym "nokey"'],
        [['event', 'generate', '<FocusIn>', -detail => 'Near'], 'bad -detail value "Near"'],
    );
    for my $case (@cases) {
        my ($words, $message) = @$case;
        my (undef, @args) = @$words;
        like(error_of(sub { Qv::event($top, @args) }) // '', qr/^\Q$message\E/, "@$words: $message");
    }
    # a widget further on only names the application: the words stay as given
    @cases = (
        [['zz', '<1>'], 'bad window name/identifier "zz"'],
        [['12345', '<1>'], 'window id "12345" doesn\'t exist in this application'],
        [['.nope', '<1>'], 'bad window path name ".nope"'],
    );
    for my $case (@cases) {
        my ($words, $message) = @$case;
        my (undef, @args) = @$words;
        like(error_of(sub { Qv::event('generate', @$words, -root => $top) }) // '', qr/^\Q$message\E/,
             "event generate @$words: $message");
    }
};

subtest 'generated events and their fields' => sub {
    my $e;
    Qv::bind($w, 'Gen', $_, sub { $e = $Qv::event })
        for '<Key>', '<Button>', '<Enter>', '<FocusIn>', '<Expose>', '<Configure>';
    op($win, 'class', 'Gen');
    my $info = Qv::Probe::info($win);
    my $mainInfo = Qv::Probe::info($main);
    my $rootX = $mainInfo->{x} + $info->{x};
    my @cases = (
        # [event, options, [letter, expected]...]
        ['<Key-a>', [-x => 10, -y => 4], ['x', 10], ['X', $rootX + 10], ['K', 'a'], ['s', '']],
        # each character has a key of its own here: no shifted positions
        ['<Key-a>', [-keysym => 'A'], ['K', 'A'], ['s', '']],
        ['<Key-a>', [-keycode => 0x162], ['K', 'b']],
        ['<Control-Shift-Button-2>', [-time => 77, -serial => 9, -rootx => 300], ['b', 2], ['s', 'Control-Shift-'],
         ['t', 77], ['#', 9], ['X', 300]],
        ['<Button-1>', [-button => 3, -state => 0x100, -sendevent => 'yes'], ['b', 3], ['s', 'B1-'], ['E', 1]],
        ['<Enter>', [-detail => 'NotifyAncestor', -mode => 'NotifyGrab', -focus => 1, -x => 2],
         ['d', 'NotifyAncestor'], ['m', 'NotifyGrab'], ['f', 1], ['x', 2]],
        ['<Expose>', [-x => 1, -y => 2, -width => 30, -height => 40, -count => 3], ['x', 1], ['y', 2], ['w', 30],
         ['h', 40], ['c', 3]],
        ['<Configure>', [-x => 5, -width => 7, -height => 8, -borderwidth => 2, -above => '.v', -override => 1],
         ['x', 5], ['w', 7], ['h', 8], ['B', 2], ['a', $v], ['o', 1], ['T', 'ConfigureNotify']],
    );
    for my $case (@cases) {
        my ($event, $options, @letters) = @$case;
        undef $e;
        gen($w, $event, @$options);
        ok($e, "$event fires");
        next unless $e;
        for my $l (@letters) {
            my ($letter, $want) = @$l;
            is($e->Info($letter), $want, "$event @$options: field $letter");
        }
    }

    # queued events: -when head goes before everything queued, mark keeps
    # its events in order ahead of older ones
    Qv::bind($w, 'Gen', '<Key>', sub { push @log, $Qv::event->Info('K') });
    @log = ();
    gen($w, '<Key-a>', -when => 'tail');
    gen($w, '<Key-b>', -when => 'mark');
    gen($w, '<Key-c>', -when => 'mark');
    gen($w, '<Key-d>', -when => 'head');
    is_deeply(\@log, [], 'queued events wait for the loop');
    drain();
    is_deeply(\@log, ['d', 'b', 'c', 'a'], 'head first, then the marked ones in order, then the tail');
    op($win, 'class', 'Thing');
};

subtest 'actions that delete bindings or windows' => sub {
    Qv::bind($w, '<Key-k>', sub { push @log, 'self'; Qv::bind($w, '<Key-k>', ''); push @log, 'still running' });
    is_deeply(fired(sub { gen($w, '<Key-k>') }), ['self', 'still running'],
              'an action deleting itself runs to its end');
    is_deeply(fired(sub { gen($w, '<Key-k>') }), [], '... and is gone afterwards');
    my $n = 0;
    Qv::bind($w, '<Key-k>', [sub { my $m = $n++; Qv::bind($w, '<Key-k>', logger('new')); push @log, "old $m" }]);
    is_deeply(fired(sub { gen($w, '<Key-k>') }), ['old 0'], 'an action replacing itself runs to its end');
    is_deeply(fired(sub { gen($w, '<Key-k>') }), ['new'], '... and the new one runs next time');
    Qv::bind($w, '<Key-k>', '');

    my $doomed = Qv::Probe::create($interp, $main, '.doomed');
    op($doomed, 'moveresize', 0, 0, 10, 10);
    op($doomed, 'map');
    my $dw = Qv::Probe::ev_widget($interp, $doomed, 'Test::B');
    drain();
    Qv::bind($dw, '<Key-k>', sub { push @log, 'destroyer'; op($doomed, 'destroy') });
    Qv::bind($dw, 'all', '<Key-k>', logger('all'));
    Qv::focus($dw);
    drain();
    is_deeply(fired(sub { gen($dw, '<Key-k>') }), ['destroyer'], 'after the window dies no further action runs');
    Qv::focus($w);
    drain();
    is_deeply(fired(sub { gen($w, '<Key-k>') }), ['all'], 'other windows still run the "all" binding');
    Qv::bind($w, 'all', '<Key-k>', '');
    my $again = Qv::Probe::create($interp, $main, '.doomed');
    op($again, 'map');
    my $aw = Qv::Probe::ev_widget($interp, $again, 'Test::B');
    drain();
    is_deeply([Qv::bind($aw)], [], 'a new window of the same name inherits no bindings');
    op($again, 'destroy');

    # an action that ends its whole application: the table goes while the
    # dispatch still holds its matches
    my $interp2 = Qv::Probe::new_interp();
    my $main2 = Qv::Probe::main_window($interp2, undef, 'gone');
    my $child2 = Qv::Probe::create($interp2, $main2, '.c');
    op($_, 'map') for $main2, $child2;
    my $cw = Qv::Probe::ev_widget($interp2, $child2, 'Test::B');
    drain();
    Qv::bind($cw, '<Button-1>', sub { push @log, 'ender'; op($main2, 'destroy') });
    Qv::bind($cw, 'all', '<Button-1>', logger('all of gone'));
    is_deeply(fired(sub { gen($cw, '<ButtonPress-1>') }), ['ender'], 'the application ends within its own dispatch');

    Qv::bind($w, '<Enter>', logger('enter'));
    is_deeply(fired(sub { gen($w, '<Enter>', -detail => $_) for 'NotifyInferior', 'NotifyAncestor' }), ['enter'],
              'crossings from or to an inferior are no binding\'s business');
    Qv::bind($w, '<Enter>', '');
};

subtest 'the physical path and PassEvent' => sub {
    my ($x, $y) = (100 + 10 + 5, $SH - 1 - (50 + 20 + 5));
    Qv::bind($w, '<Button-1>', logger('single'));
    Qv::bind($w, '<Double-Button-1>', logger('double'));
    Qv::Probe::pm_pointer($x, $y);
    drain();
    my $click = sub { Qv::Probe::pm_button(1, PRESS); Qv::Probe::pm_button(1, RELEASE); drain() };
    select(undef, undef, undef, 0.6);
    @log = ();
    $click->();
    $click->();
    is_deeply(\@log, ['single', 'double'], 'two real clicks in a row: a double click');
    select(undef, undef, undef, 0.6);
    @log = ();
    $click->();
    select(undef, undef, undef, 0.6);
    $click->();
    is_deeply(\@log, ['single', 'single'], 'two real clicks 600 ms apart: two single clicks');

    my $kept;
    Qv::bind($w, '<Key-p>', sub { $kept = $Qv::event });
    gen($w, '<Key-p>');
    Qv::bind($v, '<Key-p>', sub { push @log, ['passed', $_[0]] });
    @log = ();
    Qv::Widget::PassEvent($v, $kept);
    is(scalar(grep { ref $_ && $_->[0] eq 'passed' } @log), 1, 'PassEvent runs the widget\'s bindings');
    like(error_of(sub { Qv::Widget::PassEvent($v, 'nothing') }) // '', qr/^obj is not an XEvent/,
         'a non-event croaks');
    like(error_of(sub { Qv::Widget::PassEvent($v) }) // '', qr/^Usage: \$widget->PassEvent\(\$event\)/,
         'a missing event croaks with the usage');
};

subtest 'callbacks within callbacks' => sub {
    # a binding that generates another event, and commands called at every
    # depth: each call keeps its own command word and result
    my @seen;
    Qv::bind($w, '<<Inner>>', sub { push @seen, 'inner', Qv::after(10000, sub { }) });
    Qv::bind($w, '<<Outer>>', sub {
        my $before = Qv::after(10000, sub { });
        Qv::event($w, 'generate', '<<Inner>>');
        push @seen, 'outer', $before, Qv::after(10000, sub { });
    });
    Qv::event($w, 'generate', '<<Outer>>');
    is_deeply([map { /^after#/ ? 'id' : $_ } @seen], [qw(inner id outer id id)], 'both bindings run, in order');
    my @ids = grep { /^after#/ } @seen;
    is(scalar(keys %{{ map { $_ => 1 } @ids }}), 3, '... and every after has its own id');
    Qv::after('cancel', $_) for @ids;
    # a failure caught inside one callback leaves no information behind
    # for the background error of a later one
    @bgerrors = ();
    Qv::bind($w, '<<Caught>>', sub { eval { Qv::bind($w, '<Bogus-Event>', sub { }) } });
    Qv::bind($w, '<<Broken>>', sub { die "broken\n" });
    Qv::event($w, 'generate', '<<Caught>>');
    Qv::event($w, 'generate', '<<Broken>>');
    drain();
    is(scalar @bgerrors, 1, 'the later failure is one background error');
    unlike(join("\n", @{ $bgerrors[0] // [] }), qr/Qv callback for bind/, '... without the caught one\'s information');
    Qv::bind($w, $_, '') for '<<Inner>>', '<<Outer>>', '<<Caught>>', '<<Broken>>';
};

done_testing;
