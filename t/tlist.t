# The tabular list: creation and options, the index forms, subcommand
# usages and messages, entries and their marks, the layout in columns or
# rows with its scroll information and the mapping of points back to
# entries, bringing an entry into view, -sizecmd, cells drawn with the
# selected colours and the anchor outline read back through the driver,
# and the class binding under an injected click.
use strict;
use warnings;
use Test::More;
use FindBin;
use lib "$FindBin::Bin/lib";
use QvTest qw(drain error_of fails_with requested snapshot image_pel click_at);
use Qv;
use Qv::Probe;
use Qv::TList;

my @bgerrors;
{ no warnings 'redefine'; *Qv::Error = sub { my ($w, $msg, @info) = @_; push @bgerrors, [$msg, @info] }; }

my $main = Qv::MainWindow->new(-width => 400, -height => 400);
my $tl;

# An empty result comes back undefined.
sub text_of { $_[0] // '' }

# A list placed at (10, 10) in a width x height window without ring or
# border (unless options say otherwise), holding entries with the texts.
sub fresh {
    my ($width, $height, $texts, @options) = @_;
    $tl->destroy if $tl && $tl->IsWidget;
    $tl = $main->TList(-highlightthickness => 0, -borderwidth => 0, @options);
    $tl->insert('end', -text => $_) for @$texts;
    $tl->place(-x => 10, -y => 10, -width => $width, -height => $height);
    drain();
    return $tl;
}

my $font = $main->TList->cget('-font');
my %metrics = Qv::font($main, 'metrics', $font);
my $cellW = Qv::font($main, 'measure', $font, 'e00') + 4;    # -padx 2 on each side
my $cellH = $metrics{-linespace} + 4;
my @twelve = map { sprintf 'e%02d', $_ } 0 .. 11;

subtest 'creation and options' => sub {
    fails_with(sub { Qv::tlist($main) }, 'wrong # args:  should be "tlist pathName ?options?"',
               'the creation command needs a path');
    my $t = $main->TList;
    is($t->winfo('class'), 'JuxTList', 'class');
    is_deeply(requested($t), [20 * Qv::font($main, 'measure', $font, '0'), 10 * $metrics{-linespace}],
              '20 widths of "0" by 10 lines, nothing for border or ring');
    $t->configure(-width => 5, -height => 2);
    is_deeply(requested($t), [5 * Qv::font($main, 'measure', $font, '0'), 2 * $metrics{-linespace}], 'reconfigured');
    for my $case (['h', 'horizontal'], ['horizontal', 'horizontal'], ['v', 'vertical']) {
        $t->configure(-orient => $case->[0]);
        is($t->cget('-orient'), $case->[0], "-orient $case->[0] kept as given");
    }
    fails_with(sub { $t->configure(-orient => 'diagonal') },
               'bad orientation "diagonal": must be vertical or horizontal', 'bad orientation');
    is($t->cget('-orient'), 'vertical', 'put back to vertical');
    fails_with(sub { $t->configure(-state => 'busy') }, 'bad state value "busy":  must be normal or disabled',
               'bad state');
    is($t->cget('-state'), 'normal', 'put back to normal');
    fails_with(sub { $t->configure(-itemtype => 'blob') }, 'unknown display type "blob"', 'bad -itemtype');
    is($t->cget('-itemtype'), 'text', '-itemtype default');
    $t->configure(-width => 2**24, -height => 2**24, -font => 'Courier -30000');
    is_deeply(requested($t), [2147483647, 2147483647], 'lines of a huge font ask for at most the int range');
    $t->destroy;
};

subtest 'messages' => sub {
    fresh(100, 100, [qw(a b c)]);
    my $path = $tl->PathName;
    my @cases = (
        [[qw(bogus)], 'unknown option "bogus". Must be active, anchor, cget, configure, delete, dragsite, dropsite, '
                      . 'entrycget, entryconfigure, geometryinfo, index, info, insert, nearest, see, selection, '
                      . 'xview or yview.'],
        [[qw(delete)], qq{wrong # args: should be "$path delete from ?to?"}],
        [[qw(insert -1)], 'expected non-negative integer but got "-1"'],
        [[qw(insert end -text)], 'value for "-text" missing'],
        [[qw(insert end -itemtype blob)], 'unknown display type "blob"'],
        [[qw(insert end -bogus 1)], 'unknown option "-bogus"'],
        [[qw(index @3)], q{'@3' isn't numeric}],
        [['index', '@3,4x'], q{'@3,4x' isn't numeric}],
        [[qw(entrycget 0 -bogus)], qr/unknown option "-bogus"/],
        [[qw(info bogus)], 'unknown option "bogus": must be anchor or selection'],
        [[qw(info up)], qq{wrong # of arguments, should be "$path info up index"}],
        [[qw(selection bogus)], 'unknown option "bogus": must be anchor, clear, includes or set'],
        [[qw(selection includes 1 2)], qq{wrong # of arguments, should be "$path selection includes index"}],
        [[qw(anchor set)], "wrong # of arguments, must be: $path anchor set index"],
        [[qw(dropsite set)], "wrong # of arguments, must be: $path dropsite set index"],
        [[qw(anchor foo)], 'wrong option "foo", must be clear or set'],
        [[qw(nearest 1 y)], q{'y' isn't numeric}],
        [[qw(geometryinfo 1 y)], q{'y' isn't numeric}],
        [[qw(yview moveto)], qr/wrong # args|moveto/],
    );
    for my $case (@cases) {
        my ($sub, @args) = @{$case->[0]};
        fails_with(sub { $tl->$sub(@args) }, $case->[1], "@{$case->[0]}");
    }
    is($tl->info('size'), 3, 'a failed insert leaves no entry behind');
    fresh(100, 100, []);
    fails_with(sub { $tl->entrycget(0, '-text') }, 'list entry "0" does not exist', 'entrycget on an empty list');
    fails_with(sub { $tl->entryconfigure('end') }, 'list entry "end" does not exist',
               'entryconfigure on an empty list');
};

subtest 'index forms and entries' => sub {
    fresh(100, 100, []);
    is($tl->index('end'), 0, 'end on an empty list');
    is($tl->insert('end', -text => 'a'), 0, 'first insert end');
    is($tl->insert('end', -text => 'b'), 1, 'second insert end');
    is($tl->insert(0, -text => 'c'), 0, 'insert 0');
    is($tl->insert(99, -text => 'd'), 3, 'a position past the end appends');
    is(join(',', map { $tl->entrycget($_, '-text') } 0 .. 3), 'c,a,b,d', 'entry order');
    my @cases = (['end', 3], [10, 3], [0, 0], ['@0,0', 0]);
    is($tl->index($_->[0]), $_->[1], "index $_->[0]") for @cases;
    $tl->entryconfigure(1, -data => 'payload', -state => 'disabled');
    is($tl->entrycget(1, '-data'), 'payload', 'entry -data');
    is($tl->entrycget(1, '-state'), 'disabled', 'entry -state');
    $tl->entryconfigure(1, -underline => 0);
    $tl->entryconfigure(1, -text => 'A');
    $tl->entryconfigure(1, -state => 'normal');
    is(join(',', map { $tl->entrycget(1, $_) } qw(-text -underline -data -state)), 'A,0,payload,normal',
       'entryconfigure changes only the options it is given');
    ok((grep { $_->[0] eq '-text' } $tl->entryconfigure(1)), 'entryconfigure lists the item options');
    $tl->insert('end', -itemtype => 'imagetext', -text => 'it');
    is($tl->entrycget(4, '-itemtype'), 'imagetext', 'insert -itemtype overrides the default');
    $tl->delete(1, 2);
    is(join(',', map { $tl->entrycget($_, '-text') } 0 .. $tl->info('size') - 1), 'c,d,it', 'delete a range');
    $tl->delete(0, 'end');
    is($tl->info('size'), 0, 'delete 0 end empties the list');
    is(text_of($tl->delete(0)), '', 'delete on an empty list succeeds');
};

subtest 'selection and marks' => sub {
    fresh(100, 100, [qw(a b c d e)]);
    $tl->selection('set', 3, 1);
    is($tl->info('selection'), '1 2 3', 'set a range given high to low');
    is($tl->selection('includes', 2), 1, 'includes a selected entry');
    is($tl->selection('includes', 4), 0, 'not an unselected one');
    $tl->selection('clear', 2);
    is($tl->info('selection'), '1 3', 'clear one');
    $tl->selection('clear');
    is(text_of($tl->info('selection')), '', 'clear all');
    for my $mark (qw(anchor active)) {
        is(text_of($tl->info($mark)), '', "no $mark at first");
        $tl->$mark('set', 2);
        is($tl->info($mark), 2, "$mark set 2");
    }
    $tl->dragsite('set', 1);
    $tl->anchor('clear');
    is(text_of($tl->info('anchor')), '', 'anchor clear');
    $tl->anchor('set', 3);
    $tl->delete(3);
    is(text_of($tl->info('anchor')), '', 'deleting the anchor entry clears the anchor');
    $tl->delete(0, 1);
    is($tl->info('active'), 0, 'the active mark follows its entry');
};

subtest 'entries by index through inserts and deletes anywhere' => sub {
    # a model list beside the widget: inserts and deletes at the front, the
    # end and the middle, at both sides of the middle, and ranges that end
    # at either end, with the marks following their entries
    fresh(100, 100, []);
    my @model;
    my $serial = 0;
    my $ins = sub { my $at = shift; my $t = 'x' . $serial++; $tl->insert($at, -text => $t);
                    splice(@model, $at eq 'end' ? @model : $at, 0, $t) };
    my $del = sub { my ($from, $to) = @_; $tl->delete($from, $to); splice(@model, $from, $to - $from + 1) };
    $ins->('end') for 1 .. 40;
    $ins->(0) for 1 .. 30;
    $ins->(int(@model / 2)) for 1 .. 20;    # the middle, then either side of it
    $ins->(int(@model / 3)) for 1 .. 20;
    $ins->(int(2 * @model / 3)) for 1 .. 20;
    $tl->anchor('set', 50);
    my $anchored = $model[50];
    $del->(0, 9);
    $del->(@model - 5, @model - 1);
    $del->(10, 14);
    $del->(@model - 20, @model - 12);
    my @texts = map { $tl->entrycget($_, '-text') } 0 .. $tl->info('size') - 1;
    is("@texts", "@model", 'every entry at the index the model gives');
    is($tl->info('anchor'), (grep { $model[$_] eq $anchored } 0 .. $#model)[0], 'the anchor moved with its entry');
    $tl->selection('set', 3, 7);
    is($tl->info('selection'), '3 4 5 6 7', 'a range selected by its indices');
    $del->(0, @model - 2);                   # nearly all
    is($tl->entrycget(0, '-text'), $model[0], 'the entry left after deleting nearly all');
    $ins->(0) for 1 .. 3;
    is(join(' ', map { $tl->entrycget($_, '-text') } 0 .. 3), "@model", 'inserts at the front after that');
};

subtest 'layout in columns' => sub {
    fresh(2 * $cellW, 5 * $cellH + $cellH - 1, \@twelve);
    # 5 entries a column (and a part cell), 3 columns, the last with 2
    my @cases = ([0, 0, 0], [0, 4, 4], [1, 0, 5], [1, 3, 8]);
    for my $case (@cases) {
        my ($col, $row, $want) = @$case;
        is($tl->nearest($col * $cellW + 2, $row * $cellH + 2), $want, "cell column $col row $row");
    }
    is($tl->xview, sprintf('{%f %f}', 0, 2 / 3), 'three columns, two in view');
    is($tl->yview, '{0.000000 1.000000}', 'every row in view');
    my @neighbours = (['up', 0, 0], ['down', 0, 1], ['down', 4, 5], ['right', 0, 5], ['right', 7, 7],
                      ['left', 7, 2], ['left', 3, 3]);
    is($tl->info($_->[0], $_->[1]), $_->[2], "info $_->[0] $_->[1]") for @neighbours;
    $tl->see(11);
    drain();
    is($tl->xview, sprintf('{%f %f}', 1 / 3, 1), 'see scrolls the last column to the right edge');
    is($tl->nearest(2, 2), 5, 'nearest counts the scroll offset');
    $tl->see(0);
    drain();
    is($tl->xview, sprintf('{%f %f}', 0, 2 / 3), 'see scrolls back to the first column');
    $tl->see(11);
    $tl->delete(11);
    drain();
    is($tl->xview, sprintf('{%f %f}', 1 / 3, 1), 'the entry to see deleted: its neighbour is brought into view');
    $tl->insert('end', -text => 'e11');
    $tl->xview('moveto', 0);
    $tl->xview('moveto', 1.0);
    is($tl->xview, sprintf('{%f %f}', 1 / 3, 1), 'xview moveto 1.0 clamps to the end');
    # Requests far out of range go as far as the view goes, never past the
    # other end (nor wrap round to it).
    my ($start, $end) = (sprintf('{%f %f}', 0, 2 / 3), sprintf('{%f %f}', 1 / 3, 1));
    for my $case ([[moveto => 1e308], $end], [[moveto => 'nan'], $end, "'nan' isn't numeric"], [[moveto => '-inf'], $start],
                  [[scroll => 2**31 - 1, 'units'], $end], [[scroll => 2**31 - 1, 'pages'], $end],
                  [[scroll => 1e308, 'units'], $end], [[scroll => -2**31 + 1, 'pages'], $start],
                  [[scroll => -2**31, 'units'], $start]) {
        my ($request, $want, $error) = @$case;
        $tl->xview('moveto', ($want eq $end) == !$error ? 0 : 1);
        is(error_of(sub { $tl->xview(@$request) }), $error, "xview @$request: " . ($error ? 'refused' : 'taken'));
        is($tl->xview, $want, "xview @$request");
    }
    $tl->xview('moveto', 1.0);
    is($tl->index('@1000,1000'), 11, 'a point past the last entry gives the last entry');
    is($tl->geometryinfo, sprintf('{%f %f} {%f %f}', 1 / 3, 1, 0, 1), 'geometryinfo');
};

subtest 'layout in rows' => sub {
    fresh(5 * $cellW + 1, 2 * $cellH, \@twelve, -orient => 'horizontal');
    my @cases = ([0, 0, 0], [4, 0, 4], [0, 1, 5], [1, 1, 6]);
    for my $case (@cases) {
        my ($col, $row, $want) = @$case;
        is($tl->nearest($col * $cellW + 2, $row * $cellH + 2), $want, "cell column $col row $row");
    }
    is($tl->yview, sprintf('{%f %f}', 0, 2 / 3), 'three rows, two in view');
    is($tl->info('down', 0), 5, 'down is the next row');
    is($tl->info('right', 4), 5, 'right is the next entry');
    $tl->yview('moveto', 1.0);
    is($tl->yview, sprintf('{%f %f}', 1 / 3, 1), 'yview moveto 1.0 scrolls to the end');
    $tl->see(0);
    drain();
    is($tl->yview, sprintf('{%f %f}', 0, 2 / 3), 'see scrolls the rows back to the first');
    $tl->configure(-padx => 2 + $cellW / 2);    # every cell grows by a cell's width: 2 or 3 a row
    drain();
    is($tl->nearest(3 * $cellW + 2, 2), 1, 'new item sizes from the default style lay the list out again');
    fresh(5 * $cellW + 1, 2 * $cellH, \@twelve, -orient => 'horizontal');
    my $style = Qv::itemstyle($tl, 'text', -padx => 2);
    bless $style, 'Qv::Widget';
    $tl->entryconfigure($_, -style => Qv::Probe::to_string($style)) for 0 .. 11;
    drain();
    $style->configure(-padx => 2 + $cellW / 2);    # only the style: its items tell the list
    drain();
    is($tl->nearest(3 * $cellW + 2, 2), 1, 'an item that changes size lays the list out again');
    $style->delete;
    fresh(100, 100, []);
    is($tl->xview, '{0.000000 1.000000}', 'an empty list: totals of 1');
    is(text_of($tl->nearest(5, 5)), '', 'nearest on an empty list is empty');
    is(text_of($tl->info('up', 0)), '', 'neighbours on an empty list are empty');
};

subtest 'a configure failing after -orient' => sub {
    # the options before the failing one stay set: the layout follows them
    fresh(2 * $cellW, 5 * $cellH, \@twelve);
    is($tl->info('right', 0), 5, 'vertical: right is the next column');
    my $error = eval { $tl->configure(-orient => 'horizontal', -width => 'wide'); 1 } ? '' : "$@";
    like($error, qr/'wide' isn't numeric/, 'the failing option\'s own message');
    is($tl->cget('-orient'), 'horizontal', '-orient set before the failure');
    is($tl->info('right', 0), 1, 'and the layout runs in rows');
    $error = eval { $tl->configure(-orient => 'diagonal', -width => 'wide'); 1 } ? '' : "$@";
    like($error, qr/'wide' isn't numeric/, 'a bad -orient before it keeps that message');
    is($tl->cget('-orient'), 'vertical', 'and is put back to vertical');
    is($tl->info('right', 0), 5, 'with the layout in columns');
};

subtest 'scroll and size commands' => sub {
    my (@x, $sizes);
    fresh(2 * $cellW, 5 * $cellH, \@twelve, -xscrollcommand => sub { push @x, "@_[0,1]" },
          -sizecmd => sub { $sizes++ });
    my ($first, $last) = split ' ', $x[-1] // '';
    ok($first == 0 && abs($last - 2 / 3) < 1e-6, 'the scroll command gets the fractions') or diag("@x");
    ($sizes, @x) = (0);
    $tl->entryconfigure(0, -data => 'x');
    drain();
    is($sizes, 0, 'an entry option that keeps the size only redraws');
    $tl->entryconfigure(0, -text => 'a much longer text');
    drain();
    is($sizes, 2, 'a longer text lays the list out again (-sizecmd twice a layout)');
    $tl->configure(-sizecmd => sub { die "no size\n" });
    $tl->insert('end', -text => 'z');
    drain();
    like($bgerrors[-1][0] // '', qr/no size/, 'a failing -sizecmd becomes a background error');
    like(join('', @{$bgerrors[-1]}), qr/size command executed by juxTList/, 'with its context');
    fresh(100, 100, [qw(a b)], -sizecmd => sub { $tl->destroy });
    ok(!$tl->IsWidget, 'a -sizecmd may destroy the list during its layout');
    fresh(100, 100, [qw(a b)]);
    my $armed;
    $tl->configure(-yscrollcommand => sub { $tl->destroy if $armed });
    drain(); # with the layout the configure asked for still pending, the request would wait for it
    $armed = 1;
    $tl->see(1);
    $tl->yview('moveto', 0);
    ok(!$tl->IsWidget, 'a scroll command may destroy the list inside a subcommand');
    drain();
};

subtest 'drawing' => sub {
    fresh(3 * $cellW, 2 * $cellH, [qw(e00 e01 e02 e03)], -background => '#ffffff', -foreground => '#000000',
          -selectbackground => '#ff0000');
    $tl->selection('set', 1);
    $tl->anchor('set', 2);
    drain();
    my $img = snapshot($tl);
    # vertical: entry 1 is the second cell of the first column, entry 2 the first of the second
    is(image_pel($img, $cellW - 2, $cellH + 1), 0xff0000, 'a selected cell is filled with -selectbackground');
    is(image_pel($img, $cellW - 2, 1), 0xffffff, 'an unselected cell shows -background');
    is(image_pel($img, $cellW, 0), 0x000000, 'the anchor cell is outlined at its corner');
    is(image_pel($img, 2 * $cellW - 1, 0), 0xffffff, 'the outline stays inside the cell');
    is(image_pel($img, 3 * $cellW - 2, 1), 0xffffff, 'no entry in the third column');
    $tl->configure(-highlightthickness => 2, -borderwidth => 2, -relief => 'flat', -highlightcolor => '#00ff00');
    $tl->selection('set', 0);
    $tl->focus;
    drain();
    $img = snapshot($tl);
    is(image_pel($img, 0, 0), 0x00ff00, 'the focus ring in -highlightcolor');
    is(image_pel($img, 4 + $cellW - 2, 4 + 1), 0xff0000, 'cells start inside ring and border');
};

subtest 'class binding' => sub {
    fresh(2 * $cellW, 5 * $cellH, \@twelve);
    $tl->selection('set', 0);
    click_at($tl, $cellW + 2, 2 * $cellH + 2);
    is($tl->info('selection'), 7, 'a click selects the entry under the pointer only');
    is($tl->info('anchor'), 7, 'and makes it the anchor');
    is($tl->info('active'), 7, 'and the active entry');
};

subtest 'deleting a style costs by its items' => sub {
    # the items of a deleted style move to the default style in one walk
    # (a search restarted per item made 10^5 items cost 3 s)
    use Time::HiRes qw(time);
    my $per_item = sub {
        my ($n) = @_;
        fresh(100, 100, []);
        my $style = Qv::itemstyle($tl, 'text', -stylename => "many$n");
        bless $style, 'Qv::Widget';
        $tl->insert('end', -text => "e$_", -style => "many$n") for 1 .. $n;
        drain();
        my $t = time;
        $style->delete;
        $t = time - $t;
        like(Qv::Probe::to_string($tl->entrycget($n - 1, '-style')), qr/^style/, "the $n items took the default style");
        return $t / $n;
    };
    my ($few, $many) = ($per_item->(1000), $per_item->(40000));
    ok($many < 4 * $few + 2e-6, 'an item costs the same under 40000 as under 1000')
        or diag("per item: 1000: $few s, 40000: $many s");
};

subtest 'destruction' => sub {
    fresh(100, 100, [qw(a b)]);
    my $frame = $tl->Frame(-width => 20, -height => 20);
    $tl->insert(0, -itemtype => 'window', -window => $frame);
    drain();
    is($frame->winfo('ismapped'), 1, 'a window entry shows its window');
    $tl->delete(0);
    drain();
    is($frame->winfo('ismapped'), 0, 'deleting the entry frees its item, which lets the window go');
    $tl->insert(0, -itemtype => 'window', -window => $frame);
    $tl->destroy;
    drain();
    ok(!$tl->IsWidget, 'a list with entries destroyed');
};

done_testing;
