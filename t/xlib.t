# Qv::Xlib: display and screen values, GCs from named values, lines and
# rectangles at exact pixels of a frame, the temporary line's flag forms,
# and the messages for wrong arguments as one table.
use strict;
use warnings;
use Test::More;
use FindBin;
use lib "$FindBin::Bin/lib";
use QvTest qw(drain fails_with);
use Qv;
use Qv::Xlib;
use Qv::Probe;

my $main = Qv::MainWindow->new(-width => 120, -height => 80);
my $frame = $main->Frame(-width => 60, -height => 40, -background => '#ffffff');
$frame->place(-x => 10, -y => 10);
drain();
my ($d, $s, $win) = ($frame->Display, $frame->Screen, $frame->WindowId);

sub grab {
    my ($w) = @_;
    my ($width, $height) = ($w->winfo('width'), $w->winfo('height'));
    my @p = Qv::Probe::pixels(Qv::Probe::info(Qv::Probe::widget_window($w))->{id}, 0, 0, $width, $height);
    return sub { my ($x, $y) = @_; $p[$y * $width + $x] };
}

subtest 'display and screen' => sub {
    is_deeply([$s->WidthOfScreen, $s->HeightOfScreen, $s->WidthMMOfScreen, $s->HeightMMOfScreen], [1024, 768, 361, 270],
              'the screen\'s size in pixels and millimetres');
    is_deeply([$s->BlackPixelOfScreen, $s->WhitePixelOfScreen], [0, 0xffffff], 'black and white');
    is_deeply([$d->DisplayString, $d->DefaultScreen, $d->XSync, $d->XFlush], ['PM:0', 0, 0, 0], 'display values');
    is(ref $d->RootWindow, 'Window', 'the root window');
    is(${ $d->ScreenOfDisplay }, $$s, 'the screen of the display is the widget\'s');
    is(ref $d->XLoadFont('fixed'), 'Font', 'XLoadFont gives a Font ...');
    is(${ $d->XLoadFont('fixed') }, 0, '... holding 0');
    is_deeply([$d->XListFonts('*', 10)], [], 'XListFonts lists nothing');
    my ($root, $parent) = (1, 2);
    is_deeply([$d->XQueryTree($win, $root, $parent)], [], 'XQueryTree knows no tree here');
    is_deeply([$root, $parent], [1, 2], '... and leaves its outputs alone');
    is(ref $s->DefaultGCOfScreen, 'GC', 'the screen has a default GC');
};

subtest 'drawing' => sub {
    my $black = GC->new($d, $win, Foreground => 0, LineWidth => 0);
    $d->XDrawLine($win, $black, 2, 3, 20, 3);
    $d->XDrawRectangle($win, $black, 30, 10, 5, 4);
    my $at = grab($frame);
    is_deeply([map { $at->(@$_) } [2, 3], [20, 3], [21, 3], [2, 2]], [0, 0, 0xffffff, 0xffffff],
              'a line from its first to its last pixel');
    is_deeply([map { $at->(@$_) } [30, 10], [35, 14], [32, 12], [36, 10]], [0, 0, 0xffffff, 0xffffff],
              'a rectangle\'s outline, one pixel more than its size');
    # corners past the int range: computed wide and clamped, the sides that
    # show are where they belong
    $d->XDrawRectangle($win, $black, -2**31, 20, 2**31 + 45, 4);
    $d->XDrawRectangle($win, $d->DefaultGC(0), 50, 2**31, 86, 3);
    $at = grab($frame);
    is_deeply([map { $at->(@$_) } [45, 22], [10, 20], [10, 24], [10, 22], [46, 22]], [0, 0, 0, 0xffffff, 0xffffff],
              'a rectangle from far left of the int range: its right side, top and bottom');
    # numbers past the int range are clamped, not wrapped onto the window
    $d->XDrawLine($win, $black, 2**32 + 2, 6, 2**32 + 20, 6);
    $d->XDrawRectangle($win, $black, 2**32 + 40, 2**32 + 30, 5, 4);
    $frame->tmpLine(2**32 + 2, 7, 2**32 + 20, 7, 1);
    $at = grab($frame);
    is_deeply([map { $at->(@$_) } [10, 6], [40, 30], [10, 7]], [0xffffff, 0xffffff, 0xffffff],
              'a line, a rectangle and a temporary line at 2**32 and more draw nothing at the wrapped place');
    GC::Foreground($d, $black, 0x0000ff);
    $d->XDrawLine($win, $black, 2, 20, 10, 20);
    is(grab($frame)->(5, 20), 0x0000ff, 'GC::Foreground changes the colour');
    package My::GC { our @ISA = ('GC') }
    is(ref My::GC->new($d, $win), 'GC', 'a subclass still makes a GC');
};

subtest 'the temporary line' => sub {
    $frame->tmpLine(0, 30, 40, 30, 1);
    is(grab($frame)->(20, 30), 0, 'flag 1: black');
    $frame->tmpLine(0, 30, 40, 30, 0);
    is(grab($frame)->(20, 30), 0xffffff, 'flag 0: white');
    $frame->tmpLine(0, 30, 40, 30, 2);
    my $once = grab($frame)->(20, 30);
    isnt($once, 0xffffff, 'flag 2: exclusive-or changes the pixels ...');
    $frame->tmpLine(0, 30, 40, 30, 2);
    is(grab($frame)->(20, 30), 0xffffff, '... and drawing it again restores them');
    # on the root the line shows over the windows, as a rubber band must
    my ($rootX, $rootY) = ($frame->winfo('rootx'), $frame->winfo('rooty') + 35);
    $frame->tmpLine(0, 35, 600, 35, 5);
    is(Qv::Probe::pm_desktop_pel(500, 767 - $rootY), 0, 'flag 4: on the screen at the window\'s root coordinates');
    is(Qv::Probe::pm_desktop_pel($rootX + 20, 767 - $rootY), 0, '... and over the window');
    my $shown = Qv::Probe::pm_desktop_pel($rootX + 20, 766 - $rootY);
    $frame->tmpLine(0, 36, 600, 36, 6);
    isnt(Qv::Probe::pm_desktop_pel($rootX + 20, 766 - $rootY), $shown, 'flag 6: exclusive-or over the window ...');
    $frame->tmpLine(0, 36, 600, 36, 6);
    is(Qv::Probe::pm_desktop_pel($rootX + 20, 766 - $rootY), $shown, '... and again restores the screen');
};

subtest 'messages' => sub {
    package My::Display { our @ISA = ('DisplayPtr') }
    package My::Window { our @ISA = ('Window') }
    my $derived = bless \(my $x = $$d), 'My::Display';
    is($derived->DefaultScreen, 0, 'a DisplayPtr of a derived class is taken');
    my $fake = bless \(my $y = 12345), 'DisplayPtr';
    my $foreign = bless \(my $z = $$win), 'My::Window';
    my $gc = GC->new($d, $win);
    my @cases = (
        [sub { ScreenPtr::WidthOfScreen() }, 'Usage: ScreenPtr::WidthOfScreen(s)'],
        [sub { DisplayPtr::XSync() }, 'Usage: DisplayPtr::XSync(dpy,discard = False)'],
        [sub { DisplayPtr::XDrawLine($d) }, 'Usage: DisplayPtr::XDrawLine(dpy,win,gc,x1,y1,x2,y2)'],
        [sub { DisplayPtr::RootWindow() }, 'Usage: DisplayPtr::RootWindow(dpy,scr = DefaultScreen(dpy))'],
        [sub { DisplayPtr::XQueryTree($d) }, 'Usage: DisplayPtr::XQueryTree(dpy,w,root = NULL,parent = NULL)'],
        [sub { GC::new('GC', $d) }, 'Usage: GC::new(CLASS, dpy,win,...)'],
        [sub { GC::Foreground($d, $gc) }, 'Usage: GC::Foreground(dpy,gc,val)'],
        [sub { Qv::Widget::tmpLine($frame, 1, 2) }, 'Usage: Qv::Widget::tmpLine(win,x1,y1,x2,y2,onroot = 0)'],
        [sub { ScreenPtr::WidthOfScreen($d) }, 's is not of type ScreenPtr'],
        [sub { DisplayPtr::DefaultScreen($s) }, 'dpy is not of type DisplayPtr'],
        [sub { DisplayPtr::DefaultScreen($fake) }, 'dpy is not of type DisplayPtr'],
        [sub { $d->XDrawLine($foreign, $gc, 0, 0, 1, 1) }, 'win is not of type Window'],
        [sub { $d->XQueryTree($d) }, 'w is not of type Window'],
        [sub { $d->XDrawLine($win, $d, 0, 0, 1, 1) }, 'gc is not of type GC'],
        [sub { $d->XDrawLine($win, bless(\(my $g = 99), 'GC'), 0, 0, 1, 1) }, 'gc is not of type GC'],
        [sub { GC->new($d, $win, foreground => 1) }, 'Setting GC foreground not implemented'],
        [sub { GC->new($d, $win, Foreground => 1, 'LineWidth') }, 'No value for LineWidth'],
        [sub { GC->new($d, $win, Tile => 5) }, 'Not of type Pixmap'],
        [sub { $d->DefaultGC(7) }, 'bad screen number 7'],
    );
    fails_with(@$_, $_->[1]) for @cases;
};

# A scalar whose FETCH runs $Doomed::act once, then gives its value.
package Doomed {
    our $act;
    sub TIESCALAR { my ($class, $value) = @_; return bless \$value, $class }
    sub FETCH { my $run = $act; $act = undef; $run->() if $run; return ${ $_[0] } }
}

subtest 'a tied argument whose reading ends the application' => sub {
    # the call given its arguments; the arguments (each in turn the tied one,
    # past the display, window, GC and frame the setup gives); the message, if
    # any
    my $gone = 'win is not of type Window';
    my @cases = (
        ['XDrawLine', sub { my ($d, $w, $gc, $f, @a) = @_; DisplayPtr::XDrawLine($d, $w, $gc, @a) }, [2, 3, 20, 3], $gone],
        ['XDrawRectangle', sub { my ($d, $w, $gc, $f, @a) = @_; DisplayPtr::XDrawRectangle($d, $w, $gc, @a) }, [2, 3, 9, 9],
         $gone],
        ['tmpLine', sub { my ($d, $w, $gc, $f, @a) = @_; Qv::Widget::tmpLine($f, @a) }, [2, 3, 20, 3, 2],
         '.f is not a Qv object'],
        ['GC::new', sub { my ($d, $w, $gc, $f, @a) = @_; GC->new($d, $w, @a) }, ['Foreground', 5, 'LineWidth', 3], $gone],
        ['GC::Foreground (the display and its GCs stay)', sub { my ($d, $w, $gc, $f, @a) = @_; GC::Foreground($d, $gc, @a) },
         [5], undef],
    );
    for my $case (@cases) {
        my ($what, $call, $args, $message) = @$case;
        for my $at (0 .. $#$args) {
            my $app = Qv::MainWindow->new;
            my $f = $app->Frame(-width => 30, -height => 30);
            $f->pack;
            drain();
            my ($display, $window) = ($f->Display, $f->WindowId);
            my $gc = GC->new($display, $window, Foreground => 1);
            my @before = @$args[0 .. $at - 1];
            my @after = @$args[$at + 1 .. $#$args];
            tie my $value, 'Doomed', $args->[$at];
            local $Doomed::act = sub { $app->destroy };
            my $error = QvTest::error_of(sub { $call->($display, $window, $gc, $f, @before, $value, @after) });
            is($error && substr($error, 0, length($message // '')), $message,
               "$what, argument $at: refused once the application went, or drawn");
            eval { $app->destroy };
            drain();
        }
    }
};

done_testing();
