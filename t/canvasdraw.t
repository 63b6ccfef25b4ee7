# The canvas on screen, read back through the PM driver: items drawn in
# their colours and stacking order, redrawn after moves and deletes, the
# view scrolled, and item bindings fired by injected pointer input with
# the current item followed as the pointer moves.
use strict;
use warnings;
use Test::More;
use FindBin;
use lib "$FindBin::Bin/lib";
use QvTest qw(drain pel pointer_at click_at);
use Qv;
use Qv::Probe;
use Qv::Canvas;
use Qv::Bitmap;
use Qv::Photo;

my $main = Qv::MainWindow->new(-width => 300, -height => 300);
drain();
plan skip_all => 'pixels here are 0x00RRGGBB colours: a TrueColor screen only'
    unless Qv::Probe::display_info(Qv::Probe::widget_window($main))->{class} == 4;

my ($WHITE, $RED, $BLUE, $BLACK) = (0xffffff, 0xff0000, 0x0000ff, 0x000000);
# A 200 x 200 canvas at (10, 10) without a frame, so window and canvas
# coordinates agree.
my $c = $main->Canvas(-width => 200, -height => 200, -highlightthickness => 0, -background => '#ffffff');
$c->place(-x => 10, -y => 10);
drain();

subtest 'items drawn in stacking order' => sub {
    my $r = $c->create('rectangle', 10, 10, 60, 60, -fill => 'red', -outline => undef);
    my $o = $c->create('oval', 40, 40, 100, 100, -fill => 'blue', -outline => undef);
    drain();
    is(pel($c, 20, 20), $RED, 'the rectangle is filled');
    is(pel($c, 50, 50), $BLUE, 'the later oval lies above it');
    is(pel($c, 41, 41), $RED, 'outside the oval the rectangle shows');
    is(pel($c, 150, 150), $WHITE, 'background elsewhere');
    $c->raise($r);
    drain();
    is(pel($c, 50, 50), $RED, 'raise puts the rectangle on top');
    $c->move($r, 100, 0);
    drain();
    is(pel($c, 20, 20), $WHITE, 'a move clears the old place');
    is(pel($c, 120, 20), $RED, '... and draws at the new one');
    $c->delete('all');
    drain();
    is(pel($c, 120, 20), $WHITE, 'delete clears it');
};

subtest 'outlines, lines and polygons' => sub {
    $c->create('rectangle', 20, 20, 80, 80, -outline => 'black', -width => 3);
    $c->create('line', 20, 120, 180, 120, -fill => 'red', -width => 5);
    $c->create('polygon', 120, 20, 180, 20, 150, 80, -fill => 'blue');
    $c->create('arc', 100, 140, 180, 190, -fill => 'red', -outline => undef, -start => 0, -extent => 180);
    drain();
    is(pel($c, 140, 155), $RED, 'the arc fills its upper half');
    is(pel($c, 140, 180), $WHITE, '... and not the lower');
    is(pel($c, 20, 50), $BLACK, 'the outline is drawn on the edge');
    is(pel($c, 50, 50), $WHITE, 'an unfilled rectangle is hollow');
    is(pel($c, 100, 120), $RED, 'a wide line covers its axis');
    is(pel($c, 100, 121), $RED, '... and half its width beside it');
    is(pel($c, 100, 126), $WHITE, 'but no more');
    is(pel($c, 150, 30), $BLUE, 'the polygon is filled');
    is(pel($c, 125, 70), $WHITE, 'outside its slanted edge nothing');
    $c->delete('all');
};

subtest 'text, its selection and the insertion cursor' => sub {
    $c->configure(-selectbackground => '#00ff00', -selectborderwidth => 0, -insertofftime => 0);
    my $t = $c->create('text', 20, 150, -anchor => 'nw', -text => 'WWWW', -fill => 'black');
    drain();
    my @box = $c->bbox($t);
    my $inked = grep { pel($c, $_, int(($box[1] + $box[3]) / 2)) == $BLACK } $box[0] .. $box[2] - 1;
    ok($inked > 0, 'the text is drawn in its box');
    $c->select('from', $t, 0);
    $c->select('to', $t, 3);
    drain();
    is(pel($c, $box[0] + 1, $box[1]), 0x00ff00, 'the selected characters have the selection background');
    $c->select('clear');
    drain();
    is(pel($c, $box[0] + 1, $box[1]), $WHITE, 'select clear removes it');
    $c->delete('all');
};

subtest 'bitmaps and images' => sub {
    $c->create('bitmap', 10, 10, -bitmap => 'gray50', -anchor => 'nw', -foreground => 'black');
    $c->create('bitmap', 40, 10, -bitmap => 'gray50', -anchor => 'nw', -foreground => 'black',
               -background => 'red');
    drain();
    my @transparent = map { pel($c, 10 + $_, 10) } 0 .. 3;
    is_deeply([sort { $a <=> $b } @transparent], [$BLACK, $BLACK, $WHITE, $WHITE],
              'without a background only the set bits are drawn');
    my @opaque = map { pel($c, 40 + $_, 10) } 0 .. 3;
    is_deeply([sort { $a <=> $b } @opaque], [$BLACK, $BLACK, $RED, $RED], 'with one the whole box is painted');
    my $img = $main->Photo(-width => 10, -height => 10);
    $img->put('#0000ff', -to => 0, 0, 10, 10);
    $c->create('image', 100, 100, -image => $img, -anchor => 'nw');
    drain();
    is(pel($c, 105, 105), $BLUE, 'an image item shows its image');
    $img->put('#ff0000', -to => 0, 0, 5, 5);
    drain();
    is(pel($c, 102, 102), $RED, 'and follows changes of its pixels');
    is(pel($c, 107, 107), $BLUE, '... in the changed region only');
    $c->delete('all');
    $img->delete;
};

subtest 'scrolling moves what shows' => sub {
    $c->create('rectangle', 0, 0, 20, 20, -fill => 'red', -outline => undef);
    $c->configure(-scrollregion => [0, 0, 1000, 1000]);
    drain();
    is(pel($c, 10, 10), $RED, 'the item at the origin shows');
    $c->xview('moveto', 0.5);
    drain();
    is(($c->xview)[0], 0.5, 'the view starts half way');
    is(pel($c, 10, 10), $WHITE, 'the item has left the view');
    $c->xview('moveto', 0);
    drain();
    is(pel($c, 10, 10), $RED, 'and comes back');
    $c->configure(-scrollregion => '');
    $c->delete('all');
};

subtest 'bindings on items under injected input' => sub {
    my @log;
    my $a = $c->create('rectangle', 20, 20, 80, 80, -fill => 'red', -tags => 'box');
    my $b = $c->create('rectangle', 120, 20, 180, 80, -fill => 'blue');
    $c->bind('box', '<Enter>', sub { push @log, 'enter box' });
    $c->bind('box', '<Leave>', sub { push @log, 'leave box' });
    $c->bind($b, '<Button-1>', sub { push @log, 'press b' });
    $c->bind('all', '<ButtonRelease-1>', sub { push @log, 'release' });
    pointer_at($c, 150, 150);
    pointer_at($c, 50, 50);
    is_deeply(\@log, ['enter box'], 'entering an item runs its tag binding');
    is(join(',', $c->find('withtag', 'current')), $a, '... and makes it current');
    @log = ();
    click_at($c, 150, 50);
    is_deeply(\@log, ['leave box', 'press b', 'release'], 'leave, then the item binding, then "all"');
    @log = ();
    click_at($c, 150, 50, 1);
    pointer_at($c, 50, 150);
    is(join(',', $c->find('withtag', 'current')), $b, 'a held button keeps the item current off it');
    Qv::Probe::pm_button(1, 2);
    drain();
    is_deeply(\@log, ['press b', 'release'], 'the release goes to the item pressed');
    is(scalar(() = $c->find('withtag', 'current')), 0, 'after the release no item is current');
    @log = ();
    $c->bind('box', '<Enter>', sub { push @log, 'deleting'; $c->delete('box') });
    pointer_at($c, 50, 50);
    pointer_at($c, 60, 60);
    is_deeply(\@log, ['deleting'], 'a binding may delete its own item');
    is(scalar(() = $c->find('withtag', 'box')), 0, '... which is gone');
    $c->delete('all');
};

subtest 'keys go to the focus item' => sub {
    my @keys;
    my $r = $c->create('rectangle', 0, 0, 50, 50, -fill => 'red');
    my $t = $c->create('text', 100, 100, -text => 'abc');
    $c->bind('all', '<KeyPress>', sub { push @keys, 'key' });
    Qv::Probe::pm_focus(Qv::Probe::widget_window($main));
    Qv::focus($c);
    drain();
    pointer_at($c, 25, 25);
    Qv::Probe::pm_key(0x10, ord ' ', 1, 1);
    Qv::Probe::pm_key(0x10, ord ' ', 0, 1);
    drain();
    is_deeply(\@keys, [], 'without a focus item no item binding runs, whatever is current');
    $c->focus($t);
    Qv::Probe::pm_key(0x10, ord ' ', 1, 1);
    Qv::Probe::pm_key(0x10, ord ' ', 0, 1);
    drain();
    is_deeply(\@keys, ['key'], 'with one, the key reaches its bindings');
    $c->delete('all');
};

subtest 'enter events and -closeenough' => sub {
    my @details;
    pointer_at($c, 150, 150);
    my $r = $c->create('rectangle', 20, 20, 60, 60, -fill => 'red', -outline => undef);
    $c->bind($r, '<Enter>', sub { push @details, $Qv::event->Info('d') });
    $c->configure(-closeenough => 0);
    pointer_at($c, 19, 40);
    is_deeply(\@details, [], 'with -closeenough 0 a pixel off the item is not on it');
    pointer_at($c, 21, 40);
    is_deeply(\@details, ['NotifyAncestor'], 'inside it the item becomes current, entered from its ancestor');
    $c->configure(-closeenough => 1);
    $c->delete('all');
};

subtest 'a binding may destroy the canvas' => sub {
    my $d = $main->Canvas(-width => 50, -height => 50, -highlightthickness => 0);
    $d->place(-x => 220, -y => 10);
    $d->create('rectangle', 0, 0, 50, 50, -fill => 'red');
    $d->bind('all', '<Button-1>', sub { $d->destroy });
    drain();
    click_at($d, 25, 25, 1);
    Qv::Probe::pm_button(1, 2);
    drain();
    ok(!$d->IsWidget, 'the canvas went, and the handler survived it');
    my $e = $main->Canvas(-width => 50, -height => 50, -highlightthickness => 0);
    $e->place(-x => 220, -y => 10);
    drain();
    pointer_at($e, 25, 25);
    $e->bind('all', '<Enter>', sub { $e->destroy });
    $e->create('rectangle', 0, 0, 50, 50, -fill => 'red');
    drain();
    ok(!$e->IsWidget, 'an Enter binding run by the redraw\'s repick may destroy the canvas');
    my $f = $main->Canvas(-width => 50, -height => 50, -highlightthickness => 0,
                          -yscrollcommand => sub { });
    $f->configure(-xscrollcommand => sub { $f->destroy });
    $f->place(-x => 220, -y => 10);
    drain();
    ok(!$f->IsWidget, 'so may a scroll command, with the other still to run');
};

done_testing();
