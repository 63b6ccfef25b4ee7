# Window embedding: frames and toplevels made containers with -container,
# the top window of an embedded application inside one (its creation,
# size and place requests, mapping and death, as the platform reports
# them), the container's size and focus passed on to it, keys reaching it,
# both sides' winfo answers, and -use, which the platform cannot serve.
use strict;
use warnings;
use Test::More;
use FindBin;
use lib "$FindBin::Bin/lib";
use QvTest qw(drain error_of panics_with);
use Qv;
use Qv::Probe;
no warnings 'portable'; # window ids are addresses

use constant { CreateNotify => 16, DestroyNotify => 17, MapRequest => 20, ConfigureRequest => 23,
               CONTAINER => 0x200, EMBEDDED => 0x100, VK_SPACE => 0x10 };

sub win_of { Qv::Probe::widget_window($_[0]) }
sub flags { Qv::Probe::info(win_of($_[0]))->{flags} }
sub pm { my $p = Qv::Probe::pm_window(win_of($_[0])); [@$p{qw(x cx cy visible)}] }
sub alive { my ($app, $path) = @_; scalar grep { $_->PathName eq $path } $app->winfo('children') }
sub id_of { hex $_[0]->winfo('id') }
sub notice { my ($container, $type, $wrapper, @geometry) = @_;
             Qv::Probe::embed_notice(win_of($container), $type, id_of($wrapper), @geometry ? @geometry : (0) x 4) }

my $main = Qv::MainWindow->new(-width => 300, -height => 200);
# the embedded application: another application of the process, whose
# window plays the embedded top window (the wrapper)
my $guest = Qv::MainWindow->new(-width => 200, -height => 150);
drain();

# A container frame at a fixed place and size; a wrapper made anew.
sub container {
    my ($path, @options) = @_;
    my $c = $main->Create('frame', $path, -container => 1, @options);
    $c->place(-x => 10, -y => 10, -width => 100, -height => 80);
    drain();
    return $c;
}
my $serial = 0;
sub wrapper {
    my $w = $guest->Create('frame', '.wrap' . ++$serial, -width => 30, -height => 20);
    $w->place(-x => 7, -y => 9);
    drain();
    return $w;
}

subtest 'a container' => sub {
    my $c = container('.c');
    ok(flags($c) & CONTAINER, 'a -container frame is a container');
    is(error_of(sub { $main->Create('frame', '.c.x') }), "can't create window: its parent has -container = yes",
       'it takes no children');
    is_deeply([$c->winfo('children')], [], 'and has none');
    is(Qv::Probe::other_window(win_of($c)), 0, 'no embedded half yet');
    panics_with(sub { Qv::Probe::other_window(win_of($main)) }, 'QvpGetOtherWindow couldn\'t find window',
                'a window that is no container has no embedding record');
    is($c->cget('-container'), 1, 'cget -container');
    is(error_of(sub { $c->configure(-container => 0) }), "can't modify -container option after widget is created",
       'the option stays');
    my $t = $main->Create('toplevel', '.ct', -container => 1);
    ok(flags($t) & CONTAINER, 'a toplevel can be a container too');
    $t->destroy;
    $c->destroy;
};

subtest 'the embedded window follows the container' => sub {
    my $c = container('.c');
    my $w = wrapper();
    notice($c, CreateNotify, $w);
    is_deeply(pm($w), [0, 100, 80, 1], 'made in the container: moved to (0, 0) at the container\'s size');
    $c->place(-width => 140, -height => 60);
    drain();
    is_deeply(pm($w), [0, 140, 60, 1], 'the container\'s new size passes on');

    Qv::Probe::win_op(win_of($w), 'moveresize', 5, 5, 140, 60);
    notice($c, ConfigureRequest, $w, 5, 5, 140, 60);
    is_deeply(pm($w), [0, 140, 60, 1], 'a request to move at the same size is answered at (0, 0)');

    notice($c, ConfigureRequest, $w, 0, 0, 120, 90);
    is_deeply([$c->winfo('reqwidth'), $c->winfo('reqheight')], [120, 90], 'a size request becomes the container\'s');
    is_deeply(pm($w), [0, 140, 60, 1], 'a size the container does not get is answered with the one it has');
    $c->place(-width => undef, -height => undef);
    drain();
    is_deeply([$c->winfo('width'), $c->winfo('height')], [120, 90], 'the manager gives the container the size');
    is_deeply(pm($w), [0, 120, 90, 1], 'and the embedded window follows');

    Qv::Probe::win_op(win_of($w), 'unmap');
    notice($c, MapRequest, $w);
    is(pm($w)->[3], 1, 'a map request maps it');
    $c->destroy;
};

subtest 'focus and keys' => sub {
    my $c = container('.c', -takefocus => 1);
    my $other = $main->Create('frame', '.o', -width => 20, -height => 20);
    $other->place(-x => 200, -y => 10);
    # a key goes to the application that has the focus on one of its
    # toplevels: here the embedded application's top window is a toplevel
    my $w = $guest->Create('toplevel', '.top');
    drain();
    my @keys;
    $w->bind('<KeyPress>', sub { push @keys, 'wrapper' });
    $other->bind('<KeyPress>', sub { push @keys, 'other' });
    drain();
    Qv::Probe::pm_focus(win_of($main));
    $c->focus;
    drain();
    is(Qv::Probe::pm_focus_path(), '.', 'a container without an embedded window keeps the focus');
    notice($c, CreateNotify, $w);
    $other->focus;
    drain();
    $c->focus;
    drain();
    is(Qv::Probe::pm_focus_path(), $w->PathName, 'the focus coming to the container goes into the embedded window');
    Qv::Probe::pm_key(VK_SPACE, ord ' ', 1, 1);
    drain();
    is_deeply(\@keys, ['wrapper'], 'a key pressed there reaches its binding');
    Qv::focus($other, '-force');
    drain();
    is(Qv::Probe::pm_focus_path(), '.', 'the focus moves out again');
    Qv::Probe::pm_key(VK_SPACE, ord ' ', 1, 1);
    drain();
    is_deeply(\@keys, ['wrapper', 'other'], 'and keys follow it');
    $c->destroy;
    $other->destroy;
    $w->destroy;
};

subtest 'either half goes' => sub {
    my $c = container('.c');
    my $w = wrapper();
    notice($c, CreateNotify, $w);
    notice($c, DestroyNotify, $w);
    ok(!alive($main, '.c'), 'the embedded window\'s death takes the container along');
    $c = container('.c');
    notice($c, CreateNotify, $w);
    $c->destroy;
    ok(alive($guest, $w->PathName), 'a container that dies first leaves the foreign window alone');
    is_deeply(pm($w), [0, 100, 80, 1], 'where the container put it');
    $w->destroy;
};

subtest 'a generated <Destroy> is no death' => sub {
    my $c = container('.c', -takefocus => 1);
    my $w = $guest->Create('toplevel', '.gen');
    drain();
    notice($c, CreateNotify, $w);
    # the notice a script makes, twice: the container half stays, and the
    # second one finds what the first left
    Qv::event($c, 'generate', '<Destroy>') for 1, 2;
    is(Qv::Probe::other_window(win_of($c)), 0, 'the container keeps its embedding record');
    $c->place(-width => 60, -height => 50);
    drain();
    is_deeply([@{ pm($w) }[1, 2]], [60, 50], 'its size still goes to the embedded window');
    Qv::Probe::pm_focus(win_of($main));
    $c->focus;
    drain();
    is(Qv::Probe::pm_focus_path(), $w->PathName, 'and so does the focus');
    $c->destroy;
    panics_with(sub { Qv::Probe::other_window(win_of($w)) }, 'QvpGetOtherWindow couldn\'t find window',
                'its real death ends the record');
    $w->destroy;
};

subtest 'a binding that destroys a window while the container is made' => sub {
    # The parent is made on the container's behalf; its owed <Configure>
    # runs then.  The creation fails when the container died, and succeeds
    # when the binding leaves it alone.
    my @cases = (
        ['the parent',      sub { $_[0]->destroy },        0],
        ['the main window', sub { $_[1]->destroy },        0],
        ['nothing',         sub { },                       1],
    );
    for my $c (@cases) {
        my ($name, $action, $made) = @$c;
        my $app = Qv::MainWindow->new;
        $app->update;
        my $parent = $app->Create('frame', '.p', -width => 50, -height => 40);
        $parent->ResizeWindow(60, 30);    # a <Configure> is owed until the window is made
        Qv::bind($parent, '<Configure>', sub { $action->($parent, $app) });
        my $error = error_of(sub { $app->Create('frame', '.p.c', -container => 1, -highlightthickness => 3) });
        if ($made) {
            is($error, undef, "a binding that destroys $name: the container is made");
            ok(flags($app->Widget('.p.c')) & CONTAINER, '... and is one');
        } else {
            is($error, 'the window was destroyed while it was configured', "a binding that destroys $name");
        }
        $app->destroy if eval { $app->winfo('exists') };
    }
};

subtest 'an idle callback destroys the container while it answers a size request' => sub {
    my $c = container('.c');
    my $w = wrapper();
    notice($c, CreateNotify, $w);
    Qv::after('idle', sub { $c->destroy });
    notice($c, ConfigureRequest, $w, 0, 0, 120, 90);
    ok(!alive($main, '.c'), 'the container is gone, and nothing touched its record after');
    $w->destroy;
};

subtest '-use' => sub {
    my $c = container('.c');
    my $id = $c->winfo('id');
    my @cases = (
        [[-use => $id], "couldn't create child of window \"$id\"", 'the id of a container'],
        [[-use => hex $id], 'couldn\'t create child of window "' . hex($id) . '"', 'the id as a number'],
        [[-use => '0x1', -container => 1], 'couldn\'t create child of window "0x1"', 'with -container too'],
        [[-use => 'zz'], "'zz' isn't numeric", 'a word'],
        [[-use => '12x'], "'12x' isn't numeric", 'a number with a tail'],
    );
    for my $case (@cases) {
        my ($options, $message, $name) = @$case;
        is(error_of(sub { $main->Create('toplevel', '.t', @$options) }), $message, $name);
        ok(!alive($main, '.t'), "$name: no window is left");
    }
    is(error_of(sub { Qv::MainWindow->new(-use => $id) }), "couldn't create child of window \"$id\"",
       'a main window cannot be embedded either');
    Qv::option($main, 'add', '*Guest.use', '0x2');
    is(error_of(sub { $main->Create('toplevel', '.t', -class => 'Guest') }), 'couldn\'t create child of window "0x2"',
       'the option database can name the container');
    Qv::option($main, 'clear');
    my $t = $main->Create('toplevel', '.t', -use => '');
    ok(!(flags($t) & EMBEDDED), 'an empty -use embeds nothing');
    $t->destroy;
    $c->destroy;
};

done_testing;
