#!/usr/bin/perl
# Photo images at speed: reading a 2048 x 2048 P6 file against netpbm
# reading the same file (pamsumm sums every sample), put and zoomed put in
# Mpixel/s at N and 4N pixels, dithering an instance's pixmap (TrueColor,
# or the palette screen with QV_PM_DEPTH=8), and the Base64 sink at N and
# 10N bytes.  Run against the build:
#   perl -Mblib=build -Ibuild/tblib/lib -Ibuild/tblib/arch bench/script/photo.pl
# Not part of the test suite.
use strict;
use warnings;
BEGIN { $SIG{__WARN__} = sub { warn @_ unless $_[0] =~ /slot \d+ is NULL/ } }
use File::Temp qw(tempdir);
use Time::HiRes qw(time);
use Qv;
use Qv::Photo;
use Qv::Probe;

my $interp = Qv::Probe::new_interp();
my $main = Qv::Probe::main_window($interp, undef, 'photobench');
Qv::Probe::win_op($main, 'exist');
my $caller = Qv::Probe::new_object($interp, 'caller');
sub photo { return (Qv::image($caller, 'create', 'photo', @_))[0] }
my $dir = tempdir(CLEANUP => 1);

# The best of a few runs of code, in seconds.
sub best {
    my ($code, $runs) = @_;
    my $best;
    for (1 .. ($runs // 5)) {
        my $t0 = time;
        $code->();
        my $t = time - $t0;
        $best = $t if !defined $best || $t < $best;
    }
    return $best;
}

# Reading PPM.
my $side = 2048;
my $file = "$dir/big.ppm";
open my $fh, '>:raw', $file or die $!;
print {$fh} "P6\n$side $side\n255\n", pack('C*', map { $_ * 37 % 256 } 1 .. 3 * $side) x $side;
close $fh;
my $p = photo();
my $ours = best(sub { $p->blank; $p->read($file) });
my $netpbm = `which pamsumm 2>/dev/null` ? best(sub { system("pamsumm -sum -brief $file > /dev/null") }) : undef;
printf "PPM read %dx%d: %.1f Mpixel/s", $side, $side, $side * $side / $ours / 1e6;
printf ", netpbm (pamsumm) %.1f Mpixel/s, ratio %.2f", $side * $side / $netpbm / 1e6, $netpbm / $ours if $netpbm;
print "\n";

# Put and zoomed put: an N and a 4N pixel area from one colour list block.
my @block = map { [map { sprintf '#%02x%02x%02x', $_, 255 - $_, $_ * 3 % 256 } 0 .. 63] } 0 .. 63;
for my $case (['put', []], ['zoomed put', [-zoom => 2]]) {
    my ($name, $extra) = @$case;
    my $src = photo();
    $src->put(\@block);
    my @rate;
    for my $n (512, 1024) {
        my $q = photo();
        my $t = best(sub { $q->blank; $q->copy($src, -to => 0, 0, $n, $n, @$extra) });
        push @rate, [$n * $n, $t];
        $q->delete;
    }
    printf "%s: %.1f Mpixel/s at N, %.1f at 4N, t(4N)/t(N) %.2f\n", $name, $rate[0][0] / $rate[0][1] / 1e6,
        $rate[1][0] / $rate[1][1] / 1e6, $rate[1][1] / $rate[0][1];
    $src->delete;
}

# Dithering into an instance: redither of the whole image, N and 4N.
my $class = Qv::Probe::display_info($main)->{class} == 3 ? 'palette' : 'TrueColor';
my @rate;
for my $n (512, 1024) {
    my $q = photo("d$n", -palette => $class eq 'palette' ? '' : '32/32/32');
    $q->copy($p, -from => 0, 0, $n, $n);
    my $use = Qv::Probe::image_use($interp, $main, "d$n", 'u');
    my $t = best(sub { $q->configure(-gamma => 1.0 + rand() / 100) });
    push @rate, [$n * $n, $t];
    Qv::Probe::image_free($use);
}
printf "dithering (%s): %.1f Mpixel/s at N, %.1f at 4N, t(4N)/t(N) %.2f\n", $class, $rate[0][0] / $rate[0][1] / 1e6,
    $rate[1][0] / $rate[1][1] / 1e6, $rate[1][1] / $rate[0][1];

# The Base64 sink: N and 10N bytes, put one by one.
my $bytes = join '', map { chr($_ % 256) } 1 .. 100_000;
my $t1 = best(sub { Qv::Probe::base64_encode($bytes, 1) });
my $big = $bytes x 10;
my $t10 = best(sub { Qv::Probe::base64_encode($big, 1) });
printf "Base64 sink: %.1f MB/s at N, t(10N)/t(N) %.2f\n", length($bytes) / $t1 / 1e6, $t10 / $t1;
