#!/usr/bin/perl
# How the window paths grow with their count: placing N slaves and
# arranging them with `update`, creating and destroying N frames, and
# destroying N placed frames, each as t(10N)/t(N) for N = 1000 (goal: at
# most 12, which a walk that is linear per window fails).
use strict;
use warnings;
BEGIN { $SIG{__WARN__} = sub { warn @_ unless $_[0] =~ /slot \d+ is NULL/ } }
use Time::HiRes qw(time);
use Qv;

my $main = Qv::MainWindow->new(-width => 400, -height => 300);
Qv::update($main);
my $round = 0;

# Seconds for one run of $code with n windows under a fresh master.
sub timed {
    my ($n, $code) = @_;
    my $master = $main->Frame(-width => 400, -height => 300);
    $master->place(-x => 0, -y => 0);
    Qv::update($main);
    my $t = time;
    $code->($master, $n);
    my $seconds = time - $t;
    $master->destroy;
    Qv::update($main);
    return $seconds;
}

sub frames { my ($master, $n) = @_; map { $master->Frame(-width => 4, -height => 4) } 1 .. $n }

my %paths = (
    'place N slaves + update' => sub {
        my ($master, $n) = @_;
        my $i = 0;
        $_->place(-x => $i++ % 100, -y => 5) for frames($master, $n);
        Qv::update($main);
    },
    'create + destroy N frames' => sub { my ($master, $n) = @_; $_->destroy for frames($master, $n) },
    'destroy N placed frames' => sub {
        my ($master, $n) = @_;
        my @f = frames($master, $n);
        $_->place(-x => 1, -y => 1) for @f;
        Qv::update($main);
        my $t = time;
        $_->destroy for @f;
        Qv::update($main);
    },
);
for my $name (sort keys %paths) {
    my $small = timed(1000, $paths{$name});
    my $big = timed(10000, $paths{$name});
    printf "%-44s %8.3f ms  N=1000 %8.3f ms  ratio %6.2fx  (goal <= 12x)\n", "$name (10N)", 1e3 * $big, 1e3 * $small,
        $big / $small;
}
