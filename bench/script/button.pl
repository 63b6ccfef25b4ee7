#!/usr/bin/perl
# Buttons in bulk: the time to create and destroy them, the memory each one
# holds on the native side beyond its Perl hash once idle work has run, and
# the cost of cget -text against a plain Perl method reading a hash value.
# Run against the build: perl -Mblib=build bench/script/button.pl [count]
# Not part of the test suite.
use strict;
use warnings;
BEGIN { $SIG{__WARN__} = sub { warn @_ unless $_[0] =~ /slot \d+ is NULL/ } }
use Time::HiRes qw(time);
use Qv;

my $count = shift // 10_000;
my $DONT_WAIT = Qv::DONT_WAIT();
sub drain { 1 while Qv::DoOneEvent($DONT_WAIT) }

# Resident set size in bytes.
sub rss {
    open my $fh, '<', '/proc/self/statm' or die "statm: $!";
    my (undef, $resident) = split ' ', <$fh>;
    return $resident * 4096;
}

my $main = Qv::MainWindow->new(-width => 400, -height => 300);
drain();

# A warm-up round, so that caches (fonts, colours, GCs) are in place before
# anything is measured; unmapped, so that it leaves little free memory
# behind for the measured rounds to reuse unseen.
sub destroy_all { $_->destroy for @_; drain() }
destroy_all(map { $main->Create('button', ".warm$_", -text => "button $_") } 1 .. 100);

# The Perl side alone first: as many plain blessed hashes as buttons.
my $rss0 = rss();
my @hashes = map { bless { _name => ".h$_" }, 'Bench::Plain' } 1 .. $count;
my $perHash = (rss() - $rss0) / $count;

# Buttons made and settled at idle time, not yet mapped: the record, the
# window record, the widget's hash and what the options hold.
my $rss1 = rss();
my $t0 = time;
my @buttons = map { $main->Create('button', ".b$_", -text => "button $_") } 1 .. $count;
drain();
my $t1 = time;
my $perButton = (rss() - $rss1) / $count;

# Mapped, each window gets its platform window and the PM substitute a
# pixel surface for it (4 bytes a pixel): display memory, not the widget's.
my $rss2 = rss();
$_->place(-x => 0, -y => 0) for @buttons;
drain();
my $t2 = time;
my $perMapped = (rss() - $rss2) / $count;
my $area = 0;
$area += $_->winfo('width') * $_->winfo('height') for @buttons;
destroy_all(@buttons);
my $t3 = time;
@buttons = @hashes = ();

printf "create+update: %.1f us, map: %.1f us, destroy: %.1f us per button\n", 1e6 * ($t1 - $t0) / $count,
    1e6 * ($t2 - $t1) / $count, 1e6 * ($t3 - $t2) / $count;
printf "memory per button: %.0f bytes, its Perl hash %.0f, native side %.0f (goal <= 2048)\n", $perButton, $perHash,
    $perButton - $perHash;
printf "mapping adds %.0f bytes per button, of which %.0f are the window's pixel surface\n", $perMapped,
    4 * $area / $count;

# cget -text against a Perl method returning a hash value; the best of a
# few rounds of each, to keep the machine's noise out of the ratio.
package Bench::Plain { sub text { $_[0]{text} } }
my $b = $main->Create('button', '.cget', -text => 'hello');
my $plain = bless { text => 'hello' }, 'Bench::Plain';
my $calls = 100_000;
my ($cget, $method) = (1e9, 1e9);
for (1 .. 5) {
    my $s0 = time;
    $b->cget('-text') for 1 .. $calls;
    my $s1 = time;
    $plain->text for 1 .. $calls;
    my $s2 = time;
    $cget = $s1 - $s0 if $s1 - $s0 < $cget;
    $method = $s2 - $s1 if $s2 - $s1 < $method;
}
printf "cget -text: %.3f us, plain method: %.3f us, ratio %.2f (goal <= 3)\n", 1e6 * $cget / $calls,
    1e6 * $method / $calls, $cget / $method;
