#!/usr/bin/perl
# The canvas in bulk, each figure against a floor or against itself at a
# tenth of the size, measured in this run (median of 9 repetitions):
#  - "postscript" of N rectangles and of N text items, N = 2,000 and
#    20,000: t(10N) / t(N), goal <= 12 (the cost grows with the items);
#  - moving 10^4 10x10 rectangles by a tag and draining the redraw, against
#    filling the same boxes into a pixmap of the canvas's size with the
#    probe's XFillRectangles (16 boxes a call, the cost of the empty calls
#    taken off): goal <= 3x; and t(10^4) / t(10^3), goal <= 12;
#  - creating 10^4 rectangles against a plain Perl loop storing the same
#    coordinates in a hash: goal <= 1.5x;
#  - wrapping a text item of N characters one to a line, N = 20,000 and
#    200,000: t(10N) / t(N), goal <= 12;
#  - reaching N items one id at a time (itemcget of every other id, then
#    delete of each, lowest first), N = 2,000 and 20,000: t(10N) / t(N),
#    goal <= 12;
#  - giving one item N tags one addtag at a time, N = 5,000 and 50,000:
#    t(10N) / t(N), goal <= 12;
#  - taking N tags off one item one dtag at a time, N = 5,000 and 50,000:
#    t(10N) / t(N), goal <= 12.
# Run against the build: perl -Mblib=build -Ibuild/tblib/lib -Ibuild/tblib/arch bench/script/canvas.pl
# Not part of the test suite.
use strict;
use warnings;
BEGIN { $SIG{__WARN__} = sub { warn @_ unless $_[0] =~ /slot \d+ is NULL/ } }
use Time::HiRes qw(time);
use Qv;
use Qv::Canvas;
use Qv::Probe;

my $DONT_WAIT = Qv::DONT_WAIT();
sub drain { 1 while Qv::DoOneEvent($DONT_WAIT) }
sub median { my @t = sort { $a <=> $b } @_; $t[@t / 2] }
sub timed {
    my ($code, $setup) = @_;
    median(map { $setup->() if $setup; my $t = time; $code->(); time - $t } 1 .. 9);
}
sub report {
    my ($what, $ratio, $goal, $detail) = @_;
    printf "%-52s %s ratio %6.2fx  (goal <= %gx)\n", $what, $detail, $ratio, $goal;
}

my $main = Qv::MainWindow->new(-width => 1020, -height => 1020);
my $c = $main->Canvas(-width => 1000, -height => 1000, -highlightthickness => 0, -borderwidth => 0);
$c->place(-x => 0, -y => 0);
drain();

# ---- postscript ----
my %make = (
    rectangles => sub { my ($i) = @_; $c->create('rectangle', $i % 990, int($i / 990) % 990, $i % 990 + 8, 8, -fill => 'red') },
    'text items' => sub { my ($i) = @_; $c->create('text', $i % 990, int($i / 990) % 990, -text => "t$i") },
);
for my $kind ('rectangles', 'text items') {
    my %t;
    for my $n (2_000, 20_000) {
        $c->delete('all');
        $make{$kind}->($_) for 1 .. $n;
        $t{$n} = timed(sub { my $ps = $c->postscript });
    }
    report("postscript of 20,000 $kind vs 2,000", $t{20_000} / $t{2_000}, 12,
           sprintf('%7.3f s vs %7.3f s', $t{20_000}, $t{2_000}));
}
$c->delete('all');
drain();

# ---- moving rectangles by a tag ----
# n 10x10 boxes spread over the whole window, all tagged "box" (so that
# the area redrawn is the same for every n).
sub boxes {
    my ($n) = @_;
    $c->delete('all');
    my $spacing = int(990 / sqrt($n));
    $spacing = 11 if $spacing < 11;
    my $columns = int(990 / $spacing);
    for my $i (0 .. $n - 1) {
        my ($x, $y) = (($i % $columns) * $spacing, int($i / $columns) * $spacing % 990);
        $c->create('rectangle', $x, $y, $x + 10, $y + 10, -fill => 'red', -outline => undef, -tags => 'box');
    }
    drain();
}
my $step = 1;
my $move = sub { $c->move('box', $step, 0); $step = -$step; drain() };
boxes(1_000);
my $move3 = timed($move);
boxes(10_000);
my $move4 = timed($move);

# The floor: the same 10^4 boxes filled into a pixmap of the canvas's size.
my $win = Qv::Probe::widget_window($c);
my $pixmap = Qv::Probe::pixmap($win, 1000, 1000, $c->winfo('depth'));
my $gc = Qv::Probe::gc_new($win, {foreground => 0xff0000});
my @calls;
for (my $i = 0; $i < 10_000; $i += 16) {
    push @calls, [map { my $k = $i + $_; (($k % 90) * 11, int($k / 90) * 11 % 990, 10, 10) } 0 .. 15];
}
my $fills = timed(sub { Qv::Probe::draw($win, $pixmap, $gc, 'fills', @$_) for @calls });
my $empty = timed(sub { Qv::Probe::draw($win, $pixmap, $gc, 'fills') for @calls });
my $floor = $fills - $empty;
$floor = $fills / 2 if $floor <= 0;
Qv::Probe::gc_free($win, $gc);
Qv::Probe::free_pixmap($win, $pixmap);
report('move 10^4 boxes by a tag and redraw vs XFillRectangles', $move4 / $floor, 3,
       sprintf('%7.2f ms vs %6.2f ms', 1e3 * $move4, 1e3 * $floor));
report('move 10^4 boxes vs 10^3', $move4 / $move3, 12, sprintf('%7.2f ms vs %6.2f ms', 1e3 * $move4, 1e3 * $move3));

# ---- creation ----
$c->delete('all');
drain();
my $n = 10_000;
my $create = timed(sub {
    $c->create('rectangle', $_, $_, $_ + 10, $_ + 10, -fill => 'red', -tags => 'box') for 1 .. $n;
}, sub { $c->delete('all'); drain() });
my $plain = timed(sub {
    my %items;
    my $id = 0;
    $items{++$id} = {coords => [$_, $_, $_ + 10, $_ + 10], fill => 'red', tags => ['box']} for 1 .. $n;
});
report('create 10^4 rectangles vs a Perl loop over a hash', $create / $plain, 1.5,
       sprintf('%7.2f ms vs %6.2f ms', 1e3 * $create, 1e3 * $plain));

# ---- a long text wrapped one character to a line ----
my %wrap;
for my $n (20_000, 200_000) {
    $c->delete('all');
    my $text = $c->create('text', 0, 0, -anchor => 'nw', -text => 'x' x $n);
    $wrap{$n} = timed(sub { $c->itemconfigure($text, -width => 10) }, sub { $c->itemconfigure($text, -width => 0) });
}
report('wrap a text of 200,000 characters vs 20,000', $wrap{200_000} / $wrap{20_000}, 12,
       sprintf('%7.2f ms vs %6.2f ms', 1e3 * $wrap{200_000}, 1e3 * $wrap{20_000}));

# ---- items by id ----
my %byId;
for my $n (2_000, 20_000) {
    my @ids;
    $byId{$n} = timed(sub {
        $c->itemcget($ids[$_], '-fill') for grep { $_ % 2 } 0 .. $#ids;
        $c->delete($_) for @ids;
    }, sub {
        $c->delete('all');
        @ids = map { $c->create('rectangle', $_ % 990, 0, $_ % 990 + 5, 5) } 1 .. $n;
    });
}
report('reach 20,000 items by id vs 2,000', $byId{20_000} / $byId{2_000}, 12,
       sprintf('%7.2f ms vs %6.2f ms', 1e3 * $byId{20_000}, 1e3 * $byId{2_000}));

# ---- many tags on one item ----
my %tagged;
for my $n (5_000, 50_000) {
    my $item;
    $tagged{$n} = timed(sub { $c->addtag("t$_", 'withtag', $item) for 1 .. $n },
                        sub { $c->delete('all'); $item = $c->create('rectangle', 0, 0, 5, 5) });
}
report('give one item 50,000 tags vs 5,000', $tagged{50_000} / $tagged{5_000}, 12,
       sprintf('%7.2f ms vs %6.2f ms', 1e3 * $tagged{50_000}, 1e3 * $tagged{5_000}));

# ---- taking the tags off one at a time ----
my %untagged;
for my $n (5_000, 50_000) {
    my $item;
    $untagged{$n} = timed(sub { $c->dtag($item, "t$_") for 1 .. $n },
                          sub { $c->delete('all'); $item = $c->create('rectangle', 0, 0, 5, 5, -tags => [map {"t$_"} 1 .. $n]) });
}
report('take 50,000 tags off one item vs 5,000', $untagged{50_000} / $untagged{5_000}, 12,
       sprintf('%7.2f ms vs %6.2f ms', 1e3 * $untagged{50_000}, 1e3 * $untagged{5_000}));
