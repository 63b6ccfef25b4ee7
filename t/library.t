# The Perl-level library as scripts use it: creation chained with the
# geometry managers (configure forms return the widget, queries keep their
# answers), what `use Qv` exports, a bare MainLoop, the wm command's
# subcommands as methods of toplevels and main windows, and callbacks given
# as arrays with Ev arguments.
use strict;
use warnings;
use Test::More;
use FindBin;
use lib "$FindBin::Bin/lib";
use QvTest qw(drain error_of);
use Qv;
use Qv::Listbox;
use Qv::Entry;
use Qv::Scale;
use Qv::Scrollbar;
use Qv::Menubutton;
use Qv::Canvas;
use Qv::Text;
use Qv::JuxGrid;
use Qv::HList;
use Qv::TList;
use Qv::NBFrame;

alarm 30;    # a main loop that never ends fails the test instead of hanging it

my $main = Qv::MainWindow->new;

# ---- creation chained with a geometry manager ----
my @managers = ([pack => [-side => 'left']], [grid => [-row => 1]], [place => [-x => 3, -y => 4]], [form => []]);
my @types = qw(Button Checkbutton Label Radiobutton Frame Message Listbox Entry Scale Scrollbar Menubutton Canvas
    Text JuxGrid HList TList NBFrame);
for my $i (0 .. $#types) {
    my $type = $types[$i];
    my $box = $main->Frame;
    my ($manager, $options) = @{ $managers[$i % @managers] };
    my $w = $box->$type->$manager(@$options);
    isa_ok($w, "Qv::$type", "$type->$manager");
    is($w->winfo("manager"), $manager eq 'form' ? 'juxForm' : $manager, "$type: $manager manages the widget") if $w;
}
isa_ok($main->Toplevel, 'Qv::Toplevel', 'Toplevel');
isa_ok($main->Menu, 'Qv::Menu', 'Menu');

# The configure forms under each of their names, and the queries beside them.
my $m = $main->Frame;
my $a = $m->Frame(-width => 10, -height => 10);
for my $row ([pack => $a, sub { $a->pack(-side => 'right') }], [pack => $a, sub { $a->pack('configure', -side => 'top') }],
             [pack => $a, sub { $a->packConfigure(-side => 'bottom') }], [place => $a, sub { $a->placeConfigure(-x => 1) }],
             [grid => $a, sub { $a->gridConfigure(-row => 2) }], [form => $a, sub { $a->formConfigure(-top => 5) }],
             [pack => $m, sub { $m->pack($a, -side => 'left') }]) {
    my ($manager, $want, $call) = @$row;
    is($call->(), $want, "a configure form of $manager returns the widget it was called on");
}
is({ $a->packInfo }->{-side}, 'left', 'packInfo answers');
is_deeply([$m->pack('slaves')], [$a], 'pack slaves answers');
is($m->pack('propagate'), 1, 'pack propagate answers');
is($a->packForget, undef, 'packForget answers nothing');
is_deeply([$m->packSlaves], [], 'and the widget is forgotten');
$a->grid(-row => 3, -column => 1);
is_deeply([$m->gridSize], [2, 4], 'gridSize answers');
is_deeply([Qv::grid('size', $m)], [2, 4], 'and so does the grid command');
is(error_of(sub { $a->pack(-bogus => 1) }) =~ s/ at \S+ line \d+\.\n//r,
   'unknown or ambiguous option "-bogus": must be -after, -anchor, -before, -expand, -fill, -in, -ipadx, -ipady, '
   . '-padx, -pady, or -side', 'a configure form croaks with the manager\'s message');
eval { $a->gridConfigure(-bogus => 1) };
like($@, qr/ at \Q$0\E line \d+\.\n\z/, 'told at the caller\'s line');

# ---- what `use Qv` exports ----
ok(defined &main::MainLoop, 'use Qv exports MainLoop');
ok(!defined &main::DoOneEvent && !defined &main::Ev && !defined &main::DONT_WAIT, 'and nothing else');
{
    package Asks;
    Qv->import(qw(Ev :eventtypes :colors));
    ::ok(defined &Asks::Ev && Asks::DONT_WAIT() == 2 && Asks::IDLE_EVENTS() == 32, 'Ev and :eventtypes on request');
    ::is(Asks::NORMAL_BG(), 'SystemButtonFace', ':colors on request');
}
like(error_of(sub { Qv->import('Nothing') }), qr/"Nothing" is not exported by the Qv module/, 'an unknown name');
{
    package Loads;
    Qv::Canvas->import;
    ::ok(!defined &Loads::MainLoop && !defined &Qv::Canvas::MainLoop, 'a module loaded with use exports nothing');
}

# ---- the wm command's subcommands as methods ----
# Each row: the method, the subcommand, arguments that set, then those that
# query (the method's answer and the command's are the same).
my $t = $main->Toplevel(-width => 50, -height => 40);
my $other = $main->Toplevel;
drain();
my @wm = (
    [aspect => aspect => [1, 2, 3, 4], []], [client => client => ['box'], []],
    [colormapwindows => colormapwindows => [$t], []], [command => command => ['run it'], []],
    [focusmodel => focusmodel => ['active'], []], [wmFrame => frame => undef, []],
    [geometry => geometry => ['60x30+5+6'], []], [wmGrid => grid => [1, 2, 3, 4], []],
    [group => group => [$other], []], [iconname => iconname => ['ic'], []],
    [iconposition => iconposition => [7, 8], []], [maxsize => maxsize => [300, 200], []],
    [minsize => minsize => [20, 10], []], [overrideredirect => overrideredirect => [0], []],
    [positionfrom => positionfrom => ['user'], []], [sizefrom => sizefrom => ['program'], []],
    [protocol => protocol => ['WM_SAVE_YOURSELF', sub {}], []], [resizable => resizable => [1, 0], []],
    [saveunder => saveunder => [1], []], [title => title => ['A title'], []],
    [transient => transient => [$other], []], [tracing => tracing => [0], []],
    [iconbitmap => iconbitmap => ['questhead'], []], [iconmask => iconmask => ['gray50'], []],
    [iconwindow => iconwindow => undef, []],
);
for my $row (@wm) {
    my ($method, $sub, $set, $query) = @$row;
    ok(Qv::Toplevel->can($method), "$method is a method of toplevels");
    if ($set) {
        my $said = error_of(sub { $t->$method(@$set) });
        is($said, undef, "$method sets") or next;
    }
    is_deeply([$t->$method(@$query)], [$t->wm($sub, @$query)], "$method answers as wm $sub");
}
is($t->wm('title'), 'A title', 'the title set through the method');
is_deeply([Qv::wm('aspect', $t)], [1, 2, 3, 4], 'the aspect set through the method');
is(Qv::wm('transient', $t), $other->PathName, 'the master set through the method');
# The state changes (on a toplevel of its own), and the command's messages
# for wrong words.
my $s = $main->Toplevel(-width => 20, -height => 20);
drain();
for my $row ([withdraw => 'withdrawn'], [deiconify => 'normal'], [iconify => 'iconic'], [deiconify => 'normal']) {
    my ($method, $state) = @$row;
    $s->$method;
    is($s->state, $state, "$method: the state is $state");
}
for my $row ([minsize => [1]], [title => [1, 2]], [focusmodel => ['odd']], [state => [1]], [release => []],
             [positionfrom => ['nobody']], [aspect => [0, 1, 1, 1]], [geometry => ['=abc']]) {
    my ($method, $args) = @$row;
    my $got = error_of(sub { $t->$method(@$args) });
    my $want = error_of(sub { $t->wm($method, @$args) });
    ok(defined $want, "wm $method refuses (@$args)");
    is($got, $want, "$method: the wm command's message") if defined $want;
}
my $f = $main->Frame;
is(error_of(sub { Qv::Toplevel::title($f, 'x') }), 'window "' . $f->PathName . '" isn\'t a top-level window',
   'on a window that is not a toplevel');
$main->title('Main');
is($main->wm('title'), 'Main', 'a main window takes the methods too');
ok(!$main->can('wmTitle') && $main->can('grid') == Qv::Widget->can('grid'), 'grid stays the geometry manager');

# ---- callbacks as arrays ----
my @calls;
sub remember { push @calls, [map { ref $_ ? $_->PathName : $_ } @_] }
sub Qv::Frame::Noted { my ($w, @args) = @_; push @calls, ['method', $w->PathName, @args] }
my $target = $main->Frame(-width => 30, -height => 30);
$target->place(-x => 0, -y => 0);
drain();
$target->bind('<ButtonPress-1>', [\&remember, 'one', Qv::Ev('x'), Qv::Ev('%x,%y')]);
$target->bind('<ButtonPress-2>', ['Noted', 'two', Qv::Ev('y')]);
$target->bind('<ButtonPress-3>', [\&remember, Qv::Ev([sub { ('a', 'b') }])]);
$target->event('generate', '<ButtonPress-1>', -x => 5, -y => 6);
$target->event('generate', '<ButtonPress-2>', -x => 7, -y => 8);
$target->event('generate', '<ButtonPress-3>');
my $button = $main->Button(-command => [\&remember, 'pressed']);
$button->invoke;
$main->Button(-command => ['Noted', $target, 'invoked'])->invoke;
my $seen;
$target->bind('<ButtonPress-1>', sub { $seen = join ',', map { $Qv::event->Info($_) } qw(x y b) });
$target->event('generate', '<ButtonPress-1>', -x => 2, -y => 3);
is_deeply(\@calls, [[$target->PathName, 'one', 5, '5,6'], ['method', $target->PathName, 'two', 8],
                    [$target->PathName, 'a', 'b'], ['pressed'], ['method', $target->PathName, 'invoked']],
          'the widget first for events, then the arguments with the event\'s fields put in');
is($seen, '2,3,1', 'the event\'s fields through $Qv::event');

# ---- a bare MainLoop ----
# The loop ends when the last main window goes.
Qv::after(50, sub { $main->destroy });
MainLoop;
is(Qv::MainWindow->Count, 0, 'MainLoop ended when the last main window went');

done_testing();
