# The canvas against the scripts that used to break it: bindings and
# scroll commands that delete every item or destroy the canvas, its
# parent or the main window while the canvas walks its items; configures
# that fail part-way; coordinates that fail part-way; scale factors and
# numbers out of range; degenerate ovals; PostScript that cannot be
# written or is given a width of 0.  Most cases are about memory and run
# under the sanitizer build: each must leave a canvas that still draws,
# answers and goes away cleanly.
use strict;
use warnings;
use Test::More;
use FindBin;
use lib "$FindBin::Bin/lib";
use Time::HiRes qw(time);
use QvTest qw(drain error_of fails_with pel pointer_at click_at ends_in_time);
use Qv;
use Qv::Probe;
use Qv::Canvas;
use Qv::Photo;

# A drawing loop sized by an option's value would hang here: end the run instead.
alarm 300;

my @bgerrors;
{ no warnings 'redefine'; *Qv::Error = sub { my ($w, $msg) = @_; push @bgerrors, $msg }; }

my $main = Qv::MainWindow->new(-width => 300, -height => 300);
drain();
my $trueColor = Qv::Probe::display_info(Qv::Probe::widget_window($main))->{class} == 4;

# A canvas of its own main window, inside a frame: ($mw, $frame, $canvas).
sub world {
    my (%options) = @_;
    my $mw = Qv::MainWindow->new(-width => 260, -height => 260);
    my $frame = $mw->Frame(-width => 240, -height => 240);
    $frame->place(-x => 0, -y => 0);
    my $c = $frame->Canvas(-width => 200, -height => 200, -highlightthickness => 0, -background => '#ffffff',
                           %options);
    $c->place(-x => 0, -y => 0);
    return ($mw, $frame, $c);
}

# Some items of every kind around a window item showing $child.
sub populate {
    my ($c, $child) = @_;
    $c->create('rectangle', 10 + $_, 10, 20 + $_, 20, -fill => 'red') for 0 .. 20;
    my $win = $c->create('window', 100, 100, -window => $child, -width => 30, -height => 30);
    $c->create('line', 0, 0, 150, 150, -arrow => 'both');
    $c->create('text', 50, 150, -text => 'some text');
    $c->create('oval', 120, 10, 160, 40, -fill => 'blue');
    return $win;
}

subtest 'a script run while the canvas walks its items may delete or destroy anything' => sub {
    my %victims = (
        'deletes every item'     => sub { my ($w) = @_; $w->{c}->delete('all') },
        'destroys the canvas'    => sub { my ($w) = @_; $w->{c}->destroy },
        'destroys its parent'    => sub { my ($w) = @_; $w->{frame}->destroy },
        'destroys the main window' => sub { my ($w) = @_; $w->{mw}->destroy },
    );
    # Each trigger gets the world and the victim and makes the canvas run it.
    my @triggers = (
        ['the window item\'s <Configure> as the redraw places it', sub {
            my ($w, $victim) = @_;
            $w->{child}->bind('<Configure>', sub { $victim->($w) });
            populate($w->{c}, $w->{child});
            drain();
        }],
        ['the window item\'s <Map>', sub {
            my ($w, $victim) = @_;
            $w->{child}->bind('<Map>', sub { $victim->($w) });
            populate($w->{c}, $w->{child});
            drain();
        }],
        ['the window\'s <Unmap> as its item is deleted', sub {
            my ($w, $victim) = @_;
            my $win = populate($w->{c}, $w->{child});
            drain();
            $w->{child}->bind('<Unmap>', sub { $victim->($w) });
            $w->{c}->delete($win, 'all');
        }],
        ['the window\'s <Unmap> as -window changes', sub {
            my ($w, $victim) = @_;
            my $win = populate($w->{c}, $w->{child});
            my $other = $w->{c}->Frame(-width => 10, -height => 10);
            drain();
            $w->{child}->bind('<Unmap>', sub { $victim->($w) });
            $w->{c}->itemconfigure($win, -window => $other);
        }],
        ['the window\'s <Unmap> as the view scrolls it away', sub {
            my ($w, $victim) = @_;
            populate($w->{c}, $w->{child});
            $w->{c}->configure(-scrollregion => [0, 0, 2000, 2000]);
            drain();
            $w->{child}->bind('<Unmap>', sub { $victim->($w) });
            $w->{c}->xview('moveto', 0.5);
            drain();
        }],
        ['-xscrollcommand', sub {
            my ($w, $victim) = @_;
            populate($w->{c}, $w->{child});
            $w->{c}->configure(-xscrollcommand => sub { $victim->($w) });
            drain();
        }],
        ['-yscrollcommand', sub {
            my ($w, $victim) = @_;
            populate($w->{c}, $w->{child});
            $w->{c}->configure(-yscrollcommand => sub { $victim->($w) });
            drain();
        }],
        ['an item\'s <Enter> at the redraw\'s repick', sub {
            my ($w, $victim) = @_;
            drain();
            pointer_at($w->{c}, 15, 15);
            $w->{c}->bind('all', '<Enter>', sub { $victim->($w) });
            populate($w->{c}, $w->{child});
            drain();
        }],
        ['an item\'s <Button-1>', sub {
            my ($w, $victim) = @_;
            populate($w->{c}, $w->{child});
            drain();
            $w->{c}->bind('all', '<Button-1>', sub { $victim->($w) });
            click_at($w->{c}, 15, 15);
        }],
        ['an item\'s <Leave> as the pointer moves on', sub {
            my ($w, $victim) = @_;
            populate($w->{c}, $w->{child});
            drain();
            pointer_at($w->{c}, 15, 15);
            $w->{c}->bind('all', '<Leave>', sub { $victim->($w) });
            pointer_at($w->{c}, 190, 100);
        }],
    );
    for my $trigger (@triggers) {
        my ($name, $run) = @$trigger;
        for my $what (sort keys %victims) {
            my ($mw, $frame, $c) = world();
            my $child = $c->Frame(-width => 10, -height => 10, -background => 'green');
            my $w = {mw => $mw, frame => $frame, c => $c, child => $child};
            my $ran = 0;
            my $victim = sub { $ran++; $victims{$what}->(@_) };
            my $error = error_of(sub { $run->($w, $victim); drain() });
            is($error, undef, "$name $what");
            ok($ran, '... the script ran');
            if ($c->IsWidget) {
                $c->create('rectangle', 0, 0, 5, 5);
                $c->move('all', 1, 1);
                drain();
                ok(defined $c->postscript, '... and the canvas still draws and prints');
            }
            $mw->destroy if $mw->IsWidget;
            drain();
        }
    }
};

# Sets the good options, then the good ones again with a bad one last.
sub configure_fails {
    my ($c, $id, $good, $bad) = @_;
    return error_of(sub { $c->itemconfigure($id, @$good, @$bad) });
}

subtest 'a configure that fails part-way leaves every item consistent' => sub {
    my ($mw, undef, $c) = world();
    drain();
    my $img = $mw->Photo(-width => 8, -height => 8);
    my $child = $c->Frame(-width => 10, -height => 10);
    # type, coordinates, options set first, good options, one bad option
    my @cases = (
        ['rectangle', [20, 20, 60, 60], [-fill => 'red', -outline => undef], [-fill => 'blue'], [-width => 'x']],
        ['rectangle', [20, 20, 60, 60], [-fill => 'red', -outline => undef], [-fill => 'blue', -stipple => 'gray50'],
         [-outline => 'nosuchcolour']],
        ['oval', [20, 20, 60, 60], [-fill => 'red', -outline => undef], [-fill => 'blue'], [-stipple => 'nosuch']],
        ['polygon', [20, 20, 60, 20, 60, 60, 20, 60], [-fill => 'red'], [-fill => 'blue', -width => 4],
         [-splinesteps => 'many']],
        ['line', [20, 40, 60, 40], [-fill => 'red', -width => 9], [-fill => 'blue', -arrow => 'both'],
         [-arrow => 'sideways']],
        ['line', [20, 40, 60, 40], [-fill => 'red', -width => 9], [-fill => 'blue', -stipple => 'gray25'],
         [-arrowshape => [1, 2]]],
        ['arc', [20, 20, 60, 60], [-fill => 'red', -extent => 359], [-fill => 'blue', -style => 'chord'],
         [-style => 'wedge']],
        ['arc', [20, 20, 60, 60], [-fill => 'red', -extent => 359], [-fill => 'blue', -outlinestipple => 'gray50'],
         [-width => 'wide']],
        ['text', [40, 40], [-text => 'ab'], [-text => 'a much longer text than before'], [-font => 'no such font xx']],
        ['text', [40, 40], [-text => 'a much longer text than before'], [-text => 'x', -stipple => 'gray50'],
         [-anchor => 'middle']],
        ['bitmap', [40, 40], [-bitmap => 'gray50'], [-bitmap => 'gray25', -foreground => 'blue'],
         [-background => 'nosuchcolour']],
        ['image', [40, 40], [-image => $img], [-anchor => 'nw'], [-image => 'nosuch']],
        ['window', [40, 40], [-window => $child], [-width => 20], [-height => 'tall']],
    );
    for my $case (@cases) {
        my ($type, $coords, $first, $good, $bad) = @$case;
        my $id = $c->create($type, @$coords, @$first);
        drain();
        my $error = configure_fails($c, $id, $good, $bad);
        ok(defined $error, "$type: @$good then @$bad fails") or next;
        drain();
        my %good = @$good;
        if ($trueColor && $good{-fill} && !$good{-stipple} && $type ne 'line') {
            is(sprintf('%06x', pel($c, 30, 45)), '0000ff', "... the $type draws with the colour it now holds");
        }
        if ($type eq 'text') {
            my $text = $c->itemcget($id, '-text');
            $c->insert($id, 'end', 'xyz');
            is($c->itemcget($id, '-text'), $text . 'xyz', '... an insert at the end goes after the text it holds');
            is($c->index($id, 'end'), length($text) + 3, '... and the count follows');
            $c->dchars($id, 0, 'end');
            $c->insert($id, 0, 'q' x 200);
            is($c->index($id, 'end'), 200, '... as do later edits');
        }
        is(scalar(() = $c->bbox($id)), 4, '... it has a box');
        ok(defined $c->postscript, '... and prints');
        $c->scale($id, 0, 0, 2, 2);
        $c->find('closest', 40, 40);
        $c->delete($id);
        drain();
    }
    is_deeply(\@bgerrors, [], 'no error in the background');
    $img->delete;
};

subtest 'a creation that fails on its first option leaves nothing behind' => sub {
    my ($mw, undef, $c) = world();
    my @cases = (
        ['rectangle', [1, 2, 3, 4], [-fill => 'nosuchcolour']], ['oval', [1, 2, 3, 4], [-width => 'x']],
        ['line', [1, 2, 3, 4], [-arrowshape => 'x']], ['line', [1, 2, 3, 4], [-fill => 'nosuchcolour']],
        ['polygon', [1, 2, 3, 4, 5, 6], [-smooth => 1, -splinesteps => 'x']], ['arc', [1, 2, 3, 4], [-start => 'x']],
        ['text', [1, 2], [-font => 'no such font xx']], ['text', [1, 2], [-fill => 'nosuchcolour']],
        ['bitmap', [1, 2], [-foreground => 'nosuchcolour']], ['bitmap', [1, 2], [-bitmap => 'nosuch']],
        ['image', [1, 2], [-image => 'nosuch']], ['window', [1, 2], [-window => '.no.such']],
    );
    for my $case (@cases) {
        my ($type, $coords, $options) = @$case;
        ok(defined error_of(sub { $c->create($type, @$coords, @$options) }), "create $type @$options fails");
        drain();
        is(scalar(() = $c->find('all')), 0, '... and makes no item');
    }
    $mw->destroy;
};

subtest 'a canvas configure that fails part-way' => sub {
    my ($mw, undef, $c) = world();
    drain();
    ok(defined error_of(sub { $c->configure(-background => '#0000ff', -highlightthickness => 5, -borderwidth => 'x') }),
       'a bad -borderwidth after good options fails');
    drain();
    is($c->winfo('reqwidth'), 200 + 2 * 5, 'the size asked for has the new highlight thickness');
    is(sprintf('%06x', pel($c, 100, 100)), '0000ff', '... and the background is drawn in the new colour') if $trueColor;
    ok(defined error_of(sub { $c->configure(-width => 150, -scrollregion => [0, 0, 10]) }), 'a bad -scrollregion fails');
    is($c->winfo('reqwidth'), 150 + 2 * 5, '... the width before it is taken');
    ok(!defined $c->cget('-scrollregion'), '... and the region dropped');
    $mw->destroy;
};

subtest 'coords given a bad value change nothing' => sub {
    my (undef, undef, $c) = world();
    my @cases = (
        ['line', [1, 2, 3, 4], [5, 6, 'x', 8]],
        ['line', [1, 2, 3, 4], [5, 6, 7, 8, 9, 'y']],
        ['line', [1, 2, 3, 4, 5, 6], [7, 'x', 9, 10]],
        ['polygon', [1, 2, 3, 4, 5, 6], [7, 8, 9, 10, 11, 'z']],
        ['polygon', [1, 2, 3, 4, 5, 6], ['z', 8, 9, 10, 11, 12, 13, 14]],
        ['rectangle', [1, 2, 3, 4], [5, 6, 'x', 8]],
        ['oval', [1, 2, 3, 4], [5, 'x', 7, 8]],
        ['arc', [1, 2, 3, 4], [5, 6, 7, 'x']],
        ['text', [1, 2], [5, 'x']],
        ['bitmap', [1, 2], ['x', 6]],
    );
    for my $case (@cases) {
        my ($type, $before, $bad) = @$case;
        my $id = $c->create($type, @$before);
        my @box = $c->bbox($id);
        ok(defined error_of(sub { $c->coords($id, @$bad) }), "$type coords @$bad fails");
        is_deeply([$c->coords($id)], $before, '... the coordinates are as they were');
        is_deeply([$c->bbox($id)], \@box, '... and so is the box');
        $c->delete($id);
    }
};

subtest 'scale refuses what is not a finite number' => sub {
    my (undef, undef, $c) = world();
    my $id = $c->create('rectangle', 10, 10, 20, 20);
    for my $case ([[0, 0, 'nan', 1], "'nan' isn't a finite number"], [[0, 0, 1, 'inf'], "'inf' isn't a finite number"],
                  [[0, 0, '-inf', 1], "'-inf' isn't a finite number"], [['nan', 0, 1, 1], 'bad screen distance "nan"'],
                  [[0, 'inf', 1, 1], 'bad screen distance "inf"'], [[0, 0, 0, 1], 'scale factor cannot be zero']) {
        my ($args, $message) = @$case;
        fails_with(sub { $c->scale($id, @$args) }, $message, "scale by @$args");
        is_deeply([$c->coords($id)], [10, 10, 20, 20], '... changes nothing');
    }
    $c->scale($id, 0, 0, 1e308, 1e308);
    my @coords = $c->coords($id);
    ok(!grep({ $_ != $_ || abs($_) > 1e300 } @coords), 'a factor that overflows the coordinates stops at the limit')
        or diag "@coords";
    $c->move($id, 1e300, 1e300) for 1 .. 3;
    ok(!grep({ $_ != $_ || abs($_) > 1e300 } $c->coords($id)), '... and so do moves');
    drain();
};

subtest 'every number the canvas reads refuses nan and the infinities and keeps its value' => sub {
    my (undef, undef, $c) = world(-closeenough => 3);
    my $rect = $c->create('rectangle', 10, 10, 20, 20, -width => 2);
    my $arc = $c->create('arc', 30, 30, 60, 60, -start => 10, -extent => 45);
    my $line = $c->create('line', 10, 10, 20, 20, -arrow => 'last');
    my $text = $c->create('text', 50, 50, -text => 'hello');
    my $finite = sub { "'$_[0]' isn't a finite number" };
    my $bad = sub { "bad screen distance \"$_[0]\"" };
    my $canvasOption = sub { my $o = shift; sub { $c->cget($o) } };
    my $itemOption = sub { my ($id, $o) = @_; sub { my $v = $c->itemcget($id, $o); join ' ', ref $v ? @$v : $v } };
    my $coords = sub { my $id = shift; sub { join ' ', $c->coords($id) } };
    # what fails, its message, what it must leave as it was
    my @cases = (
        [sub { $c->configure(-closeenough => 'nan') }, $finite->('nan'), $canvasOption->('-closeenough')],
        [sub { $c->configure(-closeenough => 'inf') }, $finite->('inf'), $canvasOption->('-closeenough')],
        [sub { $c->configure(-closeenough => '-1e400') }, $finite->('-1e400'), $canvasOption->('-closeenough')],
        [sub { $c->configure(-xscrollincrement => 'inf') }, $bad->('inf'), $canvasOption->('-xscrollincrement')],
        [sub { $c->itemconfigure($arc, -start => 'nan') }, $finite->('nan'), $itemOption->($arc, '-start')],
        [sub { $c->itemconfigure($arc, -start => '-inf') }, $finite->('-inf'), $itemOption->($arc, '-start')],
        [sub { $c->itemconfigure($arc, -extent => 'inf') }, $finite->('inf'), $itemOption->($arc, '-extent')],
        [sub { $c->itemconfigure($arc, -extent => 'nan', -start => 20) }, $finite->('nan'),
         sub { join ' ', map { $c->itemcget($arc, $_) } qw(-start -extent) }],
        [sub { $c->create('arc', 0, 0, 9, 9, -extent => 'nan') }, $finite->('nan'), sub { join ' ', $c->find('all') }],
        [sub { $c->coords($rect, 0, 0, 'nan', 10) }, $bad->('nan'), $coords->($rect)],
        [sub { $c->coords($rect, 0, 0, '1e400', 10) }, 'screen distance "1e400" is out of range', $coords->($rect)],
        [sub { $c->create('oval', 0, 'inf', 1, 1) }, $bad->('inf'), sub { join ' ', $c->find('all') }],
        [sub { $c->itemconfigure($rect, -width => 'nan') }, $bad->('nan'), $itemOption->($rect, '-width')],
        [sub { $c->itemconfigure($line, -arrowshape => 'nan 1 1') },
         'bad arrow shape "nan 1 1": must be list with three numbers', $itemOption->($line, '-arrowshape')],
        # a distance no float holds would make the arrowhead inf and the line's end nan
        [sub { $c->itemconfigure($line, -arrowshape => [1e300, 1, 1]) },
         'bad arrow shape "1e+300 1 1": must be list with three numbers', $itemOption->($line, '-arrowshape')],
        [sub { $c->itemconfigure($line, -arrowshape => [8, -1e39, 3]) },
         'bad arrow shape "8 -1e+39 3": must be list with three numbers', $itemOption->($line, '-arrowshape')],
        [sub { $c->move($rect, 'nan', 0) }, $bad->('nan'), $coords->($rect)],
        [sub { $c->move($rect, 0, '-inf') }, $bad->('-inf'), $coords->($rect)],
        [sub { $c->scale($rect, 0, 0, 1, 'nan') }, $finite->('nan'), $coords->($rect)],
        [sub { $c->find('closest', 'nan', 0) }, $bad->('nan')],
        [sub { $c->find('closest', 0, 0, 'inf') }, $bad->('inf')],
        [sub { $c->find('overlapping', 0, 0, 'nan', 0) }, $bad->('nan')],
        [sub { $c->canvasx(0, 'nan') }, $bad->('nan')],
        [sub { $c->index($text, '@nan,0') }, 'bad index "@nan,0"'],
        [sub { $c->icursor($text, 'nan') }, 'bad index "nan"', sub { $c->index($text, 'insert') }],
        [sub { $c->postscript(-x => 'nan') }, $bad->('nan')],
        [sub { $c->postscript(-height => 'inf') }, $bad->('inf')],
        [sub { $c->postscript(-pagex => 'nan') }, 'bad distance "nan"'],
        [sub { $c->postscript(-pagey => 'inf') }, 'bad distance "inf"'],
        # finite as a number, not once turned into points
        [sub { $c->postscript(-pagex => '1e308i') }, 'bad distance "1e308i"'],
        [sub { $c->postscript(-pagewidth => '-1e308c') }, 'bad distance "-1e308c"'],
        [sub { $c->postscript(-pageheight => '1e308 m') }, 'bad distance "1e308 m"'],
    );
    for my $case (@cases) {
        my ($code, $message, $state) = @$case;
        my $before = $state ? $state->() : undef;
        fails_with($code, $message, $message);
        is($state->(), $before, '... and leaves the value as it was') if $state;
    }
    is($c->cget('-closeenough'), 3, 'the canvas keeps -closeenough 3');
    is(join(' ', map { $c->itemcget($arc, $_) } qw(-start -extent)), '10 45', 'the arc keeps its angles');
    drain();
    unlike(join('', $c->postscript(-pagex => '1e30i')), qr/\binf\b/i, 'a page position far out prints as a number');
};

subtest 'a text far out, searched from as far out on the other side' => sub {
    my (undef, undef, $c) = world();
    for my $at (-1e9, 1e9) {
        my $text = $c->create('text', $at, $at, -text => "far\nout");
        my $other = -$at;
        # the distance from the point to the text is more than 2^31 pixels
        my @cases = (
            [['closest', $other, $other], $text], [['closest', $other, 0, 5], $text],
            [['overlapping', $other, $other, $other + 1, $other + 1], ''],
            [['overlapping', -1e300, -1e300, 1e300, 1e300], $text], [['enclosed', -1e300, -1e300, 1e300, 1e300], $text],
            [['enclosed', -2e9, -2e9, 2e9, 2e9], $text], [['enclosed', $at, $at, $other, $other], ''],
        );
        for my $case (@cases) {
            my ($args, $want) = @$case;
            is(join(' ', $c->find(@$args)), $want, "a text at $at: find @$args");
        }
        $c->delete($text);
    }
};

subtest 'find closest with an oval of no size' => sub {
    my (undef, undef, $c) = world();
    for my $case (['a point', [50, 50, 50, 50]], ['no width', [50, 40, 50, 60]], ['no height', [40, 50, 60, 50]]) {
        my ($name, $coords) = @$case;
        my $far = $c->create('rectangle', 150, 150, 160, 160);
        my $oval = $c->create('oval', @$coords, -outline => undef, -fill => 'red');
        is(join(' ', $c->find('closest', 52, 52)), $oval, "$name: the oval is the closest item");
        my $again = $c->create('oval', @$coords, -outline => undef);
        is(join(' ', $c->find('closest', 52, 52)), $again, '... also unfilled');
        is(join(' ', $c->find('overlapping', 45, 45, 55, 55)), "$oval $again", '... and overlaps around it');
        $c->delete('all');
    }
};

subtest 'postscript that cannot be written, and -width 0' => sub {
    my (undef, undef, $c) = world();
    drain();
    $c->create('rectangle', 10, 10, 20, 20, -fill => 'red');
  SKIP: {
        skip 'no /dev/full here', 2 unless -w '/dev/full';
        my $error = error_of(sub { $c->postscript(-file => '/dev/full') });
        like($error // '', qr{^error writing "/dev/full": No space left on device}, 'a failed write is an error');
        ok(!defined error_of(sub { $c->postscript }), '... and the next document is written');
    }
    my $dir = File::Temp->newdir;
    fails_with(sub { $c->postscript(-file => "$dir/no/such/dir/x.ps") }, qr/./, 'a file that cannot be opened');
    my @cases = (
        [[-width => 0, -pagewidth => '2i'], [306 - 72, 396 - 72, 306 + 72 + 1, 396 + 72 + 1], 'width 0, page width'],
        [[-height => 0, -pageheight => '2i'], [306 - 72, 396 - 72, 306 + 72 + 1, 396 + 72 + 1], 'height 0, page height'],
        [[-width => 0, -height => 0, -pagewidth => 200], [206, 296, 407, 497], 'both 0, page width in points'],
    );
    for my $case (@cases) {
        my ($options, $box, $name) = @$case;
        my ($line) = join('', $c->postscript(@$options)) =~ /^%%BoundingBox: (.*)$/m;
        is($line, "@$box", "$name: 0 is the whole window");
    }
};

# A colour map whose lookups run code.
package TiedMap {
    sub TIEHASH { my ($class, $code) = @_; bless {code => $code}, $class }
    sub FETCH { $_[0]{code}->(); undef }
    sub EXISTS { 1 }
}

subtest 'a colour map whose code dies or deletes while postscript runs' => sub {
    my @cases = (
        ['dies', sub { die "map broke\n" }, qr/^map broke/],
        ['deletes every item', sub { $_[0]->delete('all') }, undef],
        ['destroys the canvas', sub { $_[0]->destroy }, qr/^canvas destroyed while writing PostScript/],
        ['destroys the main window', sub { $_[1]->destroy }, qr/^canvas destroyed while writing PostScript/],
    );
    for my $case (@cases) {
        my ($name, $code, $error) = @$case;
        my ($mw, undef, $c) = world();
        drain();
        $c->create('rectangle', 10, 10, 20 + $_, 20, -fill => 'red') for 1 .. 5;
        my $looked = 0;
        tie my %map, 'TiedMap', sub { $looked++; $code->($c, $mw) };
        my $got = error_of(sub { $c->postscript(-colormap => \%map) });
        ok($looked, "a map that $name is read");
        if ($error) {
            like($got // '', $error, "a map that $name: the command returns with its error");
        } else {
            is($got, undef, "a map that $name");
        }
        if ($c->IsWidget) {
            untie %map;
            like(join('', $c->postscript), qr/%%EOF\n\z/, '... and the next document is whole');
            $c->delete('all');
        }
        $mw->destroy if $mw->IsWidget;
        drain();
    }
};

# A tied value runs its FETCH while the configuration engine reads it, and
# the code may delete the item being configured or destroy the canvas.
package TiedValue {
    sub TIESCALAR { my ($class, $code, $value) = @_; bless {code => $code, value => $value}, $class }
    sub FETCH { my ($self) = @_; $self->{code}->(); $self->{value} }
}
subtest 'a value whose FETCH deletes the item or destroys the canvas' => sub {
    my $child;
    my @types = (
        # type, coordinates, an option read through its text, a value for it
        ['rectangle', [0, 0, 10, 10], -width => 2], ['oval', [0, 0, 10, 10], -width => 2],
        ['line', [0, 0, 100, 0], -width => 2], ['polygon', [0, 0, 10, 0, 10, 10], -width => 2],
        ['arc', [0, 0, 10, 10], -start => 10], ['text', [10, 10], -fill => 'red'],
        ['bitmap', [5, 5], -foreground => 'red'], ['image', [5, 5], -anchor => 'nw'],
        ['window', [5, 5], -anchor => 'nw'],
    );
    my @actions = (['deletes every item', sub { $_[0]->delete('all') }], ['destroys the canvas', sub { $_[0]->destroy }]);
    for my $type (@types) {
        my ($name, $coords, $option, $value) = @$type;
        for my $action (@actions) {
            my ($what, $code) = @$action;
            for my $how ('create', 'itemconfigure') {
                my ($mw, undef, $c) = world();
                drain();
                my @extra = ($name eq 'line' ? (-arrow => 'both') : (), $name eq 'window' ? (-window => $c->Frame) : ());
                my $id = $c->create($name, @$coords, @extra);
                my $fetched = 0;
                tie my $tied, 'TiedValue', sub { $fetched++; $code->($c) }, $value;
                error_of(sub { $how eq 'create' ? $c->create($name, @$coords, @extra, $option => $tied)
                                                : $c->itemconfigure($id, $option => $tied) });
                ok($fetched, "$how $name, a value that $what: the call returns");
                untie $tied;
                if ($c->IsWidget) {
                    $c->create($name, @$coords, @extra);
                    drain();
                    like(join('', $c->postscript), qr/%%EOF\n\z/, '... and the canvas still draws and prints');
                }
                $mw->destroy;
                drain();
            }
        }
    }
    # the window a window item is about to take, destroyed by the FETCH of
    # a later word: every word is read before the item takes the window
    for my $how ('create', 'itemconfigure') {
        my ($mw, undef, $c) = world();
        drain();
        my $id = $c->create('window', 5, 5);
        my $f = $c->Frame;
        tie my $tied, 'TiedValue', sub { $f->destroy if $f->IsWidget }, 'nw';
        my $error = error_of(sub { $how eq 'create' ? $c->create('window', 5, 5, -window => $f, -anchor => $tied)
                                                    : $c->itemconfigure($id, -window => $f, -anchor => $tied) });
        like($error // '', qr/bad window path name/, "$how of a window item whose window a later word's FETCH destroys");
        untie $tied;
        drain();
        like(join('', $c->postscript), qr/%%EOF\n\z/, '... and the canvas still draws and prints');
        $mw->destroy;
        drain();
    }
    for my $how ('configure', 'postscript') {
        my ($mw, undef, $c) = world();
        drain();
        tie my $tied, 'TiedValue', sub { $c->destroy }, $how eq 'configure' ? 'red' : '1i';
        my $error = error_of(sub { $how eq 'configure' ? $c->configure(-background => $tied, -width => 10)
                                                       : $c->postscript(-pagewidth => $tied, -x => 0) });
        like($error // '', qr/^canvas destroyed while/, "$how with a value that destroys the canvas");
        untie $tied;
        $mw->destroy;
        drain();
    }
};

# A window item taking a window that another canvas shows: that canvas
# lets it go and unmaps it, and the window's <Unmap> binding may delete the
# item taking it or destroy its canvas.  A creation on a canvas that went
# fails, and the window is left with no manager rather than a record that
# is freed.
subtest 'a window taken from another canvas, whose Unmap binding deletes the taker' => sub {
    my @victims = (
        ['the item', sub { my ($w) = @_; $w->{c2}->delete($w->{id}) if defined $w->{id} }],
        ['its canvas', sub { my ($w) = @_; $w->{c2}->destroy }],
        ['the main window', sub { my ($w) = @_; $w->{mw}->destroy }],
    );
    for my $how ('create', 'itemconfigure') {
        for my $victim (@victims) {
            my ($what, $kill) = @$victim;
            my $mw = Qv::MainWindow->new(-width => 300, -height => 150);
            my %w = (mw => $mw);
            $w{c1} = $mw->Canvas(-width => 100, -height => 100);
            $w{c2} = $mw->Canvas(-width => 100, -height => 100);
            $w{c1}->place(-x => 0, -y => 0);
            $w{c2}->place(-x => 150, -y => 0);
            my $f = $mw->Frame(-width => 20, -height => 20);
            $w{c1}->create('window', 30, 30, -window => $f);
            $w{id} = $w{c2}->create('window', 30, 30) if $how eq 'itemconfigure';
            drain();
            my $ran = 0;
            $f->bind('<Unmap>', sub { $kill->(\%w) unless $ran++ });
            my $error = error_of(sub { $how eq 'create' ? $w{c2}->create('window', 30, 30, -window => $f)
                                                        : $w{c2}->itemconfigure($w{id}, -window => $f) });
            ok($ran, "$how, the binding deleting $what ran");
            my $stands = $what eq 'the item' && $how eq 'create';
            if ($stands) {
                ok(!defined $error, '... a new item is not yet there to delete: the creation stands');
            } elsif ($how eq 'create') {
                is($error, 'canvas destroyed while configuring an item', '... and the creation fails');
            }
            if ($f->IsWidget) {
                is($f->winfo('manager'), $stands ? 'canvas' : '', '... and the window has the manager it should');
                $f->pack;
                drain();
            }
            $mw->destroy if $mw->IsWidget;
            drain();
        }
    }
};

# Taking PRIMARY tells its previous owner, whose -command may delete the
# text being selected or destroy the canvas before the selection is set.
subtest 'the previous owner of the selection deletes the item or the canvas' => sub {
    my @cases = (['deletes every item', sub { $_[0]->delete('all') }], ['destroys the canvas', sub { $_[0]->destroy }],
                 ['destroys the main window', sub { $_[1]->destroy }]);
    for my $case (@cases) {
        my ($name, $code) = @$case;
        my ($mw, $frame, $c) = world();
        drain();
        my $text = $c->create('text', 50, 50, -text => 'hello');
        Qv::selection('Qv', 'own', -command => sub { $code->($c, $mw) }, $frame);
        $c->select('from', $text, 0);
        ok(!defined error_of(sub { $c->select('to', $text, 2) }), "an owner that $name: select to returns");
        if ($c->IsWidget) {
            is_deeply([$c->select('item')], [], '... with nothing selected');
            $text = $c->create('text', 50, 50, -text => 'again');
            $c->select('from', $text, 0);
            $c->select('to', $text, 2);
            is(Qv::selection('Qv', 'get', -displayof => $c), 'aga', '... and a later selection is exported');
        }
        $mw->destroy if $mw->IsWidget;
        drain();
    }
};

# A geometry manager written in Perl hears the canvas's size request from
# inside its configure, and may destroy the canvas there.
my $onRequest;
package ScriptManager {
    our @ISA = ('Qv::Frame');
    sub SlaveGeometryRequest { my ($master, $slave) = @_; $onRequest->($slave) if $onRequest }
    sub LostSlave { }
}
subtest 'a geometry manager in Perl destroys the canvas from its request' => sub {
    my @cases = (['destroys the canvas', sub { $_[0]->destroy }], ['deletes every item', sub { $_[0]->delete('all') }]);
    for my $case (@cases) {
        my ($name, $code) = @$case;
        my ($mw, $frame) = world();
        bless $frame, 'ScriptManager';
        my $c = $frame->Canvas(-scrollregion => [0, 0, 100, 100]);
        $c->create('rectangle', 0, 0, 10, 10);
        $frame->ManageGeometry($c);
        drain();
        $onRequest = $code;
        ok(!defined error_of(sub { $c->configure(-width => 150, -scrollregion => ['1c', 0, '5c', '5c']) }),
           "a manager that $name: configure returns");
        is_deeply([$c->cget('-scrollregion')], [['1c', 0, '5c', '5c']], '... and the canvas left has its region')
            if $c->IsWidget;
        $onRequest = undef;
        $mw->destroy;
        drain();
    }
};

# The translation of a -file name runs Perl, which may destroy the canvas
# before the document is begun.
subtest 'a file name whose translation destroys the canvas' => sub {
    my $dir = File::Temp->newdir;
    my @cases = (['the canvas', sub { $_[0]->destroy }], ['the main window', sub { $_[1]->destroy }]);
    for my $case (@cases) {
        my ($name, $code) = @$case;
        my ($mw, undef, $c) = world();
        drain();
        $c->create('rectangle', 10, 10, 20, 20, -fill => 'red');
        no warnings 'redefine';
        local *Qv::TranslateFileName = sub { $code->($c, $mw); $_[0] };
        fails_with(sub { $c->postscript(-file => "$dir/x.ps") }, 'canvas destroyed while writing PostScript',
                   "a translation that destroys $name ends the command");
        $mw->destroy if $mw->IsWidget;
        drain();
    }
};

# Maps tied to Perl code: their entries are used, and a font map is read
# in the pass that collects the fonts too.
package TiedEntry {
    sub TIEHASH { my ($class, $code, $entry) = @_; bless {code => $code, entry => $entry}, $class }
    sub FETCH { $_[0]{code}->(); $_[0]{entry} }
    sub EXISTS { 1 }
}
subtest 'tied colour and font maps' => sub {
    my @cases = (
        # option, entry, what the map's code does, what the document or error shows
        [-colormap => '0.5 setgray', sub { }, qr/^0\.5 setgray$/m],
        [-fontmap => ['Times-Roman', 12], sub { }, qr{^/Times-Roman findfont 12 scalefont}m],
        [-fontmap => ['Times-Roman', 12], sub { $_[0]->delete('all') }, qr/%%EOF\n\z/],
        [-fontmap => ['Times-Roman', 12], sub { $_[0]->destroy }, qr/^canvas destroyed while writing PostScript/],
    );
    for my $case (@cases) {
        my ($option, $entry, $code, $shows) = @$case;
        my ($mw, undef, $c) = world();
        drain();
        $c->create('text', 50, 50, -text => 'some text');
        tie my %map, 'TiedEntry', sub { $code->($c) }, $entry;
        my $document;
        my $error = error_of(sub { $document = join '', $c->postscript($option => \%map) });
        like($error // $document, $shows, "a tied $option: " . ($error // 'the document'));
        $mw->destroy if $mw->IsWidget;
        drain();
    }
};

subtest 'numbers out of range answer at once' => sub {
    my (undef, undef, $c) = world();
    drain();
    my @values = (0, -1, 2**31, -2**31, 1e308, -1e308, 'nan', 'inf');
    my $child = $c->Frame(-width => 10, -height => 10);
    # type, coordinates, numeric options
    my @items = (
        ['rectangle', 4, [qw(-width)]], ['oval', 4, [qw(-width)]], ['line', 4, [qw(-width -splinesteps)]],
        ['line', 6, [qw(-width)], [-smooth => 1, -arrow => 'both']], ['polygon', 6, [qw(-width -splinesteps)]],
        ['arc', 4, [qw(-width -start -extent)]], ['text', 2, [qw(-width)]], ['bitmap', 2, []], ['image', 2, []],
        ['window', 2, [qw(-width -height)], [-window => $child]],
    );
    my $slowest = 0;
    my $timed = sub {
        my ($code) = @_;
        my $t = time;
        eval { $code->() };
        drain();
        my $took = time - $t;
        $slowest = $took if $took > $slowest;
    };
    for my $item (@items) {
        my ($type, $count, $options, $extra) = @$item;
        for my $v (@values) {
            my $id;
            $timed->(sub { $id = $c->create($type, ($v) x $count, @{$extra || []}) });
            $id //= $c->create($type, (10) x $count, @{$extra || []});
            $timed->(sub { $c->coords($id, (10, $v) x ($count / 2)) });
            for my $option (@$options) {
                $timed->(sub { $c->itemconfigure($id, $option => $v) });
            }
            $timed->(sub { $c->postscript });
            $timed->(sub { $c->find('closest', 10, 10) });
            $c->delete($id);
        }
    }
    # a text item with the focus and a selection, which the cursor and selection widths draw
    my $text = $c->create('text', 50, 50, -text => "two\nlines");
    Qv::focus($c);
    $c->focus($text);
    $c->icursor($text, 2);
    $c->select('from', $text, 0);
    $c->select('to', $text, 'end');
    for my $option (qw(-width -height -borderwidth -highlightthickness -closeenough -insertwidth -selectborderwidth
                       -insertborderwidth -xscrollincrement -yscrollincrement -insertofftime)) {
        for my $v (@values) {
            $timed->(sub { $c->configure($option => $v) });
        }
        eval { $c->configure($option => $c->Canvas->cget($option)) };
    }
    $c->configure(-width => 200, -height => 200);
    for my $v (@values) {
        $timed->(sub { $c->configure(-scrollregion => [$v, $v, 100, 100]) });
        $timed->(sub { $c->xview('moveto', $v) });
        $timed->(sub { $c->yview('scroll', $v, 'units') });
        $timed->(sub { $c->canvasx($v, $v) });
    }
    for my $v (@values) {
        for my $option (qw(-x -y -width -height -pagewidth -pageheight -pagex -pagey)) {
            $timed->(sub { $c->postscript($option => $v) });
        }
        $timed->(sub { $c->postscript(-x => $v, -width => $v, -y => $v, -height => $v, -rotate => 1) });
    }
    ok($slowest < 2, 'every call and redisplay returned at once') or diag "the slowest took $slowest s";
    ok($c->IsWidget, 'and the canvas is still there');
};

# A blink phase below zero would be due again as soon as it is made: the
# queue would never empty under a loop that runs until it does.
subtest 'blink times below zero' => sub {
    my ($mw, undef, $c) = world();
    my $text = $c->create('text', 50, 50, -text => 'abc');
    Qv::focus($c);
    $c->focus($text);
    drain();
    for my $times ([-1, -1], [0, -1], [-7, -3], [-1, 300]) {
        my ($on, $off) = @$times;
        $c->configure(-insertontime => $on, -insertofftime => $off);
        my $turns = 0;
        $turns++ while $turns < 100_000 && Qv::DoOneEvent(Qv::DONT_WAIT());
        ok($turns < 100_000, "on $on, off $off: the event queue empties") or diag "$turns turns";
        is_deeply([map { $c->cget($_) } qw(-insertontime -insertofftime)], [map { $_ < 0 ? 0 : $_ } @$times],
                  '... and the times below zero read 0');
    }
    $mw->destroy;
};

# One item given many tags one at a time: each addtag asks whether the
# item has the tag already, which must not scan all it has.
subtest 'one item with many tags' => sub {
    my ($mw, undef, $c) = world();
    my $item = $c->create('rectangle', 0, 0, 10, 10);
    my $t = time;
    $c->addtag("t$_", 'withtag', $item) for 1 .. 100_000;
    my $took = time - $t;
    ok($took < 3, '100,000 tags go onto one item at once') or diag "it took $took s";
    is(scalar(() = $c->gettags($item)), 100_000, '... and it has them all');
    $t = time;
    $c->dtag($item, "t$_") for 1 .. 99_999;
    $took = time - $t;
    ok($took < 3, '... and come off one at a time at once') or diag "it took $took s";
    is_deeply([$c->gettags($item)], ['t100000'], '... leaving the one not taken off');
    $mw->destroy;
};

# A scroll command that reconfigures the canvas (a scroll region kept to
# what the items cover) queues another redraw: told the same view again it
# would do the same for ever, and the event loop would never empty.
subtest 'a scroll command that reconfigures the canvas' => sub {
    for my $which (qw(-xscrollcommand -yscrollcommand)) {
        my $calls = 0;
        my $c;
        my $command = sub { $calls++; $c->configure(-scrollregion => [$c->bbox('all')]) };
        my $make = sub {
            my $mw = Qv::MainWindow->new(-width => 200, -height => 200);
            $c = $mw->Canvas(-width => 150, -height => 150, $which => $command);
            $c->create('rectangle', 0, 0, 500, 500);
            $c->place(-x => 0, -y => 0);
            return $mw;
        };
        # in a child, which a loop that never empties cannot hang
        my $ended = ends_in_time(sub {
            $make->();
            drain();
            my $before = $calls;
            $c->xview('moveto', 0.5);
            $c->yview('moveto', 0.5);
            drain();
            POSIX::_exit($calls > $before ? 0 : 1);
        });
        ok($ended, "$which: the first map and the loop empty, and the command hears a new view");
    }
};

# A long text wrapped into many lines is laid out in time that grows with
# its length (each line once), not with the length times the lines.
subtest 'a long text wrapped into many lines' => sub {
    my ($mw, undef, $c) = world();
    drain();
    my $text = $c->create('text', 0, 0, -anchor => 'nw', -text => 'x' x 200_000);
    my $t = time;
    $c->itemconfigure($text, -width => 10);
    my $took = time - $t;
    drain();
    ok($took < 5, 'a text of 200,000 characters wraps into lines at once') or diag "it took $took s";
    my ($x1, $y1, $x2, $y2) = $c->bbox($text);
    cmp_ok($y2 - $y1, '>', 100_000, '... one character a line');
    $mw->destroy;
};

# A pen far wider than the window along figures far outside it: the redraw
# costs by the window's pixels, and paints the pen where it reaches.
subtest 'a pen far wider than the window draws at once' => sub {
    my ($mw, undef, $c) = world();
    drain();
    my @cases = (
        # type, coordinates, whether the pen covers the window
        ['oval',      [-1e9, -1e9, 1e9, 1e9],      1],
        ['oval',      [1e9, 1e9, 3e9, 3e9],        0],
        ['rectangle', [-1e9, -1e9, 1e9, 1e9],      1],
        ['line',      [-1e9, 3e8, 1e9, 3e8],       1],
        ['line',      [-1e9, 1e9, 1e9, 1e9, 0, 2e9], 1],
        # a round joint at each of 800 points near the window
        ['line',      [map { (100 + 60 * cos($_ / 7), 100 + 60 * sin($_ / 5)) } 0 .. 799], 1],
    );
    for my $case (@cases) {
        my ($type, $coords, $covers) = @$case;
        my $t = time;
        my $id = $c->create($type, @$coords, -width => 1e9, ($type eq 'line' ? '-fill' : '-outline') => '#ff0000');
        drain();
        my $took = time - $t;
        my $label = @$coords > 6 ? "$type of " . @$coords / 2 . ' points' : "$type @$coords";
        ok($took < 1, "$label redraws at once") or diag "it took $took s";
        is(sprintf('%06x', pel($c, 100, 100)), $covers ? 'ff0000' : 'ffffff', "and paints the pen where it reaches");
        $c->delete($id);
        drain();
    }
    $mw->destroy;
};

# A pen almost as wide as a huge oval: the ring's hole lies in the window,
# and every piece of the pen reaches it.  The redraw costs by the window's
# pixels, leaves the hole and paints the ring around it.
subtest 'a ring whose hole lies in the window draws at once' => sub {
    my ($mw, undef, $c) = world();
    drain();
    # (costing by the pieces, four took 0.4 s on the plain build, 8 s on the sanitizer's)
    my $limit = $ENV{QV_SANITIZE} ? 1 : 0.2;
    my @cases = (
        # type, radius, hole radius, options
        ['oval', 32000, 40, []],
        ['arc',  32000, 40, [-style => 'arc', -start => 0, -extent => 359]],
        ['arc',  20000, 60, [-style => 'arc', -start => 10, -extent => 300]],
        ['oval', 5000,  30, []],
    );
    for my $case (@cases) {
        my ($type, $r, $hole, $options) = @$case;
        # four alike, so that a redraw costing by the pieces shows on any
        # build; the better of two tries, against the machine's other load
        my ($took, @ids);
        for my $try (1, 2) {
            $c->delete(@ids) if @ids;
            drain();
            my $t = time;
            @ids = map {
                $c->create($type, 100 - $r, 100 - $r, 100 + $r, 100 + $r, -width => 2 * ($r - $hole),
                           -outline => '#ff0000', @$options)
            } 1 .. 4;
            drain();
            my $spent = time - $t;
            $took = $spent if !defined $took || $spent < $took;
            last if $took < $limit;
        }
        ok($took < $limit, "$type of radius $r with a hole of $hole redraws at once") or diag "it took $took s";
        is(sprintf('%06x', pel($c, 100, 100)), 'ffffff', 'and leaves the hole');
        is(sprintf('%06x', pel($c, 100 - $hole - 5, 100 - 5)), 'ff0000', 'and paints the ring around it');
        $c->delete(@ids);
        drain();
    }
    $mw->destroy;
};

done_testing();
