# The listbox: creation, index forms, the subcommands' usages and errors,
# the fix-ups of anchor, active and top after insert and delete, views and
# their fractions (widths from font measure), selection and its export,
# geometry, scroll commands, destruction, drawn rows read back through the
# driver, and the class bindings under injected clicks, also with a
# scrollbar connected both ways.
use strict;
use warnings;
use Test::More;
use FindBin;
use lib "$FindBin::Bin/lib";
use QvTest qw(drain error_of fails_with pel pointer_at click_at scroll_command_settles);
use Qv;
use Qv::Probe;
use Qv::Listbox;
use Qv::Scrollbar;

my @bgerrors;
{ no warnings 'redefine'; *Qv::Error = sub { my ($w, $msg, @info) = @_; push @bgerrors, [$msg, @info] }; }

my $main = Qv::MainWindow->new(-width => 300, -height => 300);
my $lb = $main->Listbox;
my $font = $lb->cget('-font');
my %metrics = Qv::font($lb, 'metrics', $font);
my $unit = Qv::font($lb, 'measure', $font, '0');
sub measure { Qv::font($lb, 'measure', $font, $_[0]) }
my $line = $metrics{-linespace} + 1 + 2;    # -selectborderwidth 1
my $inset = 4;                              # highlight 2, border 2

# A listbox 100 x (3 rows + insets) at (10, 10), filled with the elements.
sub fresh {
    my (@elements) = @_;
    $lb->destroy if $lb && $lb->IsWidget;
    $lb = $main->Listbox(-height => 3);
    $lb->insert('end', @elements);
    $lb->place(-x => 10, -y => 10, -width => 100, -height => 3 * $line + 2 * $inset);
    drain();
    return $lb;
}
sub selection_get { Qv::selection('Qv', 'get', -displayof => $main) }
sub near { my ($got, $want, $name) = @_; ok(abs($got - $want) < 1e-9, $name) or diag "got $got, want $want" }
sub state_of { [$lb->index('anchor'), $lb->index('active'), $lb->nearest(0)] }

subtest 'creation' => sub {
    fails_with(sub { Qv::listbox($main) }, 'wrong # args: should be "listbox pathName ?options?"',
               'the creation command needs a path');
    fails_with(sub { $main->Listbox(-height => 'tall') }, qr/^'tall' isn't numeric/,
               'a bad option value gives its message');
    ok(!defined $main->Widget('.l2'), '... and leaves no widget');
    is($lb->cget('-relief'), 'sunken', 'option defaults: -relief');
    is($lb->cget('-selectmode'), 'browse', '-selectmode');
    is($lb->size, 0, 'an empty list');
    is($lb->nearest(10), -1, 'nearest on an empty list is -1');
    $lb->activate(0);
    is($lb->index('active'), 0, 'activate 0 on an empty list');
};

subtest 'index forms' => sub {
    fresh(qw(a b c d e));
    $lb->activate(2);
    $lb->selection('anchor', 3);
    my @cases = (
        ['active', 2], ['ac', 2], ['anchor', 3], ['an', 3], ['end', 5], ['e', 5], ['en', 5], ['7', 7], ['-3', -3],
        ['@0,0', 0], ['@5,-3', 0], ['@0,0x1c', 1], ['@+0,010', 0], ['@0,052', 1], ['@-1,0x40', 2], ['@0,1000', 2],
        [2**31, 2**31 - 1], [2**32 + 1, 2**31 - 1], [-2**31 - 5, -2**31],    # clamped to an int, not wrapped
    );
    is($lb->index($_->[0]), $_->[1], "index $_->[0]") for @cases;
    is($lb->get('end'), 'e', 'end is the last element for get');
    for my $bad ('a', '@0', '@0,', '@x,1', '@0,5z', 'bogus', '') {
        fails_with(sub { $lb->index($bad) },
                   qq{bad listbox index "$bad": must be active, anchor, end, \@x,y, or a number}, "bad index '$bad'");
    }
    fails_with(sub { $lb->see('a') }, qr/^bad listbox index "a"/, 'other subcommands read indices the same way');
};

subtest 'usages and unknown subcommands' => sub {
    my @usages = (
        [['activate'], 'activate index'], [['bbox'], 'bbox index'], [['curselection', 1], 'curselection'],
        [['delete'], 'delete firstIndex ?lastIndex?'], [['get'], 'get first ?last?'], [['index'], 'index index'],
        [['insert'], 'insert index ?element element ...?'], [['nearest'], 'nearest y'],
        [['scan', 'mark'], 'scan mark|dragto x y'], [['see'], 'see index'],
        [['selection', 'set'], 'selection option index ?index?'],
        [['selection', 'anchor', 0, 1], 'selection anchor index'],
        [['selection', 'includes', 0, 1], 'selection includes index'], [['size', 1], 'size'],
    );
    for my $u (@usages) {
        my ($args, $usage) = @$u;
        my $sub = shift @$args;
        fails_with(sub { $lb->$sub(@$args) }, qq{wrong # args: should be "${\ $lb->PathName} $usage"}, "usage of $sub");
    }
    my $all = 'activate, bbox, cget, configure, curselection, delete, get, index, insert, nearest, scan, see, '
        . 'selection, size, xview, or yview';
    # abbreviations as methods of their own, so that the words reach the widget command
    Qv::EnterMethods('Qv::Listbox', __FILE__, qw(c in se s zz cu sel si));
    fails_with(sub { $lb->$_ }, qq{bad option "$_": must be $all}, "'$_' selects no subcommand") for qw(c in se s zz);
    is_deeply([$lb->cu], [], '"cu" is curselection');
    is($lb->si, 5, '"si" is size');
    fails_with(sub { $lb->scan('drop', 1, 2) }, 'bad scan option "drop": must be mark or dragto', 'a bad scan option');
    fails_with(sub { $lb->sel('pick', 0) }, 'bad selection option "pick": must be anchor, clear, includes, or set',
               '"sel" is selection, with its own options');
    fails_with(sub { $lb->yview('scroll', 1, 'lines') }, 'bad argument "lines": must be units or pages',
               'scroll words are the core\'s');
};

subtest 'get and delete' => sub {
    fresh(qw(a b c d e));
    my @gets = ([[-1], []], [[-5, 1], [qw(a b)]], [[3, 1], []], [[10], []], [[10, 12], []], [[1, 'end'], [qw(b c d e)]],
                [[2], ['c']]);
    is_deeply([$lb->get(@{ $_->[0] })], $_->[1], "get @{$_->[0]}") for @gets;
    my @deletes = ([[3, 1], [qw(a b c d e)]], [[10], [qw(a b c d e)]], [[1], [qw(a c d e)]], [[2, 99], [qw(a c)]],
                   [[-3, 0], ['c']]);
    for my $d (@deletes) {
        $lb->delete(@{ $d->[0] });
        is_deeply([$lb->get(0, 'end')], $d->[1], "delete @{$d->[0]}");
    }
};

subtest 'rows found from the first, the last or the last found, after inserts and deletes' => sub {
    my @model = map {"e$_"} 0 .. 39;
    fresh(@model);
    # each change, then single rows looked up in an order that walks back
    # from the last and from the row found before as well as forward
    my @changes = ([insert => 20, qw(x1 x2 x3)], [insert => 'end', qw(y1 y2)], [delete => 35, 38],
                   [insert => 0, 'z'], [delete => 0, 2], [delete => 'end'], [insert => 30, 'w']);
    for my $change (@changes) {
        my ($op, $at, @rest) = @$change;
        my $index = $at eq 'end' ? ($op eq 'insert' ? @model : $#model) : $at;
        if ($op eq 'insert') { splice @model, $index, 0, @rest }
        else { splice @model, $index, ($rest[0] // $index) - $index + 1 }
        $lb->$op($at, @rest);
        my $last = $#model;
        my @rows = ($last - 1, int($last / 2), int($last / 2) - 1, $last - 3, 1, int($last / 2) + 2, $last - 2, 0);
        is_deeply([map { $lb->get($_) } @rows], [@model[@rows]], "rows after $op $at @rest");
        is_deeply([$lb->get(0, 'end')], \@model, "... and the whole list");
    }
};

subtest 'insert and delete fix up anchor, active and top' => sub {
    # [anchor, active, top], the change, [anchor, active, top] after, size after
    my @cases = (
        [[3, 3, 5], ['insert', 0, 'x', 'y'], [5, 5, 7], 12],
        [[3, 3, 5], ['insert', 3, 'x'], [4, 4, 6], 11],
        [[3, 3, 5], ['insert', 4, 'x'], [3, 3, 6], 11],
        [[3, 3, 5], ['insert', 'end', 'x'], [3, 3, 5], 11],
        [[3, 3, 5], ['delete', 0, 1], [1, 1, 3], 8],
        [[3, 3, 5], ['delete', 2, 5], [2, 2, 2], 6],
        [[3, 9, 5], ['delete', 8, 9], [3, 7, 5], 8],
        [[3, 3, 7], ['delete', 0, 5], [0, 0, 1], 4],
        [[3, 3, 7], ['delete', 9], [3, 3, 6], 9],
    );
    for my $c (@cases) {
        my ($before, $change, $after, $size) = @$c;
        fresh(0 .. 9);
        $lb->selection('anchor', $before->[0]);
        $lb->activate($before->[1]);
        $lb->yview($before->[2]);
        is_deeply(state_of(), $before, "set up for @$change");
        my ($sub, @args) = @$change;
        $lb->$sub(@args);
        is_deeply([@{ state_of() }, $lb->size], [@$after, $size], "@$change");
    }
    fresh();
    $lb->insert(0, 'only');
    is($lb->index('active'), 0, 'the first element inserted into an empty list stays active');
};

subtest 'vertical view, see and scan' => sub {
    fresh(0 .. 19);
    my @views = (
        [[], 0], [[5], 5], [['scroll', 1, 'pages'], 6], [['scroll', 2, 'units'], 8], [['moveto', 0.5], 10],
        [['moveto', 1], 17], [['moveto', -5], 0], [['moveto', 'nan'], 0, "'nan' isn't numeric"], [['moveto', 1e300], 17],
        [['scroll', 2000000000, 'pages'], 17], [['scroll', -2000000000, 'units'], 0], [['end'], 17],
    );
    for my $v (@views) {
        is(error_of(sub { $lb->yview(@{ $v->[0] }) }), $v->[2], "yview @{$v->[0]}: " . ($v->[2] ? 'refused' : 'taken'));
        my ($first, $last) = $lb->yview;
        is_deeply([$first, $last], [$v->[1] / 20, ($v->[1] + 3) / 20], "yview @{$v->[0]}");
    }
    $lb->yview(0);
    my @sees = ([3, 1], [15, 14], [13, 13], [2, 1], [1, 1], [99, 17], [-4, 0]);
    for my $s (@sees) {
        $lb->see($s->[0]);
        is($lb->nearest(0), $s->[1], "see $s->[0]");
    }
    $lb->scan('mark', 0, 0);
    $lb->scan('dragto', 0, -$line);
    is($lb->nearest(0), 10, 'scan dragto moves ten rows for a row of pointer travel');
    $lb->scan('dragto', 0, -100 * $line);
    is($lb->nearest(0), 17, '... no further than the end');
    $lb->scan('dragto', 0, -100 * $line + $line / 2);
    is($lb->nearest(0), 12, '... and from there the mark starts again');
    $lb->yview(5);
    is_deeply([map { $lb->nearest($_) } -2**31, 2**31 - 1], [5, 7], 'nearest far above and below the window');
    fresh();
    is_deeply([$lb->yview], [0, 1], 'an empty list shows all of itself');
};

subtest 'horizontal view and bbox' => sub {
    my $long = 'W' x 30;
    fresh('a', $long, 'b');
    my ($widest, $W) = (measure($long), 100 - 2 * ($inset + 1));
    my ($first, $last) = $lb->xview;
    is($first, 0, 'xview starts at 0');
    near($last, $W / $widest, '... and shows the window\'s width of the widest element');
    my $largest = $widest - $W + $unit - 1;
    $largest -= $largest % $unit;
    $lb->xview('moveto', 1);
    near(($lb->xview)[0], $largest / $widest, 'moveto 1 stops at the largest offset, a whole number of units');
    my @moves = ([[2], 2 * $unit], [['scroll', 1, 'units'], 3 * $unit],
                 [['scroll', 1, 'pages'], (3 + int($W / $unit) - 2) * $unit],
                 [['moveto', 'nan'], (3 + int($W / $unit) - 2) * $unit, "'nan' isn't numeric"]);
    for my $m (@moves) {
        is(error_of(sub { $lb->xview(@{ $m->[0] }) }), $m->[2], "xview @{$m->[0]}: " . ($m->[2] ? 'refused' : 'taken'));
        near(($lb->xview)[0], $m->[1] / $widest, "xview @{$m->[0]}");
    }
    $lb->xview(0);
    is_deeply([$lb->bbox(2)], [$inset + 1, 2 * $line + $inset + 1, measure('b'), $metrics{-linespace}],
              'bbox of a visible element');
    $lb->xview(1);
    is(($lb->bbox(0))[0], $inset + 1 - $unit, 'bbox follows the horizontal view');
    $lb->insert('end', 'c', 'd');
    is_deeply([$lb->bbox(4)], [], 'an element below the view has no bbox');
    is_deeply([$lb->bbox(-1)], [], 'nor has a missing one');
    fresh('a');
    is_deeply([$lb->xview], [0, 1], 'nothing wider than the window: all of it');
    fresh($long);
    $lb->configure(-selectborderwidth => 60);
    drain();
    is_deeply([$lb->xview], [0, 0], 'borders wider than the window show nothing, not less than nothing');
};

subtest 'selection' => sub {
    fresh(0 .. 9);
    my @steps = (
        [['set', 1, 3], [1, 2, 3]], [['clear', 2], [1, 3]], [['set', 5, 4], [1, 3, 4, 5]], [['set', -5, -1], [1, 3, 4, 5]],
        [['set', 8, 100], [1, 3, 4, 5, 8, 9]], [['clear', 0, 'end'], []], [['set', 'end'], [9]],
    );
    for my $s (@steps) {
        $lb->selection(@{ $s->[0] });
        is_deeply([$lb->curselection], $s->[1], "selection @{$s->[0]}");
    }
    is_deeply([map { scalar $lb->selection('includes', $_) } 9, 8, -1, 10], [1, 0, 0, 0], 'includes');
    $lb->selection('anchor', 100);
    is($lb->index('anchor'), 9, 'an anchor past the end is the last element');
    $lb->selection('anchor', -4);
    is($lb->index('anchor'), 0, '... one before the start the first');
    $lb->selection('set', 2, 4);
    $lb->delete(3);
    is_deeply([$lb->curselection], [2, 3, 8], 'deleting a selected element leaves the others selected');
    fresh();
    for my $range (['active', -1], [-1, 'active'], ['end', -1], [-1, 0]) { # the range reaches 0 of no elements
        $lb->selection($_, @$range) for 'set', 'clear';
        is_deeply([$lb->curselection], [], "selection set and clear @$range of an empty list");
    }
};

subtest 'geometry' => sub {
    my $w = $main->Listbox(-width => 0, -height => 0);
    $w->insert('end', 'WWW', 'a', 'b');
    my $units = int((measure('WWW') + $unit - 1) / $unit);
    is($w->ReqWidth, $units * $unit + 2 * $inset + 2, '-width 0: the widest element in whole units');
    is($w->ReqHeight, 3 * $line + 2 * $inset, '-height 0: every element');
    $w->delete(0, 'end');
    is($w->ReqHeight, $line + 2 * $inset, '... but one row at least');
    $w->configure(-width => 5, -height => 2);
    is_deeply([$w->ReqWidth, $w->ReqHeight], [5 * $unit + 2 * $inset + 2, 2 * $line + 2 * $inset], '-width, -height');
    $w->configure(-selectborderwidth => -30);
    is($w->ReqHeight, 2 + 2 * $inset, 'a very negative -selectborderwidth leaves rows one pixel high');
    $w->insert('end', 0 .. 9);
    $w->place(-x => 0, -y => 150, -width => 50, -height => 20);
    drain();
    is($w->nearest(100), 9, '... and the view still works');
    my $top = $main->Toplevel;
    my $gridded = $top->Listbox(-setgrid => 1, -width => 5, -height => 2);
    drain();
    my $wm = sub { Qv::Probe::wm_info(Qv::Probe::widget_window($top)) };
    is_deeply([@{ $wm->() }{qw(reqGridWidth reqGridHeight widthInc heightInc)}], [5, 2, $unit, $line],
              '-setgrid grids the toplevel in characters and rows');
    $gridded->configure(-setgrid => 0);
    is($wm->()->{widthInc}, 1, '... until it is turned off');
    $gridded->configure(-setgrid => 1);
    $gridded->event('generate', '<Destroy>');
    isnt($wm->()->{widthInc}, 1, '... not by a generated <Destroy>');
    $gridded->destroy;
    is($wm->()->{widthInc}, 1, '... or the listbox goes');
    $top->destroy;
    $w->configure(-font => '14.Courier', -selectborderwidth => 1);
    is(($w->bbox(9))[2], Qv::font($w, 'measure', '14.Courier', '9'), 'a new font measures the elements again');
    $w->destroy;

    my @huge = (   # options, what cget then gives, the size asked for
        [[-height => 2**31 - 1], [-height => 2**31 - 1], [undef, 2**31 - 1]],
        [[-width => 4e8], [-width => 4e8], [2**31 - 1, undef]],
        [[-borderwidth => 2**31 - 1, -highlightthickness => -2**31], [-borderwidth => 32767, -highlightthickness => 0],
         [undef, undef]],
        [[-selectborderwidth => 2**31 - 1], [-selectborderwidth => 32767], [undef, undef]],
    );
    for my $c (@huge) {
        my $big = $main->Listbox(@{ $c->[0] });
        my %want = @{ $c->[1] };
        is_deeply({ map { $_ => $big->cget($_) } keys %want }, \%want, "@{ $c->[0] }: read back clamped to the coordinates");
        my @size = ($big->ReqWidth, $big->ReqHeight);
        ok($size[0] > 0 && $size[1] > 0, '... asks for a size that did not wrap');
        is($size[$_], $c->[2][$_], '... as big as an int holds') for grep { defined $c->[2][$_] } 0, 1;
        $big->destroy;
    }
};

subtest 'scroll commands' => sub {
    fresh(0 .. 9);
    my (@v, @h);
    $lb->configure(-yscrollcommand => sub { push @v, [@_] }, -xscrollcommand => sub { push @h, [@_] });
    drain();
    is_deeply($v[-1], [0, 0.3], 'the vertical command gets the view');
    is_deeply($h[-1], [0, 1], '... and the horizontal one');
    @v = ();
    $lb->yview(2);
    $lb->yview(4);
    drain();
    is_deeply(\@v, [[0.4, 0.7]], 'views changed in one go are told once');
    $lb->configure(-yscrollcommand => sub { die "no view today\n" });
    @bgerrors = ();
    $lb->yview(5);
    drain();
    is($bgerrors[0][0], "no view today\n", 'a failing scroll command reaches Qv::Error');
    ok((grep { $_ eq '(vertical scrolling command executed by listbox)' } @{ $bgerrors[0] }),
       '... with its context line') or diag explain \@bgerrors;
    my @hidden;
    my $unmapped = $main->Listbox(-yscrollcommand => sub { push @hidden, [@_] });
    $unmapped->insert('end', 1 .. 5);
    drain();
    is_deeply(\@hidden, [], 'an unmapped listbox does not redraw, nor tell its scroll command');
    $unmapped->place(-x => 150, -y => 150, -width => 50, -height => 3 * $line + 2 * $inset);
    drain();
    is_deeply(\@hidden, [[0, 0.6]], '... until it is mapped');
    $unmapped->destroy;
    my $victim = fresh(0 .. 9);
    $victim->configure(-yscrollcommand => sub { $victim->destroy });
    $victim->yview(3);
    drain();
    ok(!$victim->IsWidget, 'a scroll command that destroys its listbox');
    $lb = undef;
};

# A scroll command that reconfigures the listbox still lets the event
# loop empty, and hears every real change of its view once.
subtest 'a scroll command that reconfigures the listbox' => sub {
    my $wide = 'w' x 40;
    my $make = sub {
        $lb->destroy if $lb && $lb->IsWidget;
        $lb = $main->Listbox(-height => 3, @_);
        $lb->insert('end', map { "$wide $_" } 0 .. 9);
        $lb->place(-x => 10, -y => 10, -width => 100, -height => 3 * $line + 2 * $inset);
        return $lb;
    };
    scroll_command_settles('y', $make, -yscrollcommand => [-height => 5], sub { $_[0]->yview }, [
        ['insert', sub { $_[0]->insert('end', 'more') }],
        ['delete', sub { $_[0]->delete(0, 1) }],
        ['scroll', sub { $_[0]->yview('scroll', 1, 'units') }],
        ['resize', sub { $_[0]->place(-height => 2 * $line + 2 * $inset) }],
    ]);
    scroll_command_settles('x', $make, -xscrollcommand => [-width => 5], sub { $_[0]->xview }, [
        ['insert', sub { $_[0]->insert('end', "$wide$wide") }],
        ['delete', sub { $_[0]->delete('end') }],
        ['scroll', sub { $_[0]->xview('scroll', 2, 'units') }],
        ['resize', sub { $_[0]->place(-width => 80) }],
    ]);
    $lb = undef;
};

subtest 'destruction in both orders' => sub {
    my $one = $main->Listbox;
    my $path = $one->PathName;
    $one->insert('end', 'x');
    $one->destroy;
    ok(!defined $main->Widget($path), 'the window first');
    fails_with(sub { $one->size }, qr/is not a Qv object/, '... takes the command with it');
    my $two = $main->Listbox;
    $path = $two->PathName;
    Qv::Probe::delete_widget($two);
    drain();
    ok(!defined $main->Widget($path), 'the command first takes the window with it');
};

subtest 'a configure whose new border\'s <Configure> destroys the listbox' => sub {
    for my $case (# options, on a listbox with -setgrid 0 and 1
        [-borderwidth => 7], [-highlightthickness => 5], [-borderwidth => -1, -font => '14.Courier']) {
        for my $grid (0, 1) {
            my $top = $main->Toplevel;
            my $doomed = $top->Listbox(-setgrid => $grid);
            $doomed->place(-x => 0, -y => 0);
            drain();
            my $ran = 0;
            $doomed->bind('<Configure>', sub { $ran++; $doomed->destroy });
            my $error = error_of(sub { $doomed->configure(@$case) });
            drain();
            is_deeply([$ran, $error, [$top->winfo('children')]], [1, undef, []],
                      "@$case, -setgrid $grid: the configure ends, the listbox is gone");
            $top->destroy;
        }
    }
};

subtest 'the PRIMARY selection' => sub {
    fresh(qw(one two three));
    $lb->selection('set', 0);
    $lb->selection('set', 2);
    is(selection_get(), "one\nthree", 'selected rows joined by newlines');
    for my $size (4000, 4001) {
        fresh('x' x ($size - 2), 'y');
        $lb->selection('set', 0, 1);
        is(length(selection_get()), $size, "a selection of $size bytes comes whole");
    }
    fresh(qw(a b));
    my $other = $main->Listbox;
    $other->insert('end', 'c');
    $lb->selection('set', 0);
    $other->selection('set', 0);
    is_deeply([$lb->curselection], [], 'another owner\'s claim deselects the listbox');
    is(selection_get(), 'c', '... and the new owner exports');
    $lb->configure(-exportselection => 0);
    $lb->selection('set', 1);
    is(selection_get(), 'c', 'a listbox without -exportselection does not claim');
    $lb->configure(-exportselection => 1);
    is(selection_get(), 'b', 'turning it on with a selection claims PRIMARY');
    $other->destroy;
};

SKIP: {
    skip 'pixels here are 0x00RRGGBB colours: a TrueColor screen only', 1
        unless Qv::Probe::display_info(Qv::Probe::widget_window($main))->{class} == 4;
    subtest 'drawn rows' => sub {
        my $w = $main->Listbox(-selectbackground => '#ff0000', -background => '#ffffff', -selectborderwidth => 2,
                               -highlightthickness => 0, -borderwidth => 0, -foreground => '#ffffff');
        $w->insert('end', 0 .. 5);
        $w->place(-x => 150, -y => 10, -width => 100, -height => 200);
        my $h = $metrics{-linespace} + 1 + 4;
        $w->selection('set', 1, 2);
        $w->selection('set', 4);
        drain();
        my $red = 0xff0000;
        my %at = map { $_ => pel($w, 60, $_) } ($h, $h + 1, 2 * $h - 1, 2 * $h, 3 * $h - 1, 3 * $h + 5, 4 * $h, 5 * $h - 1);
        isnt($at{$h}, $red, 'a selected row under an unselected one has its top bevel');
        is($at{ 2 * $h - 1 }, $red, 'no bevel at the bottom of a row above a selected one');
        is($at{ 2 * $h }, $red, '... nor at the top of the row below: one band');
        isnt($at{ 3 * $h - 1 }, $red, 'the band ends in a bottom bevel');
        isnt($at{ 3 * $h - 1 }, $at{$h}, '... in the other shade');
        is($at{ 3 * $h + 5 }, 0xffffff, 'an unselected row shows the background');
        isnt($at{ 4 * $h }, $red, 'a lone selected row has a top bevel');
        isnt($at{ 5 * $h - 1 }, $red, '... and a bottom one');
        isnt(pel($w, 0, $h + 10), $red, 'and a left bevel');
        is(pel($w, 60, $h + 10), $red, 'inside the band: -selectbackground');

        my $u = $main->Listbox(-background => '#ffffff', -foreground => '#000000', -highlightthickness => 0,
                               -borderwidth => 0, -selectborderwidth => 0);
        $u->insert('end', '____');
        $u->place(-x => 150, -y => 220, -width => 100, -height => 40);
        my $dark = sub { scalar grep { pel($u, $_->[0], $_->[1]) != 0xffffff } map { my $x = $_; map { [$x, $_] } 0 .. 39 } 0 .. 60 };
        drain();
        my $plain = $dark->();
        Qv::Probe::pm_focus(Qv::Probe::widget_window($main));
        Qv::focus($u);
        drain();
        cmp_ok($dark->(), '>', $plain, 'the active row is underlined while the listbox has the focus');
        $u->destroy;
        $w->configure(-highlightthickness => 2, -highlightbackground => '#00ff00', -highlightcolor => '#0000ff');
        drain();
        is(sprintf('%06x', pel($w, 0, 0)), '00ff00', 'without the focus the ring is -highlightbackground');
        Qv::Probe::pm_focus(Qv::Probe::widget_window($main));
        Qv::focus($w);
        drain();
        is(sprintf('%06x', pel($w, 0, 0)), '0000ff', 'with it -highlightcolor');
        $w->destroy;
    };
}

subtest 'the class bindings' => sub {
    fresh(0 .. 9);
    $lb->configure(-height => 10);
    $lb->place(-height => 10 * $line + 2 * $inset);
    drain();
    my $y = sub { $inset + $_[0] * $line + int($line / 2) };
    my $click = sub { click_at($lb, 20, $y->($_[0])) };
    my $with = sub {
        my ($vk, @rows) = @_;
        Qv::Probe::pm_key($vk, 0, 1, 1);
        $click->($_) for @rows;
        Qv::Probe::pm_key($vk, 0, 0, 1);
        drain();
    };
    $click->(2);
    is_deeply([$lb->curselection, $lb->index('active'), $lb->index('anchor')], [2, 2, 2], 'browse: a click selects');
    click_at($lb, 20, $y->(0), 'hold');
    pointer_at($lb, 20, $y->(3));
    Qv::Probe::pm_button(1, 2);
    drain();
    is_deeply([$lb->curselection], [3], 'browse: the selection follows a drag');
    $lb->configure(-selectmode => 'single');
    $click->($_) for 1, 4;
    is_deeply([$lb->curselection], [4], 'single: one element at a time');
    $lb->configure(-selectmode => 'multiple');
    $lb->selection('clear', 0, 'end');
    $click->($_) for 1, 3, 5, 1;
    is_deeply([$lb->curselection], [3, 5], 'multiple: each click toggles');
    $lb->configure(-selectmode => 'extended');
    $click->(1);
    $with->(0x09, 3);
    is_deeply([$lb->curselection], [1, 2, 3], 'extended: Shift extends from the anchor');
    $with->(0x0a, 6);
    is_deeply([$lb->curselection], [1, 2, 3, 6], 'extended: Control adds one');
    click_at($lb, 20, $y->(4), 'hold');
    pointer_at($lb, 20, $y->(7));
    Qv::Probe::pm_button(1, 2);
    drain();
    is_deeply([$lb->curselection], [4 .. 7], 'extended: a drag selects a range');

    # the selection's last owner destroys the listbox as it loses PRIMARY
    # to a click: the binding stops there and reports nothing
    my @errors;
    no warnings 'redefine';
    local *Qv::Error = sub { push @errors, $_[1] };
    my $owner = $main->Frame;
    for my $case (['browse'], ['multiple'], ['extended'], ['extended', 0x09], ['extended', 0x0a]) {
        my ($mode, $vk) = @$case;
        fresh(0 .. 9);
        $lb->configure(-selectmode => $mode);
        my $victim = $lb;
        $owner->SelectionOwn(-command => sub { $victim->destroy });
        @errors = ();
        $vk ? $with->($vk, 1) : $click->(1);
        ok(!$victim->IsWidget, "$mode" . ($vk ? " with key $vk" : '') . ': destroyed by the click');
        is_deeply(\@errors, [], '... and nothing reported');
    }
    $owner->destroy;
};

subtest 'a listbox and a scrollbar connected both ways' => sub {
    fresh(0 .. 49);
    my $sb = $main->Scrollbar(-command => [$lb, 'yview']);
    $lb->configure(-yscrollcommand => [$sb, 'set']);
    $sb->place(-x => 110, -y => 10, -width => 20, -height => 200);
    drain();
    is_deeply([$sb->get], [0, 0.06], 'the scrollbar shows the listbox\'s view');
    click_at($sb, 10, 195);
    is($lb->nearest(0), 1, 'a click on the lower arrow scrolls one row');
    is_deeply([$sb->get], [0.02, 0.08], '... and the scrollbar follows');
    click_at($sb, 10, 150);
    is($lb->nearest(0), 2, 'a click on the trough below the slider scrolls a page (3 rows less 2)');
    my ($top) = grep { (scalar($sb->identify(10, $_)) // '') eq 'slider' } 0 .. 199;
    click_at($sb, 10, $top + 1, 'hold');
    pointer_at($sb, 10, $top + 1 + 80);
    Qv::Probe::pm_button(1, 2);
    drain();
    cmp_ok($lb->nearest(0), '>', 20, 'dragging the slider scrolls the listbox') or diag $lb->nearest(0);
    is_deeply([$sb->get], [$lb->yview], '... and the slider lands where the view is');
    $sb->destroy;
};

done_testing;
