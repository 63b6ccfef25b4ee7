# The menu widget: index forms with and without a tear-off entry, adding,
# inserting and deleting, entry options by type, check and radio entries on
# Perl variables, invoking, clones linked to their master, cascades made
# before their menus, menubars of toplevels, the widget command's words and
# messages, and the faults of families that reach themselves.
use strict;
use warnings;
use Test::More;
use FindBin;
use lib "$FindBin::Bin/lib";
use QvTest qw(drain error_of fails_with);
use Qv;

my $main = Qv::MainWindow->new;
drain();

my $n = 0;
# A new menu with the options and entries [type, options...].
sub menu_with {
    my ($options, @entries) = @_;
    my $m = $main->Create('menu', '.m' . $n++, @$options);
    $m->add(@$_) for @entries;
    return $m;
}
my @five = (['command', -label => 'Alpha'], ['separator'], ['checkbutton', -label => 'Beta'],
            ['radiobutton', -label => 'Gamma'], ['cascade', -label => 'Delta']);

subtest 'index forms, with and without a tear-off entry' => sub {
    for my $tearoff (0, 1) {
        my $m = menu_with([-tearoff => $tearoff], @five);
        my $t = $tearoff;    # entries move down by one behind the tear-off
        my $last = 4 + $t;
        my $y = $m->yposition(2 + $t) + 1;
        my @cases = (
            ['active', 'none'], ['end', $last], ['last', $last], ['none', 'none'], ['0', 0], ['2', 2],
            ['99', $last], ['-1', 'none'], ['-7', 'none'], ['Beta', 2 + $t], ['Delta', 4 + $t],
            ["\@$y", 2 + $t], ['@5,' . $y, 2 + $t], ['@99999', 'none'],
        );
        for my $c (@cases) {
            my ($word, $want) = @$c;
            is($m->index($word), $want, "tearoff $tearoff: index $word");
        }
        fails_with(sub { $m->index('Nothing') }, 'bad menu entry index "Nothing"', "tearoff $tearoff: unknown label");
        fails_with(sub { $m->index('@x') }, 'bad menu entry index "@x"', "tearoff $tearoff: a malformed \@ form");
        $m->activate('Beta');
        is($m->index('active'), 2 + $t, "tearoff $tearoff: activate makes the active entry");
        $m->activate(1 + $t);
        is($m->index('active'), 'none', "tearoff $tearoff: a separator cannot be active");
        is($m->type(0), $tearoff ? 'tearoff' : 'command', "tearoff $tearoff: entry 0's type");
        is_deeply([map { $m->type($_) } $t .. $last], [qw(command separator checkbutton radiobutton cascade)],
                  "tearoff $tearoff: the types");
    }
};

subtest 'add, insert and delete' => sub {
    my $m = menu_with([], ['command', -label => 'x']);
    $m->insert(0, 'command', -label => 'first');
    is($m->entrycget(1, '-label'), 'first', 'insert 0 goes behind the tear-off entry');
    $m->insert('end', 'command', -label => 'last');
    is($m->entrycget('end', '-label'), 'last', 'insert end appends');
    $m->delete(0);
    is($m->index('end'), 3, 'delete 0 alone deletes nothing: the tear-off stays');
    $m->delete(0, 1);
    is($m->index('end'), 2, 'delete 0 1 deletes from entry 1');
    is($m->type(0), 'tearoff', '... which stays');
    $m->activate('end');
    $m->delete(1, 'end');
    is_deeply([$m->index('end'), $m->index('active')], [0, 'none'], 'delete a range, and the active entry goes');
    $m->delete(3, 1);
    is($m->index('end'), 0, 'a range that ends before it starts deletes nothing');
    $m->configure(-tearoff => 0);
    is($m->index('end'), 'none', '-tearoff 0 takes the tear-off entry away');
    my $types = 'must be cascade, checkbutton, command, radiobutton, or separator';
    my @errors = (
        [sub { $m->add('bogus') }, qq{bad menu entry type "bogus": $types}],
        [sub { $m->add('c') }, qq{bad menu entry type "c": $types}],
        [sub { $m->insert('none', 'command') }, 'bad index "none"'],
        [sub { $m->add('command', -label) }, 'value for "-label" missing'],
        [sub { $m->add('separator', -label => 'x') }, qr/^(?:unknown|Bad) option .-label/],
    );
    fails_with($_->[0], $_->[1], "error: $_->[1]") for @errors;
    is($m->index('end'), 'none', 'failed adds leave no entry behind');
    $m->add('s');
    $m->add('ra', -label => 'r');
    is_deeply([map { $m->type($_) } 0, 1], [qw(separator radiobutton)], 'one letter names a separator, two a radio');
};

subtest 'entry options by type' => sub {
    my $m = menu_with([-tearoff => 1], @five);
    my @cases = (
        # [index, option, value to set or undef, expected cget]
        [1, '-label', undef, 'Alpha'], [1, '-state', undef, 'normal'], [1, '-underline', undef, -1],
        [1, '-accelerator', 'Ctrl+A', 'Ctrl+A'], [1, '-bg', 'red', 'red'], [1, '-columnbreak', 1, 1],
        [2, '-hidemargin', 1, 1], [2, '-background', 'blue', 'blue'],
        [3, '-onvalue', undef, 1], [3, '-offvalue', undef, 0], [3, '-indicatoron', undef, 1],
        [4, '-value', undef, 'Gamma'], [4, '-selectcolor', 'green', 'green'],
        [5, '-menu', '.elsewhere', '.elsewhere'], [0, '-state', 'disabled', 'disabled'],
    );
    for my $c (@cases) {
        my ($i, $option, $value, $want) = @$c;
        $m->entryconfigure($i, $option => $value) if defined $value;
        is($m->entrycget($i, $option), $want, "entry $i ($option)");
    }
    my @refused = ([2, '-label'], [2, '-state'], [1, '-menu'], [1, '-value'], [0, '-label'], [4, '-onvalue']);
    for my $c (@refused) {
        fails_with(sub { $m->entrycget(@$c) }, qr/^(?:unknown|Bad) option .\Q$c->[1]\E/,
                   "a $c->[1] on a " . $m->type($c->[0]));
    }
    fails_with(sub { $m->entryconfigure(1, -state => 'bogus') },
               'bad state value "bogus": must be normal, active, or disabled', 'a bad state');
    is($m->entrycget(1, '-state'), 'normal', '... is set back to normal');
    is(scalar(my @all = $m->entryconfigure(1)), 15, 'a command entry lists its 15 options');
    is_deeply([($m->entryconfigure(1, '-label'))[0, 4]], ['-label', 'Alpha'], 'one option: its description');
    is($m->entrycget('none', '-label'), undef, 'index none: nothing');
};

subtest 'check and radio entries on Perl variables' => sub {
    my ($check, $radio) = (undef, 'b');
    my $m = menu_with([-tearoff => 0], ['checkbutton', -label => 'chk', -variable => \$check, -onvalue => 'yes',
                                        -offvalue => 'no'],
                      map { ['radiobutton', -label => $_, -variable => \$radio, -value => $_] } qw(a b c));
    is($check, 'no', 'a check entry gives a variable without value its -offvalue');
    $m->invoke(0);
    is($check, 'yes', 'invoke sets -onvalue');
    $m->invoke(0);
    is($check, 'no', '... and back');
    $check = 'yes';
    $m->invoke(0);
    is($check, 'no', 'an assignment from Perl is followed: the entry was selected');
    $m->invoke('c');
    is($radio, 'c', 'a radio entry sets its -value');
    $radio = 'a';
    $m->invoke('a');
    is($radio, 'a', 'invoking the selected radio entry keeps the value');
    my $d = menu_with([-tearoff => 0], ['checkbutton', -label => 'Own']);
    $d->invoke(0);
    is($d->entrycget(0, '-onvalue'), 1, 'a check entry without -variable has its defaults');
    $d->entryconfigure(0, -state => 'disabled');
    my $before = $check;
    $m->entryconfigure(0, -state => 'disabled');
    $m->invoke(0);
    is($check, $before, 'a disabled entry is not invoked');
};

subtest 'invoke runs the callbacks' => sub {
    my @log;
    my $m = menu_with([-tearoff => 0], ['command', -label => 'a', -command => sub { push @log, 'a' }],
                      ['command', -label => 'b', -command => sub { die "b failed\n" }], ['command', -label => 'c']);
    $m->invoke('a');
    is_deeply(\@log, ['a'], 'the command runs');
    like(error_of(sub { $m->invoke('b') }), qr/^b failed/, "a callback's error is invoke's error");
    is(error_of(sub { $m->invoke('c') }), undef, 'an entry without -command does nothing');
    is(error_of(sub { $m->invoke('none') }), undef, 'index none does nothing');
    my $v = 0;
    my $gone = menu_with([], ['checkbutton', -label => 'bye', -variable => \$v]);
    my $path = $gone->PathName;
    $gone->entryconfigure(1, -command => sub { $gone->destroy });
    is(error_of(sub { $gone->invoke(1) }), undef, 'an entry whose command destroys its menu');
    ok(!defined $main->Widget($path), '... takes the menu with it');
    is(error_of(sub { $v = 0 }), undef, 'and the variable is free of the dead entry\'s trace');
};

subtest 'the tear-off entry' => sub {
    my @told;
    my $m = menu_with([-tearoffcommand => sub { push @told, [map { $_->PathName } @_] }, -title => 'Torn'],
                      ['command', -label => 'a']);
    $m->post(10, 10);
    drain();
    $m->invoke(0);
    drain();
    my $copy = $main->Widget($told[0][1]) if @told;
    ok($copy, 'invoking it makes a torn-off copy and tells -tearoffcommand') or return;
    is_deeply($told[0], [$m->PathName, $copy->PathName], '... of the menu and the copy');
    is_deeply([$copy->cget('-type'), $copy->index('end'), $copy->entrycget(1, '-label')], ['tearoff', 1, 'a'],
              'the copy is a tear-off menu with the entries');
    is_deeply([$copy->winfo('ismapped'), $copy->wm('title')], [1, 'Torn'], 'it is shown, titled by -title');
    $m->entryconfigure(1, -label => 'b');
    is($copy->entrycget(1, '-label'), 'b', 'it follows the master');
    $m->unpost;
    $m->destroy;
};

subtest 'clones follow their master' => sub {
    my $m = menu_with([], ['command', -label => 'one'], ['cascade', -label => 'sub', -menu => '.later']);
    my $c = $m->clone('.mclone', 'normal');
    is(ref $c, 'Qv::Menu', 'clone returns the clone');
    is($c->index('end'), 2, 'the clone has the same entries');
    is_deeply([$c->bindtags], ['Menu', '.mclone', $m->PathName, 'all'],
              'the clone answers the master\'s bindings right after its own, once each');
    $m->add('command', -label => 'two');
    $m->entryconfigure(1, -label => 'uno');
    $m->configure(-background => '#123456');
    is_deeply([$c->index('end'), $c->entrycget(1, '-label'), $c->cget('-background')], [3, 'uno', '#123456'],
              'add, entryconfigure and configure reach the clone');
    $c->delete('end');
    is($m->index('end'), 2, 'a delete in the clone reaches the master');
    my $later = $main->Create('menu', '.later');
    $later->add('command', -label => 'deep');
    is($m->entrycget(2, '-menu'), '.later', 'a cascade made before its menu names it');
    my $sub = $c->entrycget(2, '-menu');
    isnt($sub, '.later', 'the clone\'s cascade got a clone of the new menu');
    is($c->Widget($sub)->entrycget(1, '-label'), 'deep', '... with its entries');
    fails_with(sub { $m->clone('.x', 'bogus') }, 'bad menu type - must be normal, tearoff, or menubar', 'bad type');
    $m->destroy;
    ok(!defined $main->Widget('.mclone'), 'destroying the master destroys the clone');
};

subtest 'a failing MenuDup is an error' => sub {
    my $target = menu_with([]);
    my $m = menu_with([], ['command', -label => 'one']);
    my $c = $m->clone('.failclone');
    {
        no warnings 'redefine';
        local *Qv::Menu::MenuDup = sub { die "no copies today\n" };
        like(error_of(sub { $m->add('cascade', -label => 'c', -menu => $target) }), qr/^no copies today/,
             'adding a cascade whose clone cannot be made fails with MenuDup\'s message');
        like(error_of(sub { $m->clone('.another') }), qr/^no copies today/, '... and so does clone');
    }
    is_deeply([$m->index('end'), $c->index('end')], [1, 1], 'the entry is in no instance');
};

# MenuDup runs Perl, which may destroy the menu being cloned, its master,
# or the new clone, or take entries away, while a clone is being made.
subtest 'a MenuDup that takes the family away' => sub {
    my $dup = \&Qv::Menu::MenuDup;
    my ($calls, $first) = (0);
    my $gone = 'menu destroyed while it was being cloned';
    my @cases = (
        # what MenuDup does, and the error of the clone subcommand
        ['destroys the menu and makes nothing', sub { $_[0]->destroy; undef }, $gone],
        ['destroys the menu after making the clone', sub { my $c = $dup->(@_); $_[0]->destroy; $c }, $gone],
        ['destroys the master from the cascade\'s clone',
         sub { my $c = $dup->(@_); $first->destroy if $calls++ == 1; $c }, qr/^MenuDup made no clone of /],
        ['destroys the cascade\'s menu after making its clone',
         sub { my $c = $dup->(@_); $_[0]->destroy if $calls++ == 1; $c }, $gone],
        ['destroys the new clone from the cascade\'s clone',
         sub { my $c = $dup->(@_); $first = $c if $calls == 0; $first->destroy if $calls++ == 1; $c }, qr/^MenuDup made no clone of /],
        ['deletes the new clone\'s entries from the cascade\'s clone',
         sub { my $c = $dup->(@_); $first = $c if $calls == 0; $first->delete(0, 'end') if $calls++ == 1; $c }, undef],
    );
    for my $case (@cases) {
        my ($what, $how, $want) = @$case;
        my $sub = menu_with([-tearoff => 0], ['command', -label => 'inner']);
        my $m = menu_with([-tearoff => 0], ['cascade', -label => 'c', -menu => $sub]);
        ($calls, $first) = (0, $m);
        my $error;
        {
            no warnings 'redefine';
            local *Qv::Menu::MenuDup = $how;
            $error = error_of(sub { $m->clone('.dupvictim' . $n++) });
        }
        ref $want ? like($error, $want, "a MenuDup that $what") : is($error, $want, "a MenuDup that $what");
        drain();
        $_->destroy for grep { $_->IsWidget } $m, $sub;
    }
};

subtest 'menus that reach themselves' => sub {
    my $m = $main->Create('menu', '.self', -tearoff => 0);
    $m->add('cascade', -label => 'me', -menu => '.self');
    my $c = $m->clone('.selfclone');
    is($c->entrycget(0, '-menu'), '.self', 'cloning a menu that cascades to itself ends');
    $m->add('cascade', -label => 'again', -menu => $m);
    $m->entryconfigure(0, -menu => '.other');
    $m->entryconfigure(0, -menu => '.self');
    is($c->index('end'), 1, 'configuring the instances ends too');
    my $d = $main->Create('menu', '.other', -tearoff => 0);
    $d->add('cascade', -label => 'back', -menu => '.self');
    ok($main->Widget('.other'), 'making a menu that closes the loop ends');
    $m->destroy;
    $d->destroy;
    my $a = $main->Create('menu', '.ping', -tearoff => 0);
    $a->add('cascade', -label => 'to pong', -menu => '.pong');
    my $b = $main->Create('menu', '.pong', -tearoff => 0);
    $b->add('cascade', -label => 'to ping', -menu => '.ping');
    my $ac = $a->clone('.pingclone');
    my $bc = $ac->Widget($ac->entrycget(0, '-menu'));
    is_deeply([$bc->PathName ne '.pong', $bc->entrycget(0, '-menu')], [1, '.ping'],
              'two menus leading to each other: cloned once each, the loop closed at the master');
    my $bcPath = $bc->PathName;
    $a->destroy;
    ok(!defined $main->Widget($bcPath), 'the clone inside the destroyed clone goes with it');
    $b->add('command', -label => 'still');
    is($b->index('end'), 1, '... and its master lives on without it');
    $b->destroy;
};

subtest 'a clone destroyed while its master is configured' => sub {
    my $m = menu_with([-tearoff => 0]);
    my $c = $m->clone('.doomed');
    package Doom { sub TIESCALAR { bless [$_[1]] } sub FETCH { my $w = $_[0][0]; $$w->destroy if $$w; $$w = undef; 1 }
                   sub STORE { } }
    my $victim = $c;
    tie my $var, 'Doom', \$victim;
    undef $c;
    $m->add('checkbutton', -label => 'x', -variable => \$var);
    is(error_of(sub { $m->configure(-background => 'red') }), undef, 'the configure goes on');
    ok(!defined $main->Widget('.doomed'), 'the clone is gone');
    is($m->cget('-background'), 'red', 'the master is configured');
};

subtest 'a clone destroyed as its old cascade menu goes' => sub {
    my $old = menu_with([-tearoff => 0], ['command', -label => 'old']);
    my $new = menu_with([-tearoff => 0], ['command', -label => 'new']);
    my $m = menu_with([-tearoff => 0], ['cascade', -label => 'c', -menu => $old]);
    my $c = $m->clone('.oldcascade');
    my $cascade = $c->Widget($c->entrycget(0, '-menu'));
    $cascade->bind('<Destroy>', sub { $c->destroy });
    is(error_of(sub { $m->entryconfigure(0, -menu => $new) }), undef,
       'a new -menu whose clone\'s old cascade menu destroys the clone as it goes');
    ok(!defined $main->Widget('.oldcascade'), 'the clone is gone');
    is($m->entrycget(0, '-menu'), $new, 'the master has the new menu');
    $_->destroy for $m, $old, $new;
};

# Deleting the entry whose cascade is posted unposts that cascade first,
# through its "unpost" method: the menu is redrawn then, and the method may
# change the menu or destroy it.
subtest 'deleting the entry of a posted cascade' => sub {
    my ($m, $sub);
    my @cases = (
        # what unpost does too, and the entries left (undef: the menu is gone)
        ['nothing more', sub { }, 2],
        ['destroys the menu', sub { $m->destroy }, undef],
        ['deletes every entry', sub { $m->delete(0, 'end') }, 0],
        ['adds entries', sub { $m->add('command', -label => "new$_") for 1 .. 5 }, 7],
        ['turns the tear-off entry on', sub { $m->configure(-tearoff => 1) }, 3],
        ['destroys the cascade\'s menu', sub { $sub->destroy }, 2],
    );
    for my $case (@cases) {
        my ($what, $also, $left) = @$case;
        $sub = menu_with([-tearoff => 0], ['command', -label => 'inner']);
        $m = menu_with([-tearoff => 0], (map { ['command', -label => "c$_"] } 1 .. 3), ['cascade', -label => 'casc', -menu => $sub],
                       (map { ['command', -label => "d$_"] } 1 .. 3));
        my $clone = $m->clone('.postedclone' . $n++);
        $m->post(0, 0);
        drain();
        $m->postcascade(3);
        drain();
        my $once = 0;
        my $error;
        {
            no warnings 'redefine';
            my $unpost = \&Qv::Menu::unpost;
            local *Qv::Menu::unpost = sub { $unpost->(@_); $also->() unless $once++ };
            $error = error_of(sub { $m->delete(1, 5) });
        }
        drain();
        my $last = $m->IsWidget ? $m->index('last') : undef;
        is_deeply([$error, defined $last ? ($last eq 'none' ? 0 : $last + 1) : undef], [undef, $left],
                  "the cascade's entry deleted while unposting it $what");
        $_->destroy for grep { $_->IsWidget } $m, $sub;
    }
};

# A variable whose tie runs a script when the entry reads or sets it: the
# script deletes the entry or destroys the menu while it is configured.
subtest 'an entry whose variable takes it away while it is configured' => sub {
    package Drop { sub TIESCALAR { bless [$_[1], undef] } sub FETCH { $_[0][1] }
                   sub STORE { my $s = shift; $s->[1] = shift; my $do = $s->[0]; $s->[0] = undef; $do->() if $do } }
    my @cases = (
        # what the store does, with the menu
        ['destroys the menu', sub { $_[0]->destroy }],
        ['deletes the new entry', sub { $_[0]->delete('last') }],
        ['deletes every entry', sub { $_[0]->delete(0, 'end') }],
    );
    for my $case (@cases) {
        my ($name, $do) = @$case;
        my $m = menu_with([-tearoff => 0], ['command', -label => 'a']);
        tie my $var, 'Drop', sub { $do->($m) };
        my $error = error_of(sub { $m->add('checkbutton', -label => 'x', -variable => \$var, -image => 'none') });
        is($error, 'menu entry deleted while it was being configured', "a store that $name ends the add");
        drain();
        ok(!$m->IsWidget || $m->index('end') ne 'none' || $name =~ /every/, 'and the menu goes on');
        $m->destroy if $m->IsWidget;
        untie $var;
    }
};

# invoke sets a check or radio entry's variable before -command runs; a
# tied variable's STORE that takes the entry or its menu away ends it there.
subtest 'an entry whose variable takes it away as it is invoked' => sub {
    package Armed { sub TIESCALAR { bless [undef, undef] } sub FETCH { $_[0][1] }
                    sub STORE { my $s = shift; $s->[1] = shift; my $do = $s->[0]; $s->[0] = undef; $do->() if $do } }
    my @cases = (
        # entry type, what the store does with the menu
        ['checkbutton', 'destroys the menu', sub { $_[0]->destroy }],
        ['radiobutton', 'destroys the menu', sub { $_[0]->destroy }],
        ['checkbutton', 'deletes the entry', sub { $_[0]->delete('x') }],
        ['radiobutton', 'deletes every entry', sub { $_[0]->delete(0, 'end') }],
    );
    for my $case (@cases) {
        my ($type, $name, $do) = @$case;
        my $ran = 0;
        my $m = menu_with([-tearoff => 0]);
        my $tie = tie my $var, 'Armed';
        $m->add($type, -label => 'x', -variable => \$var, -command => sub { $ran++ });
        $tie->[0] = sub { $do->($m) };
        is(error_of(sub { $m->invoke('x') }), undef, "$type: a store that $name");
        is($ran, 0, "$type: ... leaves -command unrun");
        drain();
        $m->destroy if $m->IsWidget;
        undef $tie;
        untie $var;
    }
};

subtest 'toplevel menubars' => sub {
    my $bar = menu_with([], ['cascade', -label => 'File', -menu => '.files']);
    my $top = $main->Create('toplevel', '.t', -menu => $bar);
    drain();
    my $clone = $main->Widget('.t.#' . substr($bar->PathName, 1));
    ok($clone, 'the toplevel has a menubar clone');
    is($clone->cget('-type'), 'menubar', '... of type menubar');
    is($clone->cget('-cursor'), '', '... without a cursor of its own');
    my $path = $clone->PathName;
    is_deeply([$clone->bindtags], ['Menu', $path, $bar->PathName, '.t', 'all'], '... answering the master\'s bindings');
    my $seen = 0;
    $clone->bind('<<Poke>>', sub { $seen++ });
    $clone->eventGenerate('<<Poke>>');
    drain();
    is($seen, 1, '... and its own once');
    $top->configure(-menu => undef);
    ok(!defined $main->Widget($path), 'taking -menu away destroys the clone');
    my $t2 = $main->Create('toplevel', '.t2', -menu => '.notyet');
    my $late = $main->Create('menu', '.notyet');
    ok($main->Widget('.t2.#notyet'), 'a menu made after the toplevel named it becomes its menubar');
    $t2->destroy;
    $late->destroy;
    $top->destroy;
};

# The old menubar goes first when -menu changes; its <Destroy> binding
# giving the toplevel yet another -menu leaves one menubar, the one -menu
# names at the end.
subtest 'a menubar whose going configures -menu again' => sub {
    my $top = $main->Create('toplevel', '.rebar');
    my @bars = map { menu_with([-tearoff => 0], ["command", -label => "bar$_"]) } 0 .. 2;
    $top->configure(-menu => $bars[0]->PathName);
    drain();
    my @menubars = sub { grep { $_->winfo('class') eq 'Menu' && $_->cget('-type') eq 'menubar' } $top->winfo('children') };
    my ($first) = $menubars[0]->();
    my $once = 0;
    $first->bind('<Destroy>', sub { $top->configure(-menu => $bars[2]->PathName) unless $once++ });
    is(error_of(sub { $top->configure(-menu => join('', $bars[1]->PathName)) }), undef, 'the configure goes on');
    drain();
    is($top->cget('-menu'), $bars[2]->PathName, '-menu holds the value the binding gave');
    is_deeply([map { $_->entrycget(0, '-label') } $menubars[0]->()], ['bar2'], '... and that menu is the one menubar');
    $_->destroy for $top, @bars;
};

subtest 'the widget command' => sub {
    my $m = menu_with([-tearoff => 0], ['command', -label => 'a']);
    my $p = $m->PathName;
    my @usage = (
        [[qw(activate)], 'activate index'], [[qw(add)], 'add type ?options?'], [[qw(cget)], 'cget option'],
        [[qw(clone)], 'clone newMenuName ?menuType?'], [[qw(delete)], 'delete first ?last?'],
        [[qw(entrycget 0)], 'entrycget index option'],
        [[qw(entryconfigure)], 'entryconfigure index ?option value ...?'],
        [[qw(index)], 'index string'], [[qw(insert 0)], 'insert index type ?options?'], [[qw(invoke)], 'invoke index'],
        [[qw(post 1)], 'post x y'], [[qw(postcascade)], 'postcascade index'], [[qw(type)], 'type index'],
        [[qw(unpost 1)], 'unpost'], [[qw(yposition)], 'yposition index'],
    );
    for my $c (@usage) {
        my ($words, $tail) = @$c;
        fails_with(sub { my $s = shift @$words; $m->$s(@$words) }, qq{wrong # args: should be "$p $tail"},
                   "usage of $tail");
    }
    my $all = 'activate, add, cget, clone, configure, delete, entrycget, entryconfigure, index, insert, invoke, '
        . 'post, postcascade, type, unpost, or yposition';
    for my $word (qw(pos entryc p e bogus)) {
        fails_with(sub { $m->$word() }, qq{bad option "$word": must be $all},
                   "'$word' is no subcommand");
    }
    is($m->ind('end'), 0, 'three letters name index');
    is($m->entrycg(0, '-label'), 'a', 'seven letters name entrycget');
    is($m->y(0), $m->yposition(0), 'one letter names yposition');
    is($m->cget('-type'), 'normal', 'cget');
    fails_with(sub { $m->configure(-relief => 'wavy') }, qr/^bad relief.*"wavy"/, 'a bad option value');
    is_deeply([$m->index('end'), $m->cget('-relief')], [0, 'raised'], '... leaves the menu as it was');
};

# Borders out of range are clamped where they are set; a posted menu
# with its tear-off line is drawn at once (the process would end by the
# alarm otherwise).
{
    my $m = $main->Create('menu', '.clamped');
    $m->add('command', -label => 'x');
    $m->configure(-borderwidth => -2147483648, -activeborderwidth => 2147483647);
    is_deeply([map { $m->cget($_) } qw(-borderwidth -activeborderwidth)], [0, 32767],
              'menu borders are clamped to 0 .. 32767');
    $m->post(10, 10);
    alarm 20;
    drain();
    alarm 0;
    ok($m->winfo('ismapped'), 'and the posted menu is drawn at once');
    $m->unpost;
    # an entry's image that cannot be had is refused and not kept
    like(error_of(sub { $m->entryconfigure('last', -image => 'nosuch') }), qr/^image "nosuch" doesn't exist/,
         'an entry image that does not exist is refused');
    is(error_of(sub { $m->entryconfigure('last', -label => 'y') }), undef, '... and the next entryconfigure works');
    is($m->entrycget('last', '-label'), 'y', '... and applies');
    $m->destroy;
}

subtest 'a menubar destroyed as its toplevel is first shown' => sub {
    my $top = $main->Create('toplevel', '.shown');
    my $bar = $top->Create('menu', '.shown.bar', -type => 'menubar');
    $bar->add('cascade', -label => 'File');
    $top->configure(-menu => $bar);
    Qv::bind($top, '<Map>', sub { $bar->destroy if $bar->IsWidget });
    drain();
    ok(!$bar->IsWidget, 'the <Map> binding destroyed the menu');
    ok($top->IsWidget, 'and the toplevel lives on');
    $top->destroy;
    drain();
};

subtest 'a menubar whose making ends the application' => sub {
    my $app = Qv::MainWindow->new(-width => 100, -height => 80);
    my $bar = $app->Create('menu', '.bar');
    Qv::bind($bar, '<Configure>', sub { eval { $app->destroy } });
    is(error_of(sub { $app->configure(-menu => $bar) }), undef, 'configure -menu returns');
    ok(!eval { Qv::winfo($app, 'exists') }, 'the clone\'s <Configure> binding ended the application');
};

done_testing();
