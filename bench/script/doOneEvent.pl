#!/usr/bin/perl
# An empty Qv::DoOneEvent(DONT_WAIT) with 10^4 mapped windows against the
# same with 100: nothing is pending either time, so the two should cost the
# same.  Prints the median of nine timings of each and one table line with
# their ratio.  A benchmark: never run by the tests.
use strict;
use warnings;
BEGIN { $SIG{__WARN__} = sub { warn @_ unless $_[0] =~ /slot \d+ is NULL/ } }
use Qv;
use Time::HiRes qw(time);

my $DONT_WAIT = Qv::DONT_WAIT();
my $CALLS = 20000;

sub drain { 1 while Qv::DoOneEvent($DONT_WAIT) }

my $main = Qv::MainWindow->new(-width => 1000, -height => 700);
my $made = 0;

# Map frames until there are $n, laid out in a grid of 10-pixel cells.
sub grow_to {
    my ($n) = @_;
    while ($made < $n) {
        my $f = $main->Create('frame', '.f' . $made, -width => 8, -height => 8, -background => '#808080');
        $f->place(-x => 10 * ($made % 100), -y => 10 * int($made / 100) % 700);
        $made++;
    }
    drain();
}

# Microseconds per empty call: the median of nine runs.
sub per_call {
    my @t;
    for (1 .. 9) {
        my $t0 = time;
        Qv::DoOneEvent($DONT_WAIT) for 1 .. $CALLS;
        push @t, (time - $t0) / $CALLS * 1e6;
    }
    @t = sort { $a <=> $b } @t;
    return $t[4];
}

grow_to(100);
my $few = per_call();
grow_to(10_000);
my $many = per_call();
printf "empty DoOneEvent: %.2f us with 100 mapped windows, %.2f us with 10^4\n", $few, $many;
printf "| empty `Qv::DoOneEvent(DONT_WAIT)` with 10^4 mapped windows vs 100 | %.2fx | within 1.5x |\n",
    $many / $few;
