# The Jux hosts against scripts that fight them: every callback the
# widgets run themselves destroys the widget, its parent or (in a process
# of its own) the main window (the sanitizer
# build reports any use of what went), grid ranges that name far more rows
# than the grid holds finish at once, numbers far out of range answer at
# once and redisplay finishes, negative sizes and margins read back as 0,
# a configure failing part-way (of the widget, an entry or an item) leaves
# the widget measured by the options it set, a hierarchical list paged back and forth or cut row by row
# draws its rows as a fresh one,
# a full selection clear of a hierarchical list clears every entry, and
# the tabular list's marks, entry state and window entries, ranges whose
# point index runs a layout that deletes entries, and lines that sum past
# 2^31 pixels.
use strict;
use warnings;
use Test::More;
use FindBin;
use lib "$FindBin::Bin/lib";
use QvTest qw(drain snapshot);
use Qv::Probe;
use Qv;
use Qv::HList;
use Qv::TList;
use Qv::JuxGrid;
use Time::HiRes qw(time);

my @bgerrors;
{ no warnings 'redefine'; *Qv::Error = sub { my ($w, $msg, @info) = @_; push @bgerrors, [$msg, @info] }; }

my $main = Qv::MainWindow->new(-width => 300, -height => 300);

# A host of class in a frame of its own, filled and shown.
my %fill = (
    HList => sub { my $w = shift; $w->add($_, -text => "entry $_") for 'a' .. 'z'; $w->add('a.b', -text => 'child') },
    TList => sub { my $w = shift; $w->insert('end', -text => "entry $_") for 1 .. 40 },
    JuxGrid => sub { my $w = shift; for my $x (0 .. 12) { $w->set($x, $_, -text => "$x,$_") for 0 .. 30 } },
);
sub host {
    my ($class, @options) = @_;
    my $frame = $main->Frame;
    $frame->place(-x => 0, -y => 0, -width => 120, -height => 90);
    my $w = $frame->$class(@options);
    $fill{$class}->($w);
    $w->pack(-fill => 'both', -expand => 1);
    return ($frame, $w);
}

subtest 'callbacks that destroy the widget or its parent' => sub {
    my $see = sub { my $w = shift; $w->see($w->isa('Qv::TList') ? 39 : 'z') };
    my @cases = (
        [HList => '-sizecmd', sub { }],
        [HList => '-xscrollcommand', sub { $_[0]->xview('moveto', 0.5) }],
        [HList => '-yscrollcommand', $see],
        [TList => '-sizecmd', sub { }],
        [TList => '-xscrollcommand', sub { $_[0]->xview('moveto', 0.5) }],
        [TList => '-yscrollcommand', $see],
        [JuxGrid => '-sizecmd', sub { }],
        [JuxGrid => '-xscrollcommand', sub { $_[0]->xview('scroll', 1, 'pages') }],
        [JuxGrid => '-yscrollcommand', sub { $_[0]->yview('moveto', 1) }],
        [JuxGrid => '-formatcmd', sub { }],
        [JuxGrid => '-editnotifycmd', sub { $_[0]->edit('set', 1, 1) }],
        [JuxGrid => '-editdonecmd', sub { $_[0]->edit('set', 1, 1); $_[0]->edit('apply') }],
    );
    for my $case (@cases) {
        my ($class, $option, $trigger) = @$case;
        for my $target (qw(widget parent)) {
            my ($frame, $w) = host($class);
            drain();
            my $victim = $target eq 'widget' ? $w : $frame;
            my $calls = 0;
            $w->configure($option => sub { $calls++; $victim->destroy if $victim->IsWidget; 1 });
            eval { $trigger->($w) };
            drain();
            eval { $w->see(0) } if $w->IsWidget;
            drain();
            ok($calls > 0 && !$victim->IsWidget && !$w->IsWidget, "$class $option destroys its $target");
            $frame->destroy if $frame->IsWidget;
        }
    }
    my ($frame, $g) = host('JuxGrid');
    eval { $g->sort('rows', 0, 30, -command => sub { $frame->destroy; 0 }) };
    drain();
    ok(!$g->IsWidget, 'a sort command may destroy the grid');
    # A comparison command that changes the grid under the sort: the keys
    # it compares are the sort's own, and rows it deleted, added or moved
    # are left as the command left them.
    my @changes = (
        ['sets the key cells anew', sub { my $w = shift; $w->set(1, $_, -text => "new $_") for 0 .. 30 }, [[1, 3], qr/^new \d+$/]],
        ['unsets the key cells', sub { my $w = shift; $w->unset(1, $_) for 0 .. 30 }, [[1, 3], undef]],
        ['deletes the rows', sub { $_[0]->delete('row', 0, 30) }, [[0, 3], undef]],
        ['adds a row in the range', sub { $_[0]->set(0, 31, -text => 'added') }, [[0, 31], 'added']],
        ['moves the rows', sub { $_[0]->move('row', 0, 30, 40) }, [[0, 43], '0,3']],
    );
    for my $change (@changes) {
        my ($name, $code, $check) = @$change;
        my ($f, $w) = host('JuxGrid');
        my $done = 0;
        eval { $w->sort('rows', 0, 31, -command => sub { $code->($w) unless $done++; $_[1] cmp $_[0] }) };
        drain();
        my ($cell, $text) = @$check;
        my $got = eval { $w->entrycget(@$cell, '-text') };
        my $ok = ref $text ? defined $got && $got =~ $text : !defined $text ? !defined $got : defined $got && $got eq $text;
        ok($ok, "a sort command that $name leaves the grid as it made it") or diag($got);
        $f->destroy;
    }
    my ($f2, $again) = host('HList');
    drain();
    ok($again->IsWidget, 'and a new host works afterwards');
    $f2->destroy;
};

subtest 'scroll and size commands that ask the grid for positions' => sub {
    # They run when a new block is made, and are answered from it: a new
    # block for each question would run them again without end.
    my @cases = (
        ['-xscrollcommand', sub { $_[0]->nearest(5, 5) }],
        ['-yscrollcommand', sub { $_[0]->bdtype(5, 5) }],
        ['-sizecmd', sub { $_[0]->info('bbox', 1, 1) }],
        ['-sizecmd', sub { $_[0]->xview(2); $_[0]->nearest(5, 5) }],
    );
    for my $case (@cases) {
        my ($option, $ask) = @$case;
        my ($frame, $g) = host('JuxGrid');
        my ($calls, @answers) = (0);
        $g->configure($option => sub { $calls++; push @answers, [$ask->($g)] });
        drain();
        $g->xview(1);
        drain();
        ok($calls > 0 && $calls < 10, "$option asking for positions runs a bounded number of times") or diag($calls);
        $frame->destroy;
    }
};

subtest 'layout callbacks that change the list and ask for positions' => sub {
    # Each asks for positions after a change that needs a new layout: the
    # answer comes from the layout that runs, and the new one follows at
    # idle time instead of inside the callback (where it would call the
    # callback again, deeper each time, until the stack ran out).
    my @cases = (
        [TList => '-sizecmd', sub { $_[0]->insert('end', -text => 'x'); $_[0]->index('@5,5') }],
        [TList => '-yscrollcommand', sub { $_[0]->insert(0, -text => 'x'); $_[0]->info('down', 0) }],
        [HList => '-sizecmd', sub { $_[0]->add("n$_[1]", -text => 'x'); $_[0]->nearest(5) }],
    );
    for my $case (@cases) {
        my ($class, $option, $change) = @$case;
        my ($frame, $w) = host($class);
        my ($calls, $first, $deepest) = (0, undef, 0);
        $w->configure($option => sub {
            my $depth = 0;
            $depth++ while caller($depth);
            $first //= $depth;
            $deepest = $depth if $depth > $deepest;
            $change->($w, $calls) if $calls++ < 3000;
        });
        drain();
        ok($calls > 3000 && $deepest - $first < 5, "$class $option changing the list and asking for positions")
            or diag("$calls calls, $deepest deep from $first");
        $frame->destroy;
    }
};

subtest 'scroll commands that the redraw of a see runs change the entries' => sub {
    # The redraw brings the entry into view and tells the scroll commands
    # before it draws: what they delete is not drawn (the sanitizer build
    # reports it), and the layout they ask for draws the list anew.
    my %change = ( # what the command does, and the entries left of the 300
        'empties the list' => [sub { $_[0]->delete(0, 'end') }, 0],
        'empties and refills it' => [sub { $_[0]->delete(0, 'end'); $_[0]->insert('end', -text => 'z') }, 1],
        'deletes the entries seen' => [sub { $_[0]->delete(200, 'end') }, 200],
        'inserts entries' => [sub { $_[0]->insert(0, -text => "n$_") for 1 .. 50 }, 350],
    );
    for my $option (qw(-xscrollcommand -yscrollcommand)) {
        for my $name (sort keys %change) {
            my ($frame, $w) = host('TList', -orient => 'horizontal');
            $w->insert('end', -text => "more $_") for 1 .. 260;
            my $armed = 0;
            my ($change, $left) = @{ $change{$name} };
            $w->configure($option => sub { $change->($w) if $armed; $armed = 0 });
            drain();
            $armed = 1;
            $w->selection('set', 'end');
            $w->see('end');
            drain();
            ok(!$armed, "TList $option $name: the redraw of a see told it");
            is($w->info('size'), $left, '... which holds what it left');
            my $corner = $w->index('@1000,1000');
            ok($corner >= 0 && $corner <= ($left ? $left - 1 : 0), '... laid out anew') or diag($corner);
            $frame->destroy;
        }
    }
};

subtest 'window entries whose bindings change the host drawing them' => sub {
    # Placing and hiding a window entry runs its window's bindings at once,
    # in the middle of the host's redraw; what they free or destroy is not
    # touched again (the sanitizer build reports it), and the host draws anew.
    my %fill = (
        HList => sub { my ($w, $b) = @_; $w->add("e$_", -itemtype => 'window', -window => $b->[$_]) for 0 .. $#$b },
        TList => sub { my ($w, $b) = @_; $w->insert('end', -itemtype => 'window', -window => $_) for @$b },
        JuxGrid => sub { my ($w, $b) = @_; $w->set($_, 1, -itemtype => 'window', -window => $b->[$_]) for 0 .. $#$b },
    );
    my %change = (
        'deletes every entry' => { TList => sub { $_[0]->delete(0, 'end') }, JuxGrid => sub { $_[0]->delete('column', 0, 'end') },
                                   HList => sub { $_[0]->delete('all') } },
        'replaces the entries' => { TList => sub { $_[0]->delete(0); $_[0]->insert(0, -text => 'x') },
                                    JuxGrid => sub { $_[0]->set($_, 1, -text => 'x') for 0 .. 5 },
                                    HList => sub { $_[0]->delete('entry', "e$_") for 1 .. 5; $_[0]->add('e1', -text => 'x') } },
        'lays the list out anew' => { TList => sub { $_[0]->insert('end', -text => 'x'); $_[0]->index('@1,1') },
                                      JuxGrid => sub { $_[0]->unset(2, 1); $_[0]->nearest(1, 1) },
                                      HList => sub { $_[0]->add('x', -at => 0, -text => 'x'); $_[0]->info('bbox', 'x') } },
        'destroys the host' => { TList => sub { $_[0]->destroy }, JuxGrid => sub { $_[0]->destroy },
                                 HList => sub { $_[0]->destroy } },
    );
    my %view = (HList => 'yview', TList => 'xview', JuxGrid => 'xview'); # the view that scrolls windows out
    for my $class (qw(HList TList JuxGrid)) {
        for my $event (qw(<Map> <Configure> <Unmap>)) {
            for my $what (sort keys %change) {
                my $frame = $main->Frame;
                $frame->place(-x => 0, -y => 0, -width => 120, -height => 90);
                my $w = $frame->$class;
                my @windows = map { $w->Button(-text => "b$_") } 0 .. 5;
                $fill{$class}->($w, \@windows);
                $w->pack(-fill => 'both', -expand => 1);
                my $done = 0;
                $_->bind($event, sub { $change{$what}{$class}->($w) if !$done++ && $w->IsWidget }) for @windows;
                drain();
                eval { $w->${\ $view{$class}}(moveto => 1) } if $w->IsWidget; # hides the first ones
                drain();
                eval { $w->${\ $view{$class}}(moveto => 0) } if $w->IsWidget;
                drain();
                ok($done > 0 || $event eq '<Unmap>', "$class: a window's $event binding that $what");
                $frame->destroy;
            }
        }
    }
};

subtest 'window entries whose bindings change the host deleting them' => sub {
    # Deleting a window entry hides its window, whose unmap binding runs at
    # once: it finds the entries that go already gone, and what it adds or
    # deletes itself is left as it made it.
    my @cases = (
        [TList => sub { $_[0]->delete(0, 'end') }, sub { $_[0]->delete(0, 'end'); $_[0]->insert(0, -text => 'x') },
         sub { $_[0]->info('size') }, 1],
        [HList => sub { $_[0]->delete('all') }, sub { $_[0]->delete('all'); $_[0]->add('x', -text => 'x') },
         sub { $_[0]->info('exists', 'x') }, 1],
        [HList => sub { $_[0]->delete('entry', 'p') }, sub { $_[0]->delete('all'); $_[0]->add('p', -text => 'x') },
         sub { $_[0]->info('exists', 'p') }, 1],
        [HList => sub { $_[0]->delete('offsprings', 'p') }, sub { $_[0]->delete('entry', 'p') },
         sub { $_[0]->info('exists', 'p') }, 0],
        [HList => sub { $_[0]->delete('siblings', 'p.e2') }, sub { $_[0]->delete('entry', 'p.e2') },
         sub { $_[0]->info('exists', 'p.e2') }, 0],
        [HList => sub { $_[0]->item('create', 'p.e0', 0, -text => 'new') }, sub { $_[0]->delete('entry', 'p.e0') },
         sub { $_[0]->info('exists', 'p.e0') }, 0],
        [JuxGrid => sub { $_[0]->delete('row', 1) }, sub { $_[0]->delete('column', 0, 'end'); $_[0]->set(7, 1, -text => 'x') },
         sub { $_[0]->info('exists', 7, 1) }, 1],
        [JuxGrid => sub { $_[0]->set(0, 1, -text => 'new') }, sub { $_[0]->unset($_, 1) for 0 .. 5 },
         sub { $_[0]->info('exists', 0, 1) }, 0],
    );
    for my $case (@cases) {
        my ($class, $delete, $change, $read, $want) = @$case;
        my $frame = $main->Frame;
        $frame->place(-x => 0, -y => 0, -width => 250, -height => 190);
        my $w = $frame->$class;
        $w->pack(-fill => 'both', -expand => 1);
        my @windows = map { $w->Button(-text => "b$_") } 0 .. 5;
        if ($class eq 'TList') { $w->insert('end', -itemtype => 'window', -window => $_) for @windows }
        elsif ($class eq 'HList') {
            $w->add('p', -text => 'p');
            $w->add("p.e$_", -itemtype => 'window', -window => $windows[$_]) for 0 .. 5;
        } else { $w->set($_, 1, -itemtype => 'window', -window => $windows[$_]) for 0 .. 5 }
        drain();
        my $done = 0;
        $_->bind('<Unmap>', sub { $change->($w) unless $done++ }) for @windows;
        $delete->($w);
        drain();
        is($read->($w), $want, "$class: an unmap binding run by a deletion") or diag($done);
        $frame->destroy;
    }
};

subtest 'a -formatcmd that moves the view of the pass it runs in' => sub {
    # The pass keeps drawing the block it began with (every area of it, and
    # every format call, at the offsets and margins it shows); the next pass
    # shows the new view.
    my @cases = (
        ['scrolls and asks for a cell', sub { $_[0]->xview(3); $_[0]->yview(4); $_[0]->nearest(5, 5) }, [4, 5]],
        ['changes the margins and asks for a box', sub { $_[0]->configure(-leftmargin => 0, -topmargin => 2);
                                                         $_[0]->info('bbox', 1, 1) }, [0, 2]],
        ['scrolls and runs the event loop', sub { $_[0]->xview(3); $_[0]->yview(4); $main->update }, [4, 5]],
    );
    for my $case (@cases) {
        my ($name, $code, $mainStart) = @$case;
        my ($frame, $g) = host('JuxGrid');
        drain();
        my ($calls, @areas) = (0);
        @bgerrors = ();
        $g->configure(-formatcmd => sub {
            my ($area, @b) = @_;
            push @areas, [$area, @b];
            $code->($g) if $calls++ == 0;
            $g->format('border', @b, -filled => 1, -xon => 1, -xoff => 1);
            $g->format('grid', @b);
        });
        drain();
        my ($last) = grep { $_->[0] eq 'main' } reverse @areas;
        is_deeply([@$last[1, 2]], $mainStart, "a -formatcmd that $name: the next pass shows the new view");
        is(scalar @bgerrors, 0, '... and every format call of the first pass was taken') or diag(join ' ', map { @$_ } @bgerrors);
        $frame->destroy;
    }
};

subtest 'callbacks that destroy the main window' => sub {
    my @cases = (
        [HList => '-sizecmd', ''], [HList => '-yscrollcommand', '$w->see("z")'],
        [TList => '-sizecmd', ''], [TList => '-yscrollcommand', '$w->see(39)'],
        [JuxGrid => '-sizecmd', ''], [JuxGrid => '-formatcmd', ''], [JuxGrid => '-yscrollcommand', '$w->yview(moveto => 1)'],
    );
    for my $case (@cases) {
        my ($class, $option, $trigger) = @$case;
        my $fill = { HList => '$w->add($_, -text => $_) for "a" .. "z"', TList => '$w->insert("end", -text => $_) for 1 .. 40',
                     JuxGrid => 'for my $x (0 .. 9) { $w->set($x, $_, -text => "$x") for 0 .. 30 }' }->{$class};
        my $code = join ';', 'use Qv', "use Qv::$class", 'my $main = Qv::MainWindow->new(-width => 100, -height => 80)',
            "my \$w = \$main->$class", $fill, '$w->pack', "\$w->configure('$option' => sub { \$main->destroy if \$main->IsWidget })",
            "eval { $trigger }", 'for (1 .. 50) { last unless Qv::DoOneEvent(Qv::DONT_WAIT()) }', 'print "survived\n"';
        my $out = `"$^X" @{[ map { "-I$_" } grep { !ref } @INC ]} -e '$code' 2>&1`;
        is($out =~ /survived/ ? 0 : $?, 0, "$class $option destroys the main window") or diag($out);
    }
};

# Runs code and the redisplay after it; the seconds both took.
sub timed {
    my ($code) = @_;
    my $t0 = time;
    $code->();
    drain();
    return time - $t0;
}

subtest 'grid ranges beyond the cells it holds' => sub {
    my @cases = (
        ['a cell at row 10^9 with -height 0', sub { $_[0]->configure(-height => 0); $_[0]->set(0, 10**9, -text => 'far') }],
        ['delete row 0 2147483647', sub { $_[0]->delete('row', 0, 2147483647) }],
        ['delete column 5 2147483647', sub { $_[0]->delete('column', 5, 2147483647) }],
        ['move row 0 2147483647 by 2147483647', sub { $_[0]->move('row', 0, 2147483647, 2147483647) }],
        ['move row 3 max by -2147483648', sub { $_[0]->move('row', 3, 'max', -2147483648) }],
        ['selection includes 0 0 100000 100000', sub { $_[0]->selection('set', 0, 0, 100000, 100000);
                                                       $_[0]->selection('includes', 0, 0, 100000, 100000) }],
        ['selection includes of a sparse set', sub { $_[0]->selection('set', $_, $_) for 1 .. 50;
                                                     $_[0]->selection('includes', 0, 0, 2000000000, 2000000000) }],
        ['sort rows 0 2000000000', sub { $_[0]->sort('rows', 0, 2000000000) }],
        ['sort rows of a sparse grid', sub { $_[0]->set(1, 2000000000, -text => 'x'); $_[0]->sort('rows', 0, 'max') }],
        ['xview scroll 2000000000 pages', sub { $_[0]->xview('scroll', 2000000000, 'pages') }],
        ['yview scroll -2000000000 pages', sub { $_[0]->yview('scroll', 1, 'pages'); $_[0]->yview('scroll', -2000000000, 'pages') }],
        ['yview scroll 2000000000 units', sub { $_[0]->yview('scroll', 2000000000, 'units') }],
        ['yview of a cell at row 10^9', sub { $_[0]->set(0, 10**9, -text => 'far'); $_[0]->yview('scroll', 2000000000, 'pages') }],
        ['-leftmargin -1000000000', sub { $_[0]->configure(-leftmargin => -1000000000) }],
        ['-topmargin 2000000000', sub { $_[0]->configure(-topmargin => 2000000000) }],
        ['rows of no pixels', sub { $_[0]->size('row', 'default', -size => 0, -pad0 => 0, -pad1 => 0);
                                    $_[0]->set(0, 10**9, -text => 'far') }],
        ['a row of 10^9 characters', sub { $_[0]->size('row', 3, -size => '1e300char') }],
        ['delete rows of a grid 10^4 columns wide', sub { $_[0]->delete('row', 1, 10000) },
         sub { $_[0]->set($_, 0, -text => 'c') for 0 .. 9999; $_[0]->set(0, $_, -text => 'r') for 1 .. 10000 }],
    );
    for my $case (@cases) {
        my ($name, $code, $fill) = @$case; # fill: cells set before the clock starts
        my ($frame, $g) = host('JuxGrid');
        $fill->($g) if $fill;
        drain();
        my $seconds = timed(sub { $code->($g) });
        cmp_ok($seconds, '<', 0.5, $name);
        ok($g->IsWidget, "... and the grid lives") or diag(join ' ', map { @$_ } @bgerrors);
        $frame->destroy;
    }
    my ($frame, $g) = host('JuxGrid');
    $g->delete('row', 5, 2147483647);
    is_deeply([map { $g->info('exists', 0, $_) } 4, 5, 30], [1, 0, 0],
              'a delete to the largest row leaves the rows before it');
    $g->move('row', 0, 4, 2147483645);
    is($g->info('exists', 0, 0), 0, 'a move past the largest index drops the rows that would land there');
    is($g->info('exists', 0, 2147483645), 1, '... and keeps those that fit');
    $frame->destroy;
    ($frame, $g) = host('JuxGrid');
    $g->selection('set', 0, 0, 100000, 100000);
    is($g->selection('includes', 0, 0, 100000, 100000), 1, 'a selected block includes itself');
    $g->selection('clear', 500, 700);
    is($g->selection('includes', 0, 0, 100000, 100000), 0, '... not once one of its cells is cleared');
    is($g->selection('includes', 0, 701, 100000, 100000), 1, '... and the rows after its row still are');
    $frame->destroy;
};

subtest 'sizes, pads and margins below 0' => sub {
    my ($frame, $g) = host('JuxGrid');
    $g->size('row', 2, -size => -9, -pad0 => -3, -pad1 => -4);
    is($g->size('row', 2), '-size 0 -pad0 0 -pad1 0', 'a row size and pads below 0 read back as 0');
    drain();
    my @box = $g->info('bbox', 0, 2);
    is($box[3], 0, 'a row of no pixels has a bbox of height 0') or diag("@box");
    $g->configure(-leftmargin => -5, -topmargin => -1, -padx => -2, -borderwidth => -7);
    is_deeply([map { $g->cget($_) } qw(-leftmargin -topmargin -padx -borderwidth)], [0, 0, 0, 0],
              'margins, pads and border widths below 0 read back as 0');
    drain();
    $frame->destroy;
};

subtest 'indices beyond an int' => sub {
    my ($frame, $g) = host('JuxGrid');
    my $largest = 2**31 - 2; # one past it, the grid's extent, is still an int
    my @cases = ([2**31, $largest], [99999999999, $largest], [1e308, $largest], [2**63, $largest],
                 [-2**31 - 1, 0], [-1e308, 0], [2**31 - 1, $largest]);
    for my $case (@cases) {
        my ($value, $want) = @$case;
        is_deeply([$g->index($value, $value)], [$want, $want], "grid index $value");
    }
    # a point far outside the window on either side is the corner cell on that side
    my ($w, $ht) = ($g->Width, $g->Height);
    my %corner = (min => [0, 0], max => [$w - 1, $ht - 1]);
    for my $case ([[2**31 - 1, -2**31], 'max', 'min'], [[-2**31, 2**31 - 1], 'min', 'max'],
                  [[-1e308, -1e308], 'min', 'min'], [[99999999999, -99999999999], 'max', 'min']) {
        my ($point, $x, $y) = @$case;
        is(join(' ', $g->nearest(@$point)), join(' ', $g->nearest($corner{$x}[0], $corner{$y}[1])),
           "grid nearest @$point is the cell at the $x x and $y y of the window");
    }
    $g->set(2**31 - 1, 0, -text => 'last');
    drain();
    $g->xview(moveto => 1);
    drain();
    my @view = split ' ', $g->xview;
    ok($view[0] > 0 && $view[1] == 1, 'a cell set at the largest int column can be scrolled to') or diag("@view");
    $g->size('row', -5, -size => 40);
    is($g->size('row', 0), '-size 40 -pad0 2 -pad1 2', 'a size set for a row below 0 is row 0\'s');
    $g->size('column', 2**31, -size => 40);
    is($g->size('column', $largest), '-size 40 -pad0 2 -pad1 2', '... one past the largest, the largest\'s');
    $frame->destroy;
    my $t;
    ($frame, $t) = host('TList');
    drain();
    for my $value (2**31, 99999999999, 1e308) {
        is($t->index($value), 39, "tabular list index $value is the last entry");
    }
    my $corner = $t->index('@1000,1000');
    for my $value ('@4294967296,4294967296', '@99999999999,99999999999') {
        is($t->index($value), $corner, "tabular list index $value is the entry in the window's far corner");
    }
    is($t->index('@-4294967296,-4294967296'), 0, '... and a point far above and left the first');
    $frame->destroy;
};

subtest 'numbers out of range' => sub {
    my @values = (0, -1, 2**31, -2**31, 1e308, -1e308, 'NaN', 'inf');
    my %options = (
        HList => [qw(-borderwidth -highlightthickness -padx -pady -indent -width -height -selectborderwidth)],
        TList => [qw(-borderwidth -highlightthickness -padx -pady -width -height -selectborderwidth)],
        JuxGrid => [qw(-borderwidth -highlightthickness -padx -pady -width -height -leftmargin -topmargin
                       -selectborderwidth)],
    );
    for my $class (sort keys %options) {
        for my $option (@{ $options{$class} }) {
            my ($frame, $w) = host($class);
            my $seconds = timed(sub {
                for my $value (@values) { eval { $w->configure($option => $value) }; drain() }
            });
            cmp_ok($seconds, '<', 2, "$class $option with huge and odd numbers");
            $frame->destroy;
        }
    }
};

subtest 'a configure that fails part-way' => sub {
    my $font = '-Adobe-Helvetica-Bold-R-Normal--*-240-*';
    for my $class (qw(HList TList JuxGrid)) {
        my ($f1, $broken) = host($class);
        my ($f2, $sound) = host($class);
        $f2->place(-x => 150);
        ok(!eval { $broken->configure(-font => $font, -padx => 9, -background => 'nosuchcolour'); 1 },
           "$class: the configure fails");
        $sound->configure(-font => $font, -padx => 9);
        drain();
        is($broken->cget('-font'), $sound->cget('-font'), '... keeping the font before the failure');
        is_deeply([map { $broken->winfo($_) } qw(reqwidth reqheight)], [map { $sound->winfo($_) } qw(reqwidth reqheight)],
                  '... and measuring the list with it');
        $_->destroy for $f1, $f2;
    }
};

subtest 'an entry or item configure that fails part-way' => sub {
    # The options set before the failing one stand, and the host is laid
    # out by them as after a configure of those options alone.
    my $long = 'a text far wider than any entry before it';
    my @cases = (
        # [what, class, options, prepare, configure (widget, options ...), measure]
        ['hierarchical list entry', 'HList', [], sub { }, sub { shift->entryconfigure('a', @_) },
         sub { $_[0]->column('width', 0) }],
        ['hierarchical list item', 'HList', [-columns => 2], sub { $_[0]->item('create', 'a', 1, -text => 'i') },
         sub { shift->item('configure', 'a', 1, @_) }, sub { $_[0]->column('width', 1) }],
        ['indicator', 'HList', [-indicator => 1],
         sub { $_[0]->indicator('create', 'a', -itemtype => 'text', -text => '+') },
         sub { shift->indicator('configure', 'a', @_) }, sub { [$_[0]->indicator('size', 'a')] }],
        ['header', 'HList', [-columns => 2, -header => 1], sub { $_[0]->header('create', 1, -text => 'h') },
         sub { shift->header('configure', 1, @_) }, sub { [$_[0]->header('size', 1)] }],
        ['tabular list entry', 'TList', [], sub { }, sub { shift->entryconfigure(0, @_) }, sub { [$_[0]->xview] }],
        ['grid cell', 'JuxGrid', [], sub { $_[0]->size('column', 1, -size => 'auto') },
         sub { shift->entryconfigure(1, 1, @_) }, sub { [$_[0]->info('bbox', 1, 1)] }],
    );
    for my $c (@cases) {
        my ($what, $class, $options, $prepare, $configure, $measure) = @$c;
        my ($f1, $broken) = host($class, @$options);
        my ($f2, $sound) = host($class, @$options);
        $f2->place(-x => 150);
        $prepare->($_) for $broken, $sound;
        drain();
        ok(!eval { $configure->($broken, -text => $long, -underline => 'x'); 1 }, "$what: the configure fails");
        $configure->($sound, -text => $long);
        drain();
        is_deeply($measure->($broken), $measure->($sound), '... and the host is laid out by the text it set');
        $_->destroy for $f1, $f2;
    }
};

subtest 'hierarchical list selection and marks' => sub {
    my ($frame, $h) = host('HList');
    my @orders = ([qw(a a.b)], [qw(a.b a)]);
    for my $order (@orders) {
        $h->selection('set', $_) for @$order;
        $h->selection('clear', 'a');
        is_deeply([$h->info('selection')], ['a.b'], "clearing the parent leaves the child (@$order)");
        $h->selection('clear');
        is_deeply([$h->info('selection')], [], "a full clear clears the child of a selected parent (@$order)");
        is($h->selection('includes', 'a.b'), 0, '... and it is not selected');
    }
    $h->an('set', 'c');
    $h->dr('set', 'd');
    is_deeply([map { $h->info($_) // '' } qw(anchor dragsite dropsite)], ['c', 'd', ''],
              '"an" names the anchor and "dr" the drag site, as the subcommand table has them');
    $frame->destroy;
};

subtest 'hierarchical list paging draws what a fresh list shows' => sub {
    my @lists;
    for my $i (0, 1) {
        my ($frame, $h) = host('HList', -drawbranch => 1, -indicator => 1);
        $h->add("a.$_", -text => "child $_") for 1 .. 60;
        $h->selection('set', "a.$_") for 20, 21, 45;
        push @lists, [$frame, $h];
    }
    my $scrolled = $lists[0][1];
    drain();
    $scrolled->yview('scroll', 1, 'pages') for 1 .. 6;
    drain();
    $scrolled->yview('scroll', -1, 'pages') for 1 .. 2;
    drain();
    $lists[1][1]->yview($scrolled->yview);
    drain();
    is_deeply(snapshot($scrolled), snapshot($lists[1][1]), 'paged down then up, the rows match a list placed there at once');
    $_->[0]->destroy for @lists;
};

subtest 'hierarchical list rows deleted one by one lay out as a fresh list' => sub {
    my @texts = map { $_ % 7 ? "row $_" : "a much wider row $_" } 0 .. 40;
    my @lists;
    for my $i (0, 1) {
        my ($frame, $h) = host('HList', -drawbranch => 1);
        $h->delete('all');
        $h->add("r$_", -text => $texts[$_]) for 0 .. 40;
        $h->add("r5.c", -text => 'a child');
        $frame->place(-x => 150 * $i);
        push @lists, [$frame, $h];
    }
    my ($cut, $fresh) = map { $_->[1] } @lists;
    drain();
    my @gone = (0, 1, 2, 14, 3, 5, 40);
    for my $n (@gone) { $cut->delete('entry', "r$n"); drain() }
    $fresh->delete('entry', "r$_") for @gone;
    drain();
    is_deeply([$cut->geometryinfo], [$fresh->geometryinfo], 'the same scroll fractions');
    my @kept = (4, 6 .. 13, 15 .. 20);
    is_deeply([map { [$cut->info("bbox", "r$_")] } @kept], [map { [$fresh->info("bbox", "r$_")] } @kept],
              'the same rows');
    $_->yview('moveto', 1) for $cut, $fresh;
    drain();
    is_deeply(snapshot($cut), snapshot($fresh), 'and the same pixels at the end');
    $_->[0]->destroy for @lists;
};

subtest 'tabular list marks, state and window entries' => sub {
    my ($frame, $t) = host('TList');
    $t->active('set', 3);
    $t->anchor('set', 5);
    $t->a('clear');
    is($t->info('active') // '', '', '"a" names active');
    is($t->info('anchor'), 5, '... and leaves the anchor');
    $t->an('clear');
    is($t->info('anchor') // '', '', '"an" names the anchor');
    is($t->entrycget(0, '-state'), 'normal', 'an entry reads back -state normal by default');
    $frame->destroy;
    ($frame, $t) = host('TList', -orient => 'vertical');
    my $button = $t->Button(-text => 'in a list');
    $t->insert(0, -itemtype => 'window', -window => $button);
    drain();
    ok($button->winfo('ismapped'), 'a window entry in view is mapped');
    $t->yview('moveto', 1);
    $t->xview('moveto', 1);
    drain();
    ok(!$button->winfo('ismapped'), 'and unmapped once scrolled out of view');
    $t->xview('moveto', 0);
    $t->yview('moveto', 0);
    drain();
    ok($button->winfo('ismapped'), 'and mapped again when back');
    $frame->destroy;
};

subtest 'tabular list ranges whose point runs a layout that changes the list' => sub {
    # the second index is a point: reading it runs the queued layout, whose
    # scroll command deletes 8 of the 11 entries; the range is clamped to
    # the 3 left (the entry at the first index was read after it was freed)
    my @cases = (
        ['delete 3 @0,0', sub { $_[0]->delete(3, '@0,0') }, sub { $_[0]->info('size') }, 0],
        ['selection set 3 @0,0', sub { $_[0]->selection('set', 3, '@0,0') }, sub { $_[0]->info('selection') },
         '0 1 2'],
        ['selection clear 3 @0,0', sub { $_[0]->selection('set', 0, 'end'); $_[0]->selection('clear', 3, '@0,0') },
         sub { $_[0]->info('selection') // '' }, ''],
    );
    for my $case (@cases) {
        my ($name, $run, $read, $want) = @$case;
        my $frame = $main->Frame;
        $frame->place(-x => 0, -y => 0, -width => 120, -height => 90);
        my $t = $frame->TList;
        $t->insert('end', -text => $_) for 'a' .. 'k';
        $t->pack(-fill => 'both', -expand => 1);
        drain();
        my $armed = 0;
        $t->configure(-yscrollcommand => sub { $t->delete(0, 7) if $armed; $armed = 0 });    # a layout is queued
        $armed = 1;
        ok(eval { $run->($t); 1 }, "$name succeeds") or diag($@);
        is($read->($t), $want, "$name: the range as the list is after the layout");
        drain();
        $frame->destroy;
    }
};

subtest 'tabular list lines that sum past 2^31 pixels' => sub {
    # 200 lines of 2^25 pixels: the scroll total is clamped, not wrapped
    my @cases = ([vertical => '-padx', 'xview', [100, 10]], [horizontal => '-pady', 'yview', [10, 100]]);
    for my $case (@cases) {
        my ($orient, $pad, $view, $size) = @$case;
        my $frame = $main->Frame;
        $frame->place(-x => 0, -y => 0, -width => $size->[0], -height => $size->[1]);
        my $t = $frame->TList(-orient => $orient, $pad => 2**24, -highlightthickness => 0, -borderwidth => 0);
        $t->insert('end', -text => 'x') for 1 .. 200;
        $t->pack(-fill => 'both', -expand => 1);
        drain();
        is($t->$view, '{0.000000 0.000000}', "$orient: a window of 2^31 pixels in view");
        $t->see(199);
        drain();
        is($t->$view, '{1.000000 1.000000}', "$orient: see the last line scrolls to the end");
        $frame->destroy;
    }
};

done_testing;
