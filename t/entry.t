# The entry: index forms, the subcommands' and selection options' usages
# and errors, the fix-ups after insert and delete, -show, -textvariable both
# ways (also tied, also failing configure), -state, -justify, the insert
# width limits, the view and scan, scroll commands, the cursor, selection
# and blink read back through the driver, destruction, and the class
# bindings under injected clicks and keys.
use strict;
use warnings;
use Test::More;
use B ();
use FindBin;
use lib "$FindBin::Bin/lib";
use QvTest qw(drain error_of fails_with pel pointer_at click_at snapshot scroll_command_settles);
use Qv;
use Qv::Probe;
use Qv::Entry;

my @bgerrors;
{ no warnings 'redefine'; *Qv::Error = sub { my ($w, $msg, @info) = @_; push @bgerrors, [$msg, @info] }; }

my $main = Qv::MainWindow->new(-width => 300, -height => 200);
my $e;
sub fresh {
    my ($text, @options) = @_;
    $e->destroy if $e && $e->IsWidget;
    $e = $main->Entry(@options);
    $e->insert(0, $text) if defined $text;
    $e->place(-x => 10, -y => 10, -width => 100, -height => 30);
    drain();
    return $e;
}
my $font = fresh()->cget('-font');
sub measure { Qv::font($e, 'measure', $font, $_[0]) }
my $inset = 5;    # highlight 2, border 2, and one pixel
sub sel { my @s = eval { ($e->index('sel.first'), $e->index('sel.last')) }; @s ? [@s] : [] }

subtest 'index forms' => sub {
    fresh('hello world');
    fails_with(sub { $e->index($_) }, "selection isn't in entry", "'$_' with nothing selected") for 's', 'sxyz';
    $e->selection('range', 2, 5);
    $e->selection('from', 4);
    $e->icursor(3);
    my @cases = (['anchor', 4], ['a', 4], ['end', 11], ['e', 11], ['insert', 3], ['i', 3], ['sel.first', 2],
                 ['sel.f', 2], ['sel.last', 5], ['sel.l', 5], ['-5', 0], ['1000', 11], ['4', 4], ['@0', 0]);
    is($e->index($_->[0]), $_->[1], "index $_->[0]") for @cases;
    for my $bad ('sel.', 'sel', 'sel.x', 'bogus', '@x', '@', 'anchorx', '') {
        fails_with(sub { $e->index($bad) }, qq{bad entry index "$bad"}, "bad index '$bad'");
    }
    fresh('x' x 50);
    my $visible = int((100 - $inset - 1 - $inset) / measure('x'));
    is($e->index('@1000'), $visible + 1, '@x right of the text area rounds up past the last visible character');
    fresh('ab');
    is($e->index('@1000'), 2, '... but not past the end');
};

subtest 'usages and unknown subcommands' => sub {
    fresh('text');
    my $p = $e->PathName;
    my @usages = (
        [['bbox'], 'bbox index'], [['cget'], 'cget option'], [['delete'], 'delete firstIndex ?lastIndex?'],
        [['get', 1], 'get'], [['icursor'], 'icursor pos'], [['index'], 'index string'],
        [['insert', 0], 'insert index text'], [['scan', 'mark'], 'scan mark|dragto x'],
        [['selection'], 'select option ?index?'], [['selection', 'clear', 1], 'selection clear'],
        [['selection', 'present', 1], 'selection present'], [['selection', 'adjust'], 'selection adjust index'],
        [['selection', 'from'], 'selection from index'], [['selection', 'range', 1], 'selection range start end'],
        [['selection', 'to', 1, 2], 'selection to index'],
    );
    for my $u (@usages) {
        my ($sub, @args) = @{ $u->[0] };
        fails_with(sub { $e->$sub(@args) }, qq{wrong # args: should be "$p $u->[1]"}, "usage: $sub @args");
    }
    Qv::EnterMethods('Qv::Entry', __FILE__, qw(c i in s zz ic ind sc));
    my $all = 'bbox, cget, configure, delete, get, icursor, index, insert, scan, selection, or xview';
    fails_with(sub { $e->$_ }, qq{bad option "$_": must be $all}, "'$_' selects no subcommand") for qw(c i in s zz);
    $e->ic(2);
    is($e->ind('insert'), 2, '"ic" is icursor, "ind" index');
    fails_with(sub { $e->sc('zap', 1) }, 'bad scan option "zap": must be mark or dragto', 'a bad scan option');
    fails_with(sub { $e->selection('zap') },
               'bad selection option "zap": must be adjust, clear, from, present, range, or to', 'a bad selection option');
    fails_with(sub { $e->selection('to', 'nowhere') }, 'bad entry index "nowhere"', 'an index is read before the count');
};

subtest 'insert and delete fix up the selection, anchor and cursor' => sub {
    # selection 2..6, anchor 4, cursor 5 before each change
    my @cases = (
        [['insert', 0, 'ab'], [4, 8], 6, 7], [['insert', 2, 'x'], [3, 7], 5, 6], [['insert', 6, 'x'], [2, 6], 4, 5],
        [['insert', 5, 'x'], [2, 7], 4, 6], [['insert', 9, ''], [2, 6], 4, 5], [['delete', 0], [1, 5], 3, 4],
        [['delete', 3, 5], [2, 4], 3, 3], [['delete', 1, 7], [], 1, 1], [['delete', 5, 2], [2, 6], 4, 5],
        [['delete', 8], [2, 6], 4, 5],
    );
    for my $c (@cases) {
        my ($change, $selection, $anchor, $cursor) = @$c;
        fresh('0123456789');
        $e->selection('range', 2, 6);
        $e->selection('from', 4);
        $e->icursor(5);
        my ($sub, @args) = @$change;
        $e->$sub(@args);
        is_deeply([sel(), $e->index('anchor'), $e->index('insert')], [$selection, $anchor, $cursor], "@$change");
    }
    fresh('0123456789');
    $e->delete(7, 'end');
    is($e->get, '0123456', 'delete to the end');
};

subtest 'selection options' => sub {
    fresh('0123456789');
    my @steps = ([['range', 3, 3], []], [['range', 2, 6], [2, 6]], [['adjust', 1], [1, 6]], [['adjust', 9], [1, 9]],
                 [['from', 3], [1, 9]], [['to', 7], [3, 7]], [['to', 1], [1, 3]], [['clear'], []]);
    for my $s (@steps) {
        $e->selection(@{ $s->[0] });
        is_deeply(sel(), $s->[1], "selection @{$s->[0]}");
    }
    is($e->selection('present'), 0, 'present after clear');
    $e->selection('range', 0, 'end');
    is($e->selection('present'), 1, 'present with a selection');
};

subtest '-show, -state, -justify and the cursor options' => sub {
    fresh('Wi', -show => '*');
    is($e->get, 'Wi', '-show: get gives the real text');
    is(($e->bbox(0))[2], ($e->bbox(1))[2], '... while every character shows as the mask');
    is(($e->bbox(0))[2], measure('*'), '... the mask\'s width');
    $e->configure(-show => '');
    is(($e->bbox(0))[2], measure('W'), 'an empty -show masks nothing');
    $e->configure(-state => 'disabled');
    $e->insert(0, 'x');
    $e->delete(0);
    is($e->get, 'Wi', 'a disabled entry ignores insert and delete');
    fails_with(sub { $e->configure(-state => 'grey') }, 'bad state value "grey": must be normal or disabled',
               'a bad state');
    is($e->cget('-state'), 'normal', '... falls back to normal');
    $e->configure(-insertwidth => 0);
    is($e->cget('-insertwidth'), 2, '-insertwidth 0 becomes 2');
    $e->configure(-insertwidth => 4, -insertborderwidth => 5);
    is($e->cget('-insertborderwidth'), 2, '-insertborderwidth is at most half the width');
    my $width = measure('Wi');
    for my $j (['left', $inset], ['right', 100 - $inset - $width], ['center', int((100 - $width) / 2)]) {
        $e->configure(-justify => $j->[0]);
        is(($e->bbox(0))[0], $j->[1], "-justify $j->[0]");
    }
    my $plain = $main->Entry(-width => 0);
    is($plain->ReqWidth, measure('0') + 2 * $inset, '-width 0 on an empty entry: one average character');
    $plain->insert(0, 'Wide text');
    is($plain->ReqWidth, measure('Wide text') + 2 * $inset, '... then the text\'s width');
    $plain->configure(-width => 3);
    is($plain->ReqWidth, 3 * measure('0') + 2 * $inset, '-width in average characters');
    $plain->configure(-width => 4e8);
    is($plain->ReqWidth, 2**31 - 1, '... as many as an int holds, the size not wrapped');
    my @huge = (   # options, what cget then gives
        [[-insertwidth => 2**31 - 1, -insertborderwidth => 2**31 - 1], [-insertwidth => 32767, -insertborderwidth => 16383]],
        [[-borderwidth => 2**31 - 1, -highlightthickness => -2**31], [-borderwidth => 32767, -highlightthickness => 0]],
        [[-selectborderwidth => -2**31], [-selectborderwidth => -32768]],
    );
    for my $c (@huge) {
        $plain->configure(@{ $c->[0] });
        my %want = @{ $c->[1] };
        is_deeply({ map { $_ => $plain->cget($_) } keys %want }, \%want, "@{ $c->[0] }: read back clamped to the coordinates");
    }
    $plain->destroy;
};

subtest '-textvariable both ways' => sub {
    my $text = 'first';
    my @calls;
    fresh(undef, -textvariable => \$text, -xscrollcommand => sub { push @calls, "@_" });
    is($e->get, 'first', 'the entry starts with the variable\'s value');
    $e->insert('end', '!');
    is($text, 'first!', 'an edit reaches the variable');
    $text = 'second';
    is($e->get, 'second', 'an assignment reaches the entry');
    drain();
    @calls = ();
    $text = 'second';
    drain();
    is_deeply(\@calls, [], 'assigning the value it shows changes nothing');
    my $other;
    $e->configure(-textvariable => \$other);
    is($e->get, '', 'an undefined variable gives an empty text');
    fails_with(sub { $e->configure(-textvariable => \$text, -bogus => 1) }, qr/^Bad option `-bogus'/,
               'a failing configure');
    $text = 'third';
    is($e->get, 'third', '... keeps the variable it holds traced');

    package UpperCase {
        sub TIESCALAR { my $v = ''; bless \$v }
        sub FETCH { ${ $_[0] } }
        sub STORE { ${ $_[0] } = uc $_[1] }
    }
    tie my $upper, 'UpperCase';
    $e->configure(-textvariable => \$upper);
    $e->insert(0, 'abc');
    is($e->get, 'ABC', 'a variable that keeps another value than it was given: the entry shows it');

    package Destroyer {
        sub TIESCALAR { my ($class, $victim) = @_; bless { victim => $victim } }
        sub FETCH { '' }
        sub STORE { my ($self) = @_; ${ $self->{victim} }->destroy if ${ $self->{victim} }->IsWidget }
    }
    my $victim = $main->Entry;
    tie my $killer, 'Destroyer', \$victim;
    $victim->configure(-textvariable => \$killer);
    $victim->insert(0, 'boom');
    ok(!$victim->IsWidget, 'a variable whose assignment destroys the entry during insert');
    untie $killer;

    package StoreDies {
        sub TIESCALAR { bless { value => '' } }
        sub FETCH { $_[0]{value} }
        sub STORE { die "no store\n" if $_[1] ne '' }
    }
    tie my $refusing, 'StoreDies';
    my $traces = sub { my $o = B::svref_2object(\$refusing); scalar grep { $_->TYPE eq 'U' } $o->MAGIC };
    my $dying = $main->Entry(-textvariable => \$refusing);
    fails_with(sub { $dying->insert(0, 'x') }, "no store\n", 'a variable whose STORE dies under insert');
    $dying->destroy;
    drain();
    is($traces->(), 0, '... leaves an entry that is freed when destroyed, its trace with it');
};

subtest 'a configure that fails part-way derives from what it applied' => sub {
    my $big = '20.Courier';
    fresh('hello', -font => $big);
    my $want = $e->winfo('reqheight');
    my @cases = (
        [[-font => $big, -bogus => 1], qr/^Bad option `-bogus'/],
        [[-font => $big, -state => 'busy'], qr/^bad state value "busy": must be normal or disabled/],
    );
    for my $c (@cases) {
        fresh('hello');
        fails_with(sub { $e->configure(@{ $c->[0] }) }, $c->[1], "configure(@{ $c->[0] })");
        is($e->winfo('reqheight'), $want, '... asks for the size of the font it holds');
        is($e->cget('-state'), 'normal', '... with a state of its words');
    }
  SKIP: {
        skip 'pixels here are 0x00RRGGBB colours: a TrueColor screen only', 1
            unless Qv::Probe::display_info(Qv::Probe::widget_window($main))->{class} == 4;
        fresh('WWWW', -background => '#ffffff');
        fails_with(sub { $e->configure(-foreground => '#ff0000', -state => 'busy') }, qr/^bad state value/,
                   'a new colour, then a bad state');
        drain();
        my $shot = snapshot($e);
        ok(scalar(grep { $_ == 0xff0000 } @{ $shot->{p} }), '... draws the text in the new colour');
    }

    package ReadDestroyer {
        sub TIESCALAR { my ($class, $victim) = @_; bless { victim => $victim } }
        sub FETCH { ${ $_[0]{victim} }->destroy if ${ $_[0]{victim} }->IsWidget; 'gone' }
        sub STORE { }
    }
    my $victim = $main->Entry;
    tie my $killer, 'ReadDestroyer', \$victim;
    $victim->configure(-textvariable => \$killer);
    ok(!$victim->IsWidget, 'a variable whose reading destroys the entry during configure');
};

subtest 'view, scan and the scroll command' => sub {
    my $long = join '', map { chr(ord('a') + $_ % 26) } 0 .. 59;
    my @calls;
    fresh($long, -xscrollcommand => sub { push @calls, [@_] });
    my ($first, $last) = $e->xview;
    is($first, 0, 'the view starts at the start');
    cmp_ok($last, '<', 1, '... and does not show all of a long text');
    is_deeply($calls[-1], [$first, $last], 'the scroll command got the same fractions');
    $e->xview('end');
    my $max = $e->index('@0');    # the view stops where the end of the text shows
    is(($e->xview)[1], 1, 'xview end shows the end');
    my $page = int((100 - 2 * $inset) / measure('0')) - 2;
    my @moves = ([[10], 10], [['scroll', 3, 'units'], 13], [['moveto', 0.5], 30], [['moveto', 2], $max],
                 [['moveto', 'nan'], 0, "'nan' isn't numeric"], [['scroll', 2000000000, 'pages'], $max],
                 [['scroll', -1, 'pages'], $max - $page]);
    for my $m (@moves) {
        $e->xview(0) if $m->[2];
        is(error_of(sub { $e->xview(@{ $m->[0] }) }), $m->[2], "xview @{$m->[0]}: " . ($m->[2] ? 'refused' : 'taken'));
        is($e->index('@0'), $m->[1], "xview @{$m->[0]}");
    }
    $e->xview(30);
    $e->configure(-borderwidth => 60);
    drain();
    is_deeply([$e->xview], [0.5, 31 / 60], 'borders wider than the window: the view still ends after it starts');
    $e->configure(-borderwidth => 2);
    $e->xview(0);
    $e->scan('mark', 50);
    $e->scan('dragto', 50 - measure('0'));
    is($e->index('@0'), 10, 'scan dragto: ten characters for an average character of travel');
    $e->scan('dragto', 50 + 100 * measure('0'));
    is($e->index('@0'), 0, '... no further than the start');

    $e->configure(-xscrollcommand => sub { die "no scrolling\n" });
    @bgerrors = ();
    $e->xview(5);
    drain();
    is($bgerrors[0][0], "no scrolling\n", 'a failing scroll command reaches Qv::Error');
    ok((grep { $_ eq '(horizontal scrolling command executed by entry)' } @{ $bgerrors[0] }), '... with its context line')
        or diag explain \@bgerrors;
    # a scroll command that changes the view hears of the new one next time
    @calls = ();
    fresh($long, -xscrollcommand => sub { push @calls, [@_]; $e->xview('end') if @calls == 1 });
    is(scalar @calls, 2, 'a view changed by the scroll command is told to it again');
    is_deeply($calls[-1], [$e->xview], '... with the view it made');
    fresh($long);
    @calls = ();
    $e->configure(-xscrollcommand => sub { push @calls, [@_]; $e->xview('end') });
    Qv::DoOneEvent(Qv::DONT_WAIT()) for 1 .. 50;    # bounded: a fault here would go on for ever
    is(scalar @calls, 2, 'one that sets the view it was told of runs no more');
    my $victim = $main->Entry;
    $victim->place(-x => 10, -y => 100, -width => 50, -height => 30);
    $victim->configure(-xscrollcommand => sub { $victim->destroy });
    drain();
    ok(!$victim->IsWidget, 'a scroll command that destroys its entry');
};

# A scroll command that reconfigures the entry still lets the event loop
# empty, and hears every real change of its view once.
subtest 'a scroll command that reconfigures the entry' => sub {
    my $long = join '', map { chr(ord('a') + $_ % 26) } 0 .. 59;
    my $make = sub {
        $e->destroy if $e && $e->IsWidget;
        $e = $main->Entry(@_);
        $e->insert('end', $long);
        $e->place(-x => 10, -y => 10, -width => 100, -height => 30);
        return $e;
    };
    scroll_command_settles('x', $make, -xscrollcommand => [-width => 5], sub { $_[0]->xview }, [
        ['insert', sub { $_[0]->insert('end', $long) }],
        ['delete', sub { $_[0]->delete(0, 30) }],
        ['scroll', sub { $_[0]->xview('scroll', 2, 'units') }],
        ['resize', sub { $_[0]->place(-width => 60) }],
    ]);
};

subtest 'destruction in both orders' => sub {
    my $one = $main->Entry;
    my $path = $one->PathName;
    $one->destroy;
    ok(!defined $main->Widget($path), 'the window first');
    fails_with(sub { $one->get }, qr/is not a Qv object/, '... takes the command with it');
    my $two = $main->Entry;
    $path = $two->PathName;
    Qv::Probe::delete_widget($two);
    drain();
    ok(!defined $main->Widget($path), 'the command first takes the window with it');
    # a scroll command that destroys its whole application, interpreter and all
    my $other = Qv::MainWindow->new;
    my $e = $other->Entry(-xscrollcommand => sub { $other->destroy });
    $e->pack;
    drain();
    is(Qv::MainWindow->Count, 1, 'a scroll command may destroy the application it runs in');
};

subtest 'the PRIMARY selection' => sub {
    fresh('secret', -show => '*');
    $e->selection('range', 1, 4);
    is(selection_get(), '***', 'a masked entry exports its mask characters');
    fresh('0123456789');
    $e->selection('range', 2, 5);
    is(selection_get(), '234', 'the selected characters');
    my $other = $main->Entry;
    $other->insert(0, 'other');
    $other->selection('range', 0, 2);
    is(selection_get(), 'ot', 'another entry takes PRIMARY');
    is_deeply(sel(), [2, 5], '... and the first keeps its selection');
    $other->destroy;
};

# The PRIMARY selection's text, as another part of the application asks for it.
sub selection_get { Qv::selection('Qv', 'get', -displayof => $main) }

# The focus for the entry, as the user clicking into its application.
sub focus_entry {
    Qv::Probe::pm_focus(Qv::Probe::widget_window($main));
    Qv::focus($e);
    drain();
}

SKIP: {
    skip 'pixels here are 0x00RRGGBB colours: a TrueColor screen only', 1
        unless Qv::Probe::display_info(Qv::Probe::widget_window($main))->{class} == 4;
    subtest 'cursor, selection and blink on the screen' => sub {
        fresh(' ' x 8, -background => '#ffffff', -insertbackground => '#0000ff', -insertwidth => 4,
              -selectbackground => '#ff0000', -selectborderwidth => 0, -insertofftime => 0, -relief => 'flat');
        my $mid = 15;
        $e->icursor(0);
        drain();
        is(sprintf('%06x', pel($e, $inset, $mid)), 'ffffff', 'no cursor without the focus');
        focus_entry();
        is(sprintf('%06x', pel($e, $inset, $mid)), '0000ff', 'with the focus the cursor shows at its index');
        my ($x) = $e->bbox(4);
        $e->selection('range', 2, 6);
        drain();
        is(sprintf('%06x', pel($e, $x + 1, $mid)), 'ff0000', 'the selection is drawn in -selectbackground');
        $e->configure(-insertofftime => 60, -insertontime => 60);
        drain();
        my $on = pel($e, $inset, $mid);
        my $until = Qv::timeofday() + 2;
        Qv::DoOneEvent(0) while pel($e, $inset, $mid) == $on && Qv::timeofday() < $until;
        is(sprintf('%06x', pel($e, $inset, $mid)), 'ffffff', 'the cursor blinks off');
        $until = Qv::timeofday() + 2;
        Qv::DoOneEvent(0) while pel($e, $inset, $mid) != $on && Qv::timeofday() < $until;
        is(sprintf('%06x', pel($e, $inset, $mid)), '0000ff', '... and on again');
        $e->configure(-insertofftime => -5);
        $until = Qv::timeofday() + 0.3;
        Qv::DoOneEvent(2) while Qv::timeofday() < $until;    # a 0 ms timer armed forever would spin here
        is(sprintf('%06x', pel($e, $inset, $mid)), '0000ff', 'a negative -insertofftime leaves the cursor steady');
        Qv::Probe::pm_focus_desktop();
        drain();
        is(sprintf('%06x', pel($e, $x + 1, $mid)), 'ffffff', 'without the focus the selection is not drawn');
    };
}

subtest 'the class bindings' => sub {
    fresh('abcdef', -font => $font);
    focus_entry();
    my $x = sub { ($e->bbox($_[0]))[0] + 1 };
    click_at($e, $x->(2), 15);
    is($e->index('insert'), 2, 'a click places the cursor');
    my $key = sub { my ($vk, $ch) = @_; Qv::Probe::pm_key($vk, $ch, 1, 1); Qv::Probe::pm_key($vk, $ch, 0, 1); drain() };
    $key->(0, ord 'X');
    $key->(0, ord 'Y');
    is($e->get, 'abXYcdef', 'typed characters go in at the cursor');
    $key->(0x05, 0);
    is($e->get, 'abXcdef', 'BackSpace deletes before the cursor');
    $key->(0x1b, 0);
    is($e->get, 'abXdef', 'Delete deletes after it');
    $key->(0x15, 0);
    is($e->index('insert'), 2, 'Left moves back');
    $key->(0x17, 0);
    $key->(0x17, 0);
    is($e->index('insert'), 4, 'Right moves on');
    $key->(0x14, 0);
    is($e->index('insert'), 0, 'Home');
    $key->(0x13, 0);
    is($e->index('insert'), 6, 'End');
    click_at($e, $x->(1), 15, 'hold');
    pointer_at($e, $x->(4), 15);
    Qv::Probe::pm_button(1, 2);
    drain();
    is_deeply(sel(), [1, 4], 'a drag selects');
    $key->(0, ord 'Z');
    is($e->get, 'aZef', 'a typed character replaces the selection');

    # an edit whose text variable's write destroys the entry: the binding
    # stops there and reports nothing
    package WriteDestroyer {
        sub TIESCALAR { my ($class, $victim) = @_; bless { victim => $victim, value => 'abc' } }
        sub FETCH { $_[0]{value} }
        sub STORE { $_[0]{value} = $_[1]; ${ $_[0]{victim} }->destroy }
    }
    my @errors;
    no warnings 'redefine';
    local *Qv::Error = sub { push @errors, $_[1] };
    for my $edit ([0, ord 'Q', 'a typed character'], [0x05, 0, 'BackSpace'], [0x1b, 0, 'Delete'],
                  [0, ord 'Q', 'a typed character over a selection', 'select']) {
        my ($vk, $ch, $what, $select) = @$edit;
        fresh();
        tie my $text, 'WriteDestroyer', \$e;
        $e->configure(-textvariable => \$text);
        $e->icursor(1);
        $e->selection('range', 0, 2) if $select;
        focus_entry();
        @errors = ();
        $key->($vk, $ch);
        ok(!$e->IsWidget, "$what whose variable destroys the entry");
        is_deeply(\@errors, [], '... reports nothing');
    }
    # a drag whose selection makes PRIMARY's last owner destroy the entry
    fresh('abcdef', -font => $font);
    focus_entry();
    my $owner = $main->Frame;
    my $victim = $e;
    $owner->SelectionOwn(-command => sub { $victim->destroy });
    @errors = ();
    click_at($e, $x->(1), 15, 'hold');
    pointer_at($e, $x->(4), 15);
    Qv::Probe::pm_button(1, 2);
    drain();
    ok(!$victim->IsWidget, 'a drag whose selection destroys the entry');
    is_deeply(\@errors, [], '... reports nothing');
    $owner->destroy;
};

done_testing;
