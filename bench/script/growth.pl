#!/usr/bin/perl
# Two paths whose cost per step must not grow with what came before, each
# timed for N = 1000 and 10 N steps and printed as t(10N)/t(N) (10 for a
# constant cost per step; the goal is at most 12), medians of five runs
# (a run of N repeats it ten times, so that no figure is only a few
# milliseconds):
#   - option additions interleaved with widget creation: the pattern
#     "*wI.background" is added and the frame .wI made (its creation looks
#     its options up), in a fresh main window;
#   - destroying N sibling windows newest first, each leaving its parent's
#     list of children (the siblings are made first; only the destruction
#     is timed);
#   - a grid of N windows in a master that is not their parent, arranged
#     again after the master's size changed (each slave's kept geometry is
#     found again; the grid is made and shown first, only the arrangements
#     are timed).
# Not a test.
#   perl -Mblib=build bench/script/growth.pl
use strict;
use warnings;
use Time::HiRes qw(time);
BEGIN { $SIG{__WARN__} = sub { warn @_ unless $_[0] =~ /slot \d+ is NULL/ } }
use Qv;

my $N = 1000;
my $main = Qv::MainWindow->new;
my $serial = 0;

sub median { my @t = sort { $a <=> $b } @_; $t[@t / 2] }

# Seconds for n add+create pairs in a new application.
sub option_pairs {
    my ($n) = @_;
    my $app = Qv::MainWindow->new;
    my $start = time;
    for my $i (1 .. $n) {
        Qv::option($app, 'add', "*w$i.background", 'red');
        $app->Create('frame', ".w$i");
    }
    my $t = time - $start;
    $app->destroy;
    return $t;
}

# Seconds to destroy n siblings, the newest first.
sub destroy_newest_first {
    my ($n) = @_;
    my $parent = $main->Create('frame', '.p' . $serial++);
    my $path = $parent->PathName;
    my @children = map { $main->Create('frame', "$path.c$_") } 1 .. $n;
    my $start = time;
    $_->destroy for reverse @children;
    my $t = time - $start;
    $parent->destroy;
    return $t;
}

# Seconds to arrange n kept slaves again, ten times over.
sub regrid_kept_slaves {
    my ($n) = @_;
    my $box = $main->Create('frame', '.b' . $serial++);
    $box->pack;
    my $master = $main->Create('frame', $box->PathName . '.m');
    $master->pack;
    for my $i (1 .. $n) {
        my $f = $main->Create('frame', '.k' . $serial++, -width => 1, -height => 1);
        $f->grid(-in => $master, -row => $i % 100, -column => int($i / 100));
    }
    1 while Qv::DoOneEvent(Qv::DONT_WAIT());
    my $start = time;
    for my $pad (1 .. 10) {
        $master->gridColumnconfigure(0, -pad => $pad);
        1 while Qv::DoOneEvent(Qv::DONT_WAIT());
    }
    my $t = time - $start;
    $_->destroy for grep { $_->PathName =~ /^\.k/ } $main->winfo('children');
    $box->destroy;
    return $t;
}

for my $case (['option add + create', \&option_pairs], ['destroy siblings newest first', \&destroy_newest_first],
              ['regrid kept slaves', \&regrid_kept_slaves]) {
    my ($name, $measure) = @$case;
    my $small = median(map { my $t = 0; $t += $measure->($N) for 1 .. 10; $t / 10 } 1 .. 5);
    my $large = median(map { $measure->(10 * $N) } 1 .. 5);
    printf "%-30s N = %d: %.4f s, 10N: %.4f s; t(10N)/t(N) ratio %.2fx (goal <= 12x)\n", $name, $N, $small, $large,
        $large / $small;
}
