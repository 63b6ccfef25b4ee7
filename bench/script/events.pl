#!/usr/bin/perl
# What reaching Perl from the event loop costs, against the floor of a
# plain Perl sub call measured in this run (median of 9 repetitions):
# a binding fired by `event generate`, an `after 0` and an `after idle`
# round trip (goal: at most 12x), and a press and release injected through
# the window-system driver and drained (goal: at most 30x).
use strict;
use warnings;
BEGIN { $SIG{__WARN__} = sub { warn @_ unless $_[0] =~ /slot \d+ is NULL/ } }
use FindBin;
use lib "$FindBin::Bin/../../build/tblib/lib", "$FindBin::Bin/../../build/tblib/arch";
use Time::HiRes qw(time);
use Qv;
use Qv::Probe;

my $N = 20_000;
my $DONT_WAIT = Qv::DONT_WAIT();
sub drain { 1 while Qv::DoOneEvent($DONT_WAIT) }
sub median { my @t = sort { $a <=> $b } @_; $t[@t / 2] }
sub timed { my ($code) = @_; median(map { my $t = time; $code->(); time - $t } 1 .. 9) }

my $main = Qv::MainWindow->new(-width => 100, -height => 100);
drain();
my $count = 0;
my $callback = sub { $count++ };
my $floor = timed(sub { $callback->() for 1 .. $N });

sub row {
    my ($name, $seconds, $goal) = @_;
    printf "%-44s %8.3f us  floor %6.3f us  ratio %6.2fx  (goal <= %sx)\n", $name, 1e6 * $seconds / $N,
        1e6 * $floor / $N, $seconds / $floor, $goal;
}

Qv::bind($main, '<<Bench>>', $callback);
row('binding fired by event generate', timed(sub { Qv::event($main, 'generate', '<<Bench>>') for 1 .. $N }), 12);
row('after 0 round trip', timed(sub { for (1 .. $N) { Qv::after(0, $callback); Qv::DoOneEvent($DONT_WAIT) } }), 12);
row('after idle round trip',
    timed(sub { for (1 .. $N) { Qv::after('idle', $callback); Qv::DoOneEvent($DONT_WAIT) } }), 12);

Qv::bind($main, '<ButtonPress-1>', $callback);
Qv::bind($main, '<ButtonRelease-1>', $callback);
# The driver takes desktop coordinates, origin bottom left.
my ($x, $y) = ($main->winfo('rootx') + 50, $main->winfo('screenheight') - 1 - ($main->winfo('rooty') + 50));
Qv::Probe::pm_pointer($x, $y);
drain();
my $clicks = $N / 10;
$count = 0;
my $click = timed(sub { for (1 .. $clicks) { Qv::Probe::pm_button(1, 1); Qv::Probe::pm_button(1, 2); drain() } });
die "the clicks did not reach the bindings\n" unless $count == 9 * 2 * $clicks;
printf "%-44s %8.3f us  floor %6.3f us  ratio %6.2fx  (goal <= 30x)\n", 'press+release injected and drained',
    1e6 * $click / $clicks, 1e6 * $floor / $N, ($click / $clicks) / ($floor / $N);
