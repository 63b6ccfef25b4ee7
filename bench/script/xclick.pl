#!/usr/bin/perl
# The live view as a person meets it: the time from an XTEST click on an X
# server to the command of the button clicked running in the script.  The
# screen shows on the display QV_PM_VIEW names, else on an Xvfb started
# here; the build's XTEST helper clicks.  Reported, with no goal.
# Run against the build: perl -Mblib=build bench/script/xclick.pl [clicks]
# Not part of the test suite.
use strict;
use warnings;
use Fcntl qw(F_GETFD F_SETFD FD_CLOEXEC);
use File::Basename qw(dirname);
use IO::Select;
use Time::HiRes qw(clock_gettime CLOCK_MONOTONIC);

my $count = shift // 20;
my $xvfb;
# An Xvfb on a display it picks; the display's name.
sub start_xvfb {
    pipe(my $numRead, my $numWrite) or die $!;
    fcntl($numWrite, F_SETFD, fcntl($numWrite, F_GETFD, 0) & ~FD_CLOEXEC);
    $xvfb = fork // die $!;
    if (!$xvfb) {
        open STDERR, '>', '/dev/null';
        exec 'Xvfb', '-displayfd', fileno($numWrite), '-screen', '0', '1280x1024x24', '-nolisten', 'tcp';
        exit 127;
    }
    close $numWrite;
    my $number = IO::Select->new($numRead)->can_read(10) ? <$numRead> : undef;
    die "Xvfb did not start\n" unless defined $number && $number =~ /^(\d+)/;
    return ":$1";
}
END { if ($xvfb) { kill 'TERM', $xvfb; waitpid $xvfb, 0 } }
BEGIN { $SIG{__WARN__} = sub { warn @_ unless $_[0] =~ /slot \d+ is NULL/ } }
BEGIN { $ENV{QV_PM_VIEW} ||= start_xvfb() }
use Qv;

my $helper = dirname(dirname(dirname($INC{'Qv.pm'}))) . '/tests/xview/qvxtest';
die "no XTEST helper at $helper\n" unless -x $helper;
my @ran;
my $main = Qv::MainWindow->new;
my $button = $main->Button(-text => 'Click', -command => sub { push @ran, clock_gettime(CLOCK_MONOTONIC) });
$button->pack(-padx => 20, -pady => 20);
my $settled;
Qv::after(300, sub { $settled = 1 });
Qv::DoOneEvent(0) until $settled;

my ($x, $y) = ($button->winfo('rootx') + 10, $button->winfo('rooty') + 10);
open my $clicks, '-|', $helper, $ENV{QV_PM_VIEW}, 'Qv screen', 'clicks', $x, $y, $count or die $!;
my $give_up = clock_gettime(CLOCK_MONOTONIC) + 10 + $count;
while (@ran < $count && clock_gettime(CLOCK_MONOTONIC) < $give_up) {
    Qv::after(100, sub { });
    Qv::DoOneEvent(0);
}
my @sent = map { 0 + $_ } <$clicks>;
close $clicks;
die "only " . scalar(@ran) . " of $count clicks reached the command\n" unless @ran == $count && @sent == $count;
my @ms = sort { $a <=> $b } map { 1000 * ($ran[$_] - $sent[$_]) } 0 .. $count - 1;
printf "XTEST click to the button's command: median %.2f ms, worst %.2f ms (%d clicks)\n", $ms[@ms / 2], $ms[-1],
    $count;
$main->destroy;
