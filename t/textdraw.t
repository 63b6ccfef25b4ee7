# The text widget on screen, read back through the driver: characters
# where bbox puts them, tag backgrounds and foregrounds, the selection only
# with the focus, wrapping, the insertion cursor, scrolling moving the
# pixels, and the class bindings under injected clicks and keys.
use strict;
use warnings;
use Test::More;
use FindBin;
use lib "$FindBin::Bin/lib";
use QvTest qw(drain pel click_at pointer_at);
use Qv;
use Qv::Probe;
use Qv::Text;
use Qv::Photo;

my $main = Qv::MainWindow->new(-width => 300, -height => 200);
drain();
plan skip_all => 'pixels here are 0x00RRGGBB colours: a TrueColor screen only'
    unless Qv::Probe::display_info(Qv::Probe::widget_window($main))->{class} == 4;
Qv::Probe::wm_op(Qv::Probe::widget_window($main), 'move', 0, 0); # wholly on the screen, for the pointer
drain();

my ($BG, $FG) = (0xffffff, 0x000000);
my $t;
sub fresh {
    my ($text, @options) = @_;
    $t->destroy if $t && $t->IsWidget;
    $t = $main->Text(-background => '#ffffff', -foreground => '#000000', -width => 20, -height => 4,
                     -highlightthickness => 0, -borderwidth => 0, -padx => 0, -pady => 0, @options);
    $t->insert('1.0', $text);
    $t->place(-x => 0, -y => 0, -width => 200, -height => 80);
    drain();
    return $t;
}
sub focus_text { Qv::Probe::pm_focus(Qv::Probe::widget_window($main)); Qv::focus($t); drain() }
sub hx { sprintf '%06x', $_[0] }

# The colours met inside a box, counted.
sub colours {
    my ($x, $y, $w, $h) = @_;
    my %seen;
    for my $j ($y .. $y + $h - 1) { $seen{ hx(pel($t, $_, $j)) }++ for $x .. $x + $w - 1 }
    return \%seen;
}

subtest 'characters, tags and the selection' => sub {
    fresh("Hello world\nsecond");
    my @box = $t->bbox('1.0');
    is($box[0], 0, 'the first character starts at the left edge');
    ok(colours(@box)->{ hx($FG) }, 'the first character is drawn in the foreground');
    my @space = $t->bbox('1.5');
    is_deeply([keys %{ colours(@space) }], [hx($BG)], 'a space shows only the background');
    $t->tag('configure', 'hot', -background => '#ff0000', -foreground => '#0000ff');
    $t->tag('add', 'hot', '1.6', '2.0');
    drain();
    my $c = colours($t->bbox('1.6'));
    ok($c->{ff0000} && $c->{'0000ff'}, 'a tagged character: the tag background and foreground');
    ok(!$c->{ hx($FG) }, '... and none of the widget foreground');
    is(hx(pel($t, 190, ($t->bbox('1.6'))[1] + 2)), 'ff0000', 'the background of the newline reaches the edge');
    $t->tag('add', 'sel', '2.0', '2.3');
    drain();
    my @sel = $t->bbox('2.1');
    ok(!colours(@sel)->{c0c0c0}, 'without the focus the selection is not drawn');
    $t->configure(-selectbackground => '#00ff00');
    focus_text();
    ok(colours(@sel)->{'00ff00'}, 'with the focus it is');
    Qv::Probe::pm_focus_desktop();
    drain();
};

subtest 'wrapping and the cursor' => sub {
    fresh('x' x 60);
    my @first = $t->dlineinfo('1.0');
    my @last = $t->dlineinfo('1.59');
    cmp_ok($last[1], '>', $first[1], 'a long line wraps onto more rows');
    my @box = $t->bbox('1.59');
    ok(colours(@box)->{ hx($FG) }, 'the wrapped characters are drawn');
    fresh('x' x 60, -wrap => 'none');
    is($t->bbox('1.59'), undef, 'without wrapping the end is out of sight');
    fresh('ab', -insertofftime => 0, -insertbackground => '#ff00ff', -insertwidth => 2);
    $t->mark('set', 'insert', '1.1');
    focus_text();
    my @b = $t->bbox('1.1');
    ok(colours($b[0] - 1, $b[1], 2, $b[3])->{ff00ff}, 'the cursor shows at the insert mark while focused');
    Qv::Probe::pm_focus_desktop();
    drain();
    ok(!colours($b[0] - 1, $b[1], 2, $b[3])->{ff00ff}, '... and not without the focus');
};

subtest 'the cursor blinks while focused' => sub {
    fresh('ab', -insertontime => 80, -insertofftime => 80, -insertbackground => '#ff00ff', -insertwidth => 2);
    $t->mark('set', 'insert', '1.1');
    focus_text();
    my @b = $t->bbox('1.1');
    my $on = sub { colours($b[0] - 1, $b[1], 2, $b[3])->{ff00ff} ? 1 : 0 };
    my %seen;
    my $until = Qv::timeofday() + 1;
    while (Qv::timeofday() < $until && keys %seen < 2) {
        Qv::DoOneEvent(0);
        $seen{ $on->() } = 1;
    }
    is_deeply([sort keys %seen], [0, 1], 'shown and hidden in turn');
    Qv::Probe::pm_focus_desktop();
    drain();
    is($on->(), 0, 'hidden without the focus');
};

subtest 'a raised tag over several rows is one shape' => sub {
    # 25 characters in rows of 10; the tag's first and last character
    my @cases = ([3, 16], [3, 23], [12, 14], [0, 19], [5, 22], [10, 19]);
    for my $case (@cases) {
        my ($first, $last) = @$case;
        fresh('a' x 25, -width => 10, -wrap => 'char');
        $t->place(-x => 0, -y => 0, -width => 10 * ($t->bbox('1.0'))[2], -height => 80);
        $t->tag('configure', 'r', -background => '#808080', -relief => 'raised', -borderwidth => 2);
        $t->tag('add', 'r', "1.$first", '1.' . ($last + 1));
        drain();
        my $cw = ($t->bbox('1.0'))[2];
        my @rows = map { [$t->dlineinfo('1.' . 10 * $_)] } 0 .. 2;
        my $tagged = sub { my ($row, $col) = @_; my $c = 10 * $row + $col; $c >= $first && $c <= $last };
        my @wrong;
        for my $row (0 .. 1) {
            my $yBottom = $rows[$row][1] + $rows[$row][3] - 1;
            my $yTop = $rows[$row + 1][1];
            for my $col (0 .. 9) {
                next if $col == 0 || $col == 9; # the side bevels of a run's ends
                my $x = $col * $cw + int($cw / 2);
                my ($above, $below) = ($tagged->($row, $col), $tagged->($row + 1, $col));
                my ($pa, $pb) = (hx(pel($t, $x, $yBottom)), hx(pel($t, $x, $yTop)));
                # joined: the background on both sides; else the lower edge
                # of the row above is dark, the upper edge of the row below light
                my $want_a = $above && $below ? '808080' : $above ? 'dark' : 'ffffff';
                my $want_b = $above && $below ? '808080' : $below ? 'light' : 'ffffff';
                my $is = sub {
                    my ($p, $want) = @_;
                    return $want eq 'dark' ? hex($p) < 0x808080 : $want eq 'light' ? hex($p) > 0x808080 && $p ne 'ffffff'
                        : $p eq $want;
                };
                push @wrong, "row $row/" . ($row + 1) . " column $col: $pa $pb" unless $is->($pa, $want_a) && $is->($pb, $want_b);
            }
        }
        is_deeply(\@wrong, [], "characters $first to $last: bevels only where the shape has an edge");
    }
};

subtest 'scrolling moves the pixels' => sub {
    fresh(join("\n", 'top', map { '.' } 1 .. 20));
    my @top = $t->bbox('1.0');
    ok(colours(@top)->{ hx($FG) }, 'the first line is drawn at the top');
    $t->yview('scroll', 1, 'units');
    drain();
    is_deeply([$t->bbox('1.0')], [], 'scrolled off');
    is($t->index('@0,0'), '2.0', 'line 2 at the top');
    $t->scan('mark', 10, 50);
    $t->scan('dragto', 10, 40);
    drain();
    cmp_ok($t->index('@0,0'), '>', 2, 'a scan drag scrolls ten times as fast as the pointer');
    $t->scan('dragto', 10, 500);
    drain();
    is($t->index('@0,0'), '1.0', '... and stops at the top');
};

subtest 'the class bindings' => sub {
    fresh("abc\ndef");
    focus_text();
    my @b = $t->bbox('2.1');
    click_at($t, $b[0] + 1, $b[1] + 1);
    is($t->index('insert'), '2.1', 'a click places the insert mark');
    my $key = sub { my ($vk, $ch) = @_; Qv::Probe::pm_key($vk, $ch, 1, 1); Qv::Probe::pm_key($vk, $ch, 0, 1); drain() };
    $key->(0, ord 'X');
    is($t->get('2.0', '2.end'), 'dXef', 'a typed character goes in at the insert mark');
    $key->(0x05, 0);
    is($t->get('2.0', '2.end'), 'def', 'BackSpace deletes before it');
    $key->(0x16, 0);
    is($t->index('insert'), '1.1', 'Up moves a line up');
    $key->(0x17, 0);
    is($t->index('insert'), '1.2', 'Right moves on');
    $key->(0x1b, 0);
    is($t->get('1.0', '1.end'), 'ab', 'Delete deletes after it');
};

subtest 'embedded images' => sub {
    my ($img) = Qv::image($main, 'create', 'photo', 'red8', -width => 8, -height => 8);
    $img->put([map { [('#ff0000') x 8] } 1 .. 8]);
    fresh("ab");
    my $name = $t->image('create', '1.1', -image => 'red8', -align => 'top');
    drain();
    my @box = $t->bbox($name);
    is_deeply([@box[2, 3]], [8, 8], 'the box of an image is its size');
    is($box[1], 0, '-align top puts it at the top of the row');
    is_deeply(colours(@box), {ff0000 => 64}, 'the image is drawn there');
    is(($t->bbox('1.2'))[0], $box[0] + 8, 'the next character follows it');
    fresh('x' x 18);
    my $wide = (Qv::image($main, 'create', 'photo', 'wide', -width => 150, -height => 5))[0];
    $t->image('create', '1.10', -image => 'wide');
    drain();
    cmp_ok(($t->bbox('1.10'))[1], '>', ($t->bbox('1.9'))[1], 'an image too wide for the row goes to the next');
    $img->delete;
    $wide->delete;
};

subtest 'tag bindings as the pointer moves' => sub {
    fresh("aa bb cc\n");
    my @widths = map { ($t->bbox("1.$_"))[2] } 0 .. 7;
    $t->tag('add', 'a', '1.0', '1.2');
    $t->tag('add', 'b', '1.0', '1.5');
    $t->tag('add', 'c', '1.3', '1.8');
    my @log;
    for my $tag (qw(a b c)) {
        $t->tag('bind', $tag, '<Enter>', sub { push @log, "enter $tag" });
        $t->tag('bind', $tag, '<Leave>', sub { push @log, "leave $tag" });
    }
    # tags without display options split the text's runs but leave the rows:
    # the rows must not read the runs they were made from
    is_deeply([map { ($t->bbox("1.$_"))[2] } 0 .. 7], \@widths, 'the boxes stay after tags split the runs');
    # the pointer's events as the window receives them, with the real
    # pointer parked far away so that the driver adds none of its own
    my ($sw) = Qv::Probe::pm_screen();
    Qv::Probe::pm_pointer($sw - 1, 0);
    drain();
    my @at = map { [($t->bbox($_))[0, 1]] } '1.0', '1.3';
    my $event = sub {
        my ($type, $i, @more) = @_;
        $t->event('generate', $type, -x => $at[$i][0] + 2, -y => $at[$i][1] + 5, @more);
        drain();
    };
    $event->('<Enter>', 0);
    is_deeply([sort @log], ['enter a', 'enter b'], 'entering a character enters its tags');
    is($t->index('current'), '1.0', 'the current mark follows the pointer');
    @log = ();
    $event->('<Motion>', 1);
    is_deeply([sort @log], ['enter c', 'leave a'], 'moving on leaves and enters only the tags that change');
    is($t->index('current'), '1.3', '... and the current mark moves');
    @log = ();
    $event->('<ButtonPress-1>', 1);
    $event->('<B1-Motion>', 0, -state => 0x100);
    is_deeply(\@log, [], 'while a button is down nothing is picked');
    is($t->index('current'), '1.3', '... and the current mark stays');
    $event->('<ButtonRelease-1>', 0, -state => 0x100);
    is_deeply([sort @log], ['enter a', 'leave c'], 'the release picks again');
    # a binding that deletes its own tag, then one that destroys the widget
    $t->tag('bind', 'a', '<Leave>', sub { $t->tag('delete', 'a') });
    $event->('<Motion>', 1);
    is_deeply([$t->tag('names')], [qw(sel b c)], 'a tag deleted by its own binding');
    $t->tag('bind', 'c', '<Button-1>', sub { $t->destroy });
    $event->('<ButtonPress-1>', 1);
    ok(!$t->IsWidget, 'a widget destroyed by a tag binding');
};

done_testing;
