#!/usr/bin/perl
# Qv::IO::readline of one N-byte line from a pipe, N = 10^4 and 10^5, as
# t(10N)/t(N) (goal: at most 12, the buffer growing amortised), with Perl's
# own readline of the same data beside it.
use strict;
use warnings;
BEGIN { $SIG{__WARN__} = sub { warn @_ unless $_[0] =~ /slot \d+ is NULL/ } }
use IO::Handle;
use Time::HiRes qw(time);
use Qv;
use Qv::IO;

# Seconds to read one line of n bytes with the reader, the writer a child.
sub timed {
    my ($n, $reader) = @_;
    pipe(my $r, my $w) or die $!;
    my $pid = fork // die $!;
    if (!$pid) { close $r; print $w 'x' x ($n - 1), "\n"; close $w; exit 0 }
    close $w;
    my $t = time;
    my $line = $reader->($r);
    my $seconds = time - $t;
    waitpid $pid, 0;
    die "short line\n" unless length $line == $n;
    return $seconds;
}
for my $case (['Qv::IO::readline', sub { Qv::IO::readline($_[0]) }], ['Perl readline', sub { readline $_[0] }]) {
    my ($name, $reader) = @$case;
    my ($small, $big) = map { timed($_, $reader) } 1e4, 1e5;
    printf "%-44s %8.3f ms  N=10^4 %8.3f ms  ratio %6.2fx  (goal <= 12x)\n", "$name of 10^5 bytes", 1e3 * $big,
        1e3 * $small, $big / $small;
}
