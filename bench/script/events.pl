#!/usr/bin/perl
# What reaching Perl from the event loop costs, against the floor of a
# plain Perl sub call measured in this run: a binding fired by `event
# generate`, an `after 0` and an `after idle` round trip (goal: at most
# 12x), and a press and release injected through the window-system driver
# and drained (goal: at most 30x).  Each row runs 9 rounds, each round the
# floor then the path, and shows the medians of the times and of the
# round-by-round ratios: on a shared machine a floor taken once, apart
# from the path, drifts with the load.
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
sub seconds { my ($code) = @_; my $t = time; $code->(); time - $t }

my $main = Qv::MainWindow->new(-width => 100, -height => 100);
drain();
my $count = 0;
my $callback = sub { $count++ };
my $floorRun = sub { $callback->() for 1 .. $N };

# Prints a row: the path run n times a round (the floor N times).
sub row {
    my ($name, $goal, $n, $code) = @_;
    my (@floor, @path, @ratio);
    for (1 .. 9) {
        push @floor, seconds($floorRun) / $N;
        push @path, seconds($code) / $n;
        push @ratio, $path[-1] / $floor[-1];
    }
    printf "%-44s %8.3f us  floor %6.3f us  ratio %6.2fx  (goal <= %sx)\n", $name, 1e6 * median(@path),
        1e6 * median(@floor), median(@ratio), $goal;
}

Qv::bind($main, '<<Bench>>', $callback);
row('binding fired by event generate', 12, $N, sub { Qv::event($main, 'generate', '<<Bench>>') for 1 .. $N });
row('after 0 round trip', 12, $N, sub { for (1 .. $N) { Qv::after(0, $callback); Qv::DoOneEvent($DONT_WAIT) } });
row('after idle round trip', 12, $N,
    sub { for (1 .. $N) { Qv::after('idle', $callback); Qv::DoOneEvent($DONT_WAIT) } });

# The floor counts on $count: the clicks count apart.
my $clickCount = 0;
Qv::bind($main, $_, sub { $clickCount++ }) for '<ButtonPress-1>', '<ButtonRelease-1>';
# The driver takes desktop coordinates, origin bottom left.
my ($x, $y) = ($main->winfo('rootx') + 50, $main->winfo('screenheight') - 1 - ($main->winfo('rooty') + 50));
Qv::Probe::pm_pointer($x, $y);
drain();
my $clicks = $N / 10;
$clickCount = 0;
row('press+release injected and drained', 30, $clicks,
    sub { for (1 .. $clicks) { Qv::Probe::pm_button(1, 1); Qv::Probe::pm_button(1, 2); drain() } });
die "the clicks did not reach the bindings\n" unless $clickCount == 9 * 2 * $clicks;
