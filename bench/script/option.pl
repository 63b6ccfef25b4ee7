#!/usr/bin/perl
# The option database's growth: adding N patterns, and looking options up
# with N patterns in the database, each printed as t(10N)/t(N) (medians of
# seven runs, N = 1000).  A cost per operation that does not grow with the
# database gives 10 for adding (ten times the additions) and 1 for looking
# up (the same lookups).  Goals: at most 12 and at most 2.
#   perl -Mblib=build bench/script/option.pl
use strict;
use warnings;
use Time::HiRes qw(time);
use Qv;

my $N = 1000;
my $LOOKUPS = 20000;
my $main = Qv::MainWindow->new;
my $frame = $main->Create('frame', '.f');

sub median { my @t = sort { $a <=> $b } @_; $t[@t / 2] }

# Seconds to add n patterns, half wildcard leaves at one level, half under
# one class, into an empty database; small counts are repeated, so that
# no figure is a run of only a few milliseconds.
sub adding {
    my ($n) = @_;
    my $rounds = 1 + int(100000 / $n / 10);
    my $total = 0;
    for (1 .. $rounds) {
        Qv::option($main, 'clear');
        my $start = time;
        for my $i (1 .. $n / 2) {
            Qv::option($main, 'add', "*opt$i", $i);
            Qv::option($main, 'add', "*Frame.res$i", $i);
        }
        $total += time - $start;
    }
    return $total / $rounds;
}

# Seconds for the same lookups with n patterns in the database.
sub looking_up {
    my ($n) = @_;
    adding($n);
    Qv::option($frame, 'get', 'opt1', 'Opt1');    # the stacks are built once for the window
    my $start = time;
    for my $i (1 .. $LOOKUPS) {
        my $k = 1 + $i % 500;
        Qv::option($frame, 'get', "opt$k", "Opt$k");
        Qv::option($frame, 'get', "res$k", "Res$k");
    }
    return time - $start;
}

for my $case (['option add of N', \&adding], ['option get with N options', \&looking_up]) {
    my ($name, $measure) = @$case;
    my $small = median(map { $measure->($N) } 1 .. 7);
    my $large = median(map { $measure->(10 * $N) } 1 .. 7);
    printf "%-28s t(10N)/t(N) = %5.2f   (N = %d: %.4f s, 10N: %.4f s)\n", $name, $large / $small, $N, $small, $large;
}
