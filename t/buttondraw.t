# The button family on screen, read back pixel by pixel through the PM
# driver: a button raised, then sunken while an injected click presses it,
# its text where the font's measurement puts it, check and radio indicators
# on and off, the disabled stipple, bitmaps through the plane copy, the
# default ring, and the focus ring after focus.
use strict;
use warnings;
use Test::More;
use FindBin;
use lib "$FindBin::Bin/lib";
use QvTest qw(drain FRAME_LEFT FRAME_TOP snapshot image_pel colour_box);
use Qv;
use Qv::Bitmap;
use Qv::Probe;
no warnings 'once';

use constant { PRESS => 1, RELEASE => 2 };
sub win_of { Qv::Probe::widget_window($_[0]) }

my ($BG, $FG, $SELECT) = (0xc0c0c0, 0x000000, 0xff0000); # read back as 0x00RRGGBB
$Qv::strictMotif = 0; # exists before the main window, which then links it
my $main = Qv::MainWindow->new(-width => 300, -height => 200, -background => '#ffffff');
drain();
plan skip_all => 'pixels here are 0x00RRGGBB colours: a TrueColor screen only'
    unless Qv::Probe::display_info(win_of($main))->{class} == 4;
Qv::Probe::wm_op(win_of($main), 'move', 0, 0); # the frame at the screen's top-left corner
drain();
my (undef, $SH) = Qv::Probe::pm_screen();

my $n = 0;
# A widget of the class placed at (x, y), drawn.
sub shown {
    my ($class, $x, $y, @options) = @_;
    my $w = $main->Create($class, '.d' . $n++, -background => '#c0c0c0', -foreground => '#000000', @options);
    $w->place(-x => $x, -y => $y);
    drain();
    return $w;
}


# The pixels of one colour: their count and inclusive bounding box.
sub find {
    my ($count, $box) = colour_box(@_);
    $box->[1] //= 0;
    return { count => $count, box => $box };
}
sub brightness { my ($p) = @_; ($p & 0xff) + (($p >> 8) & 0xff) + (($p >> 16) & 0xff) }

my $font = shown('label', 0, 0)->cget('-font');
my $linespace = $main->font('metrics', $font, '-linespace');
my $zero = $main->font('measure', $font, '0');

subtest 'a button raised, then sunken while pressed' => sub {
    my $clicks = 0;
    my $b = shown('button', 20, 30, -text => 'Press', -anchor => 'nw', -padx => 4, -pady => 3, -borderwidth => 2,
                  -highlightthickness => 0, -command => sub { $clicks++ });
    # the class bindings sink the button while it is pressed and invoke it on the release
    my $raised = snapshot($b);
    my ($w, $h) = ($raised->{w}, $raised->{h});
    cmp_ok(brightness(image_pel($raised, 0, 0)), '>', brightness(image_pel($raised, $w - 1, $h - 1)),
           'raised: the top-left edge is lighter than the bottom-right one');
    my $text = find($raised, $FG);
    ok($text->{count} > 0, 'the text is drawn');
    my ($tw, $th) = ($main->font('measure', $font, 'Press'), $linespace);
    my ($x0, $y0) = (2 + 4, 2 + 3); # inset and padding, no press shift when raised
    my ($left, $top, $right, $bottom) = @{ $text->{box} };
    ok($left >= $x0 && $right < $x0 + $tw && $top >= $y0 && $bottom < $y0 + $th,
       'inside the box the font measures for it') or diag explain $text->{box};

    Qv::Probe::pm_pointer(FRAME_LEFT + 20 + int($w / 2), $SH - 1 - (FRAME_TOP + 30 + int($h / 2)));
    Qv::Probe::pm_button(1, PRESS);
    drain();
    my $sunken = snapshot($b);
    cmp_ok(brightness(image_pel($sunken, 0, 0)), '<', brightness(image_pel($sunken, $w - 1, $h - 1)),
           'pressed: sunken, the top-left edge darker');
    my $moved = find($sunken, $FG);
    is_deeply([map { $moved->{box}[$_] - $text->{box}[$_] } 0 .. 3], [2, 2, 2, 2], 'the text goes 2 down and right');
    is($moved->{count}, $text->{count}, 'unchanged');
    Qv::Probe::pm_button(1, RELEASE);
    drain();
    is($clicks, 1, 'the release invokes the button');
    Qv::Probe::pm_pointer(FRAME_LEFT + 5, $SH - 1 - (FRAME_TOP + 5)); # off the button, so that it is no longer active
    drain();
    is_deeply(snapshot($b)->{p}, $raised->{p}, 'which is raised again');
    $Qv::strictMotif = 1;
    $b->configure(-relief => 'sunken');
    drain();
    is_deeply(find(snapshot($b), $FG)->{box}, $text->{box}, 'in strict Motif mode a sunken button\'s text stays put');
    $Qv::strictMotif = 0;
    $b->destroy;
};

subtest 'check and radio indicators' => sub {
    my ($cv, $rv) = (0, 'none');
    my $bw = 2;
    my $c = shown('checkbutton', 20, 80, -text => 'c', -variable => \$cv, -selectcolor => '#ff0000',
                  -anchor => 'w', -padx => 0, -pady => 0, -borderwidth => $bw, -highlightthickness => 0);
    my $r = shown('radiobutton', 20, 120, -text => 'r', -variable => \$rv, -value => 'on',
                  -selectcolor => '#ff0000', -anchor => 'w', -padx => 0, -pady => 0, -borderwidth => $bw,
                  -highlightthickness => 0);
    is(find(snapshot($_), $SELECT)->{count}, 0, ref($_) . ': no select colour while off') for $c, $r;
    ($cv, $rv) = (1, 'on');
    is(find(snapshot($c), $SELECT)->{count}, 0, 'nothing changes before idle time');
    drain();
    my $d = int($linespace * 80 / 100);
    my $square = find(snapshot($c), $SELECT);
    my $h = $c->winfo('height');
    my $top = int($h / 2) - int($d / 2) + $bw; # the label's middle less half the diamond, inside the bevel
    my $side = $d - 2 * $bw;
    is_deeply($square, { count => $side ** 2, box => [2 * $bw, $top, 2 * $bw + $side - 1, $top + $side - 1] },
              'a script write selects the checkbutton: its square is filled inside the bevel')
        or diag explain $square;
    my $diamond = find(snapshot($r), $SELECT);
    my $half = int($linespace / 2);
    ok($diamond->{count} > 0 && $diamond->{box}[0] >= $bw && $diamond->{box}[2] <= $bw + 2 * $half,
       'and the radiobutton\'s diamond within its width') or diag explain $diamond;
    $r->configure(-value => 'other');
    drain();
    is(find(snapshot($r), $SELECT)->{count}, 0, 'a new -value that differs deselects it');
    $c->configure(-borderwidth => int($d / 2));
    $cv = 1;
    drain();
    is(find(snapshot($c), $SELECT)->{count}, 0, 'an indicator no larger than its bevels is not drawn');
    $_->destroy for $c, $r;

    my $t = 1;
    my $toggle = shown('checkbutton', 20, 150, -text => 'tt', -variable => \$t, -indicatoron => 0,
                       -selectcolor => '#ff0000', -borderwidth => 2, -highlightthickness => 0);
    my $img = snapshot($toggle);
    is(image_pel($img, 5, 5), $SELECT, 'without indicator a selected toggle shows the select colour');
    cmp_ok(brightness(image_pel($img, 0, 0)), '<', brightness(image_pel($img, $img->{w} - 1, $img->{h} - 1)), 'sunken');
    $toggle->destroy;
};

subtest 'the disabled look' => sub {
    my @options = (-text => 'MMMM', -borderwidth => 0, -highlightthickness => 0, -disabledforeground => undef);
    my $normal = find(snapshot(my $b = shown('button', 150, 20, @options)), $FG);
    $b->configure(-state => 'disabled');
    drain();
    my $img = snapshot($b);
    my $disabled = find($img, $FG);
    ok($disabled->{count} > 0 && $disabled->{count} < $normal->{count}, 'stippled: fewer text pixels remain');
    my @p = @{ $img->{p} };
    my @pairs = grep { $p[$_] == $FG && $p[$_ + 1] == $FG && ($_ + 1) % $img->{w} } 0 .. $#p - 1;
    is(scalar @pairs, 0, 'and no two side by side');
    $b->configure(-disabledforeground => '#00ff00');
    drain();
    is(find(snapshot($b), $FG)->{count}, 0, 'with -disabledforeground the text takes that colour');
    is(find(snapshot($b), 0x00ff00)->{count}, $normal->{count}, 'unstippled');
    $b->destroy;
};

subtest 'underline and images' => sub {
    my $plain = find(snapshot(my $l = shown('label', 150, 20, -text => 'under')), $FG)->{count};
    $l->configure(-underline => 0);
    drain();
    cmp_ok(find(snapshot($l), $FG)->{count}, '>', $plain, '-underline adds the underline');
    $l->destroy;

    my $full = "#define f_width 8\n#define f_height 8\nstatic char f_bits[] = { " . join(', ', ('0xff') x 8)
        . " };\n";
    my $red = $main->image('create', 'bitmap', 'red', -data => $full, -foreground => '#ff0000');
    my $blue = $main->image('create', 'bitmap', 'blue', -data => $full, -foreground => '#0000ff');
    my $v = 0;
    my $c = shown('checkbutton', 150, 60, -image => 'red', -selectimage => 'blue', -variable => \$v,
                  -disabledforeground => '#00ff00');
    is_deeply([map { find(snapshot($c), $_)->{count} } 0xff0000, 0x0000ff], [64, 0], 'the image while not selected');
    $v = 1;
    drain();
    is_deeply([map { find(snapshot($c), $_)->{count} } 0xff0000, 0x0000ff], [0, 64], 'the select image while selected');
    $c->configure(-state => 'disabled');
    drain();
    my $blues = find(snapshot($c), 0x0000ff)->{count};
    ok($blues > 0 && $blues < 64, 'an image is stippled when disabled, whatever -disabledforeground says');
    $c->destroy;
};

subtest 'bitmaps, default rings and the focus ring' => sub {
    my $l = shown('label', 150, 60, -bitmap => 'gray50', -foreground => '#ff0000', -borderwidth => 0);
    my $img = snapshot($l);
    my $red = find($img, 0xff0000);
    is_deeply([$img->{w}, $img->{h}], [16 + 2 * 0, 16], 'a bitmap label asks for the bitmap size');
    is($red->{count}, 16 * 16 / 2, 'the plane copy paints the set bits in the foreground');
    is(find($img, $BG)->{count}, 16 * 16 / 2, 'and the others in the background');
    $l->destroy;

    my $b = shown('button', 150, 100, -text => 'd', -default => 'normal', -highlightbackground => '#00ff00',
                  -highlightcolor => '#0000ff', -highlightthickness => 1);
    $img = snapshot($b);
    is(image_pel($img, 3, 3), 0x00ff00, '-default normal: a ring of width 5 in the highlight background');
    $b->configure(-relief => 'flat', -default => 'active');
    drain();
    is(image_pel(snapshot($b), 3, 3), $BG, 'no ring when the relief is flat');
    $b->configure(-relief => 'raised', -default => 'disabled', -highlightthickness => 2);
    drain();
    is(image_pel(snapshot($b), 0, 0), 0x00ff00, 'the focus ring in the highlight background');
    Qv::Probe::pm_focus(win_of($main));
    drain();
    Qv::focus($b);
    drain();
    is(image_pel(snapshot($b), 0, 0), 0x0000ff, 'after focus in the highlight colour');
    is(image_pel(snapshot($b), 1, 1), 0x0000ff, 'two pixels wide');
    $b->destroy;
};

done_testing;
