# The notebook frame: creation, the subcommands' usages and messages,
# subcommand words by prefix, tabs added, looked up and deleted with their
# active and focus marks, the focus order, the tab row's geometry and what
# identify finds on it, tabs of one name and the cost of many tabs, size
# requests, the drawn tabs and page read back
# through the driver, and clicks that select tabs through a binding.
use strict;
use warnings;
use Test::More;
use FindBin;
use lib "$FindBin::Bin/lib";
use QvTest qw(drain error_of fails_with snapshot image_pel click_at requested);
use Time::HiRes qw(time);
use Qv;
use Qv::Probe;
use Qv::Photo;
use Qv::NBFrame;

my $main = Qv::MainWindow->new(-width => 300, -height => 200);
my $nb;

# A frame (placed 240 x 120 at the main window's corner when $place) with
# the tabs: [name, options...] each.
sub fresh {
    my ($place, @tabs) = @_;
    $nb->destroy if $nb && $nb->IsWidget;
    $nb = $main->NBFrame(-background => '#c0c0c0', -inactivebackground => '#808080',
                         -backpagecolor => '#ff0000', -focuscolor => '#00ff00', -disabledforeground => '#0000ff');
    $nb->add(@$_) for @tabs;
    if ($place) {
        $nb->place(-x => 0, -y => 0, -width => 240, -height => 120);
        drain();
    }
    return $nb;
}
my $font = fresh(0)->cget('-font');
sub measure { Qv::font($nb, 'measure', $font, $_[0]) }
my %metrics = Qv::font($main, 'metrics', $font);
my $line = $metrics{-linespace};
my ($b, $px, $py) = (2, 6, 5);    # the default border width and tab padding
my $row = $line + 2 * $py + $b;   # the tab row of one-line labels
# The widget command with the subcommand word as typed (a method by that name).
# Results as scalars, an empty result as ''.
sub str { my ($v) = @_; $v // '' }
sub infos { map { str(scalar $nb->info($_)) } @_ }
sub call { my ($word, @args) = @_; $nb->$word(@args) }
sub slot { measure($_[0]) + 2 * ($b + $px) }

subtest 'creation and the widget command frame' => sub {
    fresh(0);
    is($nb->winfo('class'), 'JuxNoteBookFrame', 'the window class');
    fails_with(sub { Qv::nbframe($main) }, 'wrong # args:  should be "nbframe pathName ?options?"',
               'creation without a path');
    my @before = $main->winfo('children');
    fails_with(sub { $main->NBFrame(-relief => 'wavy') }, qr/bad relief/, 'a bad option fails the creation');
    is(scalar(my @after = $main->winfo('children')), scalar(@before), 'and leaves no window');
    is_deeply([map { $nb->cget($_) } qw(-tabpadx -tabpady -slave -borderwidth -takefocus -relief)],
              [6, 5, 1, 2, 1, 'sunken'], 'the defaults');
    $nb->configure(-tabpadx => 1, -tabpady => 0);
    is_deeply([map { $nb->cget($_) } qw(-tabpadx -tabpady)], [3, 2], 'tab padding below 3 and 2 is raised to them');
    is(str($nb->move('anything', 1, 2)), '', 'move does nothing');
};

subtest 'usages and messages' => sub {
    fresh(0, ['one', -label => 'One']);
    my $p = $nb->PathName;
    for my $case (
        [[qw(activate)], qq{wrong # args: should be "$p activate name"}],
        [[qw(focus a b)], qq{wrong # args: should be "$p focus name"}],
        [[qw(activate nope)], 'unknown tab "nope"'],
        [[qw(add)], "wrong # args: should be $p add name ?options?"],
        [[qw(add two -colour red)], qr/-colour/],
        [[qw(cget)], qq{wrong # of arguments, should be "$p cget option"}],
        [[qw(delete)], qq{wrong # of arguments, should be "$p delete page"}],
        [[qw(delete nope)], 'Unknown tab "nope"'],
        [[qw(identify 1)], qq{wrong # args: should be "$p identify x y"}],
        [[qw(identify 1 y)], qr/'y' isn't numeric/],
        [[qw(info)], 'wrong number of arguments or unknown option'],
        [[qw(info page)], 'wrong number of arguments or unknown option'],
        [[qw(info pages x)], 'wrong number of arguments or unknown option'],
        [[qw(pagecget one)], qq{wrong # of arguments, should be "$p pagecget option"}],
        [[qw(pagecget nope -label)], 'Unknown tab "nope"'],
        [[qw(pageconfigure)], qq{wrong # of arguments, should be "$p pageconfigure page ?option value ...?"}],
        [[qw(pageconfigure one -image nosuch)], qr/image "nosuch" doesn't exist/],
        [[qw(bogus)], 'bad option "bogus":  must be activate, add, configure, delete, geometryinfo, identify, '
                      . 'move, pagecget or pageconfigure'],
        [[qw(activatex one)], qr/^bad option "activatex":/],
    ) {
        my ($args, $want) = @$case;
        fails_with(sub { call(@$args) }, $want, "@$args");
    }
    is_deeply([$nb->info('pages')], ['one'], 'no failure added a tab');
};

subtest 'subcommand words by prefix' => sub {
    fresh(0, ['one', -label => 'One'], ['two', -label => 'Two']);
    call('a', 'two');
    is($nb->info('active'), 'two', '"a" is activate');
    call('ad', 'three');
    is_deeply([$nb->info('pages')], [qw(one two three)], '"ad" is add');
    is(call('c', '-tabpadx'), 6, '"c" is cget');
    is(scalar(my @all = call('co')), scalar(my @listed = $nb->configure), '"co" is configure');
    is(call('i', 0, 0), 'one', '"i" is identify');
    is(call('in', 'active'), 'two', '"in" is info');
    is(call('p', 'one', '-label'), 'One', '"p" is pagecget');
    call('pageco', 'one', -label => 'Uno');
    is($nb->pagecget('one', '-label'), 'Uno', '"pageco" is pageconfigure');
    call('f', 'one');
    is($nb->info('focus'), 'one', '"f" is focus');
};

subtest 'tabs, their marks and the focus order' => sub {
    fresh(0, map { [$_, -label => $_] } qw(a b c));
    is_deeply([infos(qw(active focus focusnext))], ['', '', ''], 'no marks at first');
    is($nb->info('focusprev'), 'c', 'with no focus tab, focusprev is the last tab');
    $nb->activate('b');
    is_deeply([infos(qw(active focus))], [qw(b b)], 'activate sets both marks');
    $nb->focus('c');
    is_deeply([infos(qw(active focus focusnext focusprev))], [qw(b c a b)],
              'focus moves only the focus mark; focusnext wraps to the first');
    $nb->focus('a');
    is($nb->info('focusprev'), 'c', 'focusprev from the first wraps to the last');
    $nb->focus('');
    is_deeply([infos(qw(active focus))], ['b', ''], 'focus with an empty name clears the focus only');
    $nb->focus('c');
    $nb->activate('');
    is_deeply([infos(qw(active focus))], ['', ''], 'activate with an empty name clears both');

    $nb->activate('c');
    $nb->delete('c');
    is_deeply([$nb->info('pages'), infos(qw(active focus))], ['a', 'b', '', ''],
              'deleting the active and focus tab clears both marks');
    $nb->add('d');
    is_deeply([$nb->info('pages')], [qw(a b d)], 'after deleting the last tab, adding appends at the end');
    $nb->delete('a');
    $nb->add('b', -label => 'second b');
    is_deeply([$nb->info('pages')], [qw(b d b)], 'names need not be unique');
    is($nb->pagecget('b', '-label'), 'b', 'lookups find the first tab of a name');
    is_deeply([map { $nb->pagecget('d', $_) } qw(-state -anchor -justify -underline -wraplength)],
              ['normal', 'center', 'center', -1, 0], 'a tab starts with these values');
    $nb->delete($_) for qw(b d b);
    is_deeply([$nb->info('pages')], [], 'every tab can be deleted');
    $nb->add('e');
    is_deeply([$nb->info('pages')], ['e'], 'and the emptied list takes tabs again');
};

subtest 'tab row geometry and identify' => sub {
    fresh(0);
    is($nb->geometryinfo, '4 4', 'without tabs: twice the border width');
    $nb->add('one', -label => 'One');
    $nb->add('two', -label => 'Two', -state => 'disabled');
    $nb->add('three', -label => 'Three');
    my ($s1, $s2, $s3) = map { slot($_) } qw(One Two Three);
    is($nb->geometryinfo, join(' ', $s1 + $s2 + $s3, $row + 2 * $b), 'the slots side by side, the row and borders');
    for my $case (
        [0, 0, 'one', 'the first slot starts at 0'],
        [$s1, $row - 1, 'one', 'a slot holds its right end; the last row of the tab row'],
        [$s1, $row, '', 'below the tab row nothing'],
        [$s1 + 1, 0, '', 'a disabled tab is never found'],
        [$s1 + $s2 + 1, 5, 'three', 'the tab after it is'],
        [$s1 + $s2 + $s3 + 1, 5, '', 'past the last slot nothing'],
        [-1, 5, '', 'left of the row nothing'],
    ) {
        my ($x, $y, $want, $name) = @$case;
        is(str(scalar $nb->identify($x, $y)), $want, "identify $x $y: $name");
    }
    $nb->pageconfigure('three', -label => "Three\nlines\nhere");
    is((split ' ', $nb->geometryinfo)[1], 3 * $line + 2 * $py + 3 * $b, 'the tallest tab sets the row height');
    $nb->pageconfigure('three', -label => 'Three', -wraplength => 1);
    cmp_ok((split ' ', $nb->geometryinfo)[1], '>', $row + 2 * $b, 'a label wraps at -wraplength');
    $nb->configure(-borderwidth => 4, -tabpadx => 10);
    $nb->pageconfigure('three', -label => 'Three', -wraplength => 0);
    is((split ' ', $nb->geometryinfo)[0], 3 * 2 * (4 + 10) + measure('One') + measure('Two') + measure('Three'),
       'slots grow with the border width and padding');

    my $big = '-Adobe-Helvetica-Bold-R-Normal--*-240-*';
    $nb->configure(-font => $big);
    is((split ' ', $nb->geometryinfo)[0],
       3 * 2 * (4 + 10) + Qv::font($nb, 'measure', $big, 'One') + Qv::font($nb, 'measure', $big, 'Two')
       + Qv::font($nb, 'measure', $big, 'Three'), 'a new font measures every tab again');

    my $photo = $main->Photo('nbphoto', -width => 10, -height => 40);
    fresh(0, ['pic', -image => 'nbphoto']);
    is($nb->geometryinfo, join(' ', 10 + 2 * ($b + $px), 40 + 2 * $py + $b + 2 * $b),
       'an image tab takes the image size');
    $photo->configure(-width => 20);
    is((split ' ', $nb->geometryinfo)[0], 20 + 2 * ($b + $px), 'and follows the image when it changes');
    $nb->destroy;
    $photo->delete;
};

subtest 'tabs of one name, the tallest tab going, and many tabs' => sub {
    fresh(0, ['x', -label => 'first'], ['y', -label => "two\nlines"], ['x', -label => 'second'], ['x', -label => 'third']);
    my @steps = (
        # what is done, then the first x's label, the row height, the pages
        [sub { }, 'first', 2 * $line + 2 * $py + 3 * $b, [qw(x y x x)]],
        [sub { $nb->delete('x') }, 'second', 2 * $line + 2 * $py + 3 * $b, [qw(y x x)]],
        [sub { $nb->delete('y') }, 'second', $row + 2 * $b, [qw(x x)]],
        [sub { $nb->pageconfigure('x', -label => "three\nlines\nhere") }, "three\nlines\nhere",
         3 * $line + 2 * $py + 3 * $b, [qw(x x)]],
        [sub { $nb->delete('x') }, 'third', $row + 2 * $b, ['x']],
        [sub { $nb->add('x', -label => 'fourth'); $nb->delete('x') }, 'fourth', $row + 2 * $b, ['x']],
        [sub { $nb->delete('x') }, undef, 2 * $b, []],
    );
    for my $i (0 .. $#steps) {
        my ($code, $label, $height, $pages) = @{ $steps[$i] };
        $code->();
        is(eval { $nb->pagecget('x', '-label') }, $label, "step $i: the first tab named x");
        is((split ' ', $nb->geometryinfo)[1], $height, "step $i: the row height follows the tallest tab left");
        is_deeply([$nb->info('pages')], $pages, "step $i: the pages");
    }
    $nb->add($_, -label => $_) for qw(a b c);
    $nb->focus('b');
    $nb->delete('a');
    is($nb->info('focusprev'), 'c', 'focusprev from the first tab, once the one before it went, wraps to the last');

    # adding, configuring, finding and deleting each cost the same however many tabs there are
    my %took;
    for my $n (2000, 20000) {
        fresh(0);
        my $start = time;
        $nb->add("t$_", -label => "tab $_") for 1 .. $n;
        $nb->pageconfigure("t$_", -label => "Tab $_") for 1 .. $n;
        $nb->delete("t$_") for reverse 1 .. $n;
        $took{$n} = time - $start;
    }
    cmp_ok($took{20000}, '<', 30 * $took{2000} + 0.05,
           sprintf('ten times the tabs cost about ten times as long (%.3f s, %.3f s)', $took{2000}, $took{20000}));
    $nb->destroy;
};

subtest 'a configure that fails part-way' => sub {
    # The options before the failing one stay set, and what the frame
    # derives from them follows them.
    my $small = $main->Photo('nbsmall', -width => 10, -height => 10);
    my $large = $main->Photo('nblarge', -width => 30, -height => 40);
    fresh(0, ['one', -label => 'One'], ['pic', -image => 'nbsmall']);
    my @cases = (
        ['the frame', sub { $nb->configure(-tabpadx => 1, -background => 'nosuchcolour') },
         'unknown color name "nosuchcolour"', sub { $nb->cget('-tabpadx') }, 3],
        ['a tab', sub { $nb->pageconfigure('pic', -image => 'nblarge', -bitmap => 'nosuchbitmap') },
         'bitmap "nosuchbitmap" not defined', sub { (split ' ', $nb->geometryinfo)[1] }, 40 + 2 * $py + $b + 2 * $b],
        ['a tab whose new image is not there either',
         sub { $nb->pageconfigure('one', -label => 'Longer', -image => 'nosuch', -bitmap => 'nosuchbitmap') },
         'bitmap "nosuchbitmap" not defined', sub { (split ' ', $nb->geometryinfo)[0] }, measure('Longer') + 30 + 4 * ($b + 3)],
    );
    for my $case (@cases) {
        my ($name, $code, $message, $read, $want) = @$case;
        fails_with($code, $message, "a failing configure of $name keeps its message");
        is($read->(), $want, '... and derives from the options it set');
    }
    $nb->destroy;
    $_->delete for $small, $large;
};

subtest 'sizes out of range' => sub {
    # Pixel options clamp at 0 and 2^24, and the sizes they add up to
    # never wrap: the frame measures, finds and draws its tabs.
    my @cases = ([-borderwidth => 2**31 - 1], [-borderwidth => -2**31], [-tabpadx => 2**31 - 1], [-tabpadx => 1e9],
                 [-tabpady => 2**31 - 1], [-width => -5]);
    for my $case (@cases) {
        my ($option, $value) = @$case;
        fresh(1, map { ["t$_", -label => "Tab $_"] } 1 .. 30);
        $nb->activate('t1');
        $nb->configure($option => $value);
        drain();
        my ($width, $height) = split ' ', $nb->geometryinfo;
        my $held = $nb->cget($option);
        ok($width > 0 && $height > 0 && $width <= 2**24 && $height <= 2**24 && $held >= 0 && $held <= 2**24,
           "$option $value: the natural size and the option stay in range") or diag("$width $height $held");
        is(str(scalar $nb->identify(5, 5)), 't1', '... and the first slot still holds the first tab');
    }
    $nb->destroy;
};

subtest 'size requests' => sub {
    fresh(0);
    my $before = requested($nb);
    $nb->add('one', -label => 'One');
    is_deeply(requested($nb), $before, 'a slave frame requests no size when tabs come');
    $nb->configure(-slave => 0);
    is_deeply(requested($nb), [10, $row + 2 * $b], 'a frame of its own asks for -width by its natural height');
    $nb->configure(-width => 0);
    is_deeply(requested($nb), [slot('One'), $row + 2 * $b], 'with -width 0, for its natural width');
};

# The pixels of the snapshot img inside the box [x0, y0, x1, y1) equal to
# colour (or for which colour, a code, is true).
sub count_in {
    my ($img, $colour, $x0, $y0, $x1, $y1) = @_;
    my $is = ref $colour ? $colour : sub { $_[0] == $colour };
    my $n = 0;
    for my $y ($y0 .. $y1 - 1) { for my $x ($x0 .. $x1 - 1) { $n++ if $is->(image_pel($img, $x, $y)) } }
    return $n;
}
# The topmost row of the box holding the colour, or -1.
sub top_row {
    my ($img, $colour, $x0, $y0, $x1, $y1) = @_;
    for my $y ($y0 .. $y1 - 1) { return $y if count_in($img, $colour, $x0, $y, $x1, $y + 1) }
    return -1;
}
my ($BACK, $ACTIVE, $INACTIVE, $BLACK, $DISABLED) = (0xff0000, 0xc0c0c0, 0x808080, 0, 0x0000ff);
# The focus outline's shades of -focuscolor: green above red and blue.
my $FOCUS = sub { my ($r, $g, $bl) = map { ($_[0] >> $_) & 255 } 16, 8, 0; $g > $r && $g > $bl };

subtest 'drawing' => sub {
    fresh(1, ['one', -label => 'One'], ['two', -label => 'Two']);
    $nb->activate('one');
    drain();
    my $img = snapshot($nb);
    my ($s1, $s2) = (slot('One'), slot('Two'));
    is(image_pel($img, 0, 0), $BACK, 'the back page shows left of and above the tabs');
    is(image_pel($img, $s1 + $s2 + 5, 5), $BACK, 'and right of the row');
    is(image_pel($img, $b + 3, $row - 2), $ACTIVE, 'the active tab has the background');
    is(image_pel($img, $s1 + $b + 3, $row - 2), $INACTIVE, 'another tab the inactive background');
    is(image_pel($img, $s1 / 2, $row), $ACTIVE, 'the active tab joins the page: no border below it');
    isnt(image_pel($img, $s1 + $s2 / 2, $row), $ACTIVE, 'the page border runs below the others');
    isnt(image_pel($img, 239, 119), $ACTIVE, 'the page has its border at the bottom right');
    is(image_pel($img, 120, 60), $ACTIVE, 'the page inside is the background');
    ok(count_in($img, $BLACK, $b + $px, $b + $py, $s1 - $b - $px, $row), 'a normal label is drawn in -foreground');
    is(count_in($img, $FOCUS, 0, 0, $s1 + $s2, $row), 0, 'no focus outline without the keyboard focus');

    $nb->pageconfigure('two', -state => 'disabled');
    drain();
    $img = snapshot($nb);
    ok(count_in($img, $DISABLED, $s1 + $b + $px, 0, $s1 + $s2, $row),
       'a disabled label is drawn in -disabledforeground');
    is(count_in($img, $BLACK, $s1 + $b + $px, 0, $s1 + $s2, $row), 0, 'and not in -foreground');

    $nb->focus('');
    Qv::Probe::pm_focus(Qv::Probe::widget_window($main));
    Qv::focus($nb);
    drain();
    is(str(scalar $nb->info('focus')), 'one', 'taking the keyboard focus without a focus tab makes the active one it');
    $img = snapshot($nb);
    ok(count_in($img, $FOCUS, 0, 0, $s1, $row), 'with the keyboard focus, the focus tab has its outline');
    is(count_in($img, $FOCUS, $s1, 0, $s1 + $s2, $row), 0, 'the others none');
    Qv::focus($main);
    drain();
    is(count_in(snapshot($nb), $FOCUS, 0, 0, $s1, $row), 0, 'the outline goes with the focus');

    my $tall = $main->Photo('nbtall', -width => 4, -height => 3 * $line);
    fresh(1, ['tall', -image => 'nbtall'], ['n', -label => 'n', -anchor => 'n'], ['s', -label => 's', -anchor => 's']);
    $img = snapshot($nb);
    my ($xn, $xs) = (4 + 2 * ($b + $px) + $b + $px, 4 + 2 * ($b + $px) + slot('n') + $b + $px);
    my ($topN, $topS) = (top_row($img, $BLACK, $xn, 0, $xn + measure('n'), 2 * $row),
                         top_row($img, $BLACK, $xs, 0, $xs + measure('s'), 2 * $row));
    cmp_ok($topN, '>=', $b + $py, 'a north label sits at the top of its tab');
    is($topS - $topN, 2 * $line, 'a south label two lines lower, at the bottom of the taller row');
    $tall->put([[('#00ffff') x 4]], -to => 0, 0, 4, 3 * $line);
    drain();
    my $content = $b + $px;
    is(count_in(snapshot($nb), 0x00ffff, $content, $b + $py, $content + 4, $b + $py + 3 * $line), 12 * $line,
       'an image tab shows the whole image at its content position');
    $tall->delete;

    fresh(1, ['bm', -bitmap => 'error']);
    my ($natW, $natH) = split ' ', $nb->geometryinfo;
    my ($bmw, $bmh) = ($natW - 2 * ($b + $px), $natH - 2 * $py - 3 * $b);
    ok(count_in(snapshot($nb), $BLACK, $content, $b + $py, $content + $bmw, $b + $py + $bmh),
       'a bitmap tab draws its bitmap in -foreground');
    $nb->pageconfigure('bm', -state => 'disabled');
    drain();
    $img = snapshot($nb);
    ok(count_in($img, $DISABLED, $content, $b + $py, $content + $bmw, $b + $py + $bmh)
       && !count_in($img, $BLACK, $content, $b + $py, $content + $bmw, $b + $py + $bmh),
       'and a disabled one in -disabledforeground');

    fresh(1);
    $nb->configure(-relief => 'raised');
    drain();
    $img = snapshot($nb);
    isnt(image_pel($img, 0, 0), image_pel($img, 239, 119), 'without tabs, the whole frame is one raised border');
    is(image_pel($img, 120, 60), $ACTIVE, 'filled with the background');
    is(count_in($img, $BACK, 0, 0, 240, 120), 0, 'and no back page');
};

subtest 'clicks select tabs through a binding' => sub {
    fresh(1, ['one', -label => 'One'], ['two', -label => 'Two'], ['off', -label => 'Off', -state => 'disabled']);
    $nb->activate('one');
    Qv::bind($nb, '<Button-1>', sub {
        my $tab = $nb->identify($Qv::event->Info('x'), $Qv::event->Info('y'));
        $nb->activate($tab) if defined $tab && $tab ne '';
    });
    my ($s1, $s2) = (slot('One'), slot('Two'));
    click_at($nb, $s1 + $s2 / 2, $row / 2);
    is($nb->info('active'), 'two', 'a click on a tab activates it');
    is(image_pel(snapshot($nb), $s1 + $b + 3, $row - 2), $ACTIVE, 'and draws it as the active tab');
    click_at($nb, $s1 + $s2 + 10, $row / 2);
    is($nb->info('active'), 'two', 'a click on a disabled tab does not');
    click_at($nb, 20, $row + 20);
    is($nb->info('active'), 'two', 'nor one on the page');
};

subtest 'destruction' => sub {
    fresh(1, ['one', -label => 'One']);
    $nb->destroy;
    ok(!$nb->IsWidget, 'a frame with tabs can be destroyed');
    fresh(0, ['one', -label => 'One']);
    my $f = $main->Frame;
    my $inner = $f->NBFrame;
    $inner->add('x', -label => 'X');
    $f->destroy;
    ok(!$inner->IsWidget, 'the frame goes with its parent');
    fresh(1, ['one', -label => 'One']);
    Qv::event($nb, 'generate', '<Destroy>');
    drain();
    is_deeply([$nb->info('pages')], ['one'], 'a generated <Destroy> leaves the frame and its tabs whole');
    my $path = $nb->PathName;
    Qv::Probe::delete_widget($nb);
    drain();
    ok(!grep({ $_->PathName eq $path } $main->winfo('children')), 'deleting the command takes the window along');
};

done_testing();
