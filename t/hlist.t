# The hierarchical list: entry paths and the tree through the
# subcommands, messages as case tables, selection, marks, views and
# scrolling, layout geometry (bbox, nearest, info item), columns, headers
# and indicators, and drawn rows read back through the driver.
use strict;
use warnings;
use Test::More;
use FindBin;
use lib "$FindBin::Bin/lib";
use QvTest qw(drain error_of fails_with pel);
use Qv;
use Qv::Probe;
use Qv::HList;

my @bgerrors;
{ no warnings 'redefine'; *Qv::Error = sub { my ($w, $msg, @info) = @_; push @bgerrors, [$msg, @info] }; }

my $main = Qv::MainWindow->new(-width => 300, -height => 300);
my $h;

# A fresh list placed at (10, 10) in a box of width x height.
sub fresh {
    my ($width, $height, @options) = @_;
    $h->destroy if $h && $h->IsWidget;
    $h = $main->HList(@options);
    $h->place(-x => 10, -y => 10, -width => $width, -height => $height);
    drain();
    return $h;
}
sub children { [$h->info('children', @_)] }

subtest 'creation and options' => sub {
    fails_with(sub { Qv::hlist($main) }, "wrong # args:\t should be \"hlist pathName ?options?\"",
               'the creation command needs a path');
    fails_with(sub { $main->HList(-height => 'tall') }, "'tall' isn't numeric", 'a bad option fails the creation');
    is_deeply(Qv::Probe::info(Qv::Probe::widget_window($main))->{children}, [], '... and leaves no window');
    # each column costs a cell in every entry and a header made with the list
    for my $columns (10001, 2**31 - 1, 2**31) {
        fails_with(sub { $main->HList(-columns => $columns) }, qr/^integer "\d+" is out of range/,
                   "-columns $columns is refused");
    }
    is_deeply(Qv::Probe::info(Qv::Probe::widget_window($main))->{children}, [], '... and leaves no window');
    fresh(100, 100, -columns => 10000);
    is($h->cget('-columns'), 10000, 'ten thousand columns are made');
    fresh(100, 100, -columns => 0);
    is($h->cget('-columns'), 1, '-columns 0 gives one column');
    fails_with(sub { $h->configure(-columns => 3) }, 'Cannot change the number of columns ',
               'the number of columns is fixed after creation');
    is($h->cget('-columns'), 1, '... and stays');
    $h->configure(-separator => '');
    is($h->cget('-separator'), '.', 'an empty separator becomes "."');
    is($h->cget('-itemtype'), 'text', '-itemtype defaults to text');
    fails_with(sub { $h->configure(-itemtype => 'bogus') }, 'unknown display type "bogus"',
               'an unknown item type');
    fails_with(sub { $h->frob }, qr/^unknown option "frob"\. Must be add, addchild, anchor, cget, column, /,
               'an unknown subcommand lists the table');
};

subtest 'paths and creation' => sub {
    fresh(100, 100);
    is($h->add('a', -text => 'A'), 'a', 'add returns the path');
    is($h->add('a.b'), 'a.b', 'a child by path');
    is($h->info('parent', 'a.b'), 'a', 'its parent');
    is($h->info('parent', 'a') // '', '', 'a top-level entry has an empty parent');
    is($h->entrycget('a', '-text'), 'A', 'item options through entrycget');
    is($h->entrycget('a', '-state'), 'normal', 'entry options too');
    my %listed = map { $_->[0] => 1 } $h->entryconfigure('a');
    ok($listed{-data} && $listed{-state} && $listed{-text},
       'entryconfigure lists the entry\'s and the item\'s options');
    $h->entryconfigure('a', -data => 'payload');
    is($h->info('data', 'a'), 'payload', '-data kept');
    my @errors = (
        [[add => 'x.y'], 'parent element "x" does not exist'],
        [[add => 'a'], 'element "a" already exists'],
        [[add => 'c', '-text'], 'value for "-text" missing'],
        [[add => 'c', -after => 'a', -before => 'a'],
         'No more than one of the -after, -before and -at options can be used'],
        [[add => 'c', -after => 'a.b'], 'cannot add entry after "a.b"'],
        [[add => 'c', -before => 'nope'], 'Entry "nope" not found'],
        [[addchild => 'nope'], 'parent element "nope" does not exist'],
        [[entrycget => 'nope', '-text'], 'Entry "nope" not found'],
        [[add => 'c', -itemtype => 'bogus'], 'unknown display type "bogus"'],
        [[add => 'c', -bogus => 1], 'unknown option "-bogus"'],
    );
    for my $case (@errors) {
        my ($args, $want) = @$case;
        fails_with(sub { $h->${\ $args->[0]}(@$args[1 .. $#$args]) }, $want, "@$args");
    }
    ok(!$h->info('exists', 'c'), 'failed adds leave no entry');
    $h->add('.');
    is_deeply(children(), ['a', '.'], 'add . makes a child of the root named "."');
    is($h->add('.x'), '.x', 'add .x finds its parent "."');
    is($h->info('parent', '.x'), '.', '... which is ".".');
};

subtest 'addchild numbers and positions' => sub {
    fresh(100, 100);
    is_deeply([map { $h->addchild('') } 1 .. 3], [0, 1, 2], 'addchild numbers the children of the root');
    $h->delete('entry', 1);
    is($h->addchild(''), 3, 'numbers are not reused after a delete');
    is($h->addchild(0), '0.0', 'a child of an entry is named below it');
    $h->add('c', -at => 0);
    is(children()->[0], 'c', '-at 0 puts the entry first');
    $h->add('d', -at => 99);
    is(children()->[-1], 'd', '-at past the end puts it last');
    $h->add('e', -before => 'c');
    $h->add('f', -after => 'c');
    is_deeply(children(), [qw(e c f 0 2 3 d)], '-before and -after');
    is($h->info('next', 'c'), 'f', 'info next');
    is($h->info('prev', 'c'), 'e', 'info prev');
    is($h->info('next', 0), '0.0', 'next goes into the children');
    is($h->info('prev', 2), '0.0', 'prev comes out of the deepest last child');
    is($h->info('prev', 'e') // '', '', 'nothing before the first');
    is($h->info('next', 'd') // '', '', 'nothing after the last');
};

subtest 'delete' => sub {
    fresh(100, 100);
    $h->add($_) for qw(a b c a.x a.y);
    $h->delete('siblings', 'b');
    is_deeply(children(), ['b'], 'delete siblings keeps the entry');
    ok(!$h->info('exists', 'a.x'), '... and frees the descendants of the others');
    $h->add($_) for qw(b.1 b.2);
    $h->delete('offsprings', 'b');
    is_deeply(children('b'), [], 'delete offsprings empties the entry');
    $h->delete('all');
    is_deeply(children(), [], 'delete all');
    $h->add('x');
    fails_with(sub { $h->delete('foo', 'x') }, 'unknown option "foo" must be all, entry, offsprings or siblings',
               'an unknown word with an existing entry');
    fails_with(sub { $h->delete('entry') }, 'wrong # of arguments, should be pathName delete entry entryPath',
               'delete entry without a path');
    fails_with(sub { $h->delete('entry', 'nope') }, 'Entry "nope" not found', 'a missing entry');
    $h->anchor('set', 'x');
    $h->delete('entry', 'x');
    is($h->info('anchor') // '', '', 'deleting an entry clears its marks');
};

subtest 'selection and marks' => sub {
    fresh(100, 100);
    $h->add($_) for qw(a a.1 b c);
    $h->hide('entry', 'b');
    $h->selection('set', 'c', 'a');
    is_deeply([$h->selection('get')], [qw(a a.1 c)], 'a range in tree order from either end, hidden skipped');
    ok(!$h->selection('includes', 'b'), 'the hidden entry stays unselected');
    $h->selection('set', 'b');
    ok(!$h->selection('includes', 'b'), 'set does not select a hidden entry');
    $h->show('entry', 'b');
    $h->selection('set', 'b');
    $h->hide('entry', 'b');
    ok($h->selection('includes', 'b'), 'a hidden entry keeps its selection');
    is_deeply([$h->info('selection')], [qw(a a.1 c)], '... but is not listed');
    $h->selection('clear', 'a');
    is_deeply([$h->selection('get')], [qw(a.1 c)], 'clear one entry');
    $h->selection('clear');
    is_deeply([$h->selection('get')], [], 'clear all');
    fails_with(sub { $h->selection('bogus') }, qr/^unknown option "bogus"/, 'an unknown selection option');
    # the option word is read before the paths after it are looked up
    my $sh = $h->PathName;
    for my $case ([[qw(bogus nope)], 'unknown option "bogus": must be clear, includes, get or set'],
                  [[qw(get nope)], qq{wrong # of arguments, should be "$sh selection get "}],
                  [[qw(get a)], qq{wrong # of arguments, should be "$sh selection get "}],
                  [[qw(set nope)], 'Entry "nope" not found']) {
        my ($words, $want) = @$case;
        fails_with(sub { $h->selection(@$words) }, $want, "selection @$words");
    }
    for my $mark (qw(anchor dragsite dropsite)) {
        $h->$mark('set', 'c');
        is($h->info($mark), 'c', "$mark set");
        $h->$mark('clear');
        is($h->info($mark) // '', '', "$mark clear");
    }
    fails_with(sub { $h->anchor('set') }, 'wrong # of arguments, must be: ' . $h->PathName . ' anchor set entryPath',
               'anchor set without a path');
    fails_with(sub { $h->anchor('bogus') }, 'wrong option "bogus", must be clear or set', 'a bad mark option');
    my @info = (
        [[qw(bogus)], 'unknown option "bogus": must be anchor, bbox, children, data, dragsite, dropsite, '
                          . 'exists, hidden, item, next, parent, prev or selection'],
        [[qw(hidden nope)], 'Entry "nope" not found'],
        [[qw(item 1)], qr/^wrong # of arguments, should be ".* info item x y"$/],
    );
    fails_with(sub { $h->info(@{$_->[0]}) }, $_->[1], "info @{$_->[0]}") for @info;
    is($h->info('exists', 'nope'), 0, 'info exists of a missing entry');
    is($h->info('hidden', 'b'), 1, 'info hidden');
};

# Rows of the default font: text height + 2 * pady + 2 * selectborderwidth.
my ($rowH, $unitW);

subtest 'a full clear costs by the selected entries' => sub {
    # one selected entry at the end of a long row of siblings and one under
    # a short row: clearing either costs the same (a walk over the siblings
    # of a counted parent made the long one 100 times dearer)
    use Time::HiRes qw(time);
    my $clears = sub {
        my ($n) = @_;
        fresh(100, 100);
        $h->add('p');
        $h->add("p.$_") for 0 .. $n - 1;
        $h->add('p.' . ($n - 1) . '.leaf');
        my $best;
        for (1 .. 3) {
            my $t = time;
            for (1 .. 1000) { $h->selection('set', 'p.' . ($n - 1) . '.leaf'); $h->selection('clear') }
            $t = time - $t;
            $best = $t if !defined $best || $t < $best;
        }
        is_deeply([$h->selection('get')], [], "cleared under $n siblings");
        return $best;
    };
    my ($short, $long) = ($clears->(100), $clears->(20000));
    ok($long < 5 * $short + 0.05, 'clearing under 20000 siblings costs what it costs under 100')
        or diag("100: $short s, 20000: $long s");
    $h->add('q');
    $h->add("q.$_") for 0 .. 4;
    $h->selection('set', 'q.1', 'q.3');
    $h->selection('set', 'p.0');
    $h->delete('entry', 'q.2');
    is_deeply([$h->selection('get')], [qw(p.0 q.1 q.3)], 'a deleted selected entry leaves the selection');
    $h->delete('entry', 'q');
    is_deeply([$h->selection('get')], ['p.0'], 'so does a deleted branch with selected entries');
    $h->selection('clear');
    is_deeply([$h->selection('get')], [], 'and the clear after it');
};

subtest 'every path is found after many adds and deletes' => sub {
    # the table of paths grows by doubling and closes the gap a delete
    # leaves: every path added and not deleted is found, no deleted one is
    fresh(100, 100);
    my %live;
    my $check = sub {
        my ($what, @paths) = @_;
        my @wrong = grep { $h->info('exists', $_) != ($live{$_} ? 1 : 0) } @paths;
        is_deeply(\@wrong, [], $what);
    };
    my @top = map { "e$_" } 0 .. 999;
    my @all = (@top, map { "e$_.c" } grep { $_ % 3 == 0 } 0 .. 999);
    for my $p (@all) { $h->add($p); $live{$p} = 1 }
    $check->('all 1334 paths found', @all);
    my @gone = grep { $_ % 7 == 2 || $_ % 5 == 0 } 0 .. 999; # with their children
    for my $i (@gone) {
        $h->delete('entry', "e$i");
        delete @live{"e$i", "e$i.c"};
    }
    $check->('deleted ones and their children not found, the others found', @all, 'e1000', '');
    for my $i (reverse @gone) { $h->add("e$i"); $live{"e$i"} = 1 }
    $check->('deleted ones added again', @all);
    is_deeply([$h->info('children', 'e3')], ['e3.c'], 'an entry found by its path keeps its children');
    fails_with(sub { $h->add('e5') }, qr/^element "e5" already exists/, 'a path added again is refused');
};

subtest 'the selection through many deselections' => sub {
    # a deselected entry stays in the list of selected entries until those
    # outnumber the selected ones; the steps pass that point, select
    # dropped entries again, and clear
    fresh(100, 100);
    $h->add("e$_") for 0 .. 299;
    my @steps = (
        ['a range of 200', sub { $h->selection('set', 'e0', 'e199') }, [0 .. 199]],
        ['150 of them cleared as a range', sub { $h->selection('clear', 'e0', 'e149') }, [150 .. 199]],
        ['100 others set one by one', sub { $h->selection('set', "e$_") for 200 .. 299 }, [150 .. 299]],
        ['cleared ones set again one by one', sub { $h->selection('set', "e$_") for 0 .. 49 }, [0 .. 49, 150 .. 299]],
        ['a full clear', sub { $h->selection('clear') }, []],
        ['a range after the clear', sub { $h->selection('set', 'e10', 'e20') }, [10 .. 20]],
        ['single clears of most, single sets of others',
         sub { $h->selection('clear', "e$_") for 10 .. 19; $h->selection('set', "e$_") for 100 .. 199 },
         [20, 100 .. 199]],
        ['a selected entry deleted, a new one made after it',
         sub { $h->delete('entry', 'e150'); $h->add('new'); $h->selection('clear', 'e100', 'e120') },
         [20, 121 .. 149, 151 .. 199]],
        ['a full clear again', sub { $h->selection('clear') }, []],
    );
    for my $step (@steps) {
        my ($what, $do, $want) = @$step;
        $do->();
        is_deeply([$h->selection('get')], [map { "e$_" } @$want], $what);
    }
    is_deeply([grep { $h->selection('includes', $_) } $h->info('children')], [], 'no entry is left selected');
};

subtest 'layout' => sub {
    fresh(120, 100, -indent => 10);
    $h->add($_, -text => $_) for qw(a a.b a.b.c z);
    drain();
    my ($x1, $y1, $x2, $y2) = $h->info('bbox', 'a');
    $rowH = $y2 - $y1 + 1;
    ok($rowH > 4, "a row has a height ($rowH)");
    is_deeply([$x1, $y1, $x2], [4, 4, 115], 'the first row starts inside the border and spans the list');
    is(($h->info('bbox', 'a.b'))[1], 4 + $rowH, 'the next row follows');
    is($h->nearest(4 + $rowH + 1), 'a.b', 'nearest finds the row under y');
    is($h->nearest(-50), 'a', 'above the list: the first entry');
    is($h->nearest(1000), 'z', 'below it: the last');
    is_deeply([$h->info('item', 10, 5)], ['a', 0, 'text', 'body'], 'info item on the first row');
    is_deeply([$h->info('item', 6, 4 + $rowH + 1)], [], 'left of a child\'s indentation: nothing');
    is_deeply([$h->info('item', 20, 4 + $rowH + 1)], ['a.b', 0, 'text', 'body'], 'inside it: the child');
    $h->hide('entry', 'a.b');
    drain();
    is(($h->info('bbox', 'z'))[1], 4 + $rowH, 'a hidden entry and its subtree take no space');
    my $unit = Qv::font($h, 'measure', $h->cget('-font'), '0');
    my $lineH = {Qv::font($h, 'metrics', $h->cget('-font'))}->{-linespace};
    is_deeply([map { $h->winfo($_) } qw(reqwidth reqheight)], [20 * $unit + 8, 10 * $lineH + 8],
              'the requested size counts -width characters and -height lines');
    $h->configure(-width => 0, -height => 0);
    drain();
    is($h->winfo('reqheight'), 2 * $rowH + 8, 'without them: the shown rows');
    $h->show('entry', 'a.b');
    $h->header('create', 0, -text => 'Name');
    $h->configure(-header => 1);
    drain();
    my $headH = ($h->header('size', 0))[1] + 4;
    is(($h->info('bbox', 'a'))[1], 4 + $headH, 'with -header the first row starts below the header');
};

subtest 'views and scrolling' => sub {
    my @scroll;
    fresh(100, 60, -yscrollcommand => sub { @scroll = @_[0 .. 1] });
    $h->add("e$_", -text => "entry $_") for 0 .. 19;
    drain();
    is($h->yview, 0, 'yview gives the pixel offset');
    $h->yview(40);
    is($h->yview, 40, 'yview with a number sets it');
    my $area = 60 - 8;
    my $total = 20 * $rowH + 8;
    $h->yview('moveto', 2.0);
    is($h->yview, $total - $area, 'moveto past the end keeps the last screenful');
    $h->yview('moveto', 0);
    $h->yview('scroll', 1, 'pages');
    is($h->yview, $area, 'a page is the list-area height');
    $h->yview('scroll', -1, 'units');
    is($h->yview, $area - $rowH, 'a unit is the height of the row at the top');
    $h->yview('e0');
    is($h->yview, 0, 'an entry path moves to its row');
    drain();
    ok(@scroll == 2 && $scroll[0] == 0, 'the scroll command hears the fractions') or diag "@scroll";
    $h->see('e19');
    drain();
    my ($y1, $y2) = ($h->info('bbox', 'e19'))[1, 3];
    ok($y2 <= 60 - 4 && $y1 >= 4, 'see brings a far entry into view');
    $h->xview('scroll', 1, 'pages');
    is($h->xview, 0, 'a list narrower than its window does not scroll across');
    $h->yview(0);
    my @g = $h->geometryinfo(100, 50);
    is_deeply([map { sprintf '%.4f', $_ } @g[2, 3]], [map { sprintf '%.4f', $_ } 0, 42 / $total],
              'geometryinfo computes for the list area of the size given');
    fresh(100, 100);
    $h->add('only');
    $h->yview('moveto', 2.0);
    is($h->yview, 0, 'a short list stays at 0');
};

subtest 'view requests far out of range' => sub {
    # Fractions and counts at the ends of their types move the view to the
    # end they point to (never wrap, never leave it past the extent).
    fresh(100, 60, -columns => 2);
    $h->add("e$_", -text => "entry $_") for 0 .. 19;
    $h->column('width', $_, 150) for 0 .. 1;
    drain();
    my %last = (yview => 20 * $rowH + 8 - 52, xview => 300 + 8 - 92);
    my @cases = (
        # view, offset before, request, offset after
        [yview => 0, [moveto => 1e308], 'last'],
        [yview => 'last', [moveto => -1e308], 0],
        [yview => 0, [scroll => 2147483647, 'pages'], 'last'],
        [yview => 0, [scroll => -2147483647, 'pages'], 0],
        [yview => 'last', [scroll => -2147483647, 'pages'], 0],
        [yview => 0, [scroll => 2147483647, 'units'], 'last'],
        [yview => 'last', [scroll => -2147483647, 'units'], 0],
        [yview => 0, [2147483647], 'last'],
        [yview => 'last', [-2147483648], 0],
        [xview => 0, [moveto => 1e308], 'last'],
        [xview => 'last', [moveto => -1e308], 0],
        [xview => 0, [scroll => 2147483647, 'pages'], 'last'],
        [xview => 0, [scroll => -2147483647, 'pages'], 0],
        [xview => 0, [scroll => 2147483647, 'units'], 'last'],
        [xview => 'last', [scroll => -2147483647, 'units'], 0],
        [xview => 0, [2147483647], 'last'],
    );
    for my $case (@cases) {
        my ($view, $from, $request, $want) = @$case;
        $h->$view($from eq 'last' ? $last{$view} : $from);
        $h->$view(@$request);
        is($h->$view, $want eq 'last' ? $last{$view} : $want, "$view @$request from $from");
    }
    drain();
    my @g = $h->geometryinfo(2147483647, 2147483647);
    is_deeply([map { sprintf '%.1f', $_ } @g], [qw(0.0 1.0 0.0 1.0)], 'geometryinfo of the largest size sees everything');
    is(scalar(() = $h->geometryinfo(-2147483648, -2147483648)), 4, 'geometryinfo of the smallest size answers');
};

subtest 'rows and indents that sum past the int range' => sub {
    # Rows 2^25 high, hundreds of them, and a tree hundreds of levels deep
    # at an indent of 2^24: the extents are summed without wrapping, so the
    # view reaches its end and the entry there is found.
    my @cases = (
        # name, list options, build, view
        ['300 rows of 2^25 pixels', [-pady => 2**24], sub { $h->add("e$_", -text => "e$_") for 0 .. 299 }, 'yview'],
        ['130 rows of 2^25 pixels under one parent', [-pady => 2**24],
         sub { $h->add('top'); $h->add("top.e$_", -text => "e$_") for 0 .. 129 }, 'yview'],
        ['a branch 300 levels deep', [-indent => 2**24, -indicator => 1],
         sub { my $p = 'a'; $h->add($p); for (1 .. 300) { $p .= '.a'; $h->add($p, -text => 'x') } }, 'xview'],
    );
    for my $case (@cases) {
        my ($name, $options, $build, $view) = @$case;
        fresh(200, 120, @$options);
        $build->();
        drain();
        $h->$view('moveto', 1);
        drain();
        my $offset = $h->$view;
        ok($offset > 2**23 && $offset <= 2147483647, "$name: $view moveto 1 goes to the far end ($offset)");
        my @g = $h->geometryinfo;
        is(scalar(grep { $_ >= 0 && $_ <= 1 } @g), 4, '... the fractions stay in 0 .. 1');
        isnt($h->nearest(100) // '', '', '... and an entry lies under the view');
        my @box = $h->info('bbox', $h->nearest(100));
        is(scalar @box, 4, '... with its box in the window');
    }
};

subtest 'columns and items' => sub {
    fresh(200, 100, -columns => 3);
    $h->add('a', -text => 'first');
    $h->item('create', 'a', 1, -text => 'second');
    ok($h->item('exists', 'a', 1), 'item exists');
    ok(!$h->item('exists', 'a', 2), 'an empty cell');
    is($h->item('cget', 'a', 1, '-text'), 'second', 'item cget');
    $h->item('configure', 'a', 1, -text => 'wider text here');
    is($h->item('cget', 'a', 1, '-text'), 'wider text here', 'item configure');
    my @errors = (
        [[item => 'delete', 'a', 0], 'Cannot delete item at column 0'],
        [[item => 'exists', 'a', 5], 'Column "5" does not exist'],
        [[item => 'cget', 'a', 2, '-text'], 'entry "a" does not have an item at column 2'],
        [[header => 'size', 1], 'Column "1" does not have a header'],
        [[indicator => 'size', 'a'], 'entry "a" does not have an indicator'],
        [[column => 'width', 1, '-chars', 10],
         qr/^wrong # of arguments, should be ".* column width column \?-char\? \?size\?"$/],
        [[item => 'create', 'a', 2, '-text'], 'value for "-text" missing'],
    );
    for my $case (@errors) {
        my ($args, $want) = @$case;
        fails_with(sub { $h->${\ $args->[0]}(@$args[1 .. $#$args]) }, $want, "@$args");
    }
    drain();
    my $natural = $h->column('width', 1);
    ok($natural > 0, "column 1 has a natural width ($natural)");
    $h->column('width', 1, 77);
    is($h->column('width', 1), 77, 'a requested width');
    $h->column('width', 1, '');
    is($h->column('width', 1), $natural, 'an empty size brings the natural width back');
    my $unit = Qv::font($h, 'measure', $h->cget('-font'), '0');
    $h->column('width', 1, '-char', 10);
    is($h->column('width', 1), 10 * $unit, '-char counts x scroll units');
    $h->column('width', $_, 60) for 0 .. 2;
    $h->item('create', 'a', 1, -text => 'second');
    drain();
    my ($y1) = ($h->info('bbox', 'a'))[1];
    is_deeply([$h->info('item', 4 + 65, $y1 + 1)], ['a', 1, 'text', 'body'], 'info item names the column');
    is_deeply([$h->info('item', 4 + 125, $y1 + 1)], ['a', 2], '... an empty cell has no item type');
    is_deeply([$h->info('item', 4 + 185, $y1 + 1)], [], 'right of the last column: nothing');
    $h->place(-width => 60);
    drain();
    $h->xview('scroll', 1, 'pages');
    is($h->xview, 60, 'xview scroll 1 pages moves by the window width');
    $h->xview('moveto', 1);
    is($h->xview, 180 + 8 - 52, '... and moveto past the end stops at the last view');
    $h->xview(0);
    $h->item('delete', 'a', 1);
    ok(!$h->item('exists', 'a', 1), 'item delete');
    $h->indicator('create', 'a', -itemtype => 'text', -text => '+');
    ok($h->indicator('exists', 'a'), 'indicator create');
    like($h->indicator('size', 'a'), qr/^\d+ \d+$/, 'indicator size');
    is($h->indicator('cget', 'a', '-text'), '+', 'indicator cget');
    $h->indicator('delete', 'a');
    ok(!$h->indicator('exists', 'a'), 'indicator delete');
    ok(!$h->header('exist', 0), 'no header item at first');
    $h->header('create', 0, -text => 'Head', -relief => 'flat');
    is($h->header('cget', 0, '-relief'), 'flat', 'header options beside the item\'s');
    is($h->header('cget', 0, '-text'), 'Head', '... and the item\'s');
    $h->header('delete', 0);
    ok(!$h->header('exist', 0), 'header delete');
    $h->header('create', 0);
    fails_with(sub { $h->header('create', 1, -text => 'x', -bogus => 1) }, 'unknown option "-bogus"',
               'a header create whose options fail');
    is_deeply([$h->header('size', 1)], [$h->header('size', 0)],
              '... leaves its item measured as one made without options');
};


subtest 'column widths and header borders out of range' => sub {
    # Widths and border widths a script names are held to 0 .. 2^24 pixels:
    # a count of characters times the unit, or many wide columns, never
    # wraps to a negative width or a view that cannot scroll.
    my $max = 2**24;
    fresh(200, 100, -columns => 3, -header => 1);
    $h->add("e$_", -text => "e$_") for 0 .. 5;
    my @widths = (
        # column width arguments, width read back
        [[-char => 1_000_000_000], $max],
        [[-char => 2147483647], $max],
        [[-char => -5], 0],
        [[2147483647], $max],
        [[-2147483648], 0],
    );
    for my $case (@widths) {
        my ($args, $want) = @$case;
        $h->column('width', 0, @$args);
        is($h->column('width', 0), $want, "column width 0 @$args");
    }
    $h->column('width', $_, 2147483647) for 0 .. 2;
    drain();
    $h->xview('moveto', 1);
    cmp_ok($h->xview, '>', 2 * $max, 'three columns of the largest width scroll past the int range of one');
    $h->xview(0);
    $h->column('width', $_, '') for 0 .. 2;
    $h->header('create', $_, -text => "h$_") for 0 .. 2;
    drain();
    my $top = ($h->info('bbox', 'e0'))[1];
    $h->header('configure', 0, -borderwidth => 12);
    drain();
    is(($h->info('bbox', 'e0'))[1], $top + 20, 'a wider header border moves the rows down');
    fails_with(sub { $h->header('configure', 0, -borderwidth => 2, -relief => 'bogus') }, qr/^bad relief type "bogus"/,
               'a header configure that fails after the border width');
    drain();
    is(($h->info('bbox', 'e0'))[1], $top, '... still measures the row with the border it kept');
    my @borders = (
        # header option value, value read back
        [-30, 0],
        [2147483647, $max],
        [1073741824, $max],
    );
    for my $case (@borders) {
        my ($value, $want) = @$case;
        $h->header('configure', 0, -borderwidth => $value);
        is($h->header('cget', 0, '-borderwidth'), $want, "header configure -borderwidth $value");
        $h->header('create', 1, -text => 'h1', -borderwidth => $value);
        is($h->header('cget', 1, '-borderwidth'), $want, "header create -borderwidth $value");
        drain();
        my @g = $h->geometryinfo;
        is(scalar(grep { $_ >= 0 && $_ <= 1 } @g), 4, "... the view's fractions stay in 0 .. 1 (@g)");
    }
};
subtest 'indicators' => sub {
    fresh(150, 100, -indent => 10, -indicator => 1);
    $h->add('a', -text => 'a');
    $h->add('a.b', -text => 'b');
    $h->indicator('create', 'a', -itemtype => 'text', -text => '+');
    drain();
    my ($y1) = ($h->info('bbox', 'a'))[1];
    is_deeply([$h->info('item', 14, $y1 + 1)], ['a', 0, 'text', 'body'], 'with -indicator rows move one indent right');
    is_deeply([($h->info('item', 13, $y1 + 1))[0, 1]], ['a', 'indicator'], '... left of it lies the indicator');
    my $iconY = int((($h->info('bbox', 'a'))[3] - $y1 + 1) / 2) - 1 + 0;
    # centred half an indent from the list's left edge
    is_deeply([($h->info('item', 4 + 5, $y1 + $iconY))[0, 1, 2]], ['a', 'indicator', 'text'],
              'info item finds the indicator at its centre');
};

subtest 'window items and destruction' => sub {
    fresh(150, 100);
    my $button = $h->Frame(-width => 20, -height => 12, -background => 'red');
    $h->add('w', -itemtype => 'window', -window => $button);
    $h->add('t', -text => 'text');
    drain();
    ok($button->IsMapped, 'a window item is mapped when its row shows');
    $h->hide('entry', 'w');
    drain();
    ok(!$button->IsMapped, '... and unmapped when it is hidden');
    $h->show('entry', 'w');
    drain();
    $h->destroy;
    drain();
    ok(!$h->IsWidget, 'a list with a shown window item is destroyed cleanly');
};

subtest 'callbacks never fail their caller' => sub {
    @bgerrors = ();
    fresh(100, 60, -yscrollcommand => sub { die "scroll broke\n" }, -sizecmd => sub { die "size broke\n" });
    $h->add('a');
    drain();
    my %seen = map { $_->[0] => 1 } @bgerrors;
    ok($seen{"scroll broke\n"} && $seen{"size broke\n"}, 'failing scroll and size commands become background errors')
        or diag explain \@bgerrors;
    like(join('', map { @$_[1 .. $#$_] } @bgerrors), qr/\(scrolling command executed by juxHList\)/,
         'with their context line');
    @bgerrors = ();
};

subtest 'the header\'s own events run bindings that destroy the list' => sub {
    # the list's own tags are other ones: its toplevel's binding hears
    # only the header subwindow, which the redraw places and maps
    for my $case (['<Map>', 'the list'], ['<Configure>', 'the list'], ['<Map>', 'its application']) {
        my ($event, $victim) = @$case;
        my $app = Qv::MainWindow->new(-width => 120, -height => 80);
        drain();
        my $list = $app->HList(-header => 1);
        my $ran = 0;
        $app->bind($event, sub { $ran++; ($victim eq 'the list' ? $list : $app)->destroy if $list->IsWidget });
        $list->bindtags(['none']);
        $list->pack;
        drain();
        is_deeply([$ran > 0 ? 1 : 0, $list->IsWidget ? 1 : 0, Qv::winfo($main, 'exists')], [1, 0, 1],
                  "$event destroys $victim: the redraw stops");
        eval { $app->destroy };
    }
};

subtest 'header and indicator windows whose bindings change the list' => sub {
    # The header row and the indicators place their window items during the
    # redraw, and replacing a header item hides the old window at once:
    # what the bindings free is not touched again (the sanitizer build
    # reports it) and the list reads back as they left it.
    my @cases = (
        # name, list options, binding of the window, event, what sets it off, check
        ['a header window whose map binding deletes it', [-header => 1], sub { $h->header('delete', 0) }, '<Map>',
         sub { }, sub { $h->header('exist', 0) }, 0],
        ['a header window whose unmap binding destroys the list, replaced', [-header => 1], sub { $h->destroy }, '<Unmap>',
         sub { $h->header('create', 0, -text => 'new') }, sub { $h->IsWidget ? 1 : 0 }, 0],
        ['a header window whose unmap binding puts another header there', [-header => 1],
         sub { $h->header('create', 0, -text => 'theirs') }, '<Unmap>',
         sub { $h->header('create', 0, -text => 'mine') }, sub { $h->header('cget', 0, '-text') }, 'mine'],
        ['an indicator window whose map binding deletes every entry', [-indicator => 1], sub { $h->delete('all') }, '<Map>',
         sub { }, sub { scalar(() = $h->info('children')) }, 0],
    );
    for my $case (@cases) {
        my ($name, $options, $binding, $event, $trigger, $check, $want) = @$case;
        fresh(150, 120, @$options);
        $h->add($_, -text => $_) for qw(a b c);
        my $button = $h->Button(-text => 'w');
        if ($options->[0] eq '-header') { $h->header('create', 0, -itemtype => 'window', -window => $button) }
        else { $h->indicator('create', 'b', -itemtype => 'window', -window => $button) }
        my $done = 0;
        $button->bind($event, sub { $binding->() if !$done++ });
        drain();
        $trigger->();
        drain();
        is($check->(), $want, $name);
        ok($done, "... the binding ran");
    }
};

subtest 'a list destroyed by the callbacks of its own redraw' => sub {
    # the header pass's -sizecmd, and the scroll command of a see that
    # waited for the redraw, each destroying the list while it draws
    my $armed = 0;
    my $kill = sub { $h->destroy if $armed && $h->IsWidget };
    my @cases = (
        ['-sizecmd of the header pass', [-header => 1, -sizecmd => $kill], sub { $h->yview('scroll', 1, 'units') }],
        ['the scroll command of a waiting see', [-yscrollcommand => $kill],
         sub { $h->yview('scroll', 1, 'units'); $h->see('e39') }],
    );
    for my $case (@cases) {
        my ($name, $options, $trigger) = @$case;
        $armed = 0;
        fresh(100, 60, @$options);
        $h->add("e$_", -text => "entry $_") for 0 .. 39;
        drain();
        $trigger->();
        $armed = 1;
        drain();
        ok(!$h->IsWidget, "$name: the list went");
    }
    $h = undef;
};

subtest 'exported selection' => sub {
    fresh(100, 100, -exportselection => 1);
    my $other = $main->HList(-exportselection => 1);
    $h->add($_) for qw(a b);
    $other->add('x');
    $h->selection('set', 'a');
    $other->selection('set', 'x');
    drain();
    is_deeply([$h->selection('get')], [], 'another list claiming PRIMARY clears an exporting list');
    is_deeply([$other->selection('get')], ['x'], '... and keeps its own');
    $other->destroy;
};

subtest 'drawing' => sub {
    fresh(120, 80, -indent => 10, -background => 'white', -highlightbackground => 'white',
          -selectbackground => '#0000ff', -borderwidth => 0, -highlightthickness => 0, -selectborderwidth => 0,
          -wideselection => 0);
    $h->add('a', -text => 'a');
    $h->add('a.b', -text => 'b');
    drain();
    my ($y1, $y2) = ($h->info('bbox', 'a.b'))[1, 3];
    my $branchX = 5 + 2 - 1 + 0;    # half the indent, the pad, less 1, select border 0
    my $iconY = $y1 + int(($y2 - $y1 + 1) / 2) - 1;
    is(sprintf('%06x', pel($h, $branchX, $iconY)), '000000', 'the branch line runs down at the branch x');
    is(sprintf('%06x', pel($h, $branchX + 3, $iconY)), '000000', '... and across to the child');
    is(sprintf('%06x', pel($h, 100, $y1 + 1)), 'ffffff', 'beyond the rows the background shows');
    $h->selection('set', 'a');
    drain();
    my ($ay1) = ($h->info('bbox', 'a'))[1];
    is(sprintf('%06x', pel($h, 1, $ay1 + 1)), '0000ff', 'a selected row is filled with -selectbackground');
    # a hidden last child does not end the vertical line: the last shown one does
    $h->add('a.c', -text => 'c');
    $h->hide('entry', 'a.c');
    $h->selection('clear');
    drain();
    is(sprintf('%06x', pel($h, $branchX, $iconY + 3)), 'ffffff', 'the vertical line ends at the last unhidden child');
    $h->configure(-header => 1);
    $h->header('create', 0, -text => 'H', -headerbackground => '#ff0000', -borderwidth => 0);
    drain();
    # the header is a subwindow of its own: read it off the screen
    my ($rootX, $rootY) = $h->GetRootCoords;
    my (undef, $screenHeight) = Qv::Probe::pm_screen();
    is(sprintf('%06x', Qv::Probe::pm_desktop_pel($rootX + 110, $screenHeight - 1 - ($rootY + 1))), 'ff0000',
       'the header subwindow is filled with -headerbackground');
    my ($hy1) = ($h->info('bbox', 'a'))[1];
    is($hy1, ($h->header('size', 0))[1], 'the rows start below the header');
    is(scalar @bgerrors, 0, 'no background errors') or diag explain \@bgerrors;
};

subtest 'cell backgrounds' => sub {
    # a cell on the list's own background, one of a style of its own, and a
    # drop site without a select border, whose outline the cell's fill covers
    fresh(120, 80, -background => 'white', -highlightbackground => 'white', -borderwidth => 0,
          -highlightthickness => 0, -selectborderwidth => 0, -wideselection => 0);
    my $red = Qv::itemstyle($h, 'text', -background => '#ff0000', -foreground => '#ff0000');
    $h->add('a', -text => 'a');
    $h->add('b', -text => 'b', -style => $red);
    $h->add('d', -text => 'd');
    $h->dropsite('set', 'd');
    drain();
    my %at = map { $_ => ($h->info('bbox', $_))[1] } qw(a b d);
    is(sprintf('%06x', pel($h, 0, $at{a})), 'ffffff', 'a plain cell shows the list background');
    is(sprintf('%06x', pel($h, 0, $at{b})), 'ff0000', 'a cell of its own style shows its background');
    is(sprintf('%06x', pel($h, 0, $at{d} + 2)), 'ffffff', 'a drop site\'s outline is covered by its cell\'s fill');
};

done_testing;
