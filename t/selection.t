# Selections and the clipboard as scripts use them: handlers answering in
# 4000-byte pieces, the targets every owner answers, format-32 data as text,
# ownership passing between windows, SelectionGet's options and the
# ClearSelection method, the owner's death, the clipboard's
# targets, the clipboard taken from an owner that destroys the asking
# window or its application as it hears of the loss, and the clipboard as another program sees it through the
# window-system driver.
use strict;
use warnings;
use Test::More;
use FindBin;
use lib "$FindBin::Bin/lib";
use QvTest qw(drain error_of fails_with);
use Qv;
use Qv::Probe;

my $main = Qv::MainWindow->new(-width => 100, -height => 80);
my ($a, $b) = map { $main->Create('frame', $_, -width => 10, -height => 10) } '.a', '.b';
drain();

sub selection { my ($sub, @rest) = @_; Qv::selection('Qv', $sub, -displayof => $main, @rest) }

subtest 'handlers answer in pieces of 4000 bytes' => sub {
    my $data = join '', map { chr(65 + $_ % 26) } 0 .. 9999;
    my @calls;
    $a->SelectionHandle(sub { my ($offset, $max) = @_; push @calls, "$offset $max"; substr($data, $offset, $max) });
    $a->SelectionOwn;
    is(selection('get'), $data, 'the pieces come back whole');
    is_deeply(\@calls, ['0 4000', '4000 4000', '8000 4000'], 'each piece asked for at its offset');
    @calls = ();
    $data = 'x' x 4000;
    is(length selection('get'), 4000, 'exactly 4000 bytes');
    is_deeply(\@calls, ['0 4000', '4000 4000'], '... are asked for once more, and the empty answer ends it');
    is($a->SelectionGet, $data, 'SelectionGet reads the same');
};

subtest 'the targets every owner answers' => sub {
    $a->SelectionHandle(-type => 'TEXT', sub { 'text' });
    is_deeply([split ' ', selection('get', 'TARGETS')],
              [qw(MULTIPLE TARGETS TIMESTAMP QV_APPLICATION QV_WINDOW TEXT STRING)],
              'TARGETS: the standard ones, then the handlers\' own, newest first');
    is(selection('get', 'TIMESTAMP'), '0x0', 'TIMESTAMP: the ownership time, as a number');
    is(selection('get', -type => 'QV_WINDOW'), '.a', 'QV_WINDOW: the owner\'s path name');
    is(selection('get', 'QV_APPLICATION'), $main->winfo('name'), 'QV_APPLICATION: the application\'s name');
    my @targets = $a->SelectionGet('TARGETS');
    is($targets[1], 'TARGETS', 'SelectionGet gives atoms as names ...');
    cmp_ok($targets[1] + 0, '>', 0, '... that are their numbers too');
    fails_with(sub { selection('get', 'NOTHING') }, 'PRIMARY selection doesn\'t exist or form "NOTHING" not defined',
               'an unknown target');
};

subtest 'format 32: atoms and numbers as text' => sub {
    $a->SelectionHandle(-type => 'NAMES', -format => 'ATOM', sub { 'PRIMARY  STRING CLIPBOARD' });
    is(selection('get', 'NAMES'), 'PRIMARY STRING CLIPBOARD', 'atom names come back as names');
    $a->SelectionHandle(-type => 'NUMBERS', -format => 'INTEGER', sub { '7 0x10 -1' });
    is(selection('get', 'NUMBERS'), '0x7 0x10 0xffffffffffffffff', 'other items as numbers');
};

subtest 'ownership passes between windows' => sub {
    my @lost;
    Qv::selection('Qv', 'own', -command => sub { push @lost, 'a' }, $a);
    is(${ \$a->SelectionOwner }, $a, 'the owner is the widget');
    is($a->SelectionExists, $a, 'exists names it too');
    $b->SelectionOwn(-command => sub { push @lost, 'b' });
    is_deeply(\@lost, ['a'], 'the old owner hears of its loss once');
    is($a->SelectionOwner, $b, 'after the new owner is recorded');
    $b->SelectionClear;
    is_deeply(\@lost, [qw(a b)], 'clearing tells the owner');
    is($a->SelectionOwner, undef, 'and nobody owns it');
    is($a->SelectionExists, undef, 'exists: empty');
    fails_with(sub { selection('get') }, 'PRIMARY selection doesn\'t exist or form "STRING" not defined',
               'nothing to get');

    my $c = $main->Create('frame', '.c', -width => 5, -height => 5);
    drain();
    $c->SelectionOwn(-command => sub { push @lost, 'c' });
    $c->destroy;
    is_deeply(\@lost, [qw(a b)], 'an owner that dies is not told');
    is($a->SelectionOwner, undef, 'and owns nothing after');

    # making the owner's window makes its parent's first, whose owed
    # <Configure> destroys the owner
    $a->SelectionOwn(-command => sub { push @lost, 'a again' });
    my $unmapped = $main->Frame(-width => 20, -height => 20);
    my $parent = $unmapped->Frame;
    $parent->place(-x => 1, -y => 1, -width => 9, -height => 9);
    my $owner = $parent->Frame;
    drain();
    $parent->bind('<Configure>', sub { $owner->destroy });
    $owner->SelectionOwn(-command => sub { push @lost, 'owner' });
    is_deeply([\@lost, $a->SelectionOwner], [[qw(a b)], $a], 'an owner destroyed while its window is made owns nothing');
    $unmapped->destroy;
    $a->SelectionClear;
    @lost = ();
};

subtest 'SelectionGet options and the ClearSelection method' => sub {
    $a->SelectionHandle(sub { 'primary text' });
    $a->SelectionOwn;
    $main->clipboard('clear');
    $main->clipboard('append', 'clipped');
    my @cases = (
        [[-selection => 'CLIPBOARD'], 'clipped', '-selection and its value'],
        [[-selection => 'CLIPBOARD', 'STRING'], 'clipped', '... then a target'],
        [[-type => 'STRING', -selection => 'PRIMARY'], 'primary text', '-type, then -selection'],
        [['-sel', 'CLIPBOARD'], 'clipped', 'an option abbreviated'],
    );
    for my $c (@cases) {
        my ($args, $want, $name) = @$c;
        is(scalar $a->SelectionGet(@$args), $want, "SelectionGet: $name");
    }
    is(scalar $a->SelectionGet('-selection'), 'primary text', 'an option without its value at the end is left out');
    my @lost;
    $b->SelectionOwn(-command => sub { push @lost, 'b' });
    $a->ClearSelection($a->InternAtom('PRIMARY'));
    is_deeply(\@lost, ['b'], 'ClearSelection takes the selection from its owner, which hears of it');
    is($a->SelectionOwner, undef, '... and nobody owns it');
    $main->clipboard('clear');
};

subtest 'handlers that go away' => sub {
    $a->SelectionOwn;
    $a->SelectionHandle(sub { Qv::selection('Qv', 'handle', $a, ''); 'gone' });
    fails_with(sub { selection('get') }, 'PRIMARY selection doesn\'t exist or form "STRING" not defined',
               'a handler that deletes itself ends the retrieval');
    $a->SelectionHandle(sub {'here'});
    is(selection('get'), 'here', 'a new handler answers');
    $a->SelectionHandle('');
    fails_with(sub { selection('get') }, 'PRIMARY selection doesn\'t exist or form "STRING" not defined',
               'handle with an empty command removes the handler');
    $a->SelectionHandle(sub { die "no answer\n" });
    like(error_of(sub { selection('get') }), qr/^PRIMARY selection doesn't exist/, 'a failing handler: no data');
};

subtest 'messages' => sub {
    # the call's widget names the application; it goes where an argument may be
    my @cases = (
        [['bogus', $main], 'bad option "bogus": must be clear, get, handle, or own'],
        [['get', -bogus => $main], 'unknown option "-bogus"'],
        [['get', -displayof => $main, '-type'], 'value for "-type" missing'],
        [['get', -displayof => $main, 'a', 'b'], 'wrong # args: should be "selection get ?options?"'],
        [['clear', -displayof => $main, '.a', '.b'], 'wrong # args: should be "selection clear ?options?"'],
        [['handle', $a], 'wrong # args: should be "selection handle ?options? window command"'],
        [['own', $a, 'x', 'y'], 'wrong # args: should be "selection own ?options? ?window?"'],
        [['own', -displayof => $main, '.nowhere'], 'bad window path name ".nowhere"'],
        [['exists', -displayof => $main, '.a', '.b'], 'wrong # args: should be "selection exists ?options? ?window?"'],
    );
    fails_with(sub { Qv::selection('Qv', @{ $_->[0] }) }, $_->[1], $_->[1]) for @cases;
};

subtest 'the clipboard' => sub {
    $main->clipboard('clear');
    $main->clipboard('append', 'ab');
    $main->clipboard('append', '--', '-cd');
    is(selection('get', -selection => 'CLIPBOARD'), 'ab-cd', 'appends join up');
    is(selection('get', -selection => 'CLIPBOARD', 'QV_WINDOW'), '.', 'QV_WINDOW is "."');
    is(Qv::Probe::pm_clip_get(), 'ab-cd', 'another program pastes the same text');
    fails_with(sub { $main->clipboard('append', -format => 'ATOM', 'x') },
               'format "ATOM" does not match current format "STRING" for STRING', 'a target keeps its format');
    is(selection('get', -selection => 'CLIPBOARD'), 'ab-cd', 'and nothing changed');
    $main->clipboard('append', -type => 'OTHER', 'o');
    is(selection('get', -selection => 'CLIPBOARD', 'OTHER'), 'o', 'targets of their own');

    Qv::Probe::pm_clip_put("one\r\ntwo");
    drain();
    is(selection('get', -selection => 'CLIPBOARD'), "one\ntwo", 'another program\'s text, without carriage returns');
    fails_with(sub { selection('get', -selection => 'CLIPBOARD', 'OTHER') },
               'CLIPBOARD selection doesn\'t exist or form "OTHER" not defined', 'only text comes from outside');
    $main->clipboard('append', 'x');
    is(selection('get', -selection => 'CLIPBOARD'), 'ab-cdx', 'the next append takes the clipboard back, data kept');
    is(Qv::Probe::pm_clip_get(), 'ab-cdx', 'and offers it again');
    $main->clipboard('clear');
    is(Qv::Probe::pm_clip_get(), '', 'cleared: nothing to paste');

    my @cases = (
        [['bogus'], 'bad option "bogus": must be clear or append'],
        [['append'], 'wrong # args: should be "clipboard append ?options? data"'],
        [['append', -bogus => 1, 'x'], 'unknown option "-bogus"'],
        [['append', 'x', 'y'], 'wrong # args: should be "clipboard append ?options? data"'],
        [['clear', 'x'], 'wrong # args: should be "clipboard clear ?options?"'],
    );
    fails_with(sub { $main->clipboard(@{ $_->[0] }) }, $_->[1], "clipboard @{ $_->[0] }") for @cases;
};

subtest 'the clipboard follows its owner on the platform' => sub {
    # another program's text right after ours, before any other request
    $main->clipboard('clear');
    $main->clipboard('append', 'ours');
    Qv::Probe::pm_clip_put('theirs');
    drain();
    is(selection('get', -selection => 'CLIPBOARD'), 'theirs', 'another program\'s change at once after ours is taken');
    is(Qv::Probe::pm_clip_get(), 'theirs', 'and stays on the clipboard');
    $main->clipboard('clear');
    $main->clipboard('append', 'back');
    drain();
    is(selection('get', -selection => 'CLIPBOARD'), 'back', 'an append after the loss owns it again');
    is(Qv::Probe::pm_clip_get(), 'back', 'and another program pastes our text');

    # the script clears or appends before the notice of the loss comes
    for my $first (['clear'], ['append', 'more']) {
        $main->clipboard('clear');
        $main->clipboard('append', 'ours');
        Qv::Probe::pm_clip_put('theirs');
        $main->clipboard(@$first);
        $main->clipboard('append', 'again');
        my $want = $first->[0] eq 'clear' ? 'again' : 'oursmoreagain';
        is(Qv::Probe::pm_clip_get(), $want, "@$first before the notice: another program pastes our text");
        drain();
        is(selection('get', -selection => 'CLIPBOARD'), $want, '... and after the notice we still own it');
        is(Qv::Probe::pm_clip_get(), $want, '... and still offer it');
    }
    $main->clipboard('clear');
};

subtest 'the clipboard taken from an owner whose loss callback destroys' => sub {
    # the clipboard command of an application's window takes CLIPBOARD from
    # a window of this one, whose callback destroys the asking window or
    # its whole application
    for my $words (['clear'], ['append', 'text']) {
        for my $victim (qw(window application)) {
            my $app = Qv::MainWindow->new;
            my $asker = $app->Create('frame', '.asker');
            my $owner = $main->Create('frame', '.clipowner', -width => 10, -height => 10);
            drain();
            $owner->SelectionOwn(-selection => 'CLIPBOARD',
                                 -command => sub { ($victim eq 'window' ? $asker : $app)->destroy });
            is(error_of(sub { $asker->clipboard(@$words) }), undef, "clipboard @$words, the loss destroys the $victim");
            is(selection('get', -selection => 'CLIPBOARD', 'QV_APPLICATION'), $victim eq 'window' ? $app->winfo('name') : '',
               '... and the clipboard names the application that took it while it lives');
            $app->destroy if $victim eq 'window';
            is(selection('get', -selection => 'CLIPBOARD', 'QV_APPLICATION'), '', '... and no application once it is gone');
            $owner->destroy;
        }
    }
    $main->clipboard('clear');
};

subtest 'a handler that destroys its owner while answering' => sub {
    my $owner = $main->Create('frame', '.doomed', -width => 10, -height => 10);
    drain();
    $owner->SelectionHandle(sub { $owner->destroy; 'never' });
    $owner->SelectionOwn;
    like(error_of(sub { selection('get') }), qr/^PRIMARY selection doesn't exist or form "STRING" not defined/,
         'the retrieval fails with the message, reading no freed owner');
    drain();
    is_deeply([grep { $_->PathName eq '.doomed' } $main->winfo('children')], [], 'the owner is gone');
};

done_testing();
