# The event loop as a script sees it: Qv::DoOneEvent, the after command,
# idle callbacks, callbacks into Perl and background errors.
use strict;
use warnings;
use Test::More;
use FindBin;
use lib "$FindBin::Bin/lib";
use QvTest qw(drain);
use Time::HiRes qw(time);
use Qv;
use Qv::Probe;

my $DONT_WAIT = Qv::DONT_WAIT();

# Runs passes of the loop until cond holds (or a second passes).
sub run_until {
    my ($cond) = @_;
    my $end = time + 2;
    Qv::DoOneEvent($DONT_WAIT) while !$cond->() && time < $end;
    return $cond->();
}

my @errors;
{
    no warnings 'redefine';
    *Qv::Error = sub { my ($w, $msg, @info) = @_; push @errors, [$w, $msg, @info] };
}

subtest 'DoOneEvent arguments' => sub {
    drain();
    is(Qv::DoOneEvent($DONT_WAIT), 0, 'nothing pending: 0');
    is(Qv->DoOneEvent($DONT_WAIT), 0, 'as a class method');
    eval { Qv::DoOneEvent('all') };
    is($@, "Usage [\$object->]DoOneEvent([flags]) got 'all'\n", 'a word is refused, the message ends in a newline');
};

subtest 'timers' => sub {
    my @ran;
    my $start = time;
    my $late = Qv::after(30, sub { push @ran, ['late', time - $start] });
    like($late, qr/^after#\d+$/, 'after returns an id');
    Qv::after(10, sub { push @ran, ['early', time - $start] });
    Qv::after(0, sub { push @ran, ['first'] });
    Qv::after(0, sub { push @ran, ['second'] });
    ok(run_until(sub { @ran == 4 }), 'all four ran');
    is_deeply([map { $_->[0] } @ran], [qw(first second early late)], 'due order, creation order at the same time');
    cmp_ok($ran[3][1], '>=', 0.029, 'a timer runs no earlier than its delay');
    my $t0 = time;
    is(scalar(Qv::after(50)), undef, 'after ms without a script returns nothing');
    cmp_ok(time - $t0, '>=', 0.049, '... after sleeping at least that long');
};

subtest 'idle' => sub {
    my $count = 0;
    my $again;
    $again = sub { $count++; Qv::after('idle', $again) if $count < 5 };
    Qv::after('idle', $again);
    Qv::DoOneEvent($DONT_WAIT);
    is($count, 1, 'an idle callback that reschedules itself runs once per pass');
    Qv::DoOneEvent($DONT_WAIT);
    is($count, 2, '... and again on the next pass');
    drain();
};

subtest 'info and cancel' => sub {
    drain();
    my $cb = sub { };
    my $t = Qv::after(10_000, $cb);
    my $i = Qv::after('idle', sub { });
    is_deeply([Qv::after('info')], [$i, $t], 'info lists ids newest first');
    my @info = Qv::after('info', $t);
    is($info[1], 'timer', 'info of a timer');
    is((Qv::after('info', $i))[1], 'idle', 'info of an idle after');
    for my $bad ("After#1", "${t}x", 'after#') {
        eval { Qv::after('info', $bad) };
        like($@, qr/^event "\Q$bad\E" doesn't exist/, "'$bad' is no id");
    }
    is(scalar(Qv::after('cancel', $cb)), undef, 'cancel by the callback itself');
    is(scalar(Qv::after('cancel', $i)), undef, 'cancel by id');
    is_deeply([Qv::after('info')], [], 'nothing left');
    is(scalar(Qv::after('cancel', $t)), undef, 'cancelling a spent id is no error');
};

subtest 'ids of afters called for no result' => sub {
    drain();
    my $first = Qv::after('idle', sub { });
    my ($n) = $first =~ /^after#(\d+)$/;
    Qv::after('idle', sub { });
    Qv::after(10_000, sub { });
    my @list = Qv::after(0, sub { });
    my $last = Qv::after(10_000, sub { });
    is_deeply(\@list, ['after#' . ($n + 3)], 'list context gets the id');
    is($last, 'after#' . ($n + 4), 'the ones called in void context took their ids');
    is_deeply([Qv::after('info')], [map { "after#$_" } reverse $n .. $n + 4], 'info names every one');
    Qv::after('cancel', $_) for Qv::after('info');
    is_deeply([Qv::after('info')], [], 'each cancelled by its id');
};

subtest 'messages' => sub {
    my @cases = (
        [[], qr/^wrong # args: should be "after option \?arg arg \.\.\.\?"/],
        [[-5, sub { }], qr/^bad argument "-5": must be cancel, idle, info, or a number/],
        [['idle'], qr/^wrong # args: should be "after idle script script \.\.\."/],
        [['cancel'], qr/^wrong # args: should be "after cancel id\|command"/],
        [['info', 1, 2], qr/^wrong # args: should be "after info \?id\?"/],
    );
    for my $c (@cases) {
        eval { Qv::after(@{ $c->[0] }) };
        like($@, $c->[1], "after @{$c->[0]}");
    }
};

subtest 'background errors' => sub {
    @errors = ();
    Qv::after(0, sub { die "boom\n" });
    ok(run_until(sub { @errors == 1 }), 'a failing after script reaches Qv::Error');
    my ($w, $msg, @info) = @{ $errors[0] };
    is($w, 'Qv', 'without a main widget the widget argument is "Qv"');
    is($msg, "boom\n", 'the message');
    like($info[-1], qr/\("after" script\)/, 'the information ends with the after line');

    my $interp = Qv::Probe::new_interp();
    my $obj = Qv::Probe::new_object($interp, 'bgobj');
    @errors = ();
    Qv::Fail($obj, $_) for qw(one two three);
    drain();
    is_deeply([map { $_->[1] } @errors], [qw(one two three)], 'queued errors are handled in order');

    @errors = ();
    {
        no warnings 'redefine';
        local *Qv::Error = sub { push @errors, $_[1]; die "_QV_BREAK_\n" };
        Qv::Fail($obj, $_) for qw(a b);
        drain();
    }
    is_deeply(\@errors, ['a'], 'a break in the handler discards the rest of the queue');

    my @warnings;
    {
        no warnings 'redefine';
        local $SIG{__WARN__} = sub { push @warnings, @_ };
        local *Qv::Error = sub { die "handler broke\n" };
        Qv::Fail($obj, 'x');
        drain();
    }
    like($warnings[0] // '', qr/^Background Error: handler broke/, 'a failing handler only warns');
};

subtest 'callbacks' => sub {
    my @got;
    my $code = Qv::Callback->new(sub { push @got, [@_]; 'ret' });
    isa_ok($code, 'Qv::Callback');
    is(scalar(Qv::Callback::Call($code, 1, 2)), 'ret', 'a code callback returns its value');
    is_deeply($got[-1], [1, 2], '... with the arguments');
    my $array = Qv::Callback->new([sub { push @got, [@_] }, 'a', 'b']);
    Qv::Callback::Call($array, 'c');
    is_deeply($got[-1], [qw(a b c)], 'array callback: its own arguments, then the call\'s');
    {
        package Greeter;
        sub new { bless {}, shift }
        sub greet { my ($self, @args) = @_; return join '-', ref $self, @args }
    }
    my $g = Greeter->new;
    is(Qv::Callback::Call(Qv::Callback->new(['greet', $g, 'x'])), 'Greeter-x', 'a method name and its object');
    eval { Qv::Callback->new([]) };
    like($@, qr/^Empty list is not a valid callback/, 'an empty list is no callback');
    {
        # a number or undef is taken as it is, without a word on standard error
        my $file = "/tmp/qv-loop-$$.err";
        open(my $saved, '>&', \*STDERR) or die;
        open(STDERR, '>', $file) or die;
        my @values = (42, 2147483647, 0.5, undef);    # not read-only, as a script's variables
        my @made = map { Qv::Callback->new($_) } @values;
        open(STDERR, '>&', $saved) or die;
        open(my $in, '<', $file) or die;
        my $text = do { local $/; <$in> };
        unlink $file;
        is_deeply([map { ref } @made], [('Qv::Callback') x 4], 'numbers and undef make callbacks');
        is($text, '', '... and print nothing');
    }
    eval { Qv::Callback::Call(Qv::Callback->new(sub { die "inner\n" })) };
    is($@, "inner\n", 'an error in the callback croaks');
    eval { Qv::Callback::Call() };
    like($@, qr/^No arguments/, 'Call needs a callback');

    my $src = [];
    my $dst = [];
    my $with = Qv::Callback->new([sub { }, $src, 1]);
    my $sub = Qv::Callback::Substitute($with, $src, $dst);
    isnt($sub, $with, 'Substitute with a match makes a new callback');
    isa_ok($sub, 'Qv::Callback');
    is($sub->[1], $dst, '... holding dst in place of src');
    is($with->[1], $src, '... and leaves the original alone');
    is(Qv::Callback::Substitute($with, [], $dst), $with, 'no match: the same callback');
    is(Qv::Callback::Substitute($code, $src, $dst), $code, 'a code callback: itself');
    eval { Qv::Callback::Substitute('x', $src, $dst) };
    like($@, qr/^callback is not a reference/, 'Substitute checks its arguments');
};

subtest 'die hook' => sub {
    my @seen;
    no warnings 'once';
    local *Qv::__DIE__ = sub { push @seen, $_[0] };
    @errors = ();
    Qv::after(0, sub { die "hooked\n" });
    ok(run_until(sub { @errors }), 'the error arrives');
    is_deeply(\@seen, ["hooked\n"], '$SIG{__DIE__} runs Qv::__DIE__ during callbacks');
};

subtest 'default interpreter' => sub {
    $Qv::_Interp = 'not an interpreter';
    my $id = Qv::after('idle', sub { });
    like($id, qr/^after#/, 'a script-set $Qv::_Interp is replaced, not fatal');
    isa_ok($Qv::_Interp, 'Qv::Interp');
    drain();
};

subtest 'file handlers' => sub {
    pipe(my $r, my $w) or die $!;
    my @calls;
    Qv::Probe::file_handler(fileno($r), 2, sub { push @calls, [@_]; sysread($r, my $buf, 100) });
    Qv::DoOneEvent($DONT_WAIT);
    is(scalar(@calls), 0, 'an empty pipe is not readable');
    syswrite($w, "x");
    ok(run_until(sub { @calls }), 'the handler runs once data arrives');
    is_deeply($calls[0], [fileno($r), 2], '... with the descriptor and the readable mask');
    Qv::Probe::delete_file_handler(fileno($r));
    syswrite($w, "y");
    drain();
    is(scalar(@calls), 1, 'a deleted handler runs no more');
};

subtest 'a die through an event procedure' => sub {
    drain();
    my $mode = Qv::Probe::service_mode();
    my $calls = 0;
    Qv::Probe::queue_perl_event(sub { $calls++; die "geometry broke\n" if $calls == 1 });
    eval { Qv::DoOneEvent($DONT_WAIT) };
    is($@, "geometry broke\n", 'reaches the caller of DoOneEvent');
    is(Qv::Probe::service_mode(), $mode, 'the service mode is put back');
    Qv::DoOneEvent($DONT_WAIT);
    is($calls, 2, 'the event it left is offered again on the next pass');
    my $ran = 0;
    Qv::after(0, sub { $ran++ });
    ok(run_until(sub { $ran }), 'and the loop goes on working');
};

subtest 'after scripts in several words' => sub {
    my @got;
    Qv::after(0, sub { push @got, [@_] }, 'a', 'b');
    ok(run_until(sub { @got }), 'runs');
    is_deeply($got[0], ['a', 'b'], 'the words after the first are its arguments');
};

subtest 'a script that drops its interpreter' => sub {
    my $ran = 0;
    Qv::after(0, sub { $Qv::_Interp = undef; $ran++ });
    ok(run_until(sub { $ran }), 'runs to the end without the interpreter being freed under it');
    Qv::after('idle', sub { });
    isa_ok($Qv::_Interp, 'Qv::Interp', 'a new default interpreter afterwards');
    drain();
};

SKIP: {
    skip 'no threads', 1 unless eval { require threads; 1 };
    my $interp = Qv::Probe::new_interp();
    my $seen = threads->create(sub { ref $interp eq 'Qv::Interp' ? 'cloned' : 'left behind' })->join;
    is($seen, 'left behind', 'interpreters are not cloned into other threads');
}

subtest 'DoWhenIdle' => sub {
    my $interp = Qv::Probe::new_interp();
    my $w = Qv::Probe::new_widget($interp, '.idle');
    my $ran = 0;
    Qv::DoWhenIdle($w, sub { $ran++ });
    drain();
    is($ran, 1, 'runs once at idle time');
    eval { Qv::DoWhenIdle('plain', sub { }) };
    like($@, qr/^Not a widget plain/, 'needs a widget');
};

done_testing;
