# Sizes and positions no window can have: the placer refuses NaN and
# infinities and keeps huge relative values from overflowing, and the
# window core and the Xlib emulation clamp what they are asked for to the
# 16-bit coordinate range, so that a script's numbers never end the process.
use strict;
use warnings;
use POSIX ();
use Test::More;
use FindBin;
use lib "$FindBin::Bin/lib";
use Qv;
use QvTest qw(drain geometry error_of ends_in_time);

my $main = Qv::MainWindow->new(-width => 300, -height => 200);
drain();

my $s = $main->Create('frame', '.s', -width => 10, -height => 10);
$s->place(-x => 5, -y => 6);
for my $bad (qw(nan -nan inf -inf 1e300)) {
    for my $option (qw(-relx -rely -relwidth -relheight)) {
        is(error_of(sub { $s->place($option => $bad) }), "'$bad' isn't a finite number",
           "place $option $bad is refused");
    }
}
drain();
is_deeply(geometry($s), [5, 6, 10, 10], 'and the slave stays where it was');

# slave option => x, y, width, height (the master is 300 x 200)
my @huge = (
    [[-relheight => 1e30], [5, 6, 10, 32767], 'a relative height of 1e30 gives the largest height'],
    [[-relheight => -1e30], [5, 6, 10, 1], 'a negative one the smallest'],
    [[-rely => 1e30, -relheight => ''], [5, 32767, 10, 10], 'a relative y of 1e30 the largest y'],
    [[-rely => -1e30], [5, -32768, 10, 10], 'and of -1e30 the smallest'],
    [[-rely => 0, -y => 2147483647], [5, 32767, 10, 10], 'an absolute y past the range'],
    [[-y => 6, -height => 2147483647, -anchor => 's'], [0, -32768, 10, 32767], 'a height past the range, anchored'],
);
for my $case (@huge) {
    my ($options, $want, $name) = @$case;
    $s->place(@$options);
    drain();
    is_deeply(geometry($s), $want, $name);
}
$s->destroy;

my $tall = $main->Create('frame', '.tall', -width => 10, -height => 2147483647, -borderwidth => 2);
$tall->place(-x => 0, -y => 0);
drain();
is_deeply(geometry($tall), [0, 0, 10, 32767], 'a frame asking for 2147483647 pixels gets the largest height');
my $top = $main->Create('toplevel', '.top', -width => 2147483647, -height => 20);
drain();
is($top->winfo('width'), 32767, 'and so does a toplevel');
$top->destroy;
$tall->destroy;
drain();
ok(1, 'the process lives on');

# A request past the range is kept as made, while the geometry given is
# clamped: a manager that compares the master's request with what it asked
# for must not ask again for ever.  Run in a child that is stopped if it
# hangs.
my $ended = ends_in_time(sub {
    $main->configure(-highlightthickness => 2147483647);
    $main->Create('button', '.b')->grid;
    Qv::update($main);
});
ok($ended, 'a master asking for more than the range gets it once, and the loop goes on');

done_testing();
