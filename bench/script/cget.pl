#!/usr/bin/perl
# What a widget method costs from Perl: $frame->cget('-background') and
# $label->cget('-text') against the floor of a plain Perl method returning
# a hash element, all measured in this run (median of 9 repetitions).
# Goals: the frame at most 2x; the label at most the ratio of wxPerl's
# GetLabel to the same floor (2.15x when last measured side by side with
# the peers' basics-vs-gtk3-wx.pl).
use strict;
use warnings;
BEGIN { $SIG{__WARN__} = sub { warn @_ unless $_[0] =~ /slot \d+ is NULL/ } }
use Time::HiRes qw(time);
use Qv;

my $N = 200_000;
sub median { my @t = sort { $a <=> $b } @_; $t[@t / 2] }
sub timed {
    my ($code) = @_;
    median(map { my $t = time; $code->(); time - $t } 1 .. 9);
}

package Plain { sub new { bless {background => '#d9d9d9'}, shift } sub cget { $_[0]{background} } }

my $main = Qv::MainWindow->new;
my $frame = $main->Create('frame', '.f', -background => '#d9d9d9');
my $label = $main->Create('label', '.l', -text => 'a label');
my $plain = Plain->new;
my $floor = timed(sub { $plain->cget('-background') for 1 .. $N });
my $cget = timed(sub { $frame->cget('-background') for 1 .. $N });
my $text = timed(sub { $label->cget('-text') for 1 .. $N });
printf "%-44s %8.3f us  floor %6.3f us  ratio %5.2fx  (goal <= 2x)\n", 'cget -background', 1e6 * $cget / $N,
    1e6 * $floor / $N, $cget / $floor;
printf "%-44s %8.3f us  floor %6.3f us  ratio %5.2fx  (goal <= 2.15x, wx GetLabel)\n", 'label cget -text',
    1e6 * $text / $N, 1e6 * $floor / $N, $text / $floor;
