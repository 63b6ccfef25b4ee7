# The text widget's redisplay draws only what changed: after each kind of
# change the window holds exactly the pixels a widget drawn afresh shows,
# and the driver's pixel counts show how little was drawn (a one-character
# insert about one row, a blink only the cursor, a scroll by a line copies
# the rows that stay), as do the counts of rows laid out the test extension
# reads from the widget (one row for the insert, none for a blink, the one
# entering for a scroll).
use strict;
use warnings;
use Test::More;
use FindBin;
use lib "$FindBin::Bin/lib";
use QvTest qw(drain);
use Qv;
use Qv::Probe;
use Qv::Text;

my $main = Qv::MainWindow->new(-width => 460, -height => 700);
drain();
plan skip_all => 'pixels here are 0x00RRGGBB colours: a TrueColor screen only'
    unless Qv::Probe::display_info(Qv::Probe::widget_window($main))->{class} == 4;
Qv::Probe::wm_op(Qv::Probe::widget_window($main), 'move', 0, 0); # wholly on the screen
drain();

my %common = (-background => '#ffffff', -foreground => '#000000', -highlightthickness => 0, -borderwidth => 2,
              -padx => 3, -pady => 2, -wrap => 'char', -insertwidth => 3);
my @tags = ([raised => -relief => 'raised', -borderwidth => 2, -background => '#c0c0ff'],
            [hot => -foreground => '#ff0000', -background => '#ffff00'], [big => -spacing1 => 3, -spacing3 => 2]);
sub text_at {
    my ($x, @options) = @_;
    my $t = $main->Text(%common, @options);
    $t->tag('configure', @$_) for @tags;
    $t->place(-x => $x, -y => 0, -width => 220, -height => 160);
    return $t;
}
sub shot {
    my $w = shift;
    return join ',', Qv::Probe::pixels(Qv::Probe::info(Qv::Probe::widget_window($w))->{id}, 0, 0, 220, 160);
}
# A widget drawn once from scratch with the text, tags and view of $t.
sub fresh_like {
    my $t = shift;
    my $f = text_at(230);
    $f->insert('1.0', $t->get('1.0', 'end - 1 char'));
    for my $tag (map { $_->[0] } @tags) {
        my @r = $t->tag('ranges', $tag);
        $f->tag('add', $tag, @r) if @r;
    }
    $f->mark('set', 'insert', $t->index('insert'));
    $f->yview($t->index('@0,0'));
    drain();
    return $f;
}
my $body = join "\n", map { "line $_ " . ('word ' x ($_ % 7)) } 1 .. 60;

subtest 'what changed is drawn, and the window matches a fresh widget' => sub {
    my $t = text_at(0);
    $t->insert('1.0', $body);
    $t->tag('add', 'raised', '3.2', '5.4');
    $t->tag('add', 'hot', '4.0', '4.5');
    drain();
    my @steps = (
        ['an insert', sub { $t->insert('4.3', 'xyz') }],
        ['an insert that wraps a line', sub { $t->insert('2.end', ' more words to wrap this row' x 2) }],
        ['a delete joining lines', sub { $t->delete('3.end', '4.2') }],
        ['deleting the top rows', sub { $t->delete('1.0', '3.0') }],
        ['scrolling down a line', sub { $t->yview('scroll', 1, 'units') }],
        ['scrolling down three lines', sub { $t->yview('scroll', 3, 'units') }],
        ['scrolling up a line', sub { $t->yview('scroll', -1, 'units') }],
        ['scrolling up two lines', sub { $t->yview('scroll', -2, 'units') }],
        ['a page down', sub { $t->yview('scroll', 1, 'pages') }],
        ['a page up', sub { $t->yview('scroll', -1, 'pages') }],
        ['a raised tag added over rows', sub { $t->tag('add', 'raised', '6.1', '8.3') }],
        ['a tag removed', sub { $t->tag('remove', 'raised', '6.1', '7.0') }],
        ['a tag with spacing', sub { $t->tag('add', 'big', '5.0', '6.0') }],
        ['a tag added inside a line', sub { $t->tag('add', 'hot', '7.2', '7.4') }],
        ['a tag added over a tagged part and beyond', sub { $t->tag('add', 'hot', '7.0', '9.3', '10.1', '10.2') }],
        ['a tag removed from the middle of its range', sub { $t->tag('remove', 'hot', '8.0', '8.3') }],
        ['a tag added where it is already', sub { $t->tag('add', 'hot', '7.1', '7.3') }],
        ['scrolling a raised range to the top', sub { $t->yview('6.0') }],
        ['scrolling it off the top', sub { $t->yview('scroll', 1, 'units') }],
        ['the end of the text shown', sub { $t->yview('moveto', 1) }],
        ['lines deleted at the end', sub { $t->delete('end - 8 lines', 'end') }],
        ['the text shortened below the window', sub { $t->delete('3.0', 'end') }],
    );
    for my $step (@steps) {
        my ($name, $change) = @$step;
        $change->();
        drain();
        my $f = fresh_like($t);
        ok(shot($t) eq shot($f), "$name: the pixels are those of a fresh widget");
        $f->destroy;
    }
    $t->destroy;
};

sub focus_on { Qv::Probe::pm_focus(Qv::Probe::widget_window($main)); Qv::focus($_[0]); drain() }

subtest 'a blink draws only the cursor, as a full redraw would' => sub {
    my $t = text_at(0, -insertontime => 100, -insertofftime => 100);
    $t->insert('1.0', $body);
    $t->tag('add', 'raised', '2.0', '3.4');
    $t->mark('set', 'insert', '2.3');
    focus_on($t);
    my $win = Qv::Probe::widget_window($t);
    my (undef, undef, undef, $h) = $t->bbox('insert');
    for my $phase (1 .. 2) {
        Qv::Probe::pm_pixel_counts($win, 1); # starts counting
        my ($drawn, $copied) = (0, 0);
        my $end = Qv::timeofday() + 1;
        while (!$drawn && Qv::timeofday() < $end) {
            Qv::DoOneEvent(Qv::DONT_WAIT());
            ($drawn, $copied) = Qv::Probe::pm_pixel_counts($win, 1);
        }
        my $at = Qv::timeofday();
        Qv::Probe::pm_pixel_counts($win, 0);
        cmp_ok($drawn, '>', 0, "blink $phase: the cursor's place is drawn");
        cmp_ok($drawn, '<=', 3 * ($h + 6), "... and no more than the cursor's area ($drawn pixels)");
        is($copied, 0, '... nothing copied');
        my $blinked = shot($t);
        Qv::Probe::pm_invalidate($win, 0, 0, 220, 160); # the whole window exposed: drawn again
        drain();
        my $full = shot($t);
      SKIP: {
            skip 'the next blink came before the full redraw', 1 if Qv::timeofday() - $at > 0.08;
            ok($blinked eq $full, '... the pixels are those of a full redraw');
        }
    }
    $t->destroy;
};

subtest 'an exposure inside the text draws only the rows it meets; one over the frame all' => sub {
    my $t = text_at(0);
    $t->insert('1.0', $body);
    $t->tag('add', 'raised', '2.0', '4.0');
    drain();
    my $win = Qv::Probe::widget_window($t);
    my (undef, undef, undef, $rowHeight) = $t->dlineinfo('@0,0');
    my $before = shot($t);
    for my $case ([inside => [20, 100, 60, 110], 40 * 2 * $rowHeight], [frame => [0, 0, 220, 5], 220 * 160]) {
        my ($name, $rect, $most) = @$case;
        Qv::Probe::pm_pixel_counts($win, 1);
        Qv::Probe::pm_invalidate($win, @$rect);
        drain();
        my ($drawn, $copied) = Qv::Probe::pm_pixel_counts($win, 0);
        cmp_ok($drawn, '>', 0, "$name: drawn again");
        cmp_ok($drawn, "<=", $most, "... at most $most pixels ($drawn)");
        ok(shot($t) eq $before, '... the pixels are as they were');
    }
    $t->destroy;
};

subtest 'pixel and row counts: an insert in 10^5 lines, a blink, a scroll by a line' => sub {
    my $t = text_at(0, -font => '{DejaVu Sans Mono} -10', -insertontime => 50, -insertofftime => 50);
    $t->configure(-height => 50);
    $t->place(-x => 0, -y => 0, -width => 220, -height => $t->ReqHeight);
    $t->insert('1.0', join "\n", map { "line $_" } 1 .. 100_000);
    $t->yview('50000.0');
    drain();
    my $win = Qv::Probe::widget_window($t);
    my (undef, undef, undef, $rowHeight) = $t->dlineinfo('@0,0');
    my $rows = int(($t->ReqHeight - 8) / $rowHeight);
    cmp_ok($rows, '>=', 50, "$rows rows are visible");
    my $rowPixels = 220 * $rowHeight;
    my $laidOut = Qv::Probe::text_rows_laid_out($t);
    my $rowsLaidOut = sub { my $before = $laidOut; $laidOut = Qv::Probe::text_rows_laid_out($t); $laidOut - $before };
    Qv::Probe::pm_pixel_counts($win, 1);
    $t->insert('50010.2', 'x');
    drain();
    my ($drawn, $copied) = Qv::Probe::pm_pixel_counts($win, 1);
    cmp_ok($drawn, '<=', 1.2 * $rowPixels, "a one-character insert draws about one row ($drawn pixels, a row $rowPixels)");
    cmp_ok($drawn, '>', 0, '... and draws it');
    is($copied, 0, '... copying nothing');
    is($rowsLaidOut->(), 1, '... and lays out one row');
    $t->mark('set', 'insert', '50020.3');
    focus_on($t);
    $rowsLaidOut->();
    Qv::Probe::pm_pixel_counts($win, 1);
    $drawn = 0;
    my $end = Qv::timeofday() + 1;
    while (!$drawn && Qv::timeofday() < $end) {
        Qv::DoOneEvent(Qv::DONT_WAIT());
        ($drawn) = Qv::Probe::pm_pixel_counts($win, 1);
    }
    cmp_ok($drawn, '>', 0, 'the cursor blinks');
    is($rowsLaidOut->(), 0, '... laying out no row');
    Qv::focus($main);
    drain();
    Qv::Probe::pm_pixel_counts($win, 1);
    $rowsLaidOut->();
    $t->yview('scroll', 1, 'units');
    drain();
    ($drawn, $copied) = Qv::Probe::pm_pixel_counts($win, 0);
    cmp_ok($copied, '>=', ($rows - 2) * $rowPixels * 0.9, "a scroll by a line copies the rows that stay ($copied pixels)");
    cmp_ok($drawn, '<=', 3 * $rowPixels, "... and draws only what enters ($drawn pixels)");
    is($rowsLaidOut->(), 1, '... and lays out only the row that enters');
    $t->yview('scroll', 1, 'pages');
    drain();
    my $paged = $rowsLaidOut->();
    cmp_ok($paged, '<=', $rows + 1, "a page down lays out each row that enters once ($paged rows)");
    # a change of a tag lays out the rows of the lines whose characters
    # change their look, and no other
    my $top = (split /\./, $t->index('@0,0'))[0];
    my ($l1, $l2) = ($top + 5, $top + 9);
    my @tagSteps = (
        ['a tag added to a word', 1, sub { $t->tag('add', 'hot', "$l1.1", "$l1.3") }],
        ['... and to words of two lines', 2, sub { $t->tag('add', 'hot', "$l1.0", "$l1.5", "$l2.0", "$l2.2") }],
        ['... where it is already', 0, sub { $t->tag('add', 'hot', "$l1.1", "$l1.2") }],
        ['the tag configured', 2, sub { $t->tag('configure', 'hot', -foreground => '#0000ff') }],
        ['the tag raised', 2, sub { $t->tag('raise', 'hot') }],
        ['the tag removed from one line', 1, sub { $t->tag('remove', 'hot', "$l2.0", "$l2.end") }],
        ['a tag with no display options added', 0, sub { $t->tag('add', 'plain', "$l1.0", "$l2.0") }],
        ['the selection added with the focus elsewhere', 1, sub { $t->tag('add', 'sel', "$l2.0", "$l2.3") }],
        ['the focus taken: the selected line', 1, sub { focus_on($t) }],
        ['the tag deleted', 1, sub { $t->tag('delete', 'hot') }],
    );
    for my $step (@tagSteps) {
        my ($name, $want, $change) = @$step;
        $rowsLaidOut->();
        $change->();
        drain();
        is($rowsLaidOut->(), $want, "$name lays out $want rows");
    }
    Qv::focus($main);
    drain();
    $t->destroy;
};

done_testing();
