#!/usr/bin/perl
# How the listbox scales, N = 10^3 and 10^4 elements, one run each, as the
# ratio t(10N) / t(N): appending N elements one "insert end" at a time
# (goal <= 12), scrolling through N rows a unit at a time with an update
# after each step (goal <= 15), and "selection get" of N selected rows
# (goal <= 15).
use strict;
use warnings;
BEGIN { $SIG{__WARN__} = sub { warn @_ unless $_[0] =~ /slot \d+ is NULL/ } }
use Time::HiRes qw(time);
use Qv;
use Qv::Listbox;

my $main = Qv::MainWindow->new(-width => 200, -height => 200);

# A placed listbox of 10 rows; with fill it holds n elements.
sub listbox {
    my ($n) = @_;
    my $lb = $main->Listbox(-height => 10);
    $lb->place(-x => 0, -y => 0, -width => 200, -height => 200);
    $lb->insert('end', map {"element $_"} 1 .. $n) if $n;
    $main->update;
    return $lb;
}

sub timed { my ($code) = @_; my $t = time; $code->(); time - $t }

my %cases = (
    'N appends by insert end' => [12, sub {
        my ($n) = @_;
        my $lb = listbox(0);
        my $t = timed(sub { $lb->insert('end', "element $_") for 1 .. $n });
        $lb->destroy;
        $t;
    }],
    'N unit scrolls, update each' => [15, sub {
        my ($n) = @_;
        my $lb = listbox($n);
        my $t = timed(sub { for (1 .. $n) { $lb->yview('scroll', 1, 'units'); $main->update } });
        $lb->destroy;
        $t;
    }],
    'selection get of N rows' => [15, sub {
        my ($n) = @_;
        my $lb = listbox($n);
        $lb->selection('set', 0, 'end');
        my $t = timed(sub { Qv::selection('Qv', 'get', -displayof => $main) });
        $lb->destroy;
        $t;
    }],
);

for my $name (sort keys %cases) {
    my ($goal, $run) = @{ $cases{$name} };
    my ($small, $large) = map { $run->($_) } 1_000, 10_000;
    printf "%-32s N=1000 %8.4f s  N=10000 %8.4f s  ratio %6.2f  (goal <= %d)\n", $name, $small, $large,
        $large / $small, $goal;
}
