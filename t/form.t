# The form geometry manager as scripts use it: scenarios of attachments
# (grid positions with offsets, other clients' opposite and same sides,
# chains), pads, springs, -in, the master's requested size, grid and check
# answers, forget, info and slaves, destruction while arranging, and the
# messages of bad calls.  Every master here is 200 x 100 (held by the
# placer); clients ask for 20 x 10 (.a), 30 x 10 (.b) and 40 x 10 (.c).
use strict;
use warnings;
use Test::More;
use FindBin;
use lib "$FindBin::Bin/lib";
use QvTest qw(drain error_of fails_with ends_in_time);
use Qv;

my $main = Qv::MainWindow->new(-width => 300, -height => 200);
drain();

my $n = 0;
# A fresh 200 x 100 master with the three clients.
sub master {
    my $m = $main->Create('frame', '.m' . $n++, -width => 200, -height => 100);
    $m->place(-x => 0, -y => 0, -width => 200, -height => 100);
    my $p = $m->PathName;
    my %c = (a => 20, b => 30, c => 40);
    my %w = map { $_ => $m->Create('frame', "$p.$_", -width => $c{$_}, -height => 10) } keys %c;
    return ($m, \%w);
}
sub geometry { $_[0]->winfo('geometry') }

# Scenarios: the form calls (client letter and options, in order) and the
# geometry of each named client after update.
my @scenarios = (
    ['right of .a to the far edge', [[a => -left => 0, -top => 0], [b => -left => '.a', -right => '%100']],
     { a => '20x10+0+0', b => '180x10+20+0' }],
    ['a negative distance counts from the far side', [[b => -left => -10]], { b => '30x10+190+0' }],
    ['-0: exactly at the far side', [[b => -left => '-0']], { b => '30x10+200+0' }],
    ['0: the near side', [[b => -left => 0]], { b => '30x10+0+0' }],
    ['a percentage with an offset', [[b => -left => '%50 5']], { b => '30x10+105+0' }],
    ['the same as a list', [[b => -left => ['%50', 5]]], { b => '30x10+105+0' }],
    ['both sides by percentage', [[b => -left => '%25', -right => '%75', -top => '%10', -bottom => '%90']],
     { b => '100x80+50+10' }],
    ['-padx: both pads', [[b => -left => 0, -padx => 4, -pady => 2]], { b => '30x10+4+2' }],
    ['one pad', [[b => -left => 0, -padleft => 6]], { b => '30x10+6+0' }],
    ['attached to the opposite side, chained to the right', [[a => -right => '%100'], [b => -right => '.a']],
     { a => '20x10+180+0', b => '30x10+150+0' }],
    ['the same side with an offset', [[a => -left => 10], [b => -left => ['&', '.a', 5]]],
     { a => '20x10+10+0', b => '30x10+15+0' }],
    ['the same side written as info writes it', [[a => -left => 10], [b => -left => '&.a 5']],
     { b => '30x10+15+0' }],
    ['a chain of three', [[a => -left => 0], [b => -left => '.a'], [c => -left => '.b', -top => '.b']],
     { b => '30x10+20+0', c => '40x10+50+10' }],
    ['an offset from another client', [[a => -top => 5], [b => -top => ['.a', 3]]],
     { a => '20x10+0+5', b => '30x10+0+18' }],
    ['a spring on both sides centres', [[c => -left => 0, -right => '%100', -ls => 1, -rs => 1]],
     { c => '40x10+80+0' }],
    ['with -fill x it takes the space', [[c => -left => 0, -right => '%100', -ls => 1, -rs => 1, -fill => 'x']],
     { c => '200x10+0+0' }],
    ['an empty -fill means x', [[c => -left => 0, -right => '%100', -ls => 1, -rs => 1, -fill => '']],
     { c => '200x10+0+0' }],
    ['a stronger left spring pushes right', [[c => -left => 0, -right => '%100', -ls => 3, -rs => 1]],
     { c => '40x10+120+0' }],
    ['grid positions are computed in 64 bits', [[b => -left => '%536870912']], { b => '30x10+100+0' },
     [1073741824, 1]],
    ['a client outside the master is unmapped', [[b => -left => 250]], { b => 'unmapped' }],
);
for my $s (@scenarios) {
    my ($name, $calls, $want, $grid) = @$s;
    my ($m, $w) = master();
    $m->form('grid', @$grid) if $grid;
    my $p = $m->PathName;
    my $local = sub { my $v = shift; $v =~ s/^(&?)\.([abc])\b/$1$p.$2/ unless ref $v; $v };
    for my $call (@$calls) {
        my ($k, @options) = @$call;
        $w->{$k}->form(map { ref $_ ? [map { $local->($_) } @$_] : $local->($_) } @options);
    }
    drain();
    for my $k (sort keys %$want) {
        my $got = $w->{$k}->winfo('ismapped') ? geometry($w->{$k}) : 'unmapped';
        is($got, $want->{$k}, "$name: .$k");
    }
    $m->destroy;
}

# The spring subcommand: sides by prefix.
{
    my ($m, $w) = master();
    $w->{c}->form(-left => 0, -right => '%100');
    $w->{c}->form('spring', '-l', 1);
    $w->{c}->form('spring', '-r', 1);
    drain();
    is(geometry($w->{c}), '40x10+80+0', 'springs set by the spring subcommand');
    $m->destroy;
}

# The caller's variables keep what they held: the manager reads its words
# from them without turning them into lists.
{
    my ($m, $w) = master();
    my $pa = $w->{a}->PathName;
    my ($left, $top, $right) = ('%50 5', "$pa 2", 0);
    $w->{b}->form(-left => $left, -top => $top, -right => $right);
    is_deeply([$left, $top, $right], ['%50 5', "$pa 2", 0], 'attachment values are not written back');
    my $list = ['%10', 3];
    $w->{c}->form(-left => $list);
    is_deeply($list, ['%10', 3], 'a list value stays the list it was');
    drain();
    is(geometry($w->{c}), '40x10+23+0', '... and both still attach');
    $m->destroy;
}

# A master that another manager sizes from its slaves is refused.
{
    my ($m, $w) = master();
    $w->{a}->pack;
    my $pb = $w->{b}->PathName;
    fails_with(sub { $w->{b}->form(-left => 0) },
               "can't manage $pb with juxForm inside " . $m->PathName . ': its slaves are managed by pack',
               'form in a master with packed slaves');
    drain();
    $w->{a}->pack('forget');
    $w->{b}->form(-left => 0);
    drain();
    is(geometry($w->{b}), '30x10+0+0', 'once pack has no slaves there, the form takes it');
    $m->destroy;
}

# ---- grid, check, info, slaves ----
{
    my ($m, $w) = master();
    is_deeply([$m->form('grid')], [100, 100], 'a new master: 100 x 100 grid');
    $m->form('grid', 10, 4);
    is_deeply([$m->form('grid')], [10, 4], 'grid sizes set');
    $w->{b}->form(-left => '%5', -top => '%1');
    drain();
    is(geometry($w->{b}), '30x10+100+25', 'positions count in grid units');
    $w->{a}->form(-left => 0, -padx => 4, -fill => 'b');
    is_deeply([$w->{a}->form('info')],
              ['-left', '%0 0', '-padleft', 4, '-right', 'none', '-padright', 4, '-top', 'none', '-padtop', 0,
               '-bottom', 'none', '-padbottom', 0], 'info: all four sides');
    is($w->{b}->form('info', '-left'), '%5 0', 'info of one side');
    is($w->{b}->form('info', '-padtop'), 0, 'info of one pad');
    $w->{c}->form(-left => [$w->{a}->PathName, 2], -right => ['&', $w->{b}->PathName, -3]);
    is($w->{c}->form('info', '-left'), $w->{a}->PathName . ' 2', 'an opposite attachment');
    is($w->{c}->form('info', '-right'), '&' . $w->{b}->PathName . ' -3', 'a same-side attachment');
    is_deeply([map { $_->PathName } $m->form('slaves')], [map { $w->{$_}->PathName } qw(b a c)],
              'slaves in the order they were attached');
    is($m->form('check'), 0, 'no cycle');
    $m->destroy;
}
{
    my ($m, $w) = master();
    my ($pa, $pb) = map { $w->{$_}->PathName } qw(a b);
    $w->{a}->form(-left => $pb, -right => $pb);
    $w->{b}->form(-left => $pa, -right => $pa);
    drain();
    is($m->form('check'), 1, 'clients attached to each other on both ends: a cycle');
    is($w->{a}->winfo('ismapped') + $w->{b}->winfo('ismapped'), 0, 'and no layout');
    $m->destroy;
}

# ---- the master's requested size ----
{
    my $m = $main->Create('frame', '.auto');
    $m->place(-x => 0, -y => 120);
    my $a = $main->Create('frame', '.auto.a', -width => 20, -height => 10);
    my $b = $main->Create('frame', '.auto.b', -width => 30, -height => 10);
    $a->form(-left => 0, -top => 0);
    $b->form(-left => '.auto.a', -top => '.auto.a', -padx => 1);
    drain();
    is(geometry($m), '52x20+0+120', 'the master asks for what its clients need');
    $m->destroy;
}

# ---- -in ----
{
    my ($m, $w) = master();
    my $other = $main->Create('frame', '.other', -width => 100, -height => 50);
    $other->place(-x => 10, -y => 150, -width => 100, -height => 50);
    my $s = $main->Create('frame', '.s', -width => 20, -height => 10);
    $s->form(-in => '.other', -left => '%50', -top => 0);
    drain();
    is(geometry($s), '20x10+60+150', '-in: laid out in another master');
    is_deeply([map { $_->PathName } $other->form('slaves')], ['.s'], 'listed there');
    fails_with(sub { $s->form(-in => '.s') }, 'can\'t put ".s" in a form inside ".s"', '-in itself');
    my $tl = $main->Create('toplevel', '.tl');
    my $inner = $tl->Create('frame', '.tl.f');
    fails_with(sub { $s->form(-in => '.tl.f') }, 'can\'t put ".s" in a form inside ".tl.f"',
               '-in outside the parent\'s toplevel');
    $tl->destroy;
    fails_with(sub { $s->form(-left => '.s') }, 'can\'t attach ".s" to ".s"', 'attached to itself');
    $other->destroy;
    drain();
    is($s->winfo('ismapped'), 0, 'the master destroyed: its client is unmapped');
    is(error_of(sub { $s->form('info') }), 'Window ".s" is not managed by the juxForm manager',
       '... and forgotten');
    $s->destroy;
    $m->destroy;
}

# ---- forget and destruction ----
{
    my ($m, $w) = master();
    $w->{a}->form(-left => 10);
    $w->{b}->form(-left => $w->{a}->PathName);
    drain();
    is(geometry($w->{b}), '30x10+30+0', 'attached to .a');
    $w->{a}->form('forget');
    drain();
    is($w->{a}->winfo('ismapped'), 0, 'forget unmaps');
    is(geometry($w->{b}), '30x10+30+0', 'a client attached to a forgotten one stays where it was');
    is($w->{b}->form('info', '-left'), '%0 30', '... at a fixed offset');
    $w->{c}->form(-left => $w->{b}->PathName);
    drain();
    $w->{b}->destroy;
    drain();
    is(geometry($w->{c}), '40x10+60+0', 'a destroyed client: the same');
    is_deeply([map { $_->PathName } $m->form('slaves')], [$w->{c}->PathName], 'destroyed clients leave the table');
    # A binding that destroys clients while the layout runs.
    my @victims = map { $m->Create('frame', $m->PathName . ".v$_", -width => 10, -height => 10) } 1 .. 3;
    $victims[$_]->form(-left => 10 * $_, -top => 20) for 0 .. 2;
    $victims[0]->bind('<Configure>', sub { $_->destroy for @victims[1, 2] });
    drain();
    ok(1, 'clients destroyed during the layout');
    is_deeply([map { $_->PathName } $m->form('slaves')], [$w->{c}->PathName, $victims[0]->PathName],
              '... are gone from it');
    $m->destroy;
    drain();
}
{
    my ($m, $w) = master();
    $w->{a}->form(-left => 0);
    $w->{b}->form(-left => $w->{a}->PathName);
    $w->{a}->bind('<Configure>', sub { $m->destroy });
    drain();
    ok(defined error_of(sub { $m->winfo('ismapped') }), 'a master destroyed by a binding during its layout');
}
{
    # a client attached to another goes to a second master, and the one it
    # was attached to then leaves the form: the attachment became a fixed
    # offset where the side was when it left, and names no freed client
    my ($m, $w) = master();
    my $inner = $m->Create('frame', $m->PathName . '.inner');
    $inner->place(-x => 0, -y => 50, -width => 100, -height => 50);
    $w->{a}->form(-left => 5);
    $w->{b}->form(-left => $w->{a}->PathName);
    drain();
    $w->{b}->form(-in => $inner);
    $w->{a}->pack;
    $w->{b}->form(-top => 2);
    drain();
    is_deeply([[($w->{b}->form('info'))[0, 1]], geometry($w->{b})], [['-left', '%0 25'], '30x10+25+52'],
              'a client that left its master with an attachment keeps its place');
    $m->destroy;
}
{
    # the master's own manager is written in Perl and destroys it when the
    # layout asks for the master's size
    package FormTest::Destroyer {
        our @ISA = ('Qv::Frame');
        sub SlaveGeometryRequest { my ($manager, $slave) = @_; $slave->destroy }
        sub LostSlave { }
    }
    my $m = $main->Create('frame', '.asked', -width => 10, -height => 10);
    bless($main->Create('frame', '.manager'), 'FormTest::Destroyer')->ManageGeometry($m);
    $m->Create('frame', '.asked.a', -width => 20, -height => 10)->form;
    drain();
    ok(!eval { $m->winfo('exists') }, 'a master that its Perl manager destroys when the layout asks for room');
}
{
    # a client larger than the coordinate range: the master asks for the
    # most it can, the client is kept at the most a window can be, and the
    # layout ends
    my ($m, $w) = master();
    $w->{a}->form(-bottom => '%200');
    $w->{a}->configure(-height => 2**31 - 1);
    drain();
    is_deeply([$w->{a}->winfo('height'), $m->winfo('ismapped')], [32767, 1], 'a client past the coordinate range');
    $m->destroy;
}
{
    my ($m, $w) = master();
    my $packed = $m->Create('frame', $m->PathName . '.packed', -width => 10, -height => 10);
    $packed->pack;
    drain();
    $packed->bind('<Unmap>', sub { $packed->destroy });
    is(error_of(sub { $packed->form(-left => 5) }), 'a window died while it was being put in a form',
       'a window taken from the packer that its <Unmap> binding destroys');
    is_deeply([$m->form('slaves'), $m->pack('slaves')], [], '... is in neither manager');
    $m->destroy;
}

# ---- messages ----
{
    my ($m, $w) = master();
    my ($a, $b) = @{$w}{qw(a b)};
    my $top = $main->Create('toplevel', '.top');
    my @messages = (
        [sub { $a->form('configure', '-left') },
         'Wrong # of arguments, should be juxForm configure slave ?-flag value ...?', 'configure with an odd count'],
        [sub { $top->form(-left => 0) }, 'can\'t put ".top"in a form: it\'s a top-level window', 'a toplevel'],
        [sub { $b->form('forget') }, 'Window "' . $b->PathName . '" is not managed by the juxForm manager',
         'forget of a window not managed'],
        [sub { $m->form('grid', 3) }, 'Wrong # of arguments, should be juxForm grid master ?x_grids y_grids?',
         'grid with one number'],
        [sub { $m->form('grid', 3, 0) }, 'Grid sizes must be positive integers', 'grid with a zero'],
        [sub { $b->form('slaves') }, 'Window "' . $b->PathName . '" is not a juxForm master window',
         'slaves of a window that is no master'],
        [sub { $a->form(-left => 0); $a->form('info', '-bogus') }, 'Unknown option "-bogus"', 'info option'],
        [sub { $a->form('spring', '-up', 1) }, 'Unknown option "-up"', 'spring side'],
        [sub { $a->form(-fill => 'bogus') }, 'bad fill style "bogus": must be none, x, y, or both', 'fill'],
        [sub { $a->form(-top => 0, -in => '.') }, '"-in " must be the first option given to juxForm', '-in late'],
        [sub { $a->form(-bogus => 1) }, 'Wrong option "-bogus".', 'an unknown option'],
        [sub { $a->form(-left => 'a b c d') }, 'Malformed attachment value "a b c d"', 'too many elements'],
        [sub { $a->form(-left => '.top') }, 'can\'t attach to ".top": it\'s a top-level window', 'a toplevel target'],
        [sub { $top->Create('frame', '.top.f')->form(-in => '.top'); $a->form(-left => '.top.f') },
         'can\'t attach "' . $a->PathName . '" to ".top.f"', 'a target outside the form\'s tree'],
        [sub { Qv::form($main, 'bogus', $a->PathName) },
         'unknown option "bogus". Must be check, configure, forget, grid, info, slaves or spring.',
         'an unknown subcommand'],
        [sub { $a->form('spring', '-left') },
         'wrong # args: should be "form spring slave side strength"', 'spring arguments'],
    );
    fails_with(@$_) for @messages;
    is($a->form('info', '-left'), 'none', 'a failed attachment leaves the side unattached');
    $top->destroy;
    $m->destroy;
}

# Forgetting a client whose master is not its parent unmaps it; its
# <Unmap> binding destroying the toplevel there frees the client under
# the forget.  Once by destroying the master, once by form forget.
for my $case (['the master destroyed', sub { $_[0]->destroy }],
              ['form forget', sub { $_[1]->form('forget') }]) {
    my ($what, $release) = @$case;
    my $top = $main->Toplevel;
    my $master = $top->Frame;
    my $other = $top->Frame(-width => 20, -height => 20);
    my $inner = $master->Frame;
    Qv::form($master);
    Qv::form($inner, -bottom => [$other, 7]);
    drain();
    $top->bind('<Unmap>', sub { $top->destroy if eval { $top->winfo('exists') } });
    $release->($master, $other);
    drain();
    ok(!eval { $top->winfo('exists') }, "$what: the binding destroyed the toplevel and the process goes on");
}

# Attaching to a window another manager holds takes it into the form,
# unmapping it: an <Unmap> binding destroying the toplevel there leaves
# the attachment refused, not written into a freed client.
{
    my $top = $main->Toplevel;
    my $client = $top->Frame(-width => 20, -height => 20);
    my $placed = $top->Frame(-width => 20, -height => 20);
    $placed->place(-x => 0, -y => 0);
    $client->form;
    drain();
    $top->bind('<Unmap>', sub { $top->destroy if eval { $top->winfo('exists') } });
    is(error_of(sub { $client->form(-left => $placed) }), 'a window died while it was being put in a form',
       'an attachment whose target dies as it is taken is refused');
    drain();
    ok(!eval { $top->winfo('exists') }, '... and the binding destroyed the toplevel');
}

# A master whose own widget sizes itself again on every ConfigureNotify
# against the form's request for its clients: the two take turns a bounded
# number of times and the loop goes on.  Each case runs in a child that is
# stopped if it hangs.
my @fights = (
    ['a grid master and the form asking for other sizes: update returns', sub {
        require Qv::JuxGrid;
        my $grid = $main->Create('juxGrid', '.fought');
        drain();
        my $client = $grid->Create('message', '.fought.m');
        drain();
        $grid->place(-x => 0, -y => 0);
        drain();
        Qv::form($client);
        drain();
        $grid->set(5, 0, -itemtype => 'text');
        drain();
    }],
    ['a gridded scale master whose huge client the form sizes from the middle: update returns', sub {
        require Qv::Scale;
        my $scale = $main->Create('scale', '.foughtscale');
        my $client = $scale->Create('radiobutton', '.foughtscale.r', -borderwidth => 1e7);
        Qv::form($client, -right => '%50');
        $scale->grid;
        $main->update;
    }],
);
ok(ends_in_time($_->[1]), $_->[0]) for @fights;

done_testing();
