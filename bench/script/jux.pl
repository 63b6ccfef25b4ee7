#!/usr/bin/perl
# How the Jux widgets grow with their entries: for the hierarchical list,
# the tabular list and the grid, adding N entries, bringing the last into
# view, asking about each one, deleting them one by one, selecting them all
# as one range, paging through them to the end and (the grid) sorting
# them, each as t(10N)/t(N) for N = 1000 and (with JUX_BENCH_LARGE=1 in
# the environment) N = 10000 (goal: at most 12, which a walk over the list
# per entry fails; for the sort 12 log(10N)/log(N), its n log n); for the
# notebook frame, adding N tabs, relabelling each and deleting each by name.  Every
# run ends with the redisplay it caused.  The floor, measured in the same
# run, is the ratio of N calls of a subcommand that touches no entry: on a
# busy machine the interpreter's own loop grows faster than 10x from 10^4
# to 10^5 calls, and a ratio near the floor's is the best there is.
use strict;
use warnings;
use Time::HiRes qw(time);
use Qv;
use Qv::HList;
use Qv::TList;
use Qv::JuxGrid;
use Qv::NBFrame;

my $main = Qv::MainWindow->new(-width => 300, -height => 300);
Qv::update($main);

sub drain { 1 while Qv::DoOneEvent(Qv::DONT_WAIT()) }

# A shown widget of class with n entries (none when fill is 0).
my %make = (
    HList => sub { my ($w, $n) = @_; $w->add("e$_", -text => "entry $_") for 0 .. $n - 1 },
    TList => sub { my ($w, $n) = @_; $w->insert('end', -text => "entry $_") for 0 .. $n - 1 },
    JuxGrid => sub { my ($w, $n) = @_; $w->set(0, $_, -text => "entry $_") for 0 .. $n - 1 },
);
sub widget {
    my ($class, $n) = @_;
    my @options = $class eq 'TList' ? (-orient => 'horizontal') : (); # TList: lines down the window
    my $w = $main->$class(@options);
    $w->place(-x => 0, -y => 0, -width => 200, -height => 200);
    $make{$class}->($w, $n);
    drain();
    return $w;
}

# Pages down until the view reaches the end, as the scroll command tells.
sub page_to_end {
    my ($w) = @_;
    my $last = 0;
    $w->configure(-yscrollcommand => sub { $last = $_[1] });
    drain();
    for (1 .. 1e6) {
        last if $last >= 1;
        $w->yview('scroll', 1, 'pages');
        drain();
    }
}

my %last = (HList => sub { 'e' . ($_[0] - 1) }, TList => sub { $_[0] - 1 }, JuxGrid => sub { $_[0] - 1 });
my %ops = (
    add => sub { my ($class, $n) = @_; my $w = widget($class, 0); my $t = time; $make{$class}->($w, $n); drain(); (time - $t, $w) },
    see => sub {
        my ($class, $n) = @_;
        my $w = widget($class, $n);
        my $t = time;
        if ($class eq 'JuxGrid') { $w->yview('moveto', 1) } else { $w->see($last{$class}->($n)) }
        drain();
        (time - $t, $w);
    },
    info => sub {
        my ($class, $n) = @_;
        my $w = widget($class, $n);
        my $t = time;
        if ($class eq 'HList') { $w->info('next', "e$_") for 0 .. $n - 1 }
        elsif ($class eq 'TList') { $w->info('down', $_) for 0 .. $n - 1 }
        else { $w->info('exists', 0, $_) for 0 .. $n - 1 }
        (time - $t, $w);
    },
    delete => sub {
        my ($class, $n) = @_;
        my $w = widget($class, $n);
        my $t = time;
        if ($class eq 'HList') { $w->delete('entry', "e$_") for 0 .. $n - 1 }
        elsif ($class eq 'TList') { $w->delete(0) for 1 .. $n }
        else { $w->delete('row', $_) for 0 .. $n - 1 }
        drain();
        (time - $t, $w);
    },
    'range selection' => sub {
        my ($class, $n) = @_;
        my $w = widget($class, $n);
        my $t = time;
        if ($class eq 'JuxGrid') { $w->selection('set', 0, 0, 0, $n - 1) }
        else { $w->selection('set', $class eq 'HList' ? 'e0' : 0, $last{$class}->($n)) }
        drain();
        (time - $t, $w);
    },
    'paging to the end' => sub { my ($class, $n) = @_; my $w = widget($class, $n); my $t = time; page_to_end($w); (time - $t, $w) },
    sort => sub { # the grid's rows by a column of numbers in a scrambled order
        my ($class, $n) = @_;
        return if $class ne 'JuxGrid';
        my $w = widget($class, 0);
        $w->set(0, $_, -text => ($_ * 7919) % $n) for 0 .. $n - 1;
        drain();
        my $t = time;
        $w->sort('rows', 0, $n - 1, -type => 'integer');
        drain();
        (time - $t, $w);
    },
);

{
    my $w = $main->TList;
    my @t;
    for my $n (1000, 10000, 100000) {
        next if $n == 100000 && !$ENV{JUX_BENCH_LARGE};
        my $best;
        for (1 .. 3) {
            my $t = time;
            $w->cget('-height') for 1 .. $n;
            $t = time - $t;
            $best = $t if !defined $best || $t < $best;
        }
        push @t, $best;
    }
    $w->destroy;
    for my $i (0, 1) {
        next unless defined $t[$i + 1];
        printf "%-40s %9.1f ms  N=%-6d %8.1f ms  ratio %6.2fx  (the floor)\n", 'floor: N calls (10N)', 1e3 * $t[$i + 1],
            (1000, 10000)[$i], 1e3 * $t[$i], $t[$i + 1] / ($t[$i] || 1e-6);
    }
}

for my $class (qw(HList TList JuxGrid)) {
    for my $op (sort keys %ops) {
        my @t;
        for my $n (1000, 10000, 100000) {
            next if $n == 100000 && !$ENV{JUX_BENCH_LARGE}; # 10^5 only when asked: it takes minutes
            my $best;
            for (1 .. ($n < 100000 ? 3 : 1)) { # the best of three: the short runs take a few ms
                my ($seconds, $w) = $ops{$op}->($class, $n);
                last unless defined $seconds; # not an operation of this class
                $w->destroy;
                drain();
                $best = $seconds if !defined $best || $seconds < $best;
            }
            print STDERR "$class $op $n: $best\n" if $ENV{JUX_BENCH_LARGE};
            last unless defined $best;
            push @t, $best;
            last if $n == 10000 && $best > 20; # far beyond the goal already
        }
        for my $i (0, 1) {
            next unless defined $t[$i + 1];
            my $n = (1000, 10000)[$i];
            # a sort compares n log n times: its goal grows by log(10N)/log(N)
            my $goal = $op eq 'sort' ? 12 * log(10 * $n) / log($n) : 12;
            printf "%-40s %9.1f ms  N=%-6d %8.1f ms  ratio %6.2fx  (goal <= %.3gx)\n", "$class $op (10N)",
                1e3 * $t[$i + 1], $n, 1e3 * $t[$i], $t[$i + 1] / ($t[$i] || 1e-6), $goal;
        }
    }
}

# The notebook frame: N tabs added, each relabelled, each deleted by name.
{
    my %tabOps = (
        add => sub { my ($f, $n) = @_; $f->add("t$_", -label => "tab $_") for 1 .. $n },
        pageconfigure => sub { my ($f, $n) = @_; $f->pageconfigure("t$_", -label => "Tab $_") for 1 .. $n },
        delete => sub { my ($f, $n) = @_; $f->delete("t$_") for 1 .. $n },
    );
    for my $op (qw(add pageconfigure delete)) {
        my @t;
        for my $n (1000, 10000, 100000) {
            next if $n == 100000 && !$ENV{JUX_BENCH_LARGE};
            my $best;
            for (1 .. 3) {
                my $f = $main->NBFrame;
                $f->place(-x => 0, -y => 0, -width => 200, -height => 200);
                $tabOps{add}->($f, $n) if $op ne 'add';
                drain();
                my $t = time;
                $tabOps{$op}->($f, $n);
                drain();
                $t = time - $t;
                $f->destroy;
                $best = $t if !defined $best || $t < $best;
            }
            push @t, $best;
            last if $best > 20;
        }
        for my $i (0, 1) {
            next unless defined $t[$i + 1];
            printf "%-40s %9.1f ms  N=%-6d %8.1f ms  ratio %6.2fx  (goal <= 12x)\n", "NBFrame $op (10N)",
                1e3 * $t[$i + 1], (1000, 10000)[$i], 1e3 * $t[$i], $t[$i + 1] / ($t[$i] || 1e-6);
        }
    }
}
