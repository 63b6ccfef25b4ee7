# The Jux grid widget: cells set, read and unset through the widget
# command, index forms and margins, row and column sizes and their
# messages, deleting, moving and sorting whole rows, the selection list,
# the anchor and sites, geometry requests, the view and hit testing, the
# scroll and size callbacks, the format callback, and the pixels of cells,
# selection and border read back through the driver.
use strict;
use warnings;
use Test::More;
use FindBin;
use lib "$FindBin::Bin/lib";
use QvTest qw(drain error_of fails_with pel requested);
use Qv;
use Qv::Probe;
use Qv::JuxGrid;

my @bgerrors;
{ no warnings 'redefine'; *Qv::Error = sub { my ($w, $msg, @info) = @_; push @bgerrors, [$msg, @info] }; }

my $main = Qv::MainWindow->new(-width => 400, -height => 400);
my $FONT = '-Adobe-Helvetica-Bold-R-Normal--*-120-*';
my $zero = Qv::font($main, 'measure', $FONT, '0');
my %metrics = Qv::font($main, 'metrics', $FONT);
my $zeroH = $metrics{-linespace};
my $colW = 2 + int(10 * $zero) + 2;     # default column: 10 characters, pads 2
my $rowH = 2 + int(1.2 * $zeroH) + 2;   # default row: 1.2 characters
my $bdPad = 4;                           # highlight 2 + border 2

# A fresh grid placed at (0, 0) of width x height pixels.
my $g;
sub fresh {
    my ($width, $height, @options) = @_;
    $g->destroy if $g && $g->IsWidget;
    $g = $main->JuxGrid(@options);
    $g->place(-x => 0, -y => 0, -width => $width, -height => $height) if $width;
    drain();
    return $g;
}

subtest 'cells through the command' => sub {
    fresh();
    isa_ok($g, 'Qv::JuxGrid', '$main->JuxGrid');
    is($g->Class, 'JuxGrid', 'its window class');
    is_deeply([$g->index('max', 'max')], [1, 1], 'max of an empty grid is the margins');
    is_deeply([$g->index('end', 'end')], [1, 1], 'end likewise');
    $g->set(5, 0, -text => 'hello');
    is_deeply([$g->index('max', 'end')], [5, 1], 'max column 5, end row still the margin');
    is_deeply([$g->index('end', -3)], [6, 0], 'end one past max; a negative index becomes 0');
    is($g->entrycget(5, 0, '-text'), 'hello', 'entrycget reads the item');
    is($g->info('exists', 5, 0), 1, 'exists');
    $g->set(5, 0, -text => 'again');
    is($g->entrycget(5, 0, '-itemtype'), 'text', 'set replaces the item by one of -itemtype');
    $g->set(1, 1, -itemtype => 'imagetext', -text => 'x');
    is($g->entrycget(1, 1, '-itemtype'), 'imagetext', '-itemtype in set overrides the widget default');
    $g->entryconfigure(1, 1, -text => 'y');
    is($g->entrycget(1, 1, '-text'), 'y', 'entryconfigure');
    $g->unset(1, 1);
    is($g->info('exists', 1, 1), 0, 'unset removes the cell');
    $g->unset(7, 7);
    pass('unset of an empty cell is silent');
    fails_with(sub { $g->set(2, 2, -itemtype => 'nosuchtype') }, 'unknown display type "nosuchtype"',
               'unknown item type');
    is($g->info('exists', 2, 2), 0, 'and no cell was made');
};

subtest 'a set whose options fail leaves its new item measured' => sub {
    # the item stays in the cell, as big as one set without options
    fresh(300, 200);
    $g->size('column', $_, -size => 'auto') for 1, 2;
    $g->set(1, 1, -text => 'a wide label');
    drain();
    fails_with(sub { $g->set(1, 1, -text => 'x', -bogus => 1) }, 'unknown option "-bogus"', 'the set fails');
    is($g->info('exists', 1, 1), 1, 'the cell keeps its new item');
    $g->set(2, 1);
    drain();
    is(($g->info('bbox', 1, 1))[2], ($g->info('bbox', 2, 1))[2], 'its auto column is as wide as that of a plain item');
};

subtest 'messages' => sub {
    fresh();
    for my $case (
        [[qw(entrycget max 3 -text)], 'entry "max,3" does not exist'],
        [[qw(set 0 0 -text)], 'value for "-text" missing'],
        [[qw(set x 0)], qr/'x' isn't numeric/],
        [[qw(info bogus 0 0)], 'unknown option "bogus": must be bbox or exists'],
        [[qw(info exists 0)], qr/^wrong # of arguments, should be ".* info exists x y"$/],
        [[qw(anchor set 3)], 'wrong # of arguments, must be: ' . $g->PathName . ' anchor set x y'],
        [[qw(anchor clear 3)], 'wrong # of arguments, must be: ' . $g->PathName . ' anchor clear'],
        [[qw(anchor frob)], 'wrong option "frob", must be clear, get or set'],
        [[qw(edit set 1)], qr/^wrong # of arguments, must be: .* edit set x y$/],
        [[qw(edit bogus)], 'unknown option "bogus", must be apply or set'],
        [[qw(size row 0 -size)], 'value missing for option "-size"'],
        [[qw(size row 0 -pad 3)], 'Unknown option "-pad"; must be -pad0, -pad1 or -size'],
        [[qw(size row 0 -size 3chars)], 'bad screen distance "3chars"'],
        [[qw(size row 0 -size -1char)], 'bad screen distance "-1char"'],
        [[qw(size row 0 -size char)], 'bad screen distance "char"'],
        [[qw(size row nine)], 'unknown option "nine"; must be an integer or "default"'],
        [[qw(delete rubbish 1)], 'unknown option "rubbish": must be row or column'],
        [[qw(selection adjust 0 0)], 'selection list is empty'],
        [[qw(format border 0 0 1 1)],
         'the "format" command can only be called by the -formatcmd handler of the juxGrid widget'],
        [[qw(sort columns 0 1)], 'wrong dimension "columns", should be row or column'],
        [[qw(configure -state bogus)], 'bad state value "bogus":  must be normal or disabled'],
    ) {
        my ($args, $want) = @$case;
        fails_with(sub { $g->$_(@$args[1 .. $#$args]) for $args->[0] }, $want, "@$args");
    }
    is($g->cget('-state'), 'normal', 'a bad -state is put back to normal');
    like(error_of(sub { $g->bogus }), qr/^unknown option "bogus"\. Must be anchor, bdtype, .* xview or yview\.$/,
         'unknown subcommand lists the table');
    like(error_of(sub { Qv::juxGrid($main) }), qr/^wrong # args:  should be ".*juxGrid pathName \?options\?"$/,
         'creation usage has two blanks');
};

subtest 'abbreviations follow the table order' => sub {
    fresh();
    # abbreviations as methods of their own, so that the words reach the widget command
    Qv::EnterMethods('Qv::JuxGrid', __FILE__, qw(e c ind dr se d));
    $g->set(0, 0, -text => 'a');
    is($g->e(0, 0, '-text'), 'a', 'e is entrycget');
    is($g->c('-leftmargin'), 1, 'c is cget');
    is_deeply([$g->ind(0, 'max')], [0, 1], 'ind is index');
    $g->dr('set', 2, 3);
    is_deeply([$g->dragsite('get')], [2, 3], 'dr is dragsite');
    $g->se('set', 0, 0);
    is($g->selection('includes', 0, 0), 1, 'se is selection');
};

subtest 'sizes' => sub {
    fresh();
    is($g->size('column', 3), '-size default -pad0 2 -pad1 2', 'a new column prints its default setting');
    is_deeply([$g->index('end', 0)], [4, 0], 'and the query made column 3 exist');
    $g->size('row', 0, -s => '3char', -pad0 => 1);
    is($g->size('row', 0), '-size 3.000000char -pad0 1 -pad1 2', '-s is -size; characters print with %f');
    $g->size('column', 0, -size => 20);
    is($g->size('column', 0), '-size 20 -pad0 2 -pad1 2', 'pixels');
    $g->size('column', 1, -size => '2.5 char  ');
    like($g->size('column', 1), qr/^-size 2\.500000char/, 'blanks around char are allowed');
    $g->size('column', 'default', -size => 'default');
    is($g->size('column', 'def'), '-size 10.000000char -pad0 2 -pad1 2', 'column default default is 10 chars');
    $g->size('row', 'default', -size => 'default');
    is($g->size('row', 'default'), '-size 1.100000char -pad0 2 -pad1 2', 'row default default is 1.1 chars');
    $g->size('column', 2, -size => 'auto');
    is($g->size('column', 2), '-size auto -pad0 2 -pad1 2', 'auto');
    fails_with(sub { $g->size('column', 2, -size => 'bad', -pad0 => 9) }, 'bad screen distance "bad"',
               'a failing setting');
    is($g->size('column', 2), '-size auto -pad0 2 -pad1 2', 'leaves it unchanged');
};

subtest 'geometry requests' => sub {
    fresh();
    drain();
    is_deeply(requested($g), [4 * $colW + 2 * $bdPad, 10 * $rowH + 2 * $bdPad], '4 columns, 10 rows by default');
    $g->configure(-height => 3);
    drain();
    is(requested($g)->[1], 3 * $rowH + 2 * $bdPad, 'a new -height requests again');
    $g->configure(-width => 0, -height => 0);
    $g->set(2, 4, -text => 'x');
    drain();
    is_deeply(requested($g), [4 * $colW + 2 * $bdPad, 6 * $rowH + 2 * $bdPad],
              '0 covers every used column or row and one more');
    $g->size('row', 0, -size => '3char', -pad0 => 0, -pad1 => 0);
    drain();
    is(requested($g)->[1], 3 * $zeroH + 5 * $rowH + 2 * $bdPad, 'a 3char row is 3 font heights');
    $g->size('column', 0, -size => 'auto');
    $g->set(0, 0, -text => 'W' x 30);
    drain();
    my $wide = Qv::font($main, 'measure', $FONT, 'W' x 30);
    is(requested($g)->[0], $wide + 4 + 4 + 3 * $colW + 2 * $bdPad,
       'an auto column is as wide as its widest item (with its style pads)');
};

subtest 'delete and move rows' => sub {
    fresh();
    $g->set(0, $_, -text => "r$_") for 0 .. 5;
    $g->size('row', 3, -size => 40);
    $g->delete('row', 2, 3);
    is_deeply([map { $g->info('exists', 0, $_) } 0 .. 5], [1, 1, 0, 0, 1, 1], 'rows 2..3 emptied');
    is($g->entrycget(0, 4, '-text'), 'r4', 'row 4 keeps its number');
    is($g->size('row', 3), '-size default -pad0 2 -pad1 2', 'a deleted row loses its size');
    fresh();
    $g->set(0, $_, -text => "r$_") for 0 .. 2;
    $g->move('row', 0, 2, -1);
    is_deeply([map { $g->info('exists', 0, $_) ? $g->entrycget(0, $_, '-text') : '' } 0 .. 2], ['r1', 'r2', ''],
              'move by -1 drops row 0');
    fresh();
    $g->set(0, $_, -text => "r$_") for 0 .. 4;
    $g->move('row', 0, 1, 3);
    is_deeply([map { $g->info('exists', 0, $_) ? $g->entrycget(0, $_, '-text') : '' } 0 .. 4],
              ['', '', 'r2', 'r0', 'r1'], 'move by +3 overwrites rows 3 and 4');
    $g->move('row', 0, 4, 0);
    is($g->entrycget(0, 3, '-text'), 'r0', 'move by 0 changes nothing');
    $g->d('column', 0);
    is($g->info('exists', 0, 3), 0, 'd is delete; delete column');
};

subtest 'sort' => sub {
    fresh();
    my @keys = qw(pear apple fig);
    $g->set(1, $_ + 1, -text => $keys[$_]) for 0 .. 2;
    $g->set(2, $_ + 1, -text => $_) for 0 .. 2;
    $g->sort('rows', 1, 'max');
    is_deeply([map { $g->entrycget(1, $_, '-text') } 1 .. 3], [qw(apple fig pear)], 'ascii by column 1');
    is_deeply([map { $g->entrycget(2, $_, '-text') } 1 .. 3], [1, 2, 0], 'the rows moved with their cells');
    $g->sort('row', 1, 3, -key => 2, -type => 'integer', -order => 'decreasing');
    is_deeply([map { $g->entrycget(2, $_, '-text') } 1 .. 3], [2, 1, 0], '-key, integer and decreasing');
    $g->sort('row', 1, 3, -command => sub { $_[1] cmp $_[0] });
    is_deeply([map { $g->entrycget(1, $_, '-text') } 1 .. 3], [qw(pear fig apple)], '-command compares');
    $g->sort('row', 5, 9);
    pass('a start past the grid does nothing');
    fails_with(sub { $g->sort('row', 1, 3, -type => 'integer') },
               qr/isn't numeric/, 'integer keys that are not integers');
    fails_with(sub { $g->sort('row', 1, 3, -key) }, 'value for "-key" missing', 'odd option list');
    fresh();
    my @reals = qw(1e308 inf -inf 2.5);
    $g->set(1, $_ + 1, -text => $reals[$_]) for 0 .. 3;
    $g->sort('row', 1, 4, -type => 'real');
    is_deeply([map { $g->entrycget(1, $_, '-text') } 1 .. 4], [qw(-inf 2.5 1e308 inf)],
              'real keys: the infinities at the ends');
    $g->set(1, 5, -text => 'NaN');
    fails_with(sub { $g->sort('row', 1, 5, -type => 'real') }, q{'NaN' isn't numeric},
               'a key that reads as nan is refused, as one that is no number');
    fails_with(sub { $g->sort('row', 1, 3, -type => 'date') }, 'wrong type "date": must be ascii, integer or real',
               'bad -type');
    fails_with(sub { $g->sort('row', 1, 3, -frob => 1) },
               'wrong option "-frob": must be -command, -key, -order or -type', 'bad option');
    fresh();
    $g->set(1, 1, -text => 'b');
    $g->set(1, 2, -text => 'a');
    $g->set(0, 3, -text => 'no key');
    $g->sort('row', 1, 'max', -order => 'decreasing');
    is_deeply([map { $g->info('exists', 1, $_) ? $g->entrycget(1, $_, '-text') : '' } 1 .. 3], ['b', 'a', ''],
              'a row without a key text comes last when decreasing');
    is_deeply([$g->index(0, 'max')], [0, 4], 'a sort reaching the last row sets max one past it');
};

subtest 'selection' => sub {
    fresh();
    $g->selection('set', 2, 5);
    is($g->selection('includes', 0, 5), 1, 'with -selectunit row a cell selects its row');
    is($g->selection('includes', 0, 4), 0, 'and nothing else');
    $g->configure(-selectunit => 'cell');
    $g->selection('toggle', 2, 5);
    is($g->selection('includes', 2, 5), 0, 'toggle unselects');
    $g->selection('toggle', 2, 5);
    is($g->selection('includes', 2, 5), 1, 'and selects again');
    $g->selection('set', 0, 0, 'max', 'max');
    is($g->selection('includes', 100, 100), 1, 'set 0 0 max max selects everything');
    $g->selection('clear', 1, 1, 2, 2);
    is($g->selection('includes', 1, 1), 0, 'a partial clear unselects its cells');
    is($g->selection('includes', 3, 3, 4, 4), 1, 'includes of a rectangle');
    is($g->selection('includes', 0, 0, 2, 2), 0, 'a rectangle with one unselected cell');
    $g->selection('clear', 0, 0, 'max', 'max');
    is($g->selection('includes', 3, 3), 0, 'clear 0 0 max max empties the list');
    $g->selection('set', 1, 1);
    $g->selection('adjust', 1, 1, 2, 2);
    is($g->selection('includes', 1, 1, 2, 2), 1, 'adjust widens the last block');
    fails_with(sub { $g->selection('set', 1, 2, 3) },
               qr/^wrong # of arguments, should be ".* selection x1 y1 \?x2 y2\?"$/, 'usage');
};

subtest 'anchor, sites and editing hooks' => sub {
    fresh();
    is_deeply([$g->anchor('get')], [-1, -1], 'no anchor');
    $g->anchor('set', 3, 4);
    is_deeply([$g->anchor('get')], [3, 4], 'anchor set');
    $g->anchor('clear');
    is_deeply([$g->anchor('get')], [-1, -1], 'anchor clear');
    $g->dropsite('set', 'max', 2);
    is_deeply([$g->dropsite('get')], [1, 2], 'sites take index forms');
    my @heard;
    $g->configure(-editnotifycmd => sub { push @heard, "notify @_"; 1 },
                  -editdonecmd => sub { push @heard, "done @_" });
    $g->edit('set', 2, 3);
    $g->edit('apply');
    is_deeply(\@heard, ['notify 2 3', 'done 2 3'], 'edit set and apply reach the class methods');
};

subtest 'view, nearest, bbox and callbacks' => sub {
    my @x;
    my $sizes = 0;
    fresh(2 * $bdPad + 3 * $colW, 2 * $bdPad + 3 * $rowH, -xscrollcommand => sub { push @x, "@_" },
          -sizecmd => sub { $sizes++ });
    is($g->xview, '0.000000 1.000000', 'fits: fractions 0 and 1');
    ok($sizes > 0, '-sizecmd runs when the block is built');
    $g->set($_, 0, -text => "c$_") for 0 .. 9;
    drain();
    $g->xview(3);
    drain();
    is_deeply([$g->nearest($bdPad + $colW + 1, $bdPad + 1)], [4, 0], 'xview 3: column margin + 3 shows next');
    is_deeply([$g->nearest($bdPad + 1, $bdPad + 1)], [0, 0], 'the margin does not scroll');
    is_deeply([$g->nearest(-5, 1000)], [0, 2], 'a point outside gives the first or last cell');
    is_deeply([$g->info('bbox', 4, 0)], [$bdPad + $colW, $bdPad, $colW, $rowH], 'bbox in window pixels');
    is_deeply([$g->info('bbox', 2, 0)], [], 'bbox of a scrolled-off cell is empty');
    $g->xview(99);
    drain();
    like($x[-1], qr/ 1$/, 'at max the last fraction is 1');
    $g->xview('moveto', 0);
    $g->xview('scroll', 1, 'pages');
    drain();
    is_deeply([$g->nearest($bdPad + $colW + 1, $bdPad + 1)], [3, 0], 'a page is the columns that fit');
    $g->xview('scroll', -1, 'pages');
    is_deeply([$g->nearest($bdPad + $colW + 1, $bdPad + 1)], [1, 0], 'and back');
    my $geom = $g->geometryinfo(2 * $bdPad + 11 * $colW, 100);
    like($geom, qr/^\{0\.000000 1\.000000\} /, 'geometryinfo of a window all columns fit');
    is_deeply([$g->bdtype($bdPad + $colW + 1, $bdPad + 1)], ['x', 0, 0], 'bdtype on a pad in the top margin');
    is_deeply([$g->bdtype($bdPad + $colW + 10, $bdPad + $rowH + 5)], [], 'bdtype inside the data');
};

subtest 'rows of no pixels' => sub {
    fresh(100, 100);
    $g->size('row', 'default', -size => 0, -pad0 => 0, -pad1 => 0);
    $g->set(0, 0, -text => 'x');
    drain();    # building the block used to count empty rows of no pixels forever here
    is_deeply([$g->nearest(50, 50)], [0, 0], 'a default row size of 0 pixels still builds a block');
};

subtest 'format callback' => sub {
    my @calls;
    fresh(2 * $bdPad + 3 * $colW, 2 * $bdPad + 3 * $rowH,
          -formatcmd => sub { push @calls, "@_"; $g->format('border', @_[1 .. 4], -bd => 1) });
    $g->set(5, 5, -text => 'x');
    drain();
    @calls = ();
    $g->xview(1);
    drain();
    is_deeply(\@calls, ['x-margin 2 0 3 0', 'y-margin 0 1 0 2', 's-margin 0 0 0 0', 'main 2 1 3 2'],
              'four areas, margins following the offsets');
    @calls = ();
    $g->configure(-leftmargin => 0, -topmargin => 0);
    drain();
    is(scalar(@calls), 1, 'no margins: only main');
    like($calls[0], qr/^main /, 'named main');
    $g->configure(-formatcmd => sub { die "fmt\n" });
    @bgerrors = ();
    $g->xview(0);
    drain();
    like(join("\n", @{ $bgerrors[0] // [] }), qr/format command executed by juxGrid/,
         'a failing callback is a background error');
};

subtest 'pixels' => sub {
    fresh(2 * $bdPad + 3 * $colW, 2 * $bdPad + 3 * $rowH, -background => '#00ff00', -selectbackground => '#ff0000',
          -highlightbackground => '#0000ff', -selectunit => 'cell');
    drain();
    is(sprintf('%06x', pel($g, $bdPad + 5, $bdPad + 5)), '00ff00', 'cells are on -background');
    is(sprintf('%06x', pel($g, 0, 0)), '0000ff', 'the unfocused ring is -highlightbackground');
    $g->selection('set', 1, 1);
    drain();
    my ($cx, $cy) = ($bdPad + $colW + 5, $bdPad + $rowH + 3);
    is(sprintf('%06x', pel($g, $cx, $cy)), 'ff0000', 'a selected cell is filled with -selectbackground');
    is(sprintf('%06x', pel($g, $cx + $colW, $cy)), '00ff00', 'its neighbour is not');
    $g->configure(-formatcmd => sub {
        my ($area, @r) = @_;
        $g->format('border', @r, -filled => 1, -bd => 0, -bg => '#ffff00', -selectbackground => '#00ffff');
    });
    drain();
    is(sprintf('%06x', pel($g, $cx, $cy)), '00ffff', 'a filled format paints selected cells');
    is(sprintf('%06x', pel($g, $cx + $colW, $cy)), 'ffff00', 'and the others with its -background');
    $g->selection('clear', 0, 0, 'max', 'max');
    $g->configure(-leftmargin => 0, -formatcmd => sub {
        my ($area, @r) = @_;
        $g->format('border', @r, -filled => 1, -bd => 0, -bg => '#ffff00', -xon => 1, -xoff => 1);
    });
    drain();
    is_deeply([map { sprintf('%06x', pel($g, $bdPad + $_ * $colW + 5, $cy)) } 0 .. 2], [qw(ffff00 00ff00 ffff00)],
              '-xon 1 -xoff 1 paints every other column');
    # Steps whose sum passes the largest int step past the range (they
    # wrapped back into it, or below it).
    for my $case ([[-xon => 1, -xoff => 2**31 - 1], [qw(ffff00 00ff00 00ff00)]],
                  [[-xon => 2, -xoff => 2**31 - 2], [qw(ffff00 ffff00 00ff00)]]) {
        my ($steps, $want) = @$case;
        $g->configure(-formatcmd => sub {
            my ($area, @r) = @_;
            $g->format('border', @r, -filled => 1, -bd => 0, -bg => '#ffff00', @$steps);
        });
        drain();
        is_deeply([map { sprintf('%06x', pel($g, $bdPad + $_ * $colW + 5, $cy)) } 0 .. 2], $want, "format border @$steps");
    }
    my $calls = 0;
    $g->configure(-leftmargin => 7, -topmargin => 7, -formatcmd => sub {
        my ($area, @r) = @_;
        $calls++;
        $g->format('border', @r, -xon => 5, -xoff => 2**31 - 8, -yon => 5, -yoff => 2**31 - 8);
    });
    drain();
    ok($calls > 0, 'steps past the largest int from a block position past 0');
    $g->configure(-leftmargin => 0, -topmargin => 1);
    $g->configure(-formatcmd => sub {
        my ($area, @r) = @_;
        $g->format('grid', @r, -bd => 1, -bordercolor => '#000000');
    });
    drain();
    is(sprintf('%06x', pel($g, $bdPad + $colW - 1, $cy)), '000000', 'format grid draws the line right of a cell');
    is(sprintf('%06x', pel($g, $bdPad + 5, $bdPad + 2 * $rowH - 1)), '000000', 'and the one under it');
    $g->configure(-formatcmd => undef, -leftmargin => 1);
    $g->configure(-selectunit => 'row', -foreground => '#000000');
    $g->anchor('set', 0, 2);
    drain();
    my $top = $bdPad + 2 * $rowH;
    my @edge = map { sprintf('%06x', pel($g, $bdPad + 2 * $colW + $_, $top)) } 0 .. $colW - 2;
    ok((grep { $_ eq '000000' } @edge), 'with -selectunit row the anchor outline reaches the last column');
    $g->anchor('clear');
    drain();
    @edge = map { sprintf('%06x', pel($g, $bdPad + 2 * $colW + $_, $top)) } 0 .. $colW - 2;
    ok(!(grep { $_ eq '000000' } @edge), 'and anchor clear takes it away');
    $g->set(1, 1, -text => 'MMMM');
    drain();
    my $ink = grep { sprintf('%06x', pel($g, $bdPad + $colW + $_, $bdPad + $rowH + 2 + int($zeroH / 2))) ne '00ff00' }
        2 .. 40;
    ok($ink > 0, 'the text item draws into its cell');
};

subtest 'window items and destroy' => sub {
    fresh(2 * $bdPad + 3 * $colW, 2 * $bdPad + 3 * $rowH);
    my $f = $g->Frame(-width => 10, -height => 10);
    $g->set(1, 1, -itemtype => 'window', -window => $f);
    drain();
    ok($f->winfo('ismapped'), 'a window item is mapped when shown');
    $g->set($_, 1, -text => 'c') for 2 .. 9;
    drain();
    $g->xview(5);
    drain();
    ok(!$f->winfo('ismapped'), 'scrolled out of view it is unmapped');
    $g->xview(0);
    drain();
    ok($f->winfo('ismapped'), 'and mapped again');
    $g->destroy;
    drain();
    ok(!$f->IsWidget, 'destroying a grid that shows a window item releases it without a panic');
};

done_testing();
