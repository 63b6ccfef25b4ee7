# Main windows, frames and toplevels as scripts make them: the main window
# through Qv::MainWindow::Create and Qv::MainWindow->new, its options read
# and changed, child frames and toplevels from the creation commands, the
# first map at idle time, the pixels each one paints, the options fixed at
# creation, the end of a toplevel before it was mapped, and the messages of
# bad creation and configure calls.
use strict;
use warnings;
use Test::More;
use FindBin;
use lib "$FindBin::Bin/lib";
use QvTest qw(drain error_of);
use Qv;
use Qv::Probe;

sub win_of { Qv::Probe::widget_window($_[0]) }
sub info { Qv::Probe::info(win_of($_[0])) }
sub pel { my ($w, $x, $y) = @_; Qv::Probe::pm_pel(win_of($w), $x, $y) }

use constant { MAPPED => 0x1, TOP_LEVEL => 0x2 };

my $count = Qv::MainWindow->Count;

# ---- making the main window ----
my $plain = Qv::MainWindow::Create('Qv::MainWindow', 'plain', -width => 70);
ok(ref $plain && win_of($plain), 'Create returns a widget with a window');
is(info($plain)->{path}, '.', 'its path is "."');
is(info($plain)->{name}, 'plain', 'named by the application name');
is(info($plain)->{class}, 'Toplevel', 'class Toplevel by default');
ok(info($plain)->{flags} & TOP_LEVEL, 'a top-level window');
is(Qv::MainWindow->Count, $count + 1, 'one more main window');
{
    no warnings 'once';
    is($Qv::version, $Qv::VERSION, '$Qv::version set');
    is($Qv::patchLevel, $Qv::VERSION, '$Qv::patchLevel set');
}

my $main = Qv::MainWindow->new(-class => 'Demo', -background => '#ff0000', -width => 60, -height => 50);
isa_ok($main, 'Qv::Widget', 'the wrapper result');
is(info($main)->{path}, '.', 'the wrapper makes "." of its own application');
is(info($main)->{class}, 'Demo', '-class names the class');
isnt(win_of($main), win_of($plain), 'a second application, a second window');

# ---- options of the main window ----
is($main->cget('-background'), '#ff0000', 'cget -background');
is($main->cget('-bg'), '#ff0000', 'cget through the synonym -bg');
is($main->cget('-width'), 60, 'cget -width');
is($main->cget('-class'), 'Demo', 'cget -class');
$main->configure(-height => 40, -bg => '#ff0000');
is($main->cget('-height'), 40, 'configure -height');
is_deeply([$main->configure('-width')], ['-width', 'width', 'Width', 0, 60], 'configure of one option describes it');
my @rows = $main->configure;
ok((grep { $_->[0] eq '-menu' } @rows) && !(grep { $_->[0] eq '-bogus' } @rows), 'configure lists the toplevel rows');
is_deeply([@{info($main)}{qw(req_width req_height)}], [60, 40], '-width and -height are requested');
$main->configure(-highlightthickness => -4, -borderwidth => 3);
is($main->cget('-highlightthickness'), 0, 'a negative highlight thickness becomes 0');
is(info($main)->{internal_border}, 3, 'internal border from border width and highlight');
$main->configure(-borderwidth => 0);

# ---- children ----
my $frame = $main->Create('frame', '.f', -background => '#0000ff', -width => 20, -height => 10);
isa_ok($frame, 'Qv::Frame', 'frame');
is(info($frame)->{path}, '.f', 'the frame has its path');
is(info($frame)->{class}, 'Frame', 'class Frame');
is_deeply([@{info($frame)}{qw(req_width req_height)}], [20, 10], 'the frame asks for its size');
my $bare = $main->Create('frame', '.bare', -background => undef);
is_deeply([@{info($bare)}{qw(req_width req_height)}], [1, 1], 'no size asked without -width and -height');
ok(!defined $bare->cget('-background'), 'no background');
my $top = $main->Create('toplevel', '.t', -background => '#00ff00');
ok(info($top)->{flags} & TOP_LEVEL, 'the toplevel is a top-level window');
is_deeply([@{info($top)}{qw(req_width req_height)}], [200, 200], 'a toplevel asks for 200 x 200');
ok(!(info($top)->{flags} & MAPPED), 'not mapped before idle time');

# ---- mapping and pixels ----
Qv::Probe::win_op(win_of($frame), 'moveresize', 5, 5, 20, 10);
Qv::Probe::win_op(win_of($frame), 'map');
drain();
ok(info($main)->{flags} & MAPPED, 'the main window is mapped at idle time');
is_deeply([@{info($main)}{qw(width height)}], [60, 40], 'at the size it asked for');
# framed in creation order at the suggested positions, which cascade by 24
# pixels: the second frame's bottom at PM y 168, its client 4 in and 24 down
is_deeply([@{info($main)}{qw(x y)}], [24 + 4, 768 - 168 - (40 + 28) + 24], 'framed: the client on the screen');
ok(info($top)->{flags} & MAPPED, 'so is the toplevel');
SKIP: {
    skip 'pixels here are 0x00RRGGBB colours: a TrueColor screen only', 8
        unless Qv::Probe::display_info(win_of($main))->{class} == 4;
    my @pixels = (
        [$main, 1, 1, 0xff0000, 'the main window shows its background'],
        [$main, 55, 35, 0xff0000, 'to its far corner'],
        [$frame, 1, 1, 0x0000ff, 'the child frame shows its own'],
        [$top, 100, 100, 0x00ff00, 'the toplevel shows its own'],
    );
    is(sprintf('%06x', pel(@$_[0 .. 2])), sprintf('%06x', $_->[3]), $_->[4]) for @pixels;
    $frame->configure(-background => '#ffff00');
    drain();
    is(sprintf('%06x', pel($frame, 1, 1)), 'ffff00', 'a new background is drawn at idle time');
    $frame->configure(-relief => 'raised', -borderwidth => 3, -background => '#808080');
    drain();
    isnt(pel($frame, 0, 0), pel($frame, 10, 5), 'a raised border differs from the inside');
    $main->configure(-highlightthickness => 2, -highlightbackground => '#00ffff');
    drain();
    is(sprintf('%06x', pel($main, 0, 0)), '00ffff', 'the focus ring in the highlight background');
    is(sprintf('%06x', pel($main, 5, 5)), 'ff0000', 'the background inside it');
    $main->configure(-highlightthickness => 0);
}

# ---- the end of a toplevel before its first map ----
drain();
my $early = $main->Create('toplevel', '.early');
Qv::Probe::win_op(win_of($early), 'destroy');
is(Qv::DoOneEvent(Qv::DONT_WAIT() | Qv::IDLE_EVENTS()), 0, 'a toplevel destroyed before its first map has it no longer queued');
like(error_of(sub { $early->cget('-width') }), qr/is not a Qv object/, 'its widget command is gone');

my $gone = Qv::MainWindow->new();
my $gone_child = $gone->Create('frame', '.c');
my $before = Qv::MainWindow->Count;
Qv::Probe::win_op(win_of($gone), 'destroy');
drain();
is(Qv::MainWindow->Count, $before - 1, 'destroying a main window ends its application');
like(error_of(sub { $gone_child->cget('-width') }), qr/is not a Qv object/, 'and the commands of its children');

# ---- options fixed at creation ----
my $special = $main->Create('toplevel', '.special', -cl => 'Special');
is(info($special)->{class}, 'Special', '-cl means -class');
like(error_of(sub { $main->Create('toplevel', '.cm', -c => 'nosuch') }), qr/^bad window path name "nosuch"/,
    '-c means -colormap');
for my $command ('toplevel', 'frame') {
    # -c is -colormap to the creation scan but ambiguous to the option table: refused, never the class
    is(error_of(sub { $main->Create($command, '.cn', -c => 'new') }), "Bad option `-c'", "$command: -c new is refused");
    is_deeply([Qv::Probe::call_cmd(win_of($main), 'winfo', 'exists', '.cn')], [0, 0], "$command: and no window is left");
}
$frame->configure(-colormap => 'new', -visual => 'default');
is($frame->cget('-colormap'), 'new', 'a frame stores -colormap');
my @refused = (
    [$top, [-visual => 'default'], '-visual'],
    [$top, [-screen => ':0'], '-screen'],
    [$top, [-use => '0x1'], '-use'],
    [$top, [-colormap => 'new'], '-colormap'],
    [$top, [-class => 'X'], '-class'],
    [$frame, [-class => 'X'], '-class'],
    [$frame, [-cont => 1], '-cont'],
    [$frame, [-background => '-cla'], '-cla'],
);
for my $case (@refused) {
    my ($widget, $args, $word) = @$case;
    is(error_of(sub { $widget->configure(@$args) }), "can't modify $word option after widget is created",
        "configure refuses $word on " . info($widget)->{path});
}

# ---- sizes past the coordinate range ----
my $sized = $main->Create('frame', '.sized');
my @sizes = (# option, value, what cget then gives
    [-width => 2**31 - 1, 32767], [-height => 2**31 - 1, 32767], [-width => -2**31, -32768],
    [-borderwidth => 2**31 - 1, 32767], [-borderwidth => -2**31, -32768], [-highlightthickness => 2**31 - 1, 32767],
    [-highlightthickness => -5, 0],
);
for my $case (@sizes) {
    my ($option, $value, $want) = @$case;
    $sized->configure($option => $value);
    is($sized->cget($option), $want, "$option $value is clamped where it is read");
}
$sized->configure(-width => 10, -height => 2**31 - 1, -borderwidth => 2**31 - 1, -highlightthickness => 2**31 - 1);
is_deeply([@{ info($sized) }{qw(req_height internal_border)}], [32767, 32767],
          'the request and the internal border (border and ring together) stay in the range');

# ---- a configure that fails part-way ----
my $red = info($main->Create('frame', '.red', -background => '#ff0000'))->{background_pixel};
$sized->configure(-background => '#00ff00', -borderwidth => 0, -highlightthickness => 0);
is(error_of(sub { $sized->configure(-background => '#ff0000', -borderwidth => 3, -relief => 'wavy') }),
   'bad relief type "wavy": must be flat, groove, raised, ridge, solid, or sunken', 'a bad relief after two options');
is_deeply([@{ info($sized) }{qw(background_pixel internal_border)}], [$red, 3],
          'the window takes the background and border the record now holds');

# ---- a failed creation whose <Destroy> binding destroys the parent ----
my @doomed = (# options, message
    [[-relief => 'wavy'], 'bad relief type "wavy": must be flat, groove, raised, ridge, solid, or sunken'],
    [[-width => 'wide'], 'bad screen distance "wide"'],
    [[-bogus => 1], 'Bad option `-bogus\''],
    [[-colormap => 'nosuch'], 'bad window path name "nosuch"'],
);
for my $case (@doomed) {
    my ($options, $message) = @$case;
    my $top = $main->Create('toplevel', '.doomed');
    my $parent = $top->Frame;
    Qv::bind($top, '<Destroy>', sub { eval { $parent->destroy } });
    is(error_of(sub { $parent->Frame(@$options) }), $message, "@$options: the message survives the binding");
    ok(!eval { Qv::winfo($parent, 'exists') }, '... which destroyed the parent');
    $top->destroy;
}

# ---- messages of bad calls ----
my $apps = Qv::MainWindow->Count;
my @errors = (
    [sub { Qv::MainWindow::Create('Qv::MainWindow') }, 'wrong # args: should be "Qv::MainWindow pathName ?options?"'],
    [sub { Qv::MainWindow->new(-bogus => 1) }, 'Bad option `-bogus\''],
    [sub { Qv::MainWindow->new(-background => 'nosuch') }, 'unknown color name "nosuch"'],
    [sub { Qv::MainWindow->new(-width) }, 'value for "-width" missing'],
    [sub { Qv::MainWindow->new(-relief => 'wavy') },
     'bad relief type "wavy": must be flat, groove, raised, ridge, solid, or sunken'],
    # -use is tried first, and cannot be served on this platform
    [sub { Qv::MainWindow->new(-container => 1, -use => '0x1') }, 'couldn\'t create child of window "0x1"'],
    [sub { $main->frame() }, 'wrong # args: should be "frame pathName ?options?"'],
    [sub { $main->frame('.nope.f') }, 'bad window path name ".nope"'],
    [sub { $main->frame('.g', -menu => 'x') }, 'Bad option `-menu\''],
    [sub { $main->frame('.g', -width => 'wide') }, 'bad screen distance "wide"'],
    [sub { Qv::cget($main) }, 'wrong # args: should be ". cget option"'],
    [sub { $main->cget('-nope') }, 'unknown option "-nope"'],
);
for my $case (@errors) {
    my ($code, $message) = @$case;
    is(error_of($code), $message, $message);
}
is(Qv::MainWindow->Count, $apps, 'failed creations leave no main window');
ok($main->Create('frame', '.g'), 'nor a child window under the failed path');

done_testing;
