# The text widget's mended faults, a case table each: configurations that
# fail part-way leave the derived values matching the options, a failing
# -create is reported once, the blink times, search stop indices, the view
# filled from above, images at end, rows that are full, long lines laid
# out, searched and tagged in time (one range over many too, ranges in
# any order), marks, images and windows linked along a long line in
# time and in order, get, selections and words across many segments
# in time, tag ranges set while a FETCH changes the text, many images of
# one name and many tags at one place in time, an insert of many
# pieces and newlines before a long line in time, mark unset of many
# marks, tag delete of several tags, the scroll command after a
# relayout and one that reconfigures the text, callbacks that destroy the widget, and numbers out of range.
use strict;
use warnings;
use Test::More;
use FindBin;
use lib "$FindBin::Bin/lib";
use QvTest qw(drain pel error_of scroll_command_settles);
use Qv;
use Qv::Probe;
use Qv::Text;
use Qv::Photo;
use Qv::Bitmap;

my @bgerrors;
{ no warnings 'redefine'; *Qv::Error = sub { push @bgerrors, [@_] }; }

my $main = Qv::MainWindow->new(-width => 300, -height => 200);
drain();
my $truecolor = Qv::Probe::display_info(Qv::Probe::widget_window($main))->{class} == 4;
Qv::Probe::wm_op(Qv::Probe::widget_window($main), 'move', 0, 0);
drain();

my $t;
sub fresh {
    my ($text, @options) = @_;
    $t->destroy if $t && $t->IsWidget;
    $t = $main->Text(-background => '#ffffff', -foreground => '#000000', -width => 20, -height => 5,
                     -highlightthickness => 0, -borderwidth => 0, -padx => 0, -pady => 0, @options);
    $t->insert('1.0', $text) if defined $text;
    $t->place(-x => 0, -y => 0);
    drain();
    return $t;
}
sub focus_text { Qv::Probe::pm_focus(Qv::Probe::widget_window($main)); Qv::focus($t); drain() }
sub unfocus { Qv::Probe::pm_focus_desktop(); drain() }
sub char_width { ($t->bbox('1.0'))[2] }

# How many events ran in the next $seconds: a timer that fires without
# pause shows as a count in the thousands.
sub events_in {
    my ($seconds) = @_;
    my ($count, $until) = (0, Qv::timeofday() + $seconds);
    while (Qv::timeofday() < $until) { $count++ if Qv::DoOneEvent(Qv::DONT_WAIT()) }
    return $count;
}

# Whether some work grows no faster than its size: $work->($n) sets up a
# case of size $n and returns the seconds its timed part took.  A tenth
# of the size is timed first (the least of three runs), then the full
# size, which may take up to 40 times as long (work in proportion takes
# 10, work that grows with the square 100); a full size timed above that
# is timed once more, and the lesser time counts.  Below 0.05 s the
# timer's noise is the measure, and it passes.  The full size runs last,
# so its state is left for the checks after.
sub in_proportion {
    my ($name, $n, $work) = @_;
    my ($small) = sort { $a <=> $b } map { $work->(int($n / 10)) } 1 .. 3;
    my $big = $work->($n);
    if ($big >= 0.05 && $big >= 40 * $small) {
        my $again = $work->($n);
        $big = $again if $again < $big;
    }
    ok($big < 0.05 || $big < 40 * $small, sprintf('%s: %.4f s, a tenth of it %.4f s', $name, $big, $small));
}

# Whether some work takes no longer with an odd value than with an
# ordinary one: the same as in_proportion, the ordinary case timed
# first ($base, the least of three runs), then the odd one.
sub as_ordinary {
    my ($name, $base, $took) = @_;
    ok($took < 0.05 || $took < 40 * $base, sprintf('%s: %.4f s, as ordinary %.4f s', $name, $took, $base));
}

subtest 'a failed configure leaves the selection values the widget holds' => sub {
    my @cases = (
        [[tag => -borderwidth => 'bad'], qr/^bad screen distance "bad"/],
        [[tag => -background => '#ff0000', -spacing1 => 'zz'], qr/^bad screen distance "zz"/],
        [[tag => -foreground => '#00ff00', -relief => 'wobbly'], qr/^bad relief type "wobbly"/],
        [[tag => -borderwidth => 3, -tabs => [qw(1c bogus)]], qr/^bad tab alignment "bogus"/],
        [[tag => -background => 'nosuchcolour'], qr/^unknown color name "nosuchcolour"/],
        [[widget => -selectbackground => '#0000ff', -state => 'bogus'], qr/^bad state value "bogus"/],
        [[widget => -selectforeground => '#ff00ff', -wrap => 'sideways'], qr/^bad wrap mode "sideways"/],
        [[widget => -selectborderwidth => 'zz'], qr/^bad screen distance "zz"/],
        [[widget => -selectbackground => '#00ffff', -tabs => [qw(1c bogus)]], qr/^bad tab alignment "bogus"/],
    );
    for my $case (@cases) {
        my ($how, @args) = @{ $case->[0] };
        fresh("one\ntwo");
        $t->tag('add', 'sel', '1.0', '2.2');
        drain();
        my $error = error_of(sub { $how eq 'tag' ? $t->tag('configure', 'sel', @args) : $t->configure(@args) });
        like($error // '', $case->[1], "@args fails");
        drain();
        for my $pair ([qw(-selectbackground -background)], [qw(-selectforeground -foreground)],
                      [qw(-selectborderwidth -borderwidth)]) {
            is($t->cget($pair->[0]) // '', $t->tag('cget', 'sel', $pair->[1]) // '',
               "... $pair->[0] is still the sel tag's");
        }
        unlike($t->cget('-selectborderwidth') // '', qr/zz|bad/, '... and no border width that failed stays');
    }
    fresh('x');
    $t->tag('configure', 'hot', -borderwidth => 4, -spacing1 => 2);
    error_of(sub { $t->tag('configure', 'hot', -borderwidth => 'bad', -spacing1 => 7) });
    is($t->tag('cget', 'hot', '-borderwidth'), 4, 'a tag option that fails keeps its text before');
    is($t->tag('cget', 'hot', '-spacing1'), 7, '... and the others given are applied');
    my $plain = ($t->dlineinfo('1.0'))[3];
    $t->tag('add', 'hot', '1.0', '1.1');
    is(($t->dlineinfo('1.0'))[3], $plain + 7, '... and the rows lay out with them');
    $t->configure(-tabs => [qw(1c 2c)]);
    error_of(sub { $t->configure(-tabs => [qw(3c bogus)]) });
    is_deeply($t->cget('-tabs'), [qw(1c 2c)], 'a -tabs value that fails leaves the one before');
};

subtest 'a -create callback that fails is reported once' => sub {
    fresh("ab\n");
    @bgerrors = ();
    my $calls = 0;
    $t->window('create', '1.1', -create => sub { $calls++; die "no window\n" });
    my $events = 0;
    $events++ while Qv::DoOneEvent(Qv::DONT_WAIT()) && $events < 1000;
    cmp_ok($events, '<', 1000, 'the loop goes idle');
    is($calls, 1, 'the callback ran once');
    is(scalar @bgerrors, 1, '... and became one background error');
    like($bgerrors[0][1] // '', qr/^no window/, '... with its message');
    $t->insert('1.0', 'x');
    drain();
    is($calls, 2, 'a change of its line tries it again');
    my $b = $main->Button(-text => 'x');
    $t->window('configure', '1.2', -create => sub { $calls++; $b });
    drain();
    is($calls, 3, 'a new -create runs at once');
    is($t->window('cget', '1.2', '-window'), $b, '... and embeds the window it names');
};

subtest 'a window whose old manager runs a binding that undoes the embedding' => sub {
    # the window is placed; taking it from the placer unmaps it, and its
    # <Unmap> binding acts: each case embeds it one way, with the message
    # and what the text holds afterwards
    my @cases = (
        ['destroys the window', 'create', sub { $_[0]->destroy }, 'the window was destroyed', "ab\ncd\n"],
        ['deletes the text', 'create', sub { $t->delete('1.0', 'end') }, 'its place in the text was deleted', ''],
        ['destroys the text', 'create', sub { $t->destroy }, 'the text was destroyed', undef],
        ['destroys the window (-create)', 'make', sub { $_[0]->destroy }, 'the window was destroyed', "ab\ncd\n"],
        ['deletes the text (-create)', 'make', sub { $t->delete('1.0', 'end') }, 'its place in the text was deleted',
         ''],
        ['destroys the window (configure)', 'configure', sub { $_[0]->destroy }, 'the window was destroyed',
         "ab\ncd\n"],
        ['deletes the text (configure)', 'configure', sub { $t->delete('1.0', 'end') },
         'its place in the text was deleted', ''],
        ['deletes the text (moved)', 'move', sub { $t->delete('1.0', 'end') }, 'its place in the text was deleted',
         ''],
    );
    for my $case (@cases) {
        my ($name, $how, $action, $why, $left) = @$case;
        fresh("ab\ncd\n");
        @bgerrors = ();
        my $f = $main->Frame(-width => 10, -height => 10);
        $f->place(-x => 0, -y => 150);
        my $fname = $f->PathName;
        if ($how eq 'configure') {
            # the old window goes first: the new one is taken from its manager after
            my $old = $main->Frame(-width => 8, -height => 8);
            $t->window('create', '1.1', -window => $old);
        } elsif ($how eq 'move') {
            $t->window('create', '1.1', -window => $f);
            $f->place(-x => 0, -y => 150); # back to the placer: the segment lets it go
        }
        drain();
        $f->bind('<Unmap>', sub { $action->($f) if $f->IsWidget && $t->IsWidget });
        my $error;
        if ($how eq 'make') {
            $t->window('create', '1.1', -create => sub { $fname });
            drain();
            $error = $bgerrors[0][1];
        } else {
            my @args = $how eq 'configure' ? ('configure', '1.1') : ('create', $how eq 'move' ? '2.1' : '1.1');
            $error = error_of(sub { $t->window(@args, -window => $f) });
        }
        like($error // '', qr/^can't embed \Q$fname\E: \Q$why\E/, "a binding that $name: the message");
        drain();
        if (defined $left) {
            is_deeply([$t->window('names')], [], '... the text holds no window');
            is($t->get('1.0', 'end - 1c'), $left, '... and its characters are as the binding left them');
            is(scalar(grep { ref } $t->dump('-window', '1.0', 'end')), 0, '... nor does its dump');
            $t->see('end');
            drain();
            ok(defined $t->dlineinfo('1.0'), '... and the rows lay out');
        } else {
            ok(!$t->IsWidget, '... the text is gone');
        }
        $f->destroy if $f->IsWidget;
    }
};

subtest 'an embedded window another manager takes, whose <Unmap> binding acts' => sub {
    for my $case (['destroys the window', sub { $_[0]->destroy }, "ab\ncd\n"],
                  ['deletes the text', sub { $t->delete('1.0', 'end') }, ''],
                  ['destroys the text', sub { $t->destroy }, undef]) {
        my ($name, $action, $left) = @$case;
        fresh("ab\ncd\n");
        my $f = $main->Frame(-width => 10, -height => 10);
        $t->window('create', '1.1', -window => $f);
        drain();
        $f->bind('<Unmap>', sub { $action->($f) if $f->IsWidget && $t->IsWidget });
        is(error_of(sub { $f->place(-x => 0, -y => 150) }), undef, "the placer takes it, the binding $name");
        drain();
        if (defined $left) {
            is_deeply([$t->window('names')], [], '... the text holds no window');
            is($t->get('1.0', 'end - 1c'), $left, '... and the characters the binding left');
        } else {
            ok(!$t->IsWidget, '... the text is gone');
        }
        $f->destroy if $f->IsWidget;
    }
};

subtest 'the blink times' => sub {
    plan skip_all => 'pixels here are 0x00RRGGBB colours: a TrueColor screen only' unless $truecolor;
    my $cursor = sub {
        my @b = $t->bbox('1.1');
        for my $y ($b[1] .. $b[1] + $b[3] - 1) {
            for my $x ($b[0] - 1 .. $b[0]) { return 1 if sprintf('%06x', pel($t, $x, $y)) eq 'ff00ff' }
        }
        return 0;
    };
    # on time, off time, state: the events while focused, the cursor shown
    my @cases = (
        [-1, -1, 'normal', 'few', 0],
        [0, 0, 'normal', 'few', 0],
        [600, -1, 'normal', 'few', 1],
        [600, 0, 'normal', 'few', 1],
        [0, 300, 'normal', 'few', 0],
        [-5, 300, 'normal', 'few', 0],
        [600, 0, 'disabled', 'few', 0],
    );
    for my $case (@cases) {
        my ($on, $off, $state, undef, $shown) = @$case;
        fresh('ab', -insertontime => $on, -insertofftime => $off, -insertbackground => '#ff00ff',
              -insertwidth => 2, -state => $state);
        $t->mark('set', 'insert', '1.1');
        focus_text();
        cmp_ok(events_in(0.2), '<', 20, "on $on off $off $state: no timer firing without pause");
        is($cursor->(), $shown, "... the cursor " . ($shown ? 'shows' : 'does not show'));
        unfocus();
    }
    is($t->cget('-insertontime'), 600, 'the times read back');
    fresh('ab', -insertofftime => -1);
    is($t->cget('-insertofftime'), 0, 'a negative time is 0');
};

subtest 'search with a stop index' => sub {
    fresh("abcabc\nxyz abc\nabc");
    # switches, pattern, start, stop: the match or none
    my @cases = (
        [[], 'abc', '1.1', '1.3', ''],
        [[], 'abc', '1.1', '1.4', '1.3'],
        [[], 'abc', '1.4', '2.4', ''],
        [[], 'abc', '1.4', '2.5', '2.4'],
        [[], 'abc', '2.5', '3.0', ''],
        [[], 'abc', '2.5', 'end', '3.0'],
        [['-regexp'], 'a.c', '1.1', '1.3', ''],
        [['-regexp'], 'a.c', '1.1', '1.6', '1.3'],
        [['-backwards'], 'abc', '2.0', '1.3', '1.3'],
        [['-backwards'], 'abc', '2.0', '1.4', ''],
        [[], 'abc', '1.5', '1.0', ''],
    );
    for my $case (@cases) {
        my ($switches, $pattern, $start, $stop, $want) = @$case;
        is($t->search(@$switches, $pattern, $start, $stop) // '', $want, "search @$switches $pattern $start $stop");
    }
};

subtest 'the view is filled from above at the end of the text' => sub {
    fresh(join("\n", map {"line $_"} 1 .. 20));
    my @cases = (
        ['moveto 1', sub { $t->yview('moveto', 1) }],
        ['scroll 100 units', sub { $t->yview('scroll', 100, 'units') }],
        ['scroll 10 pages', sub { $t->yview('scroll', 10, 'pages') }],
        ['yview 19', sub { $t->yview(19) }],
    );
    for my $case (@cases) {
        $t->yview('moveto', 0);
        drain();
        $case->[1]->();
        drain();
        is($t->index('@0,0'), '16.0', "$case->[0]: the last five lines fill the window");
        is(($t->yview)[1], 1, '... down to the end');
    }
    fresh("a\nb");
    $t->yview('moveto', 1);
    drain();
    is($t->index('@0,0'), '1.0', 'a short text stays at its start');
};

subtest 'an image at end' => sub {
    my $img = $main->Photo(-width => 4, -height => 4);
    # text, index: where the image lands
    my @cases = (["ab\ncd", 'end', '2.2'], ['', 'end', '1.0'], ["ab\n", 'end', '2.0'], ["ab", '1.end', '1.2']);
    for my $case (@cases) {
        fresh($case->[0]);
        my $name = $t->image('create', $case->[1], -image => $img);
        is($t->index($name), $case->[2], "image at $case->[1] of '$case->[0]' is at $case->[2]");
        is($t->index('end'), ($case->[2] =~ /^(\d+)/)[0] + 1 . '.0', '... before the final newline');
    }
};

subtest 'full rows' => sub {
    plan skip_all => 'pixels here are 0x00RRGGBB colours: a TrueColor screen only' unless $truecolor;
    fresh('x');
    my $cw = char_width();
    my $row_start = sub { my ($row) = @_; $t->index('@0,' . ($row * ($t->dlineinfo('1.0'))[3] + 1)) };
    # the row holds 20 characters and 3 pixels
    $t->place(-x => 0, -y => 0, -width => 20 * $cw + 3, -height => 100);
    for my $case (["x" x 20 . " yy", '1.21', 'a space after a full row stays on it'],
                  ["x" x 20 . "yy", '1.20', 'a character that does not fit goes to the next row'],
                  ["x" x 19 . "\tyy", '1.20', 'a tab at the end of a full row stays on it']) {
        $t->delete('1.0', 'end');
        $t->insert('1.0', $case->[0]);
        drain();
        is($row_start->(1), $case->[1], $case->[2]);
    }
    is(($t->bbox('1.19'))[0] + ($t->bbox('1.19'))[2], 20 * $cw + 3, '... and takes the rest of the row');
    $t->delete('1.0', 'end');
    $t->insert('1.0', 'x' x 25);
    $t->configure(-insertbackground => '#ff00ff', -insertwidth => 2, -insertofftime => 0);
    $t->mark('set', 'insert', '1.20');
    focus_text();
    my @row1 = $t->dlineinfo('1.0');
    my @row2 = $t->dlineinfo('1.20');
    my $magenta = sub {
        my ($x0, $x1, $y) = @_;
        scalar grep { sprintf('%06x', pel($t, $_, $y)) eq 'ff00ff' } $x0 .. $x1;
    };
    is($magenta->(20 * $cw - 2, 20 * $cw + 2, $row1[1] + 2), 0, 'the cursor is not drawn at the end of the full row');
    cmp_ok($magenta->(0, 1, $row2[1] + 2), '>', 0, '... but at the start of the next');
    unfocus();
    # bbox of each character of a chunk: its own box, side by side
    $t->delete('1.0', 'end');
    $t->insert('1.0', 'abcdefghijklmnopqrstuvwxyz');
    drain();
    for my $i (0 .. 19) {
        my @b = $t->bbox("1.$i");
        is_deeply([@b[0, 2]], [$i * $cw, $i == 19 ? 3 + $cw : $cw], "bbox of 1.$i is its own character");
    }
    # right and center justification: tabs take no width
    for my $justify (qw(right center)) {
        $t->delete('1.0', 'end');
        $t->insert('1.0', "a\tb");
        $t->tag('configure', 'j', -justify => $justify);
        $t->tag('add', 'j', '1.0', 'end');
        drain();
        is(($t->bbox('1.2'))[0] - ($t->bbox('1.0'))[0], $cw, "-justify $justify: the tab takes no room");
        $t->tag('delete', 'j');
    }
};

subtest 'a row where a window leaves no room for the characters after it' => sub {
    # the row's first characters give it their style even when none of
    # them fits: a style of their own (from a tag) must outlive the row
    for my $options ([-underline => 1], [-foreground => '#ff0000'], [-spacing1 => 3, -spacing3 => 2],
                     [-underline => 'image1', -relief => 'bad']) {
        fresh(undef, -width => 1, -wrap => 'char');
        my $f = $t->Frame(-width => 40, -height => 10);
        eval { $t->tag('configure', 't1', @$options) };
        $t->window('create', 'end', -window => $f);
        $t->insert('end', "line one\nline two\n", 't1');
        drain();
        ok(defined $t->dlineinfo('1.0'), "tag @$options: the row of the window is laid out");
    }
};

subtest 'a long line lays out in time' => sub {
    # each row of a long line is measured without walking the rest of the
    # line: bringing its end into view takes the time of its rows
    my $long = 300_000;
    for my $case (['char', 'x', 20], ['word', 'abcd ', 5], ['none', 'x', 1]) {
        my ($wrap, $pattern, $step) = @$case;
        in_proportion("-wrap $wrap: seeing the end and the middle of a long line", $long, sub {
            my ($n) = @_;
            fresh($pattern x ($n / length $pattern), -wrap => $wrap);
            my $start = Qv::timeofday();
            $t->see('end');
            drain();
            $t->see('1.' . ($n / 2));
            drain();
            return Qv::timeofday() - $start;
        });
        my ($line, $offset) = split /\./, $t->index('@0,0');
        is($offset % $step, 0, "... the top row starts where a row of the pattern starts ($offset)") if $wrap ne 'none';
        ok(scalar $t->bbox('1.' . ($long / 2)), '... and the middle is shown');
    }
};

subtest 'a line of many tagged ranges lays out in time' => sub {
    # each row finds its tags and its first segment where the row before
    # it ended, not by walking the line from its start
    my $ranges = 5000;
    in_proportion('the end, the start and the middle are brought into view', $ranges, sub {
        my ($n) = @_;
        fresh('ab' x $n, -width => 3);
        $t->tag('configure', 'x', -foreground => '#ff0000');
        $t->tag('add', 'x', map { ('1.' . 2 * $_, '1.' . (2 * $_ + 1)) } 0 .. $n - 1);
        drain();
        my $start = Qv::timeofday();
        for my $index ('end', '1.0', "1.$n") {
            $t->see($index);
            drain();
        }
        return Qv::timeofday() - $start;
    });
    my ($x, $y) = $t->bbox("1.$ranges");
    is($t->index("\@$x,$y"), "1.$ranges", '... the middle shown where its box says');
    $t->tag('remove', 'x', '1.0', 'end');
    $t->tag('add', 'x', "1.$ranges");
    drain();
    ($x, $y) = $t->bbox("1.$ranges");
    is($t->index("\@$x,$y"), "1.$ranges", '... and again after the tags changed');
};

subtest 'a backward search in one long line takes time in proportion to it' => sub {
    # each try of a backward search reads the line only up to its match,
    # not to the line's end
    my $long = 1_000_000;
    # switches, pattern: the last match before the start
    for my $case ([['-regexp'], 'a', "1.@{[$long - 1]}"], [['-regexp'], 'ab', "1.@{[$long - 1]}"], [['-exact'], 'a', "1.@{[$long - 1]}"]) {
        my ($switches, $pattern, $want) = @$case;
        my ($count, $found);
        in_proportion("search -backwards @$switches $pattern in a line", $long, sub {
            my ($n) = @_;
            fresh('a' x $n . "b\n" . 'a' x 10);
            my $start = Qv::timeofday();
            $found = $t->search('-backwards', '-count', \$count, @$switches, $pattern, '2.0');
            return Qv::timeofday() - $start;
        });
        is($found, $want, '... the match');
        is($count, length $pattern, '... and its length');
    }
};

subtest 'a tag set over several ranges of one line' => sub {
    # the ranges of one line are set one after the other from where the
    # last one ended: toggles, marks of either gravity at the same place,
    # adjacent, overlapping and out-of-order ranges as one range at a time
    # gives them (the tree's check runs after each change)
    # the subcommand, its ranges: the toggles of x and the marks in line 1
    my @cases = (
        [add => [qw(1.1 1.3 1.3 1.5)], 'tagon 1.1 mark 1.4 l mark 1.4 r tagoff 1.5 mark 1.6 l6 tagon 1.8 tagoff 1.9'],
        [add => [qw(1.1 1.4 1.4 1.6)], 'tagon 1.1 mark 1.4 l mark 1.4 r mark 1.6 l6 tagoff 1.6 tagon 1.8 tagoff 1.9'],
        [add => [qw(1.2 1.4 1.6 1.8)], 'tagon 1.2 mark 1.4 l mark 1.4 r tagoff 1.5 mark 1.6 l6 tagon 1.6 tagoff 1.9'],
        [add => [qw(1.0 1.2 1.1 1.5)], 'tagon 1.0 mark 1.4 l mark 1.4 r tagoff 1.5 mark 1.6 l6 tagon 1.8 tagoff 1.9'],
        [add => [qw(1.5 1.7 1.1 1.3)], 'tagon 1.1 mark 1.4 l mark 1.4 r mark 1.6 l6 tagoff 1.7 tagon 1.8 tagoff 1.9'],
        [add => [qw(1.3 1.4 1.4 1.5 1.5 1.6)], 'tagon 1.3 mark 1.4 l mark 1.4 r mark 1.6 l6 tagoff 1.6 tagon 1.8 tagoff 1.9'],
        [add => [qw(1.4 1.4 1.6)], 'tagon 1.3 mark 1.4 l mark 1.4 r tagoff 1.5 mark 1.6 l6 tagon 1.8 tagoff 1.9'],
        [add => [qw(1.4 1.6 1.6)], 'tagon 1.3 mark 1.4 l mark 1.4 r mark 1.6 l6 tagoff 1.7 tagon 1.8 tagoff 1.9'],
        [add => [qw(1.0 1.10 2.0 2.2)], 'tagon 1.0 mark 1.4 l mark 1.4 r mark 1.6 l6 tagoff 1.10'],
        [remove => [qw(1.0 1.2 1.2 1.4)], 'mark 1.4 l tagon 1.4 mark 1.4 r tagoff 1.5 mark 1.6 l6 tagon 1.8 tagoff 1.9'],
        [remove => [qw(1.2 1.4 1.4 1.8)], 'mark 1.4 l mark 1.4 r mark 1.6 l6 tagon 1.8 tagoff 1.9'],
        [remove => [qw(1.3 1.4 1.5 1.6 1.7 1.9)], 'mark 1.4 l tagon 1.4 mark 1.4 r tagoff 1.5 mark 1.6 l6'],
        [remove => [qw(1.4 1.5 1.4 1.6)], 'tagon 1.3 mark 1.4 l tagoff 1.4 mark 1.4 r mark 1.6 l6 tagon 1.8 tagoff 1.9'],
        [remove => [qw(1.0 1.10)], 'mark 1.4 l mark 1.4 r mark 1.6 l6'],
    );
    for my $case (@cases) {
        my ($op, $ranges, $want) = @$case;
        fresh("abcdefghij\nklm");
        $t->debug(1);
        $t->mark('set', 'l', '1.4');
        $t->mark('gravity', 'l', 'left');
        $t->mark('set', 'r', '1.4');
        $t->mark('set', 'l6', '1.6');
        $t->mark('gravity', 'l6', 'left');
        $t->tag('add', 'x', '1.3', '1.5', '1.8', '1.9');
        $t->tag($op, 'x', @$ranges);
        my @dump = $t->dump('-tag', '-mark', '1.0', '2.0');
        my @seen;
        while (my ($kind, $value, $index) = splice @dump, 0, 3) {
            push @seen, "$kind $index" . ($kind eq 'mark' ? " $value" : '') if $value =~ /^(x|l|r|l6)$/;
        }
        is("@seen", $want, "tag $op x @$ranges");
        $t->debug(0);
    }
};

subtest 'a tag over many ranges of one line is set in time' => sub {
    # each range walks the line on from where the one before ended and the
    # line is cleaned up once
    my $ranges = 20_000;
    my $pairs = sub { my ($n) = @_; map { ('1.' . 2 * $_, '1.' . (2 * $_ + 1)) } 0 .. $n - 1 };
    my $setup = sub {
        my ($n, $op) = @_;
        fresh('ab' x $n, -width => 3);
        $t->tag('configure', 'x', -foreground => '#ff0000');
        $t->tag('add', 'x', $pairs->($n)) if $op eq 'remove';
    };
    # the subcommand, the ranges given (of a line of n): the ranges left
    for my $case (['add', sub { $pairs->($_[0]) }, 2 * $ranges, '1.0 1.1 1.2 1.3'],
                  ['remove', sub { $pairs->($_[0] / 2) }, $ranges, join(" ", map { "1." . ($ranges + $_) } 0 .. 3)]) {
        my ($op, $given, $count, $first) = @$case;
        in_proportion("tag $op with many ranges in one line", $ranges, sub {
            my ($n) = @_;
            $setup->($n, $op);
            my @given = $given->($n);
            my $start = Qv::timeofday();
            $t->tag($op, 'x', @given);
            return Qv::timeofday() - $start;
        });
        my @ranges = $t->tag('ranges', 'x');
        is(scalar @ranges, $count, '... the ranges it leaves');
        is("@ranges[0 .. 3]", $first, '... from the first') or last;
        drain();
    }
};

subtest 'one range over many ranges of one line is set in time' => sub {
    # the toggles inside the range are found in one search and taken out
    # with one walk of the line
    my $ranges = 20_000;
    # the command over the whole line: the ranges of x afterwards
    for my $case ([['remove', 'x', '1.0', 'end'], ''], [['add', 'x', '1.0', 'end'], '1.0 2.0'], [['delete', 'x'], '']) {
        my ($command, $want) = @$case;
        in_proportion("tag @$command over many ranges of a line", $ranges, sub {
            my ($n) = @_;
            fresh('ab' x $n);
            $t->tag('add', 'x', map { ('1.' . 2 * $_, '1.' . (2 * $_ + 1)) } 0 .. $n - 1);
            my $start = Qv::timeofday();
            $t->tag(@$command);
            return Qv::timeofday() - $start;
        });
        is(join(' ', $t->tag('ranges', 'x')), $want, '... the ranges left');
    }
};

subtest 'ranges of one line given out of order are set in time' => sub {
    # the ranges are read first and set in their order along the text
    my $ranges = 20_000;
    # the order, the subcommand, the tag's ranges before: the first ranges after
    for my $case (['reversed', 'add', [], '1.0 1.1 1.2 1.3'], ['interleaved', 'add', [], '1.0 1.1 1.2 1.3'],
                  ['reversed', 'remove', ['1.0', '2.0'], '1.1 1.2 1.3 1.4']) {
        my ($order, $op, $before, $first) = @$case;
        in_proportion("tag $op with many ranges of one line, $order", $ranges, sub {
            my ($n) = @_;
            my @pairs = map { ['1.' . 2 * $_, '1.' . (2 * $_ + 1)] } 0 .. $n - 1;
            my @interleaved = (@pairs[grep { $_ % 2 } 0 .. $#pairs], @pairs[grep { !($_ % 2) } 0 .. $#pairs]);
            fresh('ab' x $n);
            $t->tag('configure', 'x', -foreground => '#ff0000');
            $t->tag('add', 'x', @$before) if @$before;
            my @given = map {@$_} ($order eq 'reversed' ? reverse @pairs : @interleaved);
            my $start = Qv::timeofday();
            $t->tag($op, 'x', @given);
            return Qv::timeofday() - $start;
        });
        my @ranges = $t->tag('ranges', 'x');
        is(scalar @ranges, 2 * $ranges, '... the ranges it leaves');
        is("@ranges[0 .. 3]", $first, '... from the first');
    }
};

subtest 'tag add and remove with ranges out of order' => sub {
    # the subcommand, its ranges, x's ranges before: x's ranges after (and
    # the error); the tree's check runs after each change
    my @cases = (
        ['add', [qw(1.6 1.8 1.1 1.3)], '', '1.1 1.3 1.6 1.8'],
        ['add', [qw(1.5 1.8 1.2 1.6)], '', '1.2 1.8'],
        ['add', [qw(1.4 1.6 1.2 1.4)], '', '1.2 1.6'],
        ['add', [qw(2.3 2.5 1.8 2.1 1.2 1.3)], '', '1.2 1.3 1.8 2.1 2.3 2.5'],
        ['add', [qw(1.8 1.9 1.3)], '', '1.3 1.4 1.8 1.9'],
        ['add', [qw(1.6 1.8 1.5 1.2 1.1 1.3)], '', '1.6 1.8'],
        ['add', [qw(1.6 1.8 bogus 1.2 1.1 1.3)], '', '1.6 1.8', 'bad text index "bogus"'],
        ['add', [qw(1.6 1.8 1.2 1.3 x.first 1.5)], '', '1.2 1.5 1.6 1.8'],
        ['add', [qw(1.6 1.8 1.1 1.3)], '1.2 1.7', '1.1 1.8'],
        ['remove', [qw(1.6 1.8 1.1 1.3)], '1.0 2.0', '1.0 1.1 1.3 1.6 1.8 2.0'],
        ['remove', [qw(1.5 1.8 1.2 1.6)], '1.0 2.0', '1.0 1.2 1.8 2.0'],
        ['remove', [qw(2.2 2.4 1.8 2.1 1.2 1.3)], '1.0 3.0', '1.0 1.2 1.3 1.8 2.1 2.2 2.4 3.0'],
    );
    for my $case (@cases) {
        my ($op, $ranges, $before, $want, $error) = @$case;
        fresh("0123456789\nabcdefghij\n");
        $t->tag('add', 'x', split ' ', $before) if $before;
        $t->debug(1);
        is(error_of(sub { $t->tag($op, 'x', @$ranges) }), $error, "tag $op x @$ranges over x at $before");
        is(join(' ', $t->tag('ranges', 'x')), $want, '... the ranges');
        $t->debug(0);
    }
};

subtest 'marks, images and windows linked along a line of many segments in time' => sub {
    # a line's length and the place the last segment went are kept, and
    # a segment linked joins no characters nor cancels toggles, so the
    # line is not walked again for each
    my $ranges = 20_000;
    # what is linked, how many: where the last ones stand
    my $frame;
    my @cases = (
        ['marks at the end', 10_000, sub { $t->mark('set', "m$_[0]", '1.end') },
         sub { join ' ', $t->index('m9999'), $t->mark('next', 'm1') }, '1.40000 m0'],
        ['marks along the line', 10_000, sub { $t->mark('set', "m$_[0]", '1.' . 4 * $_[0]) },
         sub { join ' ', $t->index('m9999'), $t->index('m5000') }, '1.39996 1.20000'],
        ['images at the end', 10_000, sub { $t->image('create', 'end', -name => 'im') },
         sub { join ' ', $t->index('im#9999'), $t->index('im') }, '1.49999 1.40000'],
        ['windows at the end', 1_000, sub { $t->window('create', 'end', -window => ($frame = $t->Frame)) },
         sub { join ' ', $t->index($frame->PathName), $t->index('end') }, '1.40999 2.0'],
    );
    for my $case (@cases) {
        my ($what, $count, $link, $where, $want) = @$case;
        # the line stays as long; the number linked grows
        in_proportion("$what of a line of $ranges tagged ranges", $count, sub {
            my ($n) = @_;
            fresh('ab' x $ranges);
            $t->tag('add', 'x', map { ('1.' . 2 * $_, '1.' . (2 * $_ + 1)) } 0 .. $ranges - 1);
            my $start = Qv::timeofday();
            $link->($_) for 0 .. $n - 1;
            return Qv::timeofday() - $start;
        });
        is($where->(), $want, '... where the last ones stand');
    }
};

subtest 'marks and images linked at one place keep their order' => sub {
    # at one position: left-gravity marks, then what is linked, then
    # right-gravity marks and the characters; the check runs after each
    my @cases = (
        [['mark set a 1.2', 'mark set b 1.2'], 'b@1.2 a@1.2'],
        [['mark set a 1.2', 'mark gravity a left', 'mark set b 1.2'], 'a@1.2 b@1.2'],
        [['mark set a 1.2', 'mark set b 1.4', 'mark set c 1.2', 'mark set d 1.4'], 'c@1.2 a@1.2 d@1.4 b@1.4'],
        [['mark set a 1.2', 'mark set l 1.3', 'mark gravity l left', 'image create 1.3 -name i', 'mark set r 1.3',
          'mark set s 1.4'], 'a@1.2 l@1.3 r@1.3 i@1.3 s@1.4'],
        [['mark set m 1.3', 'mark set n 1.3', 'mark set m 1.5', 'mark set n 1.1', 'image create 1.5 -name i',
          'mark set o 1.5'], 'n@1.1 o@1.5 i@1.5 m@1.6'],
    );
    for my $case (@cases) {
        my ($steps, $want) = @$case;
        fresh("abcdef\n");
        $t->debug(1);
        for my $step (@$steps) {
            my ($command, @args) = split ' ', $step;
            $t->$command(@args);
        }
        my @dump = $t->dump('-mark', '-image', '1.0', '1.end');
        my @seen;
        while (my ($kind, $value, $index) = splice @dump, 0, 3) {
            push @seen, ($kind eq 'image' ? 'i' : $value) . "\@$index" unless $value =~ /^(insert|current)$/;
        }
        is("@seen", $want, join(', ', @$steps));
        is($t->get('1.0', '1.end'), 'abcdef', '... the characters');
        $t->debug(0);
    }
};

subtest 'get walks a line of many segments once' => sub {
    my $ranges = 50_000;
    my $all;
    in_proportion('get of a line of many tagged ranges', $ranges, sub {
        my ($n) = @_;
        fresh('ab' x $n);
        $t->tag('add', 'x', map { ('1.' . 2 * $_, '1.' . (2 * $_ + 1)) } 0 .. $n - 1);
        my $start = Qv::timeofday();
        $all = $t->get('1.0', 'end');
        return Qv::timeofday() - $start;
    });
    ok($all eq 'ab' x $ranges . "\n", '... all its characters');
    # tags, a mark and an image in the way: the characters between
    fresh("abcdefgh\nijkl\n");
    $t->tag('add', 'x', '1.2', '1.4', '2.1', '2.2');
    $t->mark('set', 'm', '1.5');
    $t->image('create', '1.6', -name => 'i');
    my @cases = ([['1.0', 'end'], "abcdef" . "gh\nijkl\n\n"], [['1.3', '1.7'], 'def'], [['1.6', '1.8'], 'g'],
                 [['1.7', '2.2'], "gh\nij"], [['1.1'], 'b'], [['1.6'], ''], [['2.end', '3.0'], "\n"], [['2.3', '1.2'], '']);
    for my $case (@cases) {
        my ($range, $want) = @$case;
        is($t->get(@$range), $want, "get @$range");
    }
};

subtest 'a word of many segments is crossed in time' => sub {
    # the line's segments are walked once, not searched for each character
    my $ranges = 50_000;
    for my $case (['1.0 wordend', '1.' . 2 * $ranges], ['1.end -1c wordstart', '1.0']) {
        my ($index, $want) = @$case;
        my $got;
        in_proportion("$index across many tagged ranges", $ranges, sub {
            my ($n) = @_;
            fresh('ab' x $n);
            $t->tag('add', 'x', map { ('1.' . 2 * $_, '1.' . (2 * $_ + 1)) } 0 .. $n - 1);
            my $start = Qv::timeofday();
            $got = $t->index($index);
            return Qv::timeofday() - $start;
        });
        is($got, $want, "... $index across $ranges tagged ranges");
    }
    # images inside a word and marks and tags around it: where it ends
    fresh("x ab-cd_e f\n");
    $t->image('create', '1.4', -name => 'i');
    $t->mark('set', 'm', '1.7');
    $t->tag('add', 'x', '1.3', '1.6', '1.8', '1.9');
    # (the image stands at 1.4, between b and -)
    my @cases = (['1.5 wordstart', '1.5'], ['1.4 wordstart', '1.2'], ['1.6 wordend', '1.10'], ['1.4 wordend', '1.5'],
                 ['1.8 wordstart', '1.6'], ['1.3 wordend', '1.5'], ['1.3 wordstart', '1.2'], ['1.11 wordend', '1.12'],
                 ['1.10 wordstart', '1.10'], ['1.0 wordend', '1.1'], ['2.0 wordend', '3.0']);
    for my $case (@cases) {
        my ($index, $want) = @$case;
        is($t->index($index), $want, $index);
    }
};

subtest 'a selection over many segments is fetched in time' => sub {
    # the selected ranges' segments are walked in turn, each line's once
    my $ranges = 50_000;
    my $selection;
    in_proportion('the selection over many tagged ranges', $ranges, sub {
        my ($n) = @_;
        fresh('ab' x $n . "\ncd\n");
        $t->tag('add', 'x', map { ('1.' . 2 * $_, '1.' . (2 * $_ + 1)) } 0 .. $n - 1);
        $t->image('create', '2.1', -name => 'i');
        $t->tag('add', 'sel', '1.1', '2.2');
        my $start = Qv::timeofday();
        $selection = $main->SelectionGet;
        return Qv::timeofday() - $start;
    });
    ok($selection eq 'b' . 'ab' x ($ranges - 1) . "\nc", '... all its characters, the image leaving none');
};

subtest 'an index of tag add or remove whose FETCH changes the text' => sub {
    # the indices are read before any range is set, so a FETCH meets no
    # range half set; the tree's check runs after each change
    {
        package TextFaultsFetch;
        sub TIESCALAR { my ($class, $action, $value) = @_; bless [$action, $value], $class }
        sub FETCH { my ($self) = @_; $self->[0]->(); $self->[1] }
    }
    # what FETCH does, the subcommand: x's ranges afterwards
    my @cases = (
        ['destroys the text', 'add', undef, sub { $t->destroy }],
        ['deletes the characters', 'add', '', sub { $t->delete('1.0', 'end') }],
        ['deletes the tag', 'add', '1.1 1.3 1.4 1.5 1.6 1.7 1.8 1.9', sub { $t->tag('delete', 'x') }],
        ['deletes the tag', 'remove', '', sub { $t->tag('delete', 'x') }],
        ['reads the ranges', 'add', '1.1 1.9', sub { my @r = $t->tag('ranges', 'x') }],
        ['dumps the text', 'remove', '1.3 1.4 1.5 1.6 1.7 1.8', sub { my @r = $t->dump('-all', '1.0', 'end') }],
        ['adds the tag', 'remove', '1.0 1.1 1.3 1.4 1.5 1.6 1.7 1.8', sub { $t->tag('add', 'x', '1.0', '1.1') }],
    );
    for my $case (@cases) {
        my ($what, $op, $want, $action) = @$case;
        fresh("hello world\nline two\n");
        $t->tag('add', 'x', '1.2', '1.9');
        $t->debug(1);
        tie my $index, 'TextFaultsFetch', $action, '1.7';
        my $error = error_of(sub { $t->tag($op, 'x', '1.1', '1.3', '1.4', '1.5', '1.6', $index, '1.8', '1.9') });
        is($error, undef, "a FETCH that $what: tag $op");
        is($t->IsWidget ? join(' ', $t->tag('ranges', 'x')) : undef, $want, '... the ranges');
        $t->debug(0) if $t->IsWidget;
    }
};

subtest 'images of one name are named in time' => sub {
    # the largest number after a name is kept while no image name goes
    my $images = 10_000;
    my @names;
    in_proportion('images of one name', $images, sub {
        my ($n) = @_;
        fresh("x\n" x $n);
        my $start = Qv::timeofday();
        @names = map { $t->image('create', "$_.0", -name => 'im') } 1 .. $n;
        return Qv::timeofday() - $start;
    });
    is("@names[0 .. 2] $names[-1]", "im im#1 im#2 im#@{[$images - 1]}", '... each named after the largest number');
    # what goes first, the names asked for: the names given
    my @cases = (
        [[], ['im', 'im#5', 'im#5', 'a', 'a#7x', 'a'], "im#$images im#5#1 im#5#2 a a#7x a#8"],
        [["im#$images"], [qw(im)], "im#$images"],
        [['im#2'], [qw(im)], "im#@{[$images + 1]}"],
        [['a#8'], ['a', 'a#8'], 'a#8 a#8#1'],
    );
    for my $case (@cases) {
        my ($deleted, $asked, $want) = @$case;
        $t->delete($_) for @$deleted;
        is(join(' ', map { $t->image('create', '1.0', -name => $_) } @$asked), $want,
           "deleting @$deleted, then naming @$asked");
    }
};

subtest 'many tags that start and end at one place' => sub {
    # the toggle-offs standing together at the end are counted, not each
    # looked through the others for a toggle-on
    my $tags = 3000;
    in_proportion('many tags over the whole text', $tags, sub {
        my ($n) = @_;
        fresh("a\nb\nc\n");
        my $start = Qv::timeofday();
        $t->tag('add', "t$_", '1.0', 'end') for 1 .. $n;
        return Qv::timeofday() - $start;
    });
    is(scalar(my @names = $t->tag('names', '2.0')), $tags, '... all at a character');
    $t->tag('add', "u$_", '2.0', 'end') for 1 .. 10;
    $t->tag('remove', "t$_", '2.0', 'end') for 1 .. 10;
    $t->tag('add', "t$_", '2.0', '3.0') for 1 .. 10;
    is(join(' ', $t->tag('ranges', 't1')), '1.0 3.0', '... a tag removed and added again at one place is one range');
    is(join(' ', $t->tag('ranges', "t$tags")), '1.0 5.0', '... the others keep theirs');
};

subtest 'an insert of many pieces with tag lists, and newlines put and deleted before a long line' => sub {
    # the toggles between the pieces are laid down with them and the line
    # is cleaned up once; a newline moves what stands before it on its
    # line, not the long line after it
    my $pairs = 4000;
    in_proportion('one insert of many chars and tag lists on one line', $pairs, sub {
        my ($n) = @_;
        fresh('');
        my @args = map { ("c$_", ['t' . $_ % 7, "u$_"]) } 1 .. $n;
        my $start = Qv::timeofday();
        $t->insert('end', @args, 'z');
        return Qv::timeofday() - $start;
    });
    is(join(' ', ($t->tag('ranges', 't1'))[0 .. 3]), '1.0 1.2 1.14 1.16', '... the tags of the pieces');
    my $z = length($t->get('1.0', '1.end')) - 1;
    is(join(' ', $t->tag('ranges', "u$pairs")), "1.@{[$z - length(qq{c$pairs})]} 1.$z", '... the last piece with a list');
    is(join(' ', $t->tag('names', '1.end - 1c')), '', '... the last piece without one carries none');
    my $ranges = 10_000;
    my $lines = 2000;
    in_proportion("newlines put one by one before a line of $ranges tagged ranges", $lines, sub {
        my ($n) = @_;
        fresh('ab' x $ranges);
        $t->tag('add', 'x', map { ('1.' . 2 * $_, '1.' . (2 * $_ + 1)) } 0 .. $ranges - 1);
        $t->mark('set', 'm', '1.5');
        my $start = Qv::timeofday();
        $t->insert("$_.0", "\n") for 1 .. $n;
        return Qv::timeofday() - $start;
    });
    my $long = $lines + 1;
    is(join(' ', map { $t->index($_) } 'm', 'end - 1c'), "$long.5 $long.@{[2 * $ranges]}", '... the long line moved down');
    is(join(' ', ($t->tag('ranges', 'x'))[0, 1, -1]), "$long.0 $long.1 $long.@{[2 * $ranges - 1]}", '... with its tags');
    # the short line joins the long one, not the long line the short one
    in_proportion("newlines deleted one by one before a line of $ranges tagged ranges", $lines, sub {
        my ($n) = @_;
        fresh("x\n" x $n . 'ab' x $ranges);
        $t->tag('add', 'x', map { ("@{[$n + 1]}." . 2 * $_, "@{[$n + 1]}." . (2 * $_ + 1)) } 0 .. $ranges - 1);
        $t->mark('set', 'm', "@{[$n + 1]}.5");
        my $start = Qv::timeofday();
        $t->delete("$_.1") for reverse 1 .. $n;
        return Qv::timeofday() - $start;
    });
    is(join(' ', map { $t->index($_) } 'm', 'end - 1c'), "1.@{[$lines + 5]} 1.@{[$lines + 2 * $ranges]}",
       '... the long line moved up');
    is(join(' ', ($t->tag('ranges', 'x'))[0, 1, -1]), "1.$lines 1.@{[$lines + 1]} 1.@{[$lines + 2 * $ranges - 1]}",
       '... with its tags');
    # the same with the tree's check on, a mark and a tag on the short lines
    fresh("x\n" x 20 . 'ab' x 50);
    $t->tag('add', 'x', map { ('21.' . 2 * $_, '21.' . (2 * $_ + 1)) } 0 .. 49);
    $t->tag('add', 'y', '3.0', '5.1');
    $t->mark('set', 's', '4.0');
    $t->debug(1);
    $t->delete("$_.1") for reverse 1 .. 20;
    $t->debug(0);
    is(join(' ', $t->index('s'), $t->tag('ranges', 'y'), ($t->tag('ranges', 'x'))[0, -1]), '1.3 1.2 1.5 1.20 1.119',
       '... with the check on');
};

subtest 'mark unset with many marks' => sub {
    # the lines that lose marks are walked once each; their characters
    # join again (the tree's check runs after each change)
    # the marks unset: the marks and runs of characters left
    my @cases = (
        [[qw(a b c)], 'text abcdef 1.0 text gh 2.0 mark d 2.2 text ij 2.2 text  2.4'],
        [[qw(a a nosuch insert current)], 'text abc 1.0 mark b 1.3 text def 1.3 text gh 2.0 mark d 2.2 mark c 2.2 text ij 2.2 text  2.4'],
        [[qw(d c b)], 'text abc 1.0 mark a 1.3 text def 1.3 text ghij 2.0 text  2.4'],
        [[], 'text abc 1.0 mark b 1.3 mark a 1.3 text def 1.3 text gh 2.0 mark d 2.2 mark c 2.2 text ij 2.2 text  2.4'],
    );
    for my $case (@cases) {
        my ($unset, $want) = @$case;
        fresh("abcdef\nghij");
        $t->debug(1);
        $t->mark('set', $_->[0], $_->[1]) for [a => '1.3'], [b => '1.3'], [c => '2.2'], [d => '2.2'];
        $t->mark('unset', @$unset);
        my @dump = $t->dump('-text', '-mark', '1.0', 'end');
        my @seen;
        while (my ($kind, $value, $index) = splice @dump, 0, 3) {
            next if $kind eq 'mark' && $value =~ /^(insert|current)$/;
            $value =~ s/\n//;
            push @seen, "$kind $value $index";
        }
        is("@seen", $want, "mark unset @$unset");
        $t->debug(0);
    }
};

subtest 'tag delete with several tags' => sub {
    # the priorities of the tags left close up once, in their order
    # the tags deleted, what follows: the tags by priority
    my @cases = (
        [[qw(b d)], sub { }, 'sel a c e'],
        [[qw(a e nosuch sel)], sub { $t->tag('raise', 'b') }, 'sel c d b'],
        [[qw(c b a)], sub { $t->tag('configure', 'f', -underline => 1); $t->tag('lower', 'e') }, 'e sel d f'],
        [[qw(sel a b c d e)], sub { $t->tag('lower', 'sel') }, 'sel'],
    );
    for my $case (@cases) {
        my ($deleted, $then, $want) = @$case;
        fresh("abc\n");
        $t->tag('add', $_, '1.0', '1.2') for qw(a b c d e);
        $t->tag('delete', @$deleted);
        $then->();
        is(join(' ', $t->tag('names')), $want, "tag delete @$deleted");
        is(join(' ', $t->tag('names', '1.1')), join(' ', grep { $_ ne 'sel' && $_ ne 'f' } split ' ', $want),
           '... the tags at a character in the same order');
    }
};

subtest 'the scroll command after a relayout' => sub {
    my @calls;
    # a change of the options, and whether it changes the view of three
    # lines wrapped into six rows of which five show: a view changed by
    # the relayout is told, one the command heard already is not
    my @cases = ([[-font => '12.Courier'], 0], [[-spacing1 => 3], 0], [[-width => 30], 1], [[-wrap => 'none'], 1]);
    for my $case (@cases) {
        my ($options, $changes) = @$case;
        fresh(join("\n", ('x' x 30) x 3), -yscrollcommand => sub { push @calls, [@_] });
        my @before = $t->yview;
        @calls = ();
        $t->configure(@$options);
        drain();
        is(scalar @calls, $changes, "configure @$options calls -yscrollcommand $changes times");
        is_deeply([$t->yview], $changes ? $calls[-1] : \@before, '... the view it heard is the view');
    }
};

# A scroll command that reconfigures the text still lets the event loop
# empty, and hears every real change of its view once.
subtest 'a scroll command that reconfigures the text' => sub {
    my $long = 'z' x 80;
    my $make = sub {
        $t->destroy if $t && $t->IsWidget;
        $t = $main->Text(-wrap => 'none', @_);
        $t->insert('1.0', join "\n", map { "$long $_" } 0 .. 19);
        $t->place(-x => 0, -y => 0, -width => 150, -height => 80);
        return $t;
    };
    scroll_command_settles('y', $make, -yscrollcommand => [-height => 5], sub { $_[0]->yview }, [
        ['insert', sub { $_[0]->insert('end', "\nmore") }],
        ['delete', sub { $_[0]->delete('1.0', '3.0') }],
        ['scroll', sub { $_[0]->yview('scroll', 1, 'units') }],
        ['resize', sub { $_[0]->place(-height => 40) }],
    ]);
    scroll_command_settles('x', $make, -xscrollcommand => [-width => 5], sub { $_[0]->xview }, [
        ['insert', sub { $_[0]->insert('1.0', "$long$long\n") }],
        ['delete', sub { $_[0]->delete('1.0', '2.0') }],
        ['scroll', sub { $_[0]->xview('scroll', 2, 'units') }],
        ['resize', sub { $_[0]->place(-width => 100) }],
    ]);
};

# A frame placed in the main window holding a new text of ten lines ($t).
sub text_in_frame {
    my $parent = $main->Frame;
    $parent->place(-x => 0, -y => 0);
    $t = $parent->Text(-width => 10, -height => 3);
    $t->insert('1.0', join "\n", 1 .. 10);
    $t->pack;
    drain();
    return $parent;
}

subtest 'callbacks that destroy the text' => sub {
    # where the callback is: each destroys the text, or its parent
    for my $victim (qw(text parent)) {
        my @setups = (
            ['-yscrollcommand', sub { my ($kill) = @_; $t->configure(-yscrollcommand => $kill) }],
            ['-xscrollcommand', sub { my ($kill) = @_; $t->configure(-xscrollcommand => $kill) }],
            ['<Map> of an embedded window', sub {
                 my ($kill) = @_;
                 my $b = $t->Button(-text => 'b');
                 $b->bind('<Map>', $kill);
                 $t->window('create', '3.0', -window => $b);
             }],
            ['<Configure> of an embedded window', sub {
                 my ($kill) = @_;
                 my $b = $t->Button(-text => 'b');
                 $b->bind('<Configure>', $kill);
                 $t->window('create', '3.0', -window => $b);
             }],
            ['<Destroy> of an embedded window', sub {
                 my ($kill) = @_;
                 my $b = $t->Button(-text => 'b');
                 $b->bind('<Destroy>', $kill);
                 $t->window('create', '3.0', -window => $b);
                 drain();
                 $t->delete('3.0');
             }],
            ['-create of an embedded window', sub {
                 my ($kill) = @_;
                 $t->window('create', '3.0', -create => sub { $kill->(); return });
             }],
        );
        for my $setup (@setups) {
            my $parent = text_in_frame();
            my $target = $victim eq 'text' ? $t : $parent;
            $setup->[1]->(sub { $target->destroy if $target->IsWidget });
            $t->yview('scroll', 1, 'units') if $t->IsWidget;
            drain();
            ok(!$target->IsWidget, "$setup->[0] destroying the $victim");
            $parent->destroy if $parent->IsWidget;
        }
    }
    # a tied value whose FETCH destroys the text, its parent or the window
    # another option names: what the command answers
    {
        package TextFaultsDoom;
        sub TIESCALAR { my ($class, $doom, $value) = @_; bless [$doom, $value], $class }
        sub FETCH { my ($self) = @_; $self->[0]->(); $self->[1] }
    }
    # the victim, the command given the tied value and a frame: the message
    my @tied = (
        ['text', sub { $t->configure(-width => $_[0]) }, qr/^the window was destroyed while it was configured/],
        ['parent', sub { $t->configure(-height => $_[0]) }, qr/^the window was destroyed while it was configured/],
        ['text', sub { $t->window('create', '1.0', -window => $_[1], -align => $_[0]) },
         qr/^window destroyed while its command ran/],
        ['frame', sub { $t->window('create', '1.0', -window => $_[1], -align => $_[0]) }, qr/^bad window path name/],
        ['frame', sub { $t->window('create', '1.0', -create => sub { $t->Frame });
                        $t->window('configure', '1.0', -window => $_[1], -padx => $_[0]) }, qr/^bad window path name/],
    );
    for my $case (@tied) {
        my ($victim, $command, $want) = @$case;
        my $parent = text_in_frame();
        my $frame = $t->Frame;
        my $target = {text => $t, parent => $parent, frame => $frame}->{$victim};
        tie my $value, 'TextFaultsDoom', sub { $target->destroy if $target->IsWidget }, $victim eq 'frame' ? 'top' : 5;
        like(error_of(sub { $command->($value, $frame) }), $want, "a FETCH that destroys the $victim");
        drain();
        $parent->destroy if $parent->IsWidget;
    }
    # a dump -command that destroys the text or its parent ends the dump
    for my $victim (qw(text parent)) {
        my $parent = $main->Frame;
        $t = $parent->Text;
        $t->insert('1.0', join "\n", 1 .. 10);
        my $target = $victim eq 'text' ? $t : $parent;
        my $calls = 0;
        is(error_of(sub { $t->dump('-command', sub { $calls++; $target->destroy if $target->IsWidget }, '1.0', 'end') }),
           undef, "dump -command destroying the $victim");
        is($calls, 1, '... is called no more');
        $parent->destroy if $parent->IsWidget;
    }
    # the text destroyed while it draws: a bitmap image gives its
    # instance back while the text's window still lives
    my $bitmap = $main->image('create', 'bitmap',
                              -data => "#define b_width 8\n#define b_height 2\nstatic char b_bits[] = { 0x01, 0x02 };\n");
    fresh('ab');
    $t->image('create', '1.1', -image => $bitmap);
    my $b = $t->Button(-text => 'b');
    $b->bind('<Map>', sub { $t->destroy if $t->IsWidget });
    $t->window('create', '1.2', -window => $b);
    drain();
    ok(!$t->IsWidget, 'a text with a bitmap image destroyed while it draws');
    my $img = $main->Photo(-width => 4, -height => 4);
    fresh('ab');
    $t->image('create', '1.1', -image => $img);
    drain();
    $t->destroy;
    $img->configure(-width => 8);
    drain();
    pass('an image changed after its text went');
    undef $t;
};

subtest 'a configure whose new size runs a binding that ends the application' => sub {
    my $app = Qv::MainWindow->new(-width => 200, -height => 150);
    my $text = $app->Create('text', '.t');
    $text->pack;
    drain();
    Qv::bind($app, '<Configure>', sub { eval { $app->destroy } });
    is(error_of(sub { $text->configure(-width => 83, -borderwidth => 5) }), undef, 'configure returns');
    ok(!eval { Qv::winfo($app, 'exists') }, 'the binding on the new size ended the application');
    drain();
};

subtest 'numbers out of range' => sub {
    fresh(join "\n", 1 .. 10);
    my @options = qw(-width -height -borderwidth -spacing1 -spacing2 -spacing3 -insertwidth -insertborderwidth
                     -padx -pady -highlightthickness -insertontime -insertofftime);
    # the time of an ordinary value (the least of three) is the measure
    my %ordinary;
    for my $value (1, 1, 1, 0, -1, 2**31, -2**31, 1e308, -1e308, 'NaN', 'inf') {
        for my $option (@options) {
            fresh(join "\n", 1 .. 10);
            my $start = Qv::timeofday();
            my $error = error_of(sub { $t->configure($option => $value) });
            focus_text();
            drain();
            $t->see('end');
            drain();
            my $took = Qv::timeofday() - $start;
            if ($value eq '1') {
                $ordinary{$option} = $took if !defined $ordinary{$option} || $took < $ordinary{$option};
                unfocus();
                next;
            }
            as_ordinary("$option $value answers and redisplays" . ($error ? " (refused)" : ''), $ordinary{$option}, $took);
            unless ($error) {
                my $got = $t->cget($option);
                unlike($got, qr/^-/, "... and is never held below 0 ($got)");
            }
            unfocus();
        }
    }
    # counts and line numbers past the int range are held to its ends,
    # never wrapped round to the other end
    fresh(join "\n", 1 .. 100);
    for my $case ([[scroll => 2**31, 'units'], 'end'], [[scroll => 2**32 + 3, 'pages'], 'end'],
                  [[1e308], 'end'], [[-1e308], 'start'], [[scroll => -2**31 - 1, 'units'], 'start'],
                  [[scroll => -2**32, 'pages'], 'start'], [[2**31], 'end'], [[2**32 + 3], 'end'], [[-2**33], 'start']) {
        my ($args, $where) = @$case;
        $t->yview('50.0');
        drain();
        $t->yview(@$args);
        drain();
        my $top = (split /\./, $t->index('@0,0'))[0];
        if ($where eq 'end') {
            cmp_ok($top, '>', 90, "yview @$args shows the end (line $top at the top)");
        } else {
            is($top, 1, "yview @$args shows the start");
        }
    }
    for my $value (2**31, -2**31, 1e308, -1e308) {
        is(error_of(sub { $t->scan('mark', 0, 0); $t->scan('dragto', $value, $value) }), undef,
           "scan dragto $value is taken");
        drain();
    }
    like(error_of(sub { $t->scan('mark', 'nan', 0) }), qr/^integer "nan" is out of range/, 'scan mark nan is refused');
    my @tag_options = qw(-borderwidth -lmargin1 -lmargin2 -rmargin -offset -spacing1 -spacing2 -spacing3);
    my $ordinary;
    for my $value (1, 1, 1, 2**31, -2**31, 1e308, -1e308) {
        fresh(join "\n", map { "line $_\twith a tab" } 1 .. 10);
        my $start = Qv::timeofday();
        # a value past the coordinate range may be refused where it is
        # parsed; what was taken must still lay out and draw at once
        my $error = error_of(sub {
            $t->tag('configure', 'big', -relief => 'raised', -tabs => [$value, $value], map { ($_ => $value) } @tag_options)
        });
        $t->tag('add', 'big', '2.0', '5.0');
        drain();
        $t->see('end');
        drain();
        my $took = Qv::timeofday() - $start;
        if ($value == 1) {
            $ordinary = $took if !defined $ordinary || $took < $ordinary;
            next;
        }
        as_ordinary("tag options of $value lay out and draw" . ($error ? " (refused: $error)" : ''), $ordinary, $took);
    }
};

subtest 'pads of embedded windows and images out of range' => sub {
    # a pad counts twice in its chunk's size: it is held to the coordinate
    # range, never wrapped round to a small or negative size
    my $img = $main->Photo(-width => 4, -height => 4);
    for my $value (2**31 - 1, -2**31, 2**30, -2**30) {
        for my $option (qw(-padx -pady)) {
            fresh("ab\ncd\n");
            my $f = $t->Frame(-width => 10, -height => 10);
            $t->window('create', '1.1', -window => $f, $option => $value);
            $t->image('create', '2.1', -image => $img, $option => $value);
            drain();
            for my $kind (qw(window image)) {
                my $got = $t->$kind('cget', $kind eq 'window' ? '1.1' : '2.1', $option);
                cmp_ok(abs $got, '<=', 32768, "$kind $option $value is held to the range ($got)");
                is($got <=> 0, $value <=> 0, '... on its side of 0');
            }
            next if $value < 0;
            if ($option eq '-padx') {
                my $shown = ($t->xview)[1];
                cmp_ok($shown, '<', 0.5, "... and the window's row is wider than the text (a part of $shown shows)");
            } else {
                my $height = ($t->dlineinfo('1.0'))[3];
                cmp_ok($height, '>', 50, "... and the window's row is taller than the text ($height)");
            }
        }
    }
};

done_testing();
