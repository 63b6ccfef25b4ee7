#!/usr/bin/perl
# What the Jux hosts' shared frame costs: for the hierarchical list, the
# tabular list and the grid, each holding 200 entries in a 200 by 150
# window, N configures of -background followed by one drain (the configure
# steps and the merging of their layout and redraw requests), N configures
# each drained (a layout and a redraw apiece) and N generated exposures
# each drained (a redraw apiece).  Each path prints t(10N)/t(N) for
# N = 200 (goal: at most 12, which a frame whose cost grows with the calls
# made before fails) beside the floor, measured in the same run: the ratio
# of N cget calls.  With JUXHOST_ONLY=class:path:n only that path runs,
# once with n calls, for instruction counts (valgrind --tool=callgrind at
# n and 6n, the difference divided by 5n).  Not part of the test suite:
#   perl -Ibuild/blib/lib -Ibuild/blib/arch bench/script/juxhost.pl
use strict;
use warnings;
use Time::HiRes qw(time);
use Qv;
use Qv::HList;
use Qv::TList;
use Qv::JuxGrid;

my $main = Qv::MainWindow->new(-width => 300, -height => 300);
Qv::update($main);

sub drain { 1 while Qv::DoOneEvent(Qv::DONT_WAIT()) }

my %fill = (
    HList => sub { my $w = shift; $w->add("e$_", -text => "entry $_") for 1 .. 200 },
    TList => sub { my $w = shift; $w->insert('end', -text => "entry $_") for 1 .. 200 },
    JuxGrid => sub { my $w = shift; $w->set(0, $_, -text => "entry $_") for 0 .. 199 },
);

# A shown host of class with its entries, drawn.
sub host {
    my ($class) = @_;
    my $w = $main->$class;
    $fill{$class}->($w);
    $w->place(-x => 0, -y => 0, -width => 200, -height => 150);
    drain();
    return $w;
}

my $N = 200;
my @colours = ('#ffffff', '#eeeeee');
my %paths = (
    'configures, one drain' => sub { my ($w, $n) = @_; $w->configure(-background => $colours[$_ & 1]) for 1 .. $n; drain() },
    'configures, each drained' => sub {
        my ($w, $n) = @_;
        for (1 .. $n) { $w->configure(-background => $colours[$_ & 1]); drain() }
    },
    'exposures, each drained' => sub {
        my ($w, $n) = @_;
        for (1 .. $n) { $w->event('generate', '<Expose>', -x => 10, -y => 10, -width => 50, -height => 50); drain() }
    },
);

# The fewest seconds of three runs of code.
sub best_of_three {
    my ($code) = @_;
    my $best;
    for (1 .. 3) {
        my $t = $code->();
        $best = $t if !defined $best || $t < $best;
    }
    return $best;
}

# The seconds of n runs of path on a fresh host of class.
sub seconds {
    my ($class, $path, $n) = @_;
    my $w = host($class);
    my $t = time;
    $paths{$path}->($w, $n);
    $t = time - $t;
    $w->destroy;
    drain();
    return $t;
}

if (my $only = $ENV{JUXHOST_ONLY}) {
    my ($class, $path, $n) = split /:/, $only;
    seconds($class, $path, $n);
    exit 0;
}

# One line of the table: the times at 10N and N and their ratio.
sub report {
    my ($name, $t, $goal) = @_;
    printf "%-48s %9.2f ms  N=%-4d %8.2f ms  ratio %6.2fx  %s\n", "$name (10N)", 1e3 * $t->[1], $N, 1e3 * $t->[0],
        $t->[1] / ($t->[0] || 1e-6), $goal;
}

my $floorHost = host('TList');
my $cgets = sub { my ($n) = @_; my $t = time; $floorHost->cget('-height') for 1 .. $n; time - $t };
report('floor: N cget calls', [map { my $n = $_; best_of_three(sub { $cgets->($n) }) } $N, 10 * $N], '(the floor)');
$floorHost->destroy;
for my $class (qw(HList TList JuxGrid)) {
    for my $path (sort keys %paths) {
        report("$class $path", [map { my $n = $_; best_of_three(sub { seconds($class, $path, $n) }) } $N, 10 * $N],
               '(goal <= 12x)');
    }
}
