# The notifier's wait over PM: once the first PM window exists every wait
# takes one PM message, file descriptors are watched by the selecter
# thread, timers end a bounded wait, and WM_QUIT ends the program through
# the exit handlers.
use strict;
use warnings;
use Test::More;
use Time::HiRes qw(time);
use IO::Handle;
use Qv;
use Qv::Probe;

my $DONT_WAIT = Qv::DONT_WAIT();
my @log;
Qv::Probe::log_to(\@log);
sub threads { my @t = glob('/proc/self/task/*'); scalar @t }
# The descriptors whose handler found a byte.
sub files { [ map { $_->{fd} } grep { $_->{tag} eq 'file' && ($_->{read} // 0) == 1 } @log ] }
# Runs blocking passes of the loop until cond holds, at most five seconds (a
# short timer keeps every wait bounded).
sub run_until {
    my ($cond) = @_;
    my $end = time + 5;
    while (!$cond->() && time < $end) {
        Qv::after(100, sub { });
        Qv::DoOneEvent(0);
    }
    return $cond->();
}
sub new_pipe { pipe(my $r, my $w) or die; $w->autoflush(1); ($r, $w) }

plan skip_all => 'needs /proc/self/task' unless -d '/proc/self/task';
my $base = threads();

my $interp = Qv::Probe::new_interp();
my $main = Qv::Probe::main_window($interp, undef, 'app');
Qv::Probe::win_op($main, 'exist');

subtest 'no file handlers: no selecter' => sub {
    my $ran = 0;
    Qv::after(20, sub { $ran++ });
    my $start = time;
    run_until(sub { $ran });
    my $took = time - $start;
    ok($took >= 0.015 && $took < 1, 'a timer ends the PM wait') or diag $took;
    is(threads(), $base, 'the selecter thread has not started');
    is(Qv::DoOneEvent($DONT_WAIT), 0, 'nothing pending: a poll returns at once');
    is_deeply(files(), [], 'and queues no file event');
};

my ($r1, $w1) = new_pipe();
my ($r2, $w2) = new_pipe();

subtest 'a pipe wakes the wait' => sub {
    Qv::Probe::file_watch(fileno $r1);
    print $w1 'x';
    run_until(sub { @{ files() } });
    is_deeply(files(), [fileno $r1], 'the readable pipe reaches its handler, which reads its byte');
    is(threads(), $base + 1, 'the first file handler started the selecter');
};

subtest 'a new handler wakes a blocked selecter' => sub {
    @log = ();
    Qv::Probe::file_watch(fileno $r2);
    print $w2 'y';
    run_until(sub { @{ files() } });
    is_deeply(files(), [fileno $r2], 'the second descriptor is watched on the next pass');
};

subtest 'two descriptors ready at once' => sub {
    @log = ();
    print $w1 'a';
    print $w2 'b';
    run_until(sub { @{ files() } >= 2 });
    is_deeply([sort { $a <=> $b } @{ files() }], [sort { $a <=> $b } fileno $r1, fileno $r2],
              'both are serviced, one per wait');
    is(threads(), $base + 1, 'by the one selecter');
    my $passes = 0;
    run_until(sub { ++$passes > 5 });
    is(scalar(grep { $_->{tag} eq 'file' && !$_->{read} } @log), 0,
       'no handler hears of a descriptor it has already drained');
};

subtest 'input and timers while descriptors are watched' => sub {
    my $ran = 0;
    Qv::after(10, sub { $ran++ });
    my $start = time;
    run_until(sub { $ran });
    ok(time - $start < 1, 'a timer still ends the wait');
    Qv::Probe::file_unwatch(fileno $_) for $r1, $r2;
    @log = ();
    print $w1 'z';
    $ran = 0;
    Qv::after(30, sub { $ran++ });
    run_until(sub { $ran });
    is_deeply(files(), [], 'a deleted handler is no longer served');
};

subtest 'WM_QUIT ends the program through the exit handlers' => sub {
    my $script = <<'PERL';
use Qv; use Qv::Probe;
my $i = Qv::Probe::new_interp();
my $m = Qv::Probe::main_window($i, undef, 'q');
Qv::Probe::win_op($m, 'exist');
Qv::Probe::pm_post(0x2a);
Qv::DoOneEvent(0);
print "not reached\n";
PERL
    my @inc = map { "-I$_" } @INC;
    open(my $child, '-|', $^X, @inc, '-e', $script) or die "cannot run perl: $!";
    my $out = do { local $/; <$child> };
    close $child;
    is($?, 0, 'exit status 0');
    unlike($out, qr/not reached/, 'the loop did not return');
};

done_testing();
