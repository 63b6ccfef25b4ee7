#!/usr/bin/perl
# Pack and grid throughput: N = 100, 1000, 10000 slaves put into one
# master (pack in a column, grid in a square of cells), arranged at
# update, then arranged again after the master is resized.  Prints the
# times and t(10N)/t(N) for each step; a manager whose work grows
# linearly stays near 10 (the goal is at most 12).  Each manager runs
# twice: in a master on the screen, where mapping and moving the slaves'
# platform windows counts too, and in a master placed inside a frame
# that is never mapped, where the slaves get their geometry without
# platform windows, so that the times are the managers' own.  Last, the
# packer's list of slaves: each slave moved before the first one, then
# every other one forgotten, in the unmapped master.  Not a test.
#   perl -Mblib=build bench/script/packgrid.pl
use strict;
use warnings;
use Time::HiRes qw(time);
BEGIN { $SIG{__WARN__} = sub { warn @_ unless $_[0] =~ /slot \d+ is NULL/ } }
use Qv;

my $DONT_WAIT = Qv::DONT_WAIT();
sub drain { 1 while Qv::DoOneEvent($DONT_WAIT) }

my $main = Qv::MainWindow->new(-width => 400, -height => 400);
drain();
my $serial = 0;
my $hidden = $main->Create('frame', '.hidden'); # never mapped

# Times the three steps for one manager and N slaves.
sub run {
    my ($manager, $n, $shown) = @_;
    my $name = ($shown ? '' : '.hidden') . '.b' . $serial++;
    my $m = $main->Create('frame', $name);
    $m->place(-x => 0, -y => 0);
    my @slaves = map { $main->Create('frame', "$name.s$_", -width => 3, -height => 2) } 1 .. $n;
    my $side = int(sqrt($n));
    my $t0 = time;
    if ($manager eq 'pack') {
        $_->pack(-side => 'top', -anchor => 'w') for @slaves;
    } else {
        my $i = 0;
        for my $s (@slaves) {
            $s->grid(-row => int($i / $side), -column => $i % $side, -sticky => 'nsew');
            $i++;
        }
        Qv::grid('columnconfigure', $m, [0 .. $side - 1], -weight => 1);
    }
    my $t1 = time;
    drain();
    my $t2 = time;
    $m->place(-width => 500, -height => 700);
    drain();
    my $t3 = time;
    $m->destroy;
    drain();
    return ($t1 - $t0, $t2 - $t1, $t3 - $t2);
}

for my $shown (1, 0) {
    for my $manager (qw(pack grid)) {
        my $label = $manager . ($shown ? ' shown' : ' unmapped');
        my %t;
        for my $n (100, 1000, 10000) {
            $t{$n} = [run($manager, $n, $shown)];
            printf "%-13s N=%-5d  configure %8.4fs  arrange %8.4fs  resize %8.4fs\n", $label, $n, @{$t{$n}};
        }
        for my $pair ([100, 1000], [1000, 10000]) {
            my ($a, $b) = @$pair;
            printf "%-13s t(%d)/t(%d):  configure %6.1f  arrange %6.1f  resize %6.1f\n", $label, $b, $a,
                map { $t{$b}[$_] / ($t{$a}[$_] || 1e-9) } 0 .. 2;
        }
    }
}

# Moves and forgets in the packer's list of slaves.
sub reorder {
    my ($n) = @_;
    my $name = '.hidden.r' . $serial++;
    my $m = $main->Create('frame', $name);
    $m->place(-x => 0, -y => 0);
    my @slaves = map { $main->Create('frame', "$name.s$_", -width => 3, -height => 2) } 1 .. $n;
    $_->pack(-side => 'left') for @slaves;
    my $t0 = time;
    $slaves[$_]->pack(-before => $slaves[0]) for reverse 1 .. $#slaves;
    my $t1 = time;
    $slaves[$_]->packForget for grep { $_ % 2 } 0 .. $#slaves;
    my $t2 = time;
    $m->destroy;
    drain();
    return ($t1 - $t0, $t2 - $t1);
}
my %r = map { $_ => [reorder($_)] } 1000, 10000;
printf "pack order    N=%-5d  before   %8.4fs  forget  %8.4fs\n", $_, @{$r{$_}} for 1000, 10000;
printf "pack order    t(10000)/t(1000):  before %6.1f  forget %6.1f\n",
    map { $r{10000}[$_] / ($r{1000}[$_] || 1e-9) } 0 .. 1;
