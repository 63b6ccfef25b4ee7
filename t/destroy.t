# The ends of windows as the built widgets and managers (frame, toplevel,
# place) live through them: a generated <Destroy> that must change nothing,
# a generic handler that claims the real DestroyNotify, a widget command
# deleted before its window, method calls on a destroyed widget, and
# windows destroyed from inside each binding that runs while they are
# mapped, configured, laid out and redrawn, and scroll and size commands
# that destroy their whole application before they fail.
use strict;
use warnings;
use Test::More;
use File::Temp;
use FindBin;
use lib "$FindBin::Bin/lib";
use QvTest qw(drain error_of);
use Qv;
use Qv::Bitmap;
use Qv::Canvas;
use Qv::Entry;
use Qv::HList;
use Qv::JuxGrid;
use Qv::Listbox;
use Qv::Text;
use Qv::TList;
use Qv::Xlib;
use Qv::Probe;

my $main = Qv::MainWindow->new(-width => 300, -height => 200);
drain();

# A frame placed in the main window with one placed child, both mapped.
my $serial = 0;
sub placed_pair {
    my $n = ++$serial;
    my $master = $main->Create('frame', ".m$n", -width => 60, -height => 40);
    my $slave = $main->Create('frame', ".m$n.s", -width => 10, -height => 10);
    $master->place(-x => 0, -y => 0);
    $slave->place(-x => 5, -y => 5);
    drain();
    return ($master, $slave);
}

subtest 'a generated <Destroy> changes nothing' => sub {
    my ($master, $slave) = placed_pair();
    $_->event('generate', '<Destroy>') for $slave, $master;
    drain();
    is_deeply([$master->place('slaves')], [$slave], 'the placer keeps the master and its slave');
    is(scalar(my @info = $slave->place('info')), 18, 'and the slave\'s options');
    is($master->cget('-width'), 60, 'the frame keeps its widget command');
    $slave->place(-x => 9);
    drain();
    is($slave->winfo('x'), 9, 'the slave is still arranged');
    $master->destroy;
    drain();
    ok(!grep({ $_ == $master } $main->place('slaves')), 'the real end then lets go of them');
};

subtest 'a generic handler claims the real DestroyNotify' => sub {
    my $claim = 0;
    my $ran = 0;
    Qv::CreateGenericHandler($main, sub { $claim && $Qv::event->Info('T') eq 'DestroyNotify' ? 1 : 0 });
    my ($master, $slave) = placed_pair();
    $slave->bind('<Destroy>', sub { $ran++ });
    my $top = $main->Create('toplevel', '.claimed');
    $claim = 1;
    $master->destroy;
    $top->destroy;
    $claim = 0;
    is($ran, 0, 'the claimed event reaches no binding');
    is(Qv::DoOneEvent(Qv::DONT_WAIT() | Qv::IDLE_EVENTS()), 0, 'but the toplevel still cancels its first map');
    ok(!grep({ $_ == $master } $main->place('slaves')), 'and the placer still lets go of the master');
    my $again = $main->Create('frame', '.again', -width => 5, -height => 5);
    $again->place(-x => 1, -y => 1);
    drain();
    is($again->winfo('ismapped'), 1, 'placing goes on afterwards');
    $again->destroy;
};

subtest 'the widget command deleted before the window' => sub {
    my ($master, $slave) = placed_pair();
    Qv::Probe::delete_widget($master);
    ok(!grep({ $_ == $master } $main->winfo('children')), 'the window goes with it, its child first');
    like(error_of(sub { $master->cget('-width') }), qr/is not a Qv object/, 'the widget is gone');
    like(error_of(sub { $slave->cget('-width') }), qr/is not a Qv object/, 'so is its child');
};

subtest 'another manager takes a slave whose <Unmap> binding destroys it' => sub {
    my ($master, $slave) = placed_pair();
    $slave->bind('<Unmap>', sub { $slave->destroy });
    $main->ManageGeometry($slave);
    drain();
    is_deeply([$master->place('slaves')], [], 'the placer let go of it');
    is_deeply([$master->winfo('children')], [], 'and it is gone');
    $master->destroy;
};

subtest 'a child\'s <Destroy> binding destroys the main window of an application with an image' => sub {
    my $app = Qv::MainWindow->new(-width => 40, -height => 30);
    Qv::image($app, 'create', 'bitmap', 'held', -data => "#define h_width 1\n#define h_height 1\nchar h[] = { 1 };");
    my $child = $app->Frame;
    my $ran = 0;
    $child->bind('<Destroy>', sub { $ran++; $app->destroy });
    $child->destroy;
    drain();
    is_deeply([$ran, Qv::winfo($main, 'exists')], [1, 1], 'the application ends with its image, the other goes on');
};

subtest 'a scroll or size command destroys its application, then fails' => sub {
    my @cases = (# type, option, the context line of the failure
        ['listbox', '-yscrollcommand', 'vertical scrolling command executed by listbox'],
        ['canvas', '-xscrollcommand', 'horizontal scrolling command executed by canvas'],
        ['entry', '-xscrollcommand', 'horizontal scrolling command executed by entry'],
        ['text', '-yscrollcommand', 'vertical scrolling command executed by text'],
        ['tlist', '-xscrollcommand', 'scrolling command executed by juxTList'],
        ['tlist', '-sizecmd', 'size command executed by juxTList'],
        ['hlist', '-yscrollcommand', 'scrolling command executed by juxHList'],
        ['hlist', '-sizecmd', 'size command executed by juxHList'],
        ['juxGrid', '-xscrollcommand', 'scrolling command executed by juxGrid'],
        ['juxGrid', '-sizecmd', 'size command executed by juxGrid'],
    );
    my @errors;
    no warnings 'redefine';
    local *Qv::Error = sub { my (undef, $message, @info) = @_; push @errors, [$message, grep { /executed/ } @info] };
    for my $case (@cases) {
        my ($type, $option, $context) = @$case;
        @errors = ();
        my $app = Qv::MainWindow->new(-width => 40, -height => 30);
        $app->Create($type, '.w', $option => sub { $app->destroy; die "after\n" })->pack;
        drain();
        is_deeply([\@errors, Qv::winfo($main, 'exists')], [[["after\n", "($context)"]], 1],
                  "$type $option: the failure is reported, the other application goes on");
    }
};

subtest 'making a window makes its parent first, whose owed <Configure> destroys the parent' => sub {
    my $kept;   # an event object to pass on
    $main->bind('<Enter>', sub { $kept = $Qv::event });
    Qv::event($main, 'generate', '<Enter>');
    $main->bind('<Enter>', '');
    my $gone = 'the window was destroyed while it was made';
    my @cases = (# name, what makes the child, its message (undef: any)
        ['the id of a child', sub { $_[0]->Frame->winfo('id') }, $gone],
        ['a listbox whose creation fails', sub { $_[0]->Listbox(-bogus => 1) }, undef],
        ['a temporary line on a child', sub { $_[0]->Frame->tmpLine(0, 0, 5, 5) }, $gone],
        ['the properties of a child', sub { Qv::property($_[0]->Frame, 'list') }, $gone],
        ['a grab of a child', sub { Qv::grab($_[0]->Frame, 'set') }, $gone],
        ['an event passed to a child', sub { Qv::Widget::PassEvent($_[0]->Frame, $kept) }, $gone],
        ['a colormap window of the main window', sub { Qv::wm($main, 'colormapwindows', [$_[0]->Frame->PathName]) },
         $gone],
    );
    for my $case (@cases) {
        my ($name, $make, $error) = @$case;
        my $unmapped = $main->Frame(-width => 20, -height => 20);
        my $parent = $unmapped->Frame;
        $parent->place(-x => 1, -y => 1, -width => 9, -height => 9);
        drain();
        my $ran = 0;
        $parent->bind('<Configure>', sub { $ran++; $parent->destroy });
        my $got = error_of(sub { $make->($parent) });
        defined $error ? is($got, $error, "$name: refused") : ok(defined $got, "$name: fails");
        is_deeply([$ran, [$unmapped->winfo('children')]], [1, []], "$name: the binding ran and the parent is gone");
        $unmapped->destroy;
    }
};

subtest 'a wm subcommand makes a toplevel whose owed <Configure> destroys it or the toplevel changed' => sub {
    my @cases = (# name, what the subcommand changes with the other, the windows the binding destroys
        ['frame', sub { my ($top, $other) = @_; Qv::wm($other, 'frame') }, ['other']],
        map({ my $sub = $_; ([$sub, sub { Qv::wm($_[0], $sub, $_[1]) }, ['other', 'top']]) } qw(transient group iconwindow)),
    );
    for my $case (@cases) {
        my ($name, $call, $victims) = @$case;
        for my $victim (@$victims) {
            my %w = (top => $main->Toplevel, other => $main->Toplevel);
            $w{other}->MoveResizeWindow(1, 1, 20, 20);   # no window yet: it owes a <Configure>
            $w{other}->bind('<Configure>', sub { $w{$victim}->destroy });
            is(error_of(sub { $call->($w{top}, $w{other}) }), 'the window was destroyed while it was made',
               "$name, the binding destroys $victim: refused");
            my %alive = map { ($_ => eval { Qv::winfo($w{$_}, 'exists') } ? 1 : 0) } keys %w;
            is_deeply(\%alive, { top => 1, other => 1, $victim => 0 }, "$name: $victim is gone");
            Qv::destroy($w{$_}) for grep { $alive{$_} } keys %w;
            drain();
        }
    }
};

subtest 'a widget with a cursor under the pointer dies holding a global grab' => sub {
    # the widget gives its cursor back as it dies, and its window, which
    # still names it, lets go of the grab after that: the pointer shown
    # then must not come from the freed cursor
    my (undef, $screenHeight) = Qv::Probe::pm_screen();
    for my $type (qw(frame label button)) {
        my $w = $main->Create($type, ".cursor$type", -cursor => 'watch', -width => 50, -height => 50);
        $w->place(-x => 10, -y => 10);
        drain();
        Qv::Probe::pm_pointer(Qv::winfo($w, 'rootx') + 5, $screenHeight - 1 - (Qv::winfo($w, 'rooty') + 5));
        drain();
        Qv::grab($w, 'set', '-global');
        $w->destroy;
        drain();
        is(Qv::grab($main, 'current'), undef, "$type: the grab went with it");
    }
};

subtest 'a child with no window yet is destroyed; making it for its DestroyNotify ends the application' => sub {
    for my $type (qw(label checkbutton)) {
        my $app = Qv::MainWindow->new(-width => 40, -height => 30);
        my $parent = $app->Label(-text => 'parent');
        drain();
        $parent->bind('<Configure>', sub { $app->destroy });
        my $child = $parent->Create($type, $parent->PathName . '.c');
        open(my $saved, '>&', \*STDERR) or die;
        my $file = File::Temp->new;
        open(STDERR, '>', $file->filename) or die;
        $child->destroy;
        drain();
        open(STDERR, '>&', $saved) or die;
        my $said = do { local $/; open(my $in, '<', $file->filename) or die; <$in> };
        is_deeply([Qv::winfo($main, 'exists'), $said], [1, ''],
                  "$type: the child's widget still hears of its end and gives back its font");
    }
};

subtest 'a scroll command that ends the application, before a size command' => sub {
    require Qv::TList;
    require Qv::JuxGrid;
    for my $type (qw(tlist juxGrid)) {
        my $app = Qv::MainWindow->new(-width => 100, -height => 80);
        my $w = $app->Create($type, '.w', -sizecmd => sub { });
        $w->configure(-yscrollcommand => sub { eval { $app->destroy } });
        $w->pack;
        drain();
        ok(!eval { Qv::winfo($app, 'exists') }, "$type: the scroll command ended the application");
        my $next = Qv::MainWindow->new;
        ok(Qv::winfo($next, 'exists'), "$type: the next application starts, its interpreter whole");
        $next->destroy;
    }
};

subtest 'a hierarchical list\'s header whose <Map> binding ends the application' => sub {
    require Qv::HList;
    my $app = Qv::MainWindow->new(-width => 100, -height => 80);
    drain();
    Qv::bind($app, '<Map>', sub { eval { $app->destroy } });
    my $h = $app->Create('hlist', '.h', -header => 1);
    Qv::bindtags($h, 'none');    # the list's own <Map> runs nothing: its header's does
    $h->pack;
    drain();
    ok(!eval { Qv::winfo($app, 'exists') }, 'the header\'s <Map> binding ended the application');
};

subtest 'a toplevel\'s <Map> binding destroys it or its application while its menubar is mapped' => sub {
    # how the first map comes: the idle map, or a raise before it
    my %map = (idle => sub { drain() }, raise => sub { Qv::raise($_[0]); drain() });
    for my $victim (qw(toplevel application)) {
        for my $how (sort keys %map) {
            my $app = Qv::MainWindow->new(-width => 100, -height => 80);
            drain();
            my $bar = $app->Create('menu', '.bar', -tearoff => 0);
            $bar->add('command', -label => 'One');
            my $top = $app->Create('toplevel', '.top', -menu => $bar);
            my $fired = 0;
            Qv::bind($top, '<Map>', sub { $fired++ or eval { ($victim eq 'toplevel' ? $top : $app)->destroy } });
            $map{$how}->($top);
            ok($fired, "$victim, $how: the binding ran");
            ok(!eval { Qv::winfo($top, 'exists') }, "$victim, $how: the toplevel is gone");
            is(!!eval { Qv::winfo($app, 'exists') }, $victim eq 'toplevel', "$victim, $how: the application lives on or not");
            eval { $app->destroy } if $victim eq 'toplevel';
            drain();
        }
    }
};

# A scalar whose FETCH destroys the widget in $Doomed::victim (once) and
# gives the text it was tied with.
package Doomed {
    our $victim;
    sub TIESCALAR { my ($class, $text) = @_; return bless \$text, $class }
    sub FETCH {
        my ($self) = @_;
        my $doomed = $victim;
        $victim = undef;
        $doomed->destroy if $doomed;
        return $$self;
    }
}

subtest 'a tied value whose FETCH destroys the widget or its application part-way through a configure' => sub {
    my $destroyed = 'the window was destroyed while it was configured';
    my $item = 'canvas destroyed while configuring an item';
    # what; a setup given the application, returning the call (given the
    # tied value as $_[0], never copied) and the victim (none: the
    # application); the tied text; the message
    my @cases = (
        ['a colour', sub { my $b = $_[0]->Create('button', '.b'); sub { $b->configure(-foreground => $_[0]) } },
         'red', $destroyed],
        ['a font', sub { my $b = $_[0]->Create('button', '.b'); sub { $b->configure(-font => $_[0]) } },
         'Helvetica 12', $destroyed],
        ['a text', sub { my $b = $_[0]->Create('button', '.b'); sub { $b->configure(-text => $_[0]) } }, 'hi',
         $destroyed],
        ['a bitmap', sub { my $b = $_[0]->Create('button', '.b'); sub { $b->configure(-bitmap => $_[0]) } },
         'error', $destroyed],
        ['a cursor, which may be none',
         sub { my $b = $_[0]->Create('button', '.b'); sub { $b->configure(-cursor => $_[0]) } }, 'watch', $destroyed],
        ['an option name', sub { my $b = $_[0]->Create('button', '.b'); sub { $b->configure($_[0] => 'x') } },
         '-text', $destroyed],
        ['the widget alone',
         sub { my $b = $_[0]->Create('button', '.b'); (sub { $b->configure(-foreground => $_[0]) }, $b) }, 'red',
         $destroyed],
        ['a button\'s creation', sub { my $app = shift; sub { Qv::button($app, '.b', -font => $_[0]) } },
         'Helvetica 12', $destroyed],
        ['a message', sub { my $m = $_[0]->Create('message', '.m'); sub { $m->configure(-text => $_[0]) } }, 'hi',
         $destroyed],
        ['a message\'s creation', sub { my $app = shift; sub { Qv::message($app, '.m', -font => $_[0]) } },
         'Helvetica 12', $destroyed],
        ['a frame\'s creation, a colour that may be none',
         sub { my $app = shift; sub { Qv::frame($app, '.f', -background => $_[0]) } }, 'red', $destroyed],
        ['a toplevel\'s creation, its menu', sub { my $app = shift; sub { Qv::toplevel($app, '.t', -menu => $_[0]) } },
         '', $destroyed],
        ['a frame\'s class, read before the window is made',
         sub { my $app = shift; sub { Qv::frame($app, '.f', -class => $_[0]) } }, 'Odd',
         "can't create window: parent has been destroyed"],
        ['a canvas item',
         sub { my $c = $_[0]->Create('canvas', '.c'); sub { $c->create('text', 10, 10, -fill => $_[0]) } }, 'red',
         $item],
        ['a canvas item\'s font',
         sub { my $c = $_[0]->Create('canvas', '.c'); sub { $c->create('text', 10, 10, -font => $_[0]) } },
         'Helvetica 12', $item],
    );
    for my $case (@cases) {
        my ($what, $setup, $text, $message) = @$case;
        my $app = Qv::MainWindow->new(-width => 100, -height => 80);
        drain();
        my ($call, $victim) = $setup->($app);
        tie my $value, 'Doomed', $text;
        local $Doomed::victim = $victim // $app;
        like(error_of(sub { $call->($value) }), qr/^\Q$message\E/, "$what: refused");
        is(!!eval { Qv::winfo($app, 'exists') }, !!$victim, "$what: the application lives on or not");
        eval { $app->destroy };
        drain();
    }
    my $next = Qv::MainWindow->new;
    tie my $cursor, 'Doomed', 'watch';
    my $b = $next->Create('button', '.b');
    $b->configure(-cursor => $cursor);
    is(Qv::cget($b, '-cursor'), 'watch', 'a tied value for an option that may be none is fetched');
    $next->destroy;
};

# A tied variable whose FETCH or STORE, or a binding, destroys the widget
# being made, its parent or its application before the creation returns.
{
    package Hooked;
    sub TIESCALAR { my ($class, $value, %hook) = @_; return bless {value => $value, %hook}, $class }
    sub FETCH { my $self = shift; my $h = delete $self->{fetch}; $h->() if $h; return $self->{value} }
    sub STORE { my ($self, $value) = @_; $self->{value} = $value; my $h = delete $self->{store}; $h->() if $h }
}
subtest 'a variable or a binding destroys the widget being made, its parent or its application' => sub {
    my $destroyed = 'the window was destroyed while it was configured';
    my $early = 'menu destroyed while it was being made';
    # what; the hook (fetch, store: the variable's, which starts with the
    # value; <Event>: a binding on all); the creation, given the parent, a
    # reference to the variable and the arming of the hook (called just
    # before the creation looked at); the victim (parent or app); the
    # message
    my $toplevel = sub { $_[0]->Create('menu', '.m'); $_[2]->(); $_[0]->Create('toplevel', '.f.w', -menu => '.m') };
    my $waited = sub {
        my $t = $_[0]->Create('toplevel', '.f.t', -menu => '.f.t.m');
        drain();
        $_[2]->();
        $t->Create('menu', '.f.t.m', -type => 'menubar');
    };
    my @cases = (
        ['a checkbutton setting its variable', 'store', undef,
         sub { $_[2]->(); $_[0]->Create('checkbutton', '.f.w', -variable => $_[1]) }, 'parent', $destroyed],
        ['a checkbutton reading its variable', 'fetch', 'on',
         sub { $_[2]->(); $_[0]->Create('checkbutton', '.f.w', -variable => $_[1], -text => 'x') }, 'parent',
         $destroyed],
        ['a radiobutton reading its variable', 'fetch', 'x',
         sub { $_[2]->(); $_[0]->Create('radiobutton', '.f.w', -variable => $_[1], -value => 'x') }, 'parent',
         $destroyed],
        ['a label reading its text variable', 'fetch', 'x',
         sub { $_[2]->(); $_[0]->Create('label', '.f.w', -textvariable => $_[1]) }, 'parent', $destroyed],
        ['a label setting its text variable', 'store', undef,
         sub { $_[2]->(); $_[0]->Create('label', '.f.w', -textvariable => $_[1], -text => 'y') }, 'app', $destroyed],
        ['a message reading its text variable', 'fetch', 'x',
         sub { $_[2]->(); $_[0]->Create('message', '.f.w', -textvariable => $_[1]) }, 'parent', $destroyed],
        ['a message setting its text variable', 'store', undef,
         sub { $_[2]->(); $_[0]->Create('message', '.f.w', -textvariable => $_[1]) }, 'app', $destroyed],
        ['a toplevel with a menubar, the application', '<Configure>', undef, $toplevel, 'app', $destroyed],
        ['a toplevel with a menubar, its parent', '<Configure>', undef, $toplevel, 'parent', $destroyed],
        ['a menubar a toplevel waits for, the toplevel', '<Configure>', undef, $waited, 'parent', $early],
        ['a menubar a toplevel waits for, the application', '<Map>', undef, $waited, 'app', $early],
    );
    for my $case (@cases) {
        my ($what, $hook, $start, $make, $victim, $message) = @$case;
        my $app = Qv::MainWindow->new(-width => 100, -height => 80);
        my $parent = $app->Create('frame', '.f');
        drain();
        my $armed = 0;
        my $kill = sub {
            return unless $armed;
            $armed = 0;
            ($victim eq 'app' ? $app : $parent)->destroy;
        };
        my $binding = $hook =~ /^</;
        tie my $value, 'Hooked', $start, ($binding ? () : ($hook => $kill));
        Qv::bind($app, 'all', $hook, $kill) if $binding;
        my $error = error_of(sub { $make->($parent, \$value, sub { $armed = 1 }) });
        untie $value;
        like($error // '', qr/^\Q$message\E/, "$what: refused");
        is($armed, 0, "$what: the hook ran");
        drain();
        my $alive = eval { Qv::winfo($app, 'exists') } ? 1 : 0;
        is($alive, $victim eq 'app' ? 0 : 1, "$what: the application lives on or not");
        next unless $alive;
        ok(eval { $app->Create('button', '.after', -text => 'x'); drain(); 1 }, "$what: the application works");
        $app->destroy;
    }
};

subtest 'methods on a destroyed widget' => sub {
    my $gone = $main->Create('frame', '.gone');
    $gone->destroy;
    my $file = File::Temp->new;
    open my $saved, '>&', \*STDERR or die "dup: $!";
    open STDERR, '>', $file->filename or die "redirect: $!";
    my @errors = map { my ($method, @args) = @$_; error_of(sub { $gone->$method(@args) }) }
        [place => -x => 1], [bind => '<1>', sub { }], ['bindtags'], ['raise'], ['destroy'], ['update'],
        [event => 'generate', '<1>'], ['focus'];
    open STDERR, '>&', $saved or die "restore: $!";
    is_deeply(\@errors, [('.gone has been deleted') x @errors], 'croak that it has been deleted');
    is(-s $file->filename, 0, 'and print nothing');
};

# Windows destroyed from inside a binding of the window named first, on the
# event named second, in the window named third: the widget itself ('self'),
# its master ('master'), or the other slave of its master ('sibling').  The
# binding runs when the window is first mapped and laid out, or, with a
# trigger, when the trigger acts on the settled windows.  The survivors must
# still be there and work.
my %trigger = (
    forget    => sub { $_[0]{master}->place('forget') },
    configure => sub { $_[0]{self}->configure(-borderwidth => 2, -width => 12) },
);
my @cases = (
    ['toplevel', 'Configure', 'self', 'its first map sizes it'],
    ['toplevel', 'Map',       'self', 'its first map'],
    ['toplevel', 'Expose',    'self', 'its first redraw'],
    ['slave',    'Configure', 'self', 'the placer moves it'],
    ['slave',    'Map',       'self', 'the placer maps it'],
    ['slave',    'Expose',    'self', 'its first redraw'],
    ['slave',    'Configure', 'master', 'the placer moves it'],
    ['slave',    'Configure', 'sibling', 'the placer moves it'],
    ['slave',    'Map',       'sibling', 'the placer maps it'],
    ['slave',    'Unmap',     'master', 'its master is unmapped', 'forget'],
    ['slave',    'Unmap',     'sibling', 'its master is unmapped', 'forget'],
    ['slave',    'Configure', 'self', 'its border is configured', 'configure'],
    ['slave',    'Configure', 'master', 'its border is configured', 'configure'],
);
for my $case (@cases) {
    my ($kind, $event, $victim, $when, $trigger) = @$case;
    my $n = ++$serial;
    my %w;
    if ($kind eq 'toplevel') {
        $w{self} = $main->Create('toplevel', ".t$n");
    } else {
        $w{master} = $main->Create('frame', ".c$n", -width => 80, -height => 40);
        $w{master}->place(-x => 0, -y => 0);
        drain();
        $w{sibling} = $main->Create('frame', ".c$n.a", -width => 10, -height => 10);
        $w{self} = $main->Create('frame', ".c$n.b", -width => 10, -height => 10);
        $w{$_}->place(-x => 20, -y => 5) for qw(sibling self);
    }
    my $done = 0;
    drain() if $trigger;
    $w{self}->bind("<$event>", sub { $w{$victim}->destroy unless $done++ });
    $trigger{$trigger}->(\%w) if $trigger;
    drain();
    my $name = "$kind destroys its $victim on <$event> when $when";
    ok($done >= 1, "$name: the binding ran");
    if ($kind eq 'slave' && $victim ne 'master') {
        my @left = grep { $_ ne $victim } qw(self sibling);
        is_deeply([$w{master}->place('slaves')], [map { $w{$_} } @left], "$name: the placer holds the rest");
        $w{$_}->place(-x => 3) for @left;
        $w{master}->place(-x => 0, -y => 0);
        drain();
        is($w{$left[0]}->winfo('x'), 3, "$name: and arranges them");
        $w{master}->destroy;
    } elsif ($kind eq 'slave') {
        ok(!grep({ $_ == $w{master} } $main->place('slaves')), "$name: the placer forgot the master");
    }
    drain();
}

done_testing();
