# The placer as scripts use it: absolute geometry, positions and sizes
# relative to a master of known size with anchors and border modes, the
# return to the requested size, placing inside a descendant with -in,
# forget, info and slaves, and the messages of bad calls.
use strict;
use warnings;
use Test::More;
use FindBin;
use lib "$FindBin::Bin/lib";
use QvTest qw(drain error_of released_under_unmap);
use Qv;

sub geometry { my ($w) = @_; [map { $w->winfo($_) } qw(x y width height)] }

my $main = Qv::MainWindow->new(-width => 300, -height => 200);
drain();
is_deeply(geometry($main), [4, 768 - 192 - 228 + 24, 300, 200],
          'the main window: framed at the suggested position, in the size it asked for');

# ---- absolute placement ----
my $f = $main->Create('frame', '.f', -width => 20, -height => 10);
is($f->winfo('ismapped'), 0, 'a new frame is not mapped');
$f->place(-x => 10, -y => 20, -width => 30, -height => 40);
is($f->winfo('ismapped'), 0, 'nothing happens before idle time');
drain();
is_deeply(geometry($f), [10, 20, 30, 40], 'placed at -x -y in -width x -height');
is($f->winfo('ismapped'), 1, 'and mapped');
$f->place(-width => '', -height => '');
drain();
is_deeply(geometry($f), [10, 20, 20, 10], 'empty -width and -height return to the requested size');
$f->configure(-width => 25);
drain();
is($f->winfo('width'), 25, 'and follow a new request');

# ---- relative placement ----
# The master is 200 x 100 with an internal border of 5, so its inside is
# 190 x 90 starting at (5, 5).  The slaves ask for 10 x 10.
my $m = $main->Create('frame', '.m', -width => 200, -height => 100, -borderwidth => 5);
$m->place(-x => 50, -y => 50);
my @relative = (
    [[-relx => 0.5, -rely => 0.5, -anchor => 'center', -width => 20, -height => 10], [90, 45, 20, 10],
     'centred inside the internal border'],
    [[-relwidth => 1, -width => -10, -relheight => 1], [5, 5, 180, 90], 'relative width plus a negative width'],
    [[-relx => 1, -rely => 1, -anchor => 'se', -width => 30, -height => 20], [165, 75, 30, 20],
     'south-east corner at the far corner'],
    [[-relx => 0.5, -y => 10, -anchor => 'n'], [95, 15, 10, 10], 'anchor n halves the requested width'],
    [[-relx => 0.25, -relwidth => 0.5], [53, 5, 95, 10], 'fractions round to the nearest pixel'],
    [[-x => -5, -relwidth => 0.5, -height => 4], [0, 5, 95, 4], 'an absolute offset shifts the relative origin'],
    [[-bordermode => 'outside', -relwidth => 1, -relheight => 1], [0, 0, 200, 100],
     'outside: relative to the whole window'],
    [[-bordermode => 'ignore', -relwidth => 1, -relheight => 1], [0, 0, 200, 100], 'ignore: the window size'],
    [[-width => 0, -height => -4], [5, 5, 1, 1], 'a size below one becomes one'],
);
my $n = 0;
for my $case (@relative) {
    my ($options, $want, $name) = @$case;
    my $s = $main->Create('frame', '.m.s' . $n++, -width => 10, -height => 10);
    $s->place(@$options);
    drain();
    is_deeply(geometry($s), $want, $name);
    is($s->winfo('ismapped'), 1, "$name: mapped");
    $s->destroy;
}
drain();
is_deeply([$m->place('slaves')], [], 'destroyed slaves leave their master');

# ---- -in, info, slaves, forget ----
my $first = $main->Create('frame', '.m.a', -width => 10, -height => 10);
my $second = $main->Create('frame', '.m.b', -width => 10, -height => 10);
$first->place(-x => 1, -y => 2);
$second->place(-relx => 0.5, -anchor => 's', -bordermode => 'ignore');
is_deeply([$m->place('slaves')], [$second, $first], 'slaves, most recently placed first');
is_deeply([$f->place('slaves')], [], 'no slaves for a window that is no master');
is_deeply([$first->place('info')],
          [-x => 1, -relx => 0, -y => 2, -rely => 0, -width => '', -relwidth => '', -height => '',
           -relheight => '', -anchor => 'nw'],
          'info of a plain placement');
is_deeply([$second->place('info')],
          [-x => 0, -relx => 0.5, -y => 0, -rely => 0, -width => '', -relwidth => '', -height => '',
           -relheight => '', -anchor => 's', -bordermode => 'ignore'],
          'info names the anchor and a border mode other than inside');

my $in = $main->Create('frame', '.in', -width => 10, -height => 10);
$in->place(-in => $m, -x => 5, -y => 5);
drain();
is_deeply(geometry($in), [60, 60, 10, 10], '-in places relative to the inside of a descendant of the parent');
is($in->winfo('ismapped'), 1, 'and maps it');
is(($in->place('info'))[-1], $m, 'info ends with -in and the master');
is_deeply([$m->place('slaves')], [$in, $second, $first], 'the master lists it');
$m->place(-x => 70);
drain();
is($in->winfo('x'), 80, 'it follows its master');

$first->place('forget');
is($first->winfo('ismapped'), 0, 'forget unmaps');
is_deeply([$first->place('info')], [], 'info of an unplaced window is empty');
is_deeply([$m->place('slaves')], [$in, $second], 'forget takes it off the list');
$first->place('forget');
is_deeply([$m->place('slaves')], [$in, $second], 'forget of an unplaced window does nothing');
$in->place('forget');
is($in->winfo('ismapped'), 0, 'forget of a window placed in another master unmaps it');
drain();
is($second->winfo('ismapped'), 1, 'a slave is mapped while its master is');
$m->place('forget');
drain();
is($second->winfo('ismapped'), 0, 'unmapping the master unmaps its slaves');
$m->place(-x => 50);
drain();
is($second->winfo('ismapped'), 1, 'mapping it again maps them again');

# ---- errors ----
my $other = $main->Create('frame', '.other');
my $child = $main->Create('frame', '.other.child');
my $lone = $main->Create('frame', '.lone', -width => 7, -height => 8);
my $unknown = 'unknown or ambiguous option "%s": must be -anchor, -bordermode, -height, -in, -relheight, '
    . '-relwidth, -relx, -rely, -width, -x, or -y';
my @errors = (
    [$lone, [], 'wrong # args: should be "place option|pathName args'],
    [$lone, ['info', 'x'], 'wrong # args: should be "place info pathName"'],
    [$lone, ['forget', 'x'], 'wrong # args: should be "place forget pathName"'],
    [$lone, ['slaves', 'x'], 'wrong # args: should be "place slaves pathName"'],
    [$lone, ['configure', '-x'], 'wrong # args: should be "place configure pathName option value ?option value ...?"'],
    [$lone, ['bogus'], 'unknown or ambiguous option "bogus": must be configure, forget, info, or slaves'],
    [$lone, ['-y'], 'extra option "-y" (option with no value?)'],
    [$lone, [-bordermode => 'i'], 'bad border mode "i": must be ignore, inside, or outside'],
    [$lone, [-anchor => 'q'], 'bad anchor position "q": must be n, ne, e, se, s, sw, w, nw, or center'],
    [$lone, [-x => 'abc'], 'bad screen distance "abc"'],
    [$lone, [-rel => 1], sprintf($unknown, '-rel')],
    [$lone, [-bogus => 1], sprintf($unknown, '-bogus')],
    [$lone, [-in => $lone], "can't place .lone relative to itself"],
    [$child, [-in => $f], "can't place .other.child relative to .f"],
    [$lone, [-in => '.nope'], 'bad window path name ".nope"'],
    [$main, [-x => 1], q{can't use placer on top-level window "."; use wm command instead}],
);
for my $case (@errors) {
    my ($w, $args, $want) = @$case;
    is(error_of(sub { $w->place(@$args) }), $want, "message for place @$args");
}
drain();
is_deeply(geometry($lone), [0, 0, 7, 8], 'a window with a bad option is still placed, in its requested size');
is($lone->winfo('ismapped'), 1, 'and mapped');
is_deeply([$lone->place('info')],
          [-x => 0, -relx => 0, -y => 0, -rely => 0, -width => '', -relwidth => '', -height => '',
           -relheight => '', -anchor => 'nw'],
          'options before the bad one are kept, the bad ones change nothing');

# ---- a refused toplevel stays out of the placer ----
my $top = $main->Create('toplevel', '.top');
drain();
like(error_of(sub { $top->place(-x => 1) }), qr/^can't use placer on top-level window "\.top"/, 'a toplevel is refused');
is_deeply([$top->place('info')], [], 'and not registered: info knows nothing of it');
$top->place('forget');
is($top->winfo('ismapped'), 1, 'forget leaves the toplevel mapped');
$top->destroy;
drain();

# ---- a window that dies as the placer takes it from the packer ----
my $doomed = $main->Create('frame', '.doomed', -width => 5, -height => 5);
$doomed->pack;
drain();
$doomed->bind('<Unmap>', sub { $doomed->destroy });
is(error_of(sub { $doomed->place(-x => 3, -bogus => 1) }), undef, 'placing a window its <Unmap> binding destroys');
drain();
ok(!defined $main->Widget('.doomed'), 'leaves it destroyed, and the loop goes on');

# Forgetting a slave placed in a sibling unmaps it; its toplevel's <Unmap>
# binding destroying the toplevel there lets the slave's record go under
# the forget.
is_deeply(released_under_unmap($main, sub { $_[0]->pack; $_[1]->place(-in => $_[0], -x => 0, -y => 0) },
                               sub { $_[0]->place('forget') }),
          [undef, 0], 'place forget of a slave its <Unmap> binding destroys with the toplevel');

# A placed window taken by another manager: the placer unmaps it, and its
# <Unmap> binding hands it to a third manager before the taker has it.
# Every manager in turn lets it go, and the window ends with one of them.
for my $case (['grid', sub { $_[0]->grid(-row => 0) }], ['pack -in', sub { $_[0]->pack(-in => $_[1]) }]) {
    my ($what, $take) = @$case;
    for my $times (1, 3, 100) {
        my $frame = $main->Frame(-width => 50, -height => 50);
        $frame->place(-x => 0, -y => 0);
        my $f = $main->Frame(-width => 20, -height => 20);
        $f->place(-x => 5, -y => 5);
        drain();
        my $n = 0;
        $f->bind('<Unmap>', sub { $f->pack if $n++ < $times });
        $take->($f, $frame);
        drain();
        like($f->winfo('manager'), qr/^(grid|pack)$/, "$what of a placed window whose <Unmap> packs it ($times times)");
        $f->bind('<Unmap>', '');
        $f->destroy;
        $frame->destroy;
        drain();
    }
}

# Slaves placed in a master that is not their parent follow it through the
# maintained geometry: moving the master's parent moves them at idle time,
# destroying the master unmaps them.  A binding that the move or the unmap
# runs destroying every slave of the master leaves the others to none.
for my $case (['<Configure>', 'moving the master\'s parent', sub { $_[0]->pack(-padx => 20) }],
              ['<Unmap>', 'destroying the master', sub { $_[1]->destroy }]) {
    my ($event, $what, $act) = @$case;
    my $box = $main->Frame(-width => 100, -height => 100);
    $box->pack;
    my $master = $box->Frame(-width => 80, -height => 80);
    $master->place(-x => 0, -y => 0);
    my @slaves = map { $main->Frame(-width => 10, -height => 10) } 1 .. 3;
    $slaves[$_]->place(-in => $master, -x => 5 * $_, -y => 5) for 0 .. 2;
    drain();
    my @paths = map { $_->PathName } @slaves;
    $_->bind($event, sub { $_->destroy for @slaves }) for @slaves;
    $act->($box, $master);
    drain();
    is_deeply([map { defined $main->Widget($_) ? 1 : 0 } @paths], [0, 0, 0],
              "$what, with a slave's $event binding destroying every slave");
    $box->destroy;
    drain();
}

# A window kept by two masters at once: ending one relation leaves the
# other, which the window goes on following; the master's death ends it.
{
    my @boxes = map { $main->Frame(-width => 50, -height => 50) } 1 .. 2;
    $boxes[$_]->place(-x => 100 * $_, -y => 0) for 0 .. 1;
    my @masters = map { $_->Frame(-width => 20, -height => 20) } @boxes;
    $_->place(-x => 0, -y => 0) for @masters;
    my $kept = $main->Frame(-width => 5, -height => 5);
    drain();
    $kept->MaintainGeometry($masters[0], 1, 1, 5, 5);
    $kept->MaintainGeometry($masters[1], 2, 2, 5, 5);
    $kept->UnmaintainGeometry($masters[0]);
    $boxes[1]->place(-x => 150, -y => 0);
    drain();
    is($kept->winfo('x'), 152, 'a window kept by two masters follows the one left when the other lets it go');
    $masters[1]->destroy;
    $boxes[1]->place(-x => 10, -y => 0);
    drain();
    is($kept->winfo('x'), 152, '... until that master is destroyed');
    $_->destroy for $kept, @boxes;
    drain();
}

done_testing();
