# The window methods of Qv::Widget: their usage texts, the croaks for
# values that are no toolkit objects or name no window, and the results of
# each kind of method (accessors, blessed references, operations on the
# window, lookups back to widget values), with the defined bitmap's own copy
# of its bytes and the reserved interpreter names.
use strict;
use warnings;
use Test::More;
use FindBin;
use lib "$FindBin::Bin/lib";
use QvTest qw(drain fails_with);
use Qv;
use Qv::Probe;

sub info { Qv::Probe::info(Qv::Probe::widget_window($_[0])) }

my $main = Qv::MainWindow->new(-width => 120, -height => 90);
my $frame = $main->Create('frame', '.f', -width => 30, -height => 20);
my $inner = $main->Create('frame', '.f.in', -width => 10, -height => 10);
my $top = $main->Create('toplevel', '.t', -width => 50, -height => 40);
drain();
Qv::Probe::wm_op(Qv::Probe::widget_window($top), 'move', 400, 300);  # its frame away from the main window's
drain();

# ---- usage texts ----
my @usages = (
    (map { [$_, 'win'] } qw(X Y Width Height ReqWidth ReqHeight Depth InternalBorderWidth ScreenNumber IsMapped
                           IsTopLevel Name PathName Class WindowId Colormap Display Screen Visual UnmanageGeometry
                           DisableButtonEvents GetRootCoords GetVRootGeometry MakeWindowExist XRaiseWindow MapWindow
                           UnmapWindow DisplayName Ungrab IsWidget Parent)),
    [DefineBitmap => 'win, name, width, height, source'], [SendClientMessage => 'win,type,xid,format,data'],
    [XSync => 'win,flush'], [SetClass => 'win,class'], [MoveWindow => 'win,x,y'],
    [MoveResizeWindow => 'win,x,y,width,height'], [ResizeWindow => 'win,width,height'],
    [GeometryRequest => 'win,width,height'], [MaintainGeometry => 'slave,master,x,y,width,height'],
    [UnmaintainGeometry => 'slave,master'], [AddOption => 'win,name,value,priority'],
    [GetOption => 'win,name,class'], [InternAtom => 'win,name'], [GetAtomName => 'win,atom'],
    [ClearSelection => 'win,selection'], [SetAppName => 'win,name'],
    [Grab => 'win,global'], [Widget => 'win,path'], [MainWindow => 'interp'], [Containing => 'win,X,Y'],
);
is(scalar @usages, 51, 'every method built is in the table');
for my $row (@usages) {
    my ($method, $args) = @$row;
    my $count = ($args =~ tr/,//) + 1;
    my $sub = Qv::Widget->can($method) or do { fail("$method is registered"); next };
    my $want = "Usage: Qv::Widget::$method($args)";
    fails_with(sub { $sub->(($frame) x ($count + 1)) }, $want, "$method: one argument too many");
    fails_with(sub { $sub->() }, $want, "$method: none") if $count > 1;
}

# ---- values that are not windows ----
my $interp = Qv::Probe::new_interp();
my $object = Qv::Probe::new_object($interp, 'thing');
my @conversions = (
    ['a string', sub { Qv::Widget::Width('nothing') }, 'nothing is not a Qv object'],
    ['a hash without a record', sub { Qv::Widget::PathName({}) }, qr/^HASH\(0x[0-9a-f]+\) is not a Qv object$/],
    ['an object without a window', sub { Qv::Widget::Width($object) }, qr/ is not a Qv Window$/],
    ['a slave that is no window', sub { $frame->MaintainGeometry('x', 0, 0, 5, 5) }, 'x is not a Qv object'],
    ['a master that is no window', sub { $frame->UnmaintainGeometry($object) }, qr/ is not a Qv Window$/],
    ['Grab needs a window', sub { Qv::Widget::Grab($object, 0) }, qr/ is not a Qv Window$/],
    ['Widget needs an object', sub { Qv::Widget::Widget('x', '.') }, 'x is not a Qv object'],
);
for my $c (@conversions) {
    my ($name, $code, $want) = @$c;
    fails_with($code, $want, $name);
}
is(Qv::Widget::MainWindow($object), undef, 'MainWindow of an object whose interpreter has none: undef');

# ---- accessors ----
$frame->MoveResizeWindow(5, 6, 30, 20);
is_deeply([map { $frame->$_ } qw(X Y Width Height ReqWidth ReqHeight)], [5, 6, 30, 20, 30, 20],
          'position, size and requested size');
is_deeply([map { $frame->$_ } qw(Name PathName Class)], ['f', '.f', 'Frame'], 'names and class');
is_deeply([$top->IsTopLevel, $main->IsTopLevel, $frame->IsTopLevel], [2, 2, 0], 'IsTopLevel is the flag bit, 2');
is_deeply([$main->IsMapped, $frame->IsMapped], [1, 0], 'IsMapped');
is($frame->Depth, info($frame)->{depth}, 'Depth');
is($frame->ScreenNumber, 0, 'ScreenNumber');
$main->configure(-borderwidth => 3);
is($main->InternalBorderWidth, 3, 'InternalBorderWidth');
$main->configure(-borderwidth => 0);
is($frame->DisplayName, 'PM:0', 'DisplayName');

my $display = Qv::Probe::display_info(Qv::Probe::widget_window($main));
my @refs = (
    [WindowId => 'Window', info($main)->{id}], [Colormap => 'Colormap', info($main)->{colormap}],
    [Display => 'DisplayPtr', $display->{display}],
);
for my $r (@refs) {
    my ($method, $class, $want) = @$r;
    my $value = $main->$method;
    isa_ok($value, $class, $method);
    is($$value, $want, "$method holds the record's value");
}
ok(${$main->WindowId}, 'a mapped window has its id');
is(${$frame->WindowId}, 0, 'one that never existed holds 0');
$frame->MakeWindowExist;
is(${$frame->WindowId}, info($frame)->{id}, 'MakeWindowExist makes it');
isnt(${$frame->WindowId}, 0, '... not 0');
isa_ok($main->Screen, 'ScreenPtr');
isa_ok($main->Visual, 'VisualPtr');
is(${$frame->Screen}, ${$top->Screen}, 'one screen, one address');
is(${$frame->Visual}, ${$top->Visual}, 'one visual');
ok(${$main->Screen} && ${$main->Visual}, 'both hold addresses');

# ---- operations ----
$frame->MoveWindow(7, 8);
is_deeply([$frame->X, $frame->Y], [7, 8], 'MoveWindow');
$frame->ResizeWindow(25, 15);
is_deeply([$frame->Width, $frame->Height], [25, 15], 'ResizeWindow');
$frame->GeometryRequest(44, 33);
is_deeply([$frame->ReqWidth, $frame->ReqHeight], [44, 33], 'GeometryRequest');
$frame->MapWindow;
is($frame->IsMapped, 1, 'MapWindow');
$frame->UnmapWindow;
is($frame->IsMapped, 0, 'UnmapWindow');
$frame->MapWindow;
$inner->MoveResizeWindow(2, 3, 10, 10);
$inner->MapWindow;
drain();
$frame->SetClass('Panel');
is($frame->Class, 'Panel', 'SetClass');
$frame->SetClass('Frame');

is_deeply([$inner->GetRootCoords], [$inner->winfo('rootx'), $inner->winfo('rooty')], 'GetRootCoords as winfo');
is_deeply([$main->GetVRootGeometry], [0, 0, @$display{qw(width height)}], 'GetVRootGeometry: the screen');
my ($rx, $ry) = $inner->GetRootCoords;
is($main->Containing($rx + 1, $ry + 1), $inner, 'Containing: the deepest window at the point');
# the main window's first map ran the idle work first, which framed .t at
# the first suggested position; the main window's frame came second
is_deeply([$rx, $ry], [24 + 4 + 7 + 2, 768 - 168 - (90 + 28) + 24 + 8 + 3],
          '... which lies in the framed main window: frame, decorations, offsets');
is($main->Containing(-100, -100), undef, '... undef outside every window');

my $mask = info($frame)->{event_mask};
$frame->DisableButtonEvents;
is(info($frame)->{event_mask}, $mask & ~(0x4 | 0x8 | 0x2000), 'DisableButtonEvents clears the three bits only');

$frame->AddOption('*Frame.probeColour', 'teal', 80);
is($frame->GetOption('probeColour', 'ProbeColour'), 'teal', 'AddOption and GetOption');
is($frame->GetOption('noSuch', 'NoSuch'), undef, 'no value: undef');
my $atom = $frame->InternAtom('QV_METHODS_ATOM');
is($frame->InternAtom('QV_METHODS_ATOM'), $atom, 'InternAtom: one name, one atom');
is($frame->GetAtomName($atom), 'QV_METHODS_ATOM', 'GetAtomName');

my $before = Qv::Probe::display_info(Qv::Probe::widget_window($main))->{request};
$frame->XSync(1);
is(Qv::Probe::display_info(Qv::Probe::widget_window($main))->{request}, $before + 1, 'XSync: one request');
fails_with(sub { $frame->SendClientMessage('QV_PROTO', ${$top->WindowId}, 8, 'x' x 30) }, 'XSendEvent failed',
   'SendClientMessage: nothing is sent on this platform');

is($main->SetAppName('registered'), 'registered', 'SetAppName: the name registered');
my $second = Qv::MainWindow->new;
is($second->SetAppName('registered'), 'registered #2', 'a name that is taken is made unique');
$second->destroy;

fails_with(sub { $top->MaintainGeometry($frame, 0, 0, 5, 5) }, 'can\'t maintain ".t": it\'s a top-level window',
   'MaintainGeometry refuses a toplevel as the slave');
for my $case ([$frame, '.f'], [$inner, '.f.in']) {   # it would follow itself
    my ($master, $path) = @$case;
    fails_with(sub { $frame->MaintainGeometry($master, 0, 0, 5, 5) },
               "can't maintain \".f\" relative to \"$path\": the master is inside the slave",
               "MaintainGeometry refuses $path as the master of .f");
}
{
    # the slaves of one master, where the first one's <Configure> binding
    # destroys them all as the master's move is followed
    my $master = $main->Create('frame', '.followed', -width => 50, -height => 50);
    $master->place(-x => 0, -y => 0);
    my @slaves = map { $main->Create('frame', ".follower$_", -width => 5, -height => 5) } 1 .. 3;
    $_->MaintainGeometry($master, 5, 5, 5, 5) for @slaves;
    drain();
    $slaves[0]->bind('<Configure>', sub { $_->destroy for @slaves });
    $master->place(-x => 20, -y => 20);
    drain();
    ok(!grep({ eval { $_->winfo('exists') } } @slaves), 'slaves that die as their master\'s move is followed are let go');
    $master->destroy;
}
drain();
pass('... and the event loop goes on');

$frame->UnmanageGeometry;
$inner->UnmaintainGeometry($frame);
$frame->XRaiseWindow;
pass('UnmanageGeometry, UnmaintainGeometry and XRaiseWindow return');
{
    # the manager is told it lost the window: it would go on laying it
    # out against the next one
    my $slave = $main->Create('frame', '.unmanaged', -width => 10, -height => 10);
    Qv::form($slave, -left => 5);
    drain();
    $slave->UnmanageGeometry;
    $slave->place(-x => 50, -y => 19);
    drain();
    is_deeply([[Qv::form($main, 'slaves')], $slave->winfo('geometry')], [[], '10x10+50+19'],
              'UnmanageGeometry: the form lets the window go, and the placer alone places it');
    $slave->destroy;
}

# Grab hands back its argument, also when the grab is refused.
is($inner->Grab(0), $inner, 'Grab returns its first argument');
is($main->grab('current'), $inner, '... having grabbed');
$inner->Ungrab;
is($main->grab('current'), undef, 'Ungrab');
my $other = Qv::MainWindow->new;
$inner->Grab(0);
is($other->Grab(0), $other, 'a refused grab (another application has one) returns the argument too');
is($main->grab('current'), $inner, '... and the grab stays where it was');
$inner->Ungrab;
$other->destroy;

# ---- lookups ----
is_deeply([map { Qv::Widget::IsWidget($_) } 'x', [], {}, $object, $frame], [0, 0, 0, 0, 1], 'IsWidget never croaks');
is($frame->Widget('.t'), $top, 'Widget by path');
is($frame->Widget('.nosuch'), undef, 'no widget there: undef');
is($frame->Widget($_), undef, "Widget('$_'): the interpreter's own slot is no widget")
    for qw(_QV_RESULT_ _ErrorInfo_ _Fonts_ _CmdInfo_ _AssocData_ _When_Deleted_ _PendingErrors_);
is($frame->MainWindow, $main, 'MainWindow');
is($inner->Parent, $frame, 'Parent');
is($top->Parent, $main, 'a toplevel\'s parent is its logical one');
is($main->Parent, undef, 'the main window has none');

# ---- DefineBitmap ----
my @sizes = (
    ['3 bytes for 10x2', 10, 2, 3, 'Data wrong size for 10x2 bitmap'],
    ['5 bytes for 10x2', 10, 2, 5, 'Data wrong size for 10x2 bitmap'],
    ['a width of 0', 0, 2, 0, 'Bitmap size 0x2 is not positive'],
    ['a negative size whose rows would come out as one byte', -16, -1, 1, 'Bitmap size -16x-1 is not positive'],
    ['a size whose byte count does not fit an int', 2**31 - 1, 2**31 - 1, 1, qr/^Data wrong size for /],
);
for my $c (@sizes) {
    my ($name, $w, $h, $bytes, $want) = @$c;
    my $code = sub { $frame->DefineBitmap("bad-$w-$h", $w, $h, "\x55" x $bytes) };
    fails_with($code, $want, $name);
}
my $bits = pack('C*', 0x05, 0x00, 0x02, 0x00);
is_deeply([$frame->DefineBitmap('methods-bits', 10, 2, $bits)], [], '4 bytes for 10x2: defined');
substr($bits, 0, 4) = "\xff\xff\xff\xff";    # the script's own buffer changes; the bitmap keeps its bytes
my $win = Qv::Probe::widget_window($frame);
my ($bitmap) = Qv::Probe::bitmap_get(undef, $win, 'methods-bits');
my $WHITE = 0xffffff;
is_deeply([Qv::Probe::pixels($bitmap, 0, 0, 3, 2)], [$WHITE, 0, $WHITE, 0, $WHITE, 0],
          'the bitmap has the bytes given');
fails_with(sub { $frame->DefineBitmap('methods-bits', 10, 2, $bits) }, 'bitmap "methods-bits" is already defined',
   'a second definition croaks with the message');

done_testing;
