#!/usr/bin/perl
# Showing a pixmap image whose pixel codes have three characters: a
# 300 x 300 image drawn from C = 100 colours and from 100 C = 10000
# colours (the same rows of codes, the colour lines only added), each
# made and shown on a label until the image is drawn, medians of five
# runs.  Finding a pixel's colour must not cost more with more colours:
# printed as t(100C)/t(C) (1 for a cost per pixel that stays; the goal
# is at most 2, which leaves room for the colour lines themselves).
# Not a test.
#   perl -Mblib=build bench/script/pixmap.pl
use strict;
use warnings;
use Time::HiRes qw(time);
BEGIN { $SIG{__WARN__} = sub { warn @_ unless $_[0] =~ /slot \d+ is NULL/ } }
use Qv;
use Qv::Pixmap;

my ($SIDE, $C) = (300, 100);
my $main = Qv::MainWindow->new;
my $label = $main->Label(-borderwidth => 0);
$label->pack;

sub median { my @t = sort { $a <=> $b } @_; $t[@t / 2] }

# XPM text of the image with n colours; its rows use the last 97 codes,
# so that a walk over the colour lines in their order would pass over
# most of them for every pixel.
sub text_of {
    my ($n) = @_;
    my @codes = map { sprintf '%03x', $_ } 0 .. $n - 1;
    my @used = @codes[$n - 97 .. $n - 1];
    my $text = qq~/* XPM */\nstatic char *b[] = {\n"$SIDE $SIDE $n 3",\n~;
    $text .= join '', map { sprintf qq~"%s c #%06x",\n~, $codes[$_], $_ * 997 % 0xffffff } 0 .. $n - 1;
    $text .= join '', map { my $y = $_; '"' . join('', map { $used[($_ + $y) % 97] } 1 .. $SIDE) . qq~",\n~ } 1 .. $SIDE;
    return "$text};\n";
}

# Seconds to make the image from the text and show it.
sub show {
    my ($text) = @_;
    my $start = time;
    my $image = $main->Pixmap(-data => $text);
    $label->configure(-image => $image);
    $main->update;
    my $t = time - $start;
    $label->configure(-image => '');
    $image->delete;
    return $t;
}

my ($few, $many) = (text_of($C), text_of(100 * $C));
show($few);
my @pairs = map { [show($few), show($many)] } 1 .. 5;
my $small = median(map { $_->[0] } @pairs);
my $large = median(map { $_->[1] } @pairs);
printf "pixmap, 3-character codes      C = %d: %.4f s, 100C: %.4f s; t(100C)/t(C) ratio %.2fx (goal <= 2x)\n", $C, $small,
    $large, $large / $small;
