# Geometry requests that settle: a widget that works out its size again on
# every resize, with a manager inside it propagating another size, a
# master whose slaves ask for sizes that do not add up in an int, a
# maintained slave past the coordinate range, two windows each kept
# relative to the other, and a scrollbar toplevel whose packer or grid
# asks for another size than its own.  Each script runs in a child
# process under an alarm, so that a loop that never settles fails the test
# instead of hanging the suite; its last update must take well under a
# second.
use strict;
use warnings;
use Test::More;
use FindBin;
use lib "$FindBin::Bin/lib";
use POSIX ();
use Time::HiRes ();
use Qv;
use Qv::Entry;
use Qv::JuxGrid;
use Qv::Canvas;
use Qv::Listbox;
use Qv::Menubutton;
use Qv::Scale;
use Qv::Scrollbar;

# The event loop between steps, as a script's own turns would run it.
sub turn { my $n = 0; $n++ while $n < 50 && Qv::DoOneEvent(Qv::DONT_WAIT()) }

# Runs the steps in a child with a fresh main window (a turn after each),
# then one update; the child ends 0 when that update took under a second
# and $check (when given) holds after it, 3 when the update was slow, 4
# when the check failed, and the alarm kills it when the loop never
# returns.
sub settles {
    my ($steps, $check) = @_;
    my $pid = fork // die "fork: $!";
    if ($pid == 0) {
        alarm 5;
        my $mw = Qv::MainWindow->new(-width => 200, -height => 150);
        my %w = ('.' => $mw);
        for my $step (@$steps) {
            eval { $step->($mw, \%w); 1 };   # a failing call is part of some cases
            turn();
        }
        my $t = Time::HiRes::time();
        Qv::update($mw);
        POSIX::_exit(3) if Time::HiRes::time() - $t >= 1;
        POSIX::_exit($check && !$check->(\%w) ? 4 : 0);
    }
    waitpid($pid, 0);
    return $?;
}

sub make {
    my ($parent, $class, $path, @options) = @_;
    return sub { my ($mw, $w) = @_; $w->{$path} = $w->{$parent}->Create($class, $path, @options) };
}
sub manage {
    my ($how, $path, @options) = @_;
    return sub {
        my ($mw, $w) = @_;
        no strict 'refs';
        &{"Qv::$how"}($w->{$path}, map { ref $_ eq 'SCALAR' ? $w->{$$_} : $_ } @options);
    };
}
sub set {
    my ($path, @options) = @_;
    return sub { my ($mw, $w) = @_; $w->{$path}->configure(@options) };
}

my @cases = (
    ['a juxGrid placed in a placed button, with a scale packed in it',
     make('.', 'button', '.b'), make('.b', 'juxGrid', '.b.g'), manage('place', '.b.g', -bogus => 1),
     manage('place', '.b', -x => 17, -y => 42, -relwidth => 0.5, -relheight => 0.3),
     make('.b.g', 'scale', '.b.g.s'), manage('pack', '.b.g.s', -side => 'right', -fill => 'y')],
    ['a canvas packed in a juxGrid of a gridded frame',
     make('.', 'canvas', '.c'), make('.', 'frame', '.f'), make('.f', 'juxGrid', '.f.g'),
     manage('pack', '.c', -side => 'bottom', -fill => 'both', -in => \'.f.g'), manage('grid', '.f'),
     manage('place', '.f.g', -bogus => 1), set('.f.g', -borderwidth => 'bogus')],
    ['an entry packed in a gridded scale with a huge border',
     make('.', 'scale', '.s'), manage('grid', '.s', -row => 0, -column => 1), set('.s', -borderwidth => 1e7),
     make('.', 'entry', '.e'), manage('pack', '.e', -side => 'bottom', -expand => 1, -in => \'.s')],
    ['a radiobutton packed in a gridded entry with a huge border',
     make('.', 'entry', '.s'), manage('grid', '.s', -row => 0, -column => 1), set('.s', -borderwidth => 1e7),
     make('.', 'radiobutton', '.r'), manage('pack', '.r', -side => 'bottom', -expand => 1, -in => \'.s')],
    ['a radiobutton packed in a gridded scrollbar, "." with a huge border',
     make('.', 'scrollbar', '.s'), set('.', -borderwidth => 1e7),
     manage('grid', '.s', -row => 1, -column => 0, -sticky => 'w', -columnspan => 2), make('.', 'menubutton', '.b'),
     make('.s', 'radiobutton', '.s.r'), manage('pack', '.s.r', -side => 'right'),
     manage('grid', '.b', -row => 0, -column => 1, -sticky => 'nsew')],
    ['a form client attached to a window outside its master, "." with a huge border',
     make('.', 'checkbutton', '.c'), set('.', -borderwidth => 1e7), make('.c', 'entry', '.c.e'),
     manage('grid', '.c', -row => 0, -column => 0), make('.', 'menubutton', '.b'),
     manage('form', '.c.e', -left => '%20', -top => \'.b')],
    ['a form in a placed frame attached outside it, the border made huge last',
     make('.', 'radiobutton', '.r'), make('.', 'frame', '.f'), manage('place', '.f', -x => 41, -y => 19),
     set('.f', -highlightthickness => 3), make('.f', 'scale', '.f.s'),
     manage('form', '.f.s', -left => '%20', -top => \'.r'), set('.', -borderwidth => 1e7)],
    ['a frame maintained beside a scrollbar that a form inside the frame keeps, the frame then formed in "."',
     make('.', 'scrollbar', '.s'), make('.', 'frame', '.n', -width => 50, -height => 40), make('.n', 'label', '.n.l', -text => 'x'),
     sub { my ($mw, $w) = @_; $w->{'.n'}->MaintainGeometry($w->{'.s'}, 5, 5, 50, 40) },
     manage('form', '.n.l', -left => \'.s', -top => '%50'), manage('form', '.n', -left => '%0', -top => '%50')],
    (map { my $how = $_;
           ["a scrollbar made a toplevel of its own, with a label ${how}ed inside it",
            make('.', 'scrollbar', '.s'), sub { my ($mw, $w) = @_; Qv::wm($w->{'.s'}, 'release') },
            make('.s', 'label', '.s.l', -text => 'hello there', -width => 5), manage($how, '.s.l')] } qw(pack grid)),
    ['a label and a listbox of 2**31-1 lines packed',
     make('.', 'label', '.l', -text => 'x'), manage('pack', '.l'),
     make('.', 'listbox', '.lb', -height => 2**31 - 1), manage('pack', '.lb')],
);
for my $case (@cases) {
    my ($what, @steps) = @$case;
    is(settles(\@steps), 0, "$what: update returns at once");
}

# Windows kept relative to each other in a loop: the relation that would
# close it is not kept, and nothing chases anything across the screen.
my @loops = (
    ['two frames placed in each other',
     make('.', 'frame', '.a', -width => 20, -height => 20), make('.', 'frame', '.b', -width => 20, -height => 20),
     manage('place', '.a', -x => 10, -y => 10), manage('place', '.b', -in => \'.a', -x => 24, -y => 0),
     manage('place', '.a', -in => \'.b', -x => 5, -y => 5)],
    ['a frame placed in the child of a frame placed in it',
     make('.', 'frame', '.a', -width => 30, -height => 30), make('.a', 'frame', '.a.c', -width => 5, -height => 5),
     make('.', 'frame', '.b', -width => 20, -height => 20), manage('place', '.a', -x => 10, -y => 10),
     manage('place', '.a.c', -x => 1, -y => 1), manage('place', '.b', -in => \'.a.c', -x => 24, -y => 3),
     manage('place', '.a', -in => \'.b', -x => 5, -y => 5)],
    ['three frames, packed, gridded and placed in a ring',
     (map { make('.', 'frame', $_, -width => 20, -height => 20) } '.a', '.b', '.c'),
     manage('place', '.a', -x => 10, -y => 10), manage('pack', '.b', -in => \'.a'),
     manage('grid', '.c', -in => \'.b'), manage('place', '.a', -in => \'.c', -x => 7, -y => 7)],
);
for my $case (@loops) {
    my ($what, @steps) = @$case;
    is(settles(\@steps, sub {
        my ($w) = @_;
        !grep { my $x = Qv::winfo($w->{$_}, 'x'); $x < 0 || $x > 200 } grep { $_ ne '.' } keys %$w }), 0,
       "$what: update returns at once, the windows where they were put");
}

# Managers that size masters from their slaves, each inside the other's
# slave: the manager closing the loop refuses, whichever it is.
my @ring = (
    # the steps, in order: manager, slave, its master
    ['grid in a frame packed in it', [grid => '.b', '.a'], [pack => '.a', '.b']],
    ['pack in a frame gridded in it', [pack => '.b', '.a'], [grid => '.a', '.b']],
    ['a ring of three, grid, pack, grid', [grid => '.b', '.a'], [pack => '.c', '.b'], [grid => '.a', '.c']],
    ['form in a frame packed in it', [form => '.b', '.a'], [pack => '.a', '.b']],
    ['pack in a frame formed in it', [pack => '.b', '.a'], [form => '.a', '.b']],
);
my %managerName = (form => 'juxForm'); # the name a manager gives itself, where it is not its command's
for my $case (@ring) {
    my ($what, @steps) = @$case;
    my $last = $steps[-1];
    my $refused;
    is(settles([(map { make('.', 'frame', $_, -width => 20, -height => 20, -borderwidth => 2) } '.a', '.b', '.c'),
                manage('pack', '.a'),
                (map { manage($_->[0], $_->[1], -in => \$_->[2]) } @steps[0 .. $#steps - 1]),
                sub {
                    my ($mw, $w) = @_;
                    no strict 'refs';
                    eval { &{"Qv::$last->[0]"}($w->{$last->[1]}, -in => $w->{$last->[2]}); 1 };
                    $refused = $@;
                    my $name = $managerName{$last->[0]} // $last->[0];
                    POSIX::_exit(5) unless $refused =~ /^can't manage \Q$last->[1]\E with $name inside \Q$last->[2]\E, would cause management loop\./;
                }]),
       0, "$what: the last manager refuses, and update returns at once");
}

# The packer's sum of requests stops at the largest int: the master asks
# for that, once, and the event loop runs dry.
is(settles([make('.', 'label', '.l', -text => 'x'), manage('pack', '.l'),
            make('.', 'listbox', '.lb', -height => 2**31 - 1), manage('pack', '.lb')],
           sub {
               my ($w) = @_;
               my $events = 0;
               $events++ while $events < 10000 && Qv::DoOneEvent(Qv::DONT_WAIT());
               return $events < 10000 && Qv::winfo($w->{'.'}, 'reqheight') == 2**31 - 1;
           }),
   0, 'a packer over 2**31-1 pixels of slaves asks for 2**31-1 and goes idle');

# So does a grid, its master's border added to rows already that tall.
is(settles([make('.', 'label', '.l', -text => 'x'), manage('grid', '.l', -row => 0),
            make('.', 'listbox', '.lb', -height => 2**31 - 1), manage('grid', '.lb', -row => 1),
            set('.', -borderwidth => 1e7)],
           sub { my ($w) = @_; Qv::winfo($w->{'.'}, 'reqheight') == 2**31 - 1 }),
   0, 'a grid over 2**31-1 pixels of rows and a border asks for 2**31-1');

# Two placed windows, the second kept relative to the first: keeping the
# first relative to the second as well does nothing (each would follow
# the other), so the first stays where the placer put it.
is(settles([make('.', 'frame', '.a', -width => 5, -height => 5), make('.', 'frame', '.b', -width => 5, -height => 5),
            manage('place', '.a', -x => 10, -y => 10), manage('place', '.b', -x => 60, -y => 60),
            sub { my ($mw, $w) = @_; $w->{'.b'}->MaintainGeometry($w->{'.a'}, 5, 5, 5, 5) },
            sub { my ($mw, $w) = @_; $w->{'.a'}->MaintainGeometry($w->{'.b'}, 7, 7, 5, 5) }],
           sub { my ($w) = @_; join(' ', map { ($_->X, $_->Y) } @$w{'.a', '.b'}) eq '10 10 15 15' }),
   0, 'a window kept relative to one kept relative to it stays put, the other follows it');

# A menu recomputes its size on every ConfigureNotify while a grid of its
# own children propagates another: the fuzz run that met it (seed 605, its
# 245th call an update), kept as its log since the fuzzer's choices change
# as it grows, must end, under an alarm that survives exec.
my $pid = fork // die "fork: $!";
if ($pid == 0) {
    alarm 20;
    open(STDOUT, '>', '/dev/null');
    open(STDERR, '>', '/dev/null');
    exec($^X, (map {"-I$_"} @INC), "$FindBin::Bin/../tests/fuzz/fuzz.pl", '--replay', "$FindBin::Bin/data/fuzz605.log")
        or POSIX::_exit(127);
}
waitpid($pid, 0);
is($?, 0, 'a menu with a gridded child settles (fuzz seed 605, 245 calls)');

done_testing();
