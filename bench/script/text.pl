#!/usr/bin/perl
# The text widget as its text grows: for each path the ratio t(10N)/t(N)
# at N = 10^4 and 10^5 lines, a tag on every 10th line: tag.first and
# tag.last, "tag names" at a character with 100 and with 1000 tags
# defined, nextrange and prevrange, insert at end, index lookup by line
# and paging (goal <= 12 each, tag.first/last <= 2); bringing the end,
# start and middle of one long line into view, as the line grows in
# characters and in tagged ranges (goal <= 12), and a tag put on a word
# and taken off again with 10^3 and 10^5 lines (goal <= 1.5); commands
# over many ranges, images, tags and marks at once (goal <= 12).  Then the redisplay:
# a one-character insert in a full window with 10^3 and 10^5 lines
# (ratio goal <= 1.5), and the same insert against Gtk3's TextView in a
# shown window when Gtk3-Perl loads and DISPLAY names an X server (an Xvfb:
# `Xvfb :77 -screen 0 1024x768x24 &`, then DISPLAY=:77); each side runs in
# a child of its own, interleaved, the best of three.
# Run against the build: perl -Mblib=build bench/script/text.pl
# Not part of the test suite.
use strict;
use warnings;
use Time::HiRes qw(time);
use Qv;
use Qv::Text;

my $DONT_WAIT = Qv::DONT_WAIT();
sub drain { 1 while Qv::DoOneEvent($DONT_WAIT) }

my $main = Qv::MainWindow->new(-width => 600, -height => 800);
drain();

# A text of $lines lines with the tag "every" on every 10th line.
sub make_text {
    my ($lines) = @_;
    my $t = $main->Text(-width => 60, -height => 50);
    $t->pack;
    $t->insert('1.0', join '', map { "line $_ of the text to measure\n" } 1 .. $lines);
    $t->tag('add', 'every', map { ("$_.0", "$_.end") } grep { $_ % 10 == 0 } 1 .. $lines);
    drain();
    return $t;
}

# The time of $reps runs of $code, the best of three.
sub timed {
    my ($reps, $code) = @_;
    my $best;
    for (1 .. 3) {
        my $t0 = time;
        $code->() for 1 .. $reps;
        my $dt = time - $t0;
        $best = $dt if !defined $best || $dt < $best;
    }
    return $best;
}

my %paths = (
    'tag.first + tag.last' => [2, 200, sub { my ($t, $n) = @_; $t->index('every.first'); $t->index('every.last') }],
    'nextrange + prevrange' => [12, 200, sub {
        my ($t, $n) = @_;
        my $mid = int($n / 2) + 3;
        $t->tag('nextrange', 'every', "$mid.0");
        $t->tag('prevrange', 'every', "$mid.0");
    }],
    'insert at end' => [12, 200, sub { my ($t) = @_; $t->insert('end', "x\n") }],
    'index lookup by line' => [12, 500, sub { my ($t, $n) = @_; $t->index(int(rand($n)) + 1 . '.3') }],
    'paging' => [12, 20, sub { my ($t) = @_; $t->yview('scroll', 1, 'pages'); drain() }],
);

my @rows;
for my $name (sort keys %paths) {
    my ($goal, $reps, $code) = @{ $paths{$name} };
    my %time;
    for my $n (10_000, 100_000) {
        my $t = make_text($n);
        $time{$n} = timed($reps, sub { $code->($t, $n) });
        $t->destroy;
        drain();
    }
    push @rows, [$name, $time{10_000}, $time{100_000}, $goal];
}

# tag names with 100 and 1000 tags defined, at the same character
{
    my %time;
    for my $tags (100, 1000) {
        my $t = make_text(10_000);
        $t->tag('add', "t$_", '5000.0', '5000.5') for 1 .. $tags;
        $time{$tags} = timed(200, sub { $t->tag('names', '5000.2') });
        $t->destroy;
        drain();
    }
    push @rows, ['tag names, 100 vs 1000 tags', $time{100}, $time{1000}, 12];
}

# the redisplay after one character inserted with the window full
{
    my %time;
    for my $n (1_000, 100_000) {
        my $t = make_text($n);
        $t->see('500.0');
        drain();
        $time{$n} = timed(50, sub { $t->insert('500.3', 'x'); drain() });
        $t->destroy;
        drain();
    }
    push @rows, ['redisplay of one insert, 10^3 vs 10^5', $time{1_000}, $time{100_000}, 1.5];
}

# one long line: bringing its end, start and middle into view, for a line
# of 10^4 and 10^5 characters, and for a line of 10^3 and 10^4 tagged
# ranges in a narrow window (a row per three characters); a tag added to
# a word with 10^3 and 10^5 lines shown (goal <= 12 each, the tag <= 1.5)
sub see_around {
    my ($t, $length) = @_;
    for my $index ('end', '1.0', '1.' . int($length / 2)) {
        $t->see($index);
        drain();
    }
}
{
    my %time;
    for my $n (10_000, 100_000) {
        my $t = $main->Text(-width => 60, -height => 50);
        $t->pack;
        $t->insert('1.0', 'word ' x ($n / 5));
        drain();
        $time{$n} = timed(3, sub { see_around($t, $n) });
        $t->destroy;
        drain();
    }
    push @rows, ['see around a line, 10^4 vs 10^5 chars', $time{10_000}, $time{100_000}, 12];
    for my $n (1_000, 10_000) {
        my $t = $main->Text(-width => 3, -height => 50);
        $t->pack;
        $t->insert('1.0', 'ab' x $n);
        $t->tag('configure', 'x', -foreground => 'red');
        $t->tag('add', 'x', map { ('1.' . 2 * $_, '1.' . (2 * $_ + 1)) } 0 .. $n - 1);
        drain();
        $time{$n} = timed(3, sub { see_around($t, 2 * $n) });
        $t->destroy;
        drain();
    }
    push @rows, ['see around a line, 10^3 vs 10^4 ranges', $time{1_000}, $time{10_000}, 12];
    for my $n (1_000, 100_000) {
        my $t = make_text($n);
        $t->see('500.0');
        $t->tag('configure', 'hot', -foreground => 'red');
        drain();
        $time{$n} = timed(50, sub { $t->tag('add', 'hot', '510.2', '510.4'); drain(); $t->tag('remove', 'hot', '1.0', 'end'); drain() });
        $t->destroy;
        drain();
    }
    push @rows, ['a tag on a word and off, 10^3 vs 10^5', $time{1_000}, $time{100_000}, 1.5];
}

# Commands over many things at once, each at two sizes ten apart (goal
# <= 12 each): a backward search for a character in one line of 10^5 and
# 10^6 characters, tag add with 10^3 and 10^4 ranges of one line (in
# order and backwards), 10^3 and 10^4 marks and images at the end of a
# line of as many tagged ranges, naming 10^3 and 10^4 images of one
# name, 100 tags more over the whole text where 300 and 3000 lie
# already, mark unset of 10^3 and 10^4 marks of one line, and tag delete
# of 10^3 and 10^4 tags in one command, an insert of 10^3 and 10^4
# chars and tag lists in one command, 10^3 and 10^4 newlines put or
# deleted one by one before a line of as many tagged ranges, and the
# selection of a line of 10^4 and 10^5 tagged ranges.  Each try makes its text afresh
# and times only the command; the best of three.
sub fresh_timed {
    my ($setup, $command) = @_;
    my $best;
    for (1 .. 3) {
        my $t = $main->Text(-width => 60, -height => 50);
        $t->pack;
        $setup->($t);
        drain();
        my $t0 = time;
        $command->($t);
        my $dt = time - $t0;
        $best = $dt if !defined $best || $dt < $best;
        $t->destroy;
        drain();
    }
    return $best;
}
# A line of $n tagged ranges.
sub long_tagged_line {
    my ($t, $n) = @_;
    $t->insert('1.0', 'ab' x $n);
    $t->tag('add', 'x', map { ('1.' . 2 * $_, '1.' . (2 * $_ + 1)) } 0 .. $n - 1);
}
my @many = (
    ['backward search, 10^5 vs 10^6 chars', 100_000, sub { $_[0]->insert('1.0', 'a' x $_[1]) },
     sub { $_[0]->search('-backwards', '-regexp', 'a', 'end') }],
    ['tag add, 10^3 vs 10^4 ranges of a line', 1_000, sub { $_[0]->insert('1.0', 'ab' x $_[1]) },
     sub { $_[0]->tag('add', 'x', map { ('1.' . 2 * $_, '1.' . (2 * $_ + 1)) } 0 .. $_[1] - 1) }],
    ['tag add, 10^3 vs 10^4 ranges of a line backwards', 1_000, sub { $_[0]->insert('1.0', 'ab' x $_[1]) },
     sub { $_[0]->tag('add', 'x', map { ('1.' . 2 * $_, '1.' . (2 * $_ + 1)) } reverse 0 .. $_[1] - 1) }],
    ['marks at the end of a line of as many tagged ranges, 10^3 vs 10^4', 1_000,
     sub { my ($t, $n) = @_; $t->insert('1.0', 'ab' x $n); $t->tag('add', 'x', map { ('1.' . 2 * $_, '1.' . (2 * $_ + 1)) } 0 .. $n - 1) },
     sub { my ($t, $n) = @_; $t->mark('set', "m$_", '1.end') for 1 .. $n }],
    ['images at the end of a line of as many tagged ranges, 10^3 vs 10^4', 1_000,
     sub { my ($t, $n) = @_; $t->insert('1.0', 'ab' x $n); $t->tag('add', 'x', map { ('1.' . 2 * $_, '1.' . (2 * $_ + 1)) } 0 .. $n - 1) },
     sub { my ($t, $n) = @_; $t->image('create', 'end', -name => 'im') for 1 .. $n }],
    ['images of one name, 10^3 vs 10^4', 1_000, sub { $_[0]->insert('1.0', "x\n" x $_[1]) },
     sub { my ($t, $n) = @_; $t->image('create', "$_.0", -name => 'im') for 1 .. $n }],
    ['100 tags more over the text, 300 vs 3000', 300,
     sub { my ($t, $n) = @_; $t->insert('1.0', "a\nb\n"); $t->tag('add', "t$_", '1.0', 'end') for 1 .. $n },
     sub { $_[0]->tag('add', "u$_", '1.0', 'end') for 1 .. 100 }],
    ['mark unset, 10^3 vs 10^4 marks of a line', 1_000,
     sub { my ($t, $n) = @_; $t->insert('1.0', 'x' x (10 * $n)); $t->mark('set', "m$_", '1.' . 10 * $_) for 1 .. $n },
     sub { my ($t, $n) = @_; $t->mark('unset', map { "m$_" } 1 .. $n) }],
    ['tag delete, 10^3 vs 10^4 tags', 1_000,
     sub { my ($t, $n) = @_; $t->insert('1.0', "x\n" x $n); $t->tag('add', "t$_", "$_.0", "$_.1") for 1 .. $n },
     sub { my ($t, $n) = @_; $t->tag('delete', map { "t$_" } 1 .. $n) }],
    ['insert of 10^3 vs 10^4 chars and tag lists in one command', 1_000, sub { },
     sub { my ($t, $n) = @_; $t->insert('end', map { ("c$_", ['t' . $_ % 7, "u$_"]) } 1 .. $n) }],
    ['newlines put one by one before a line of as many tagged ranges, 10^3 vs 10^4', 1_000, \&long_tagged_line,
     sub { my ($t, $n) = @_; $t->insert("$_.0", "\n") for 1 .. $n }],
    ['newlines deleted one by one before a line of as many tagged ranges, 10^3 vs 10^4', 1_000,
     sub { my ($t, $n) = @_; long_tagged_line($t, $n); $t->insert('1.0', "x\n" x $n) },
     sub { my ($t, $n) = @_; $t->delete("$_.1") for reverse 1 .. $n }],
    ['the selection of a line of 10^4 vs 10^5 tagged ranges', 10_000,
     sub { my ($t, $n) = @_; $t->insert('1.0', 'ab' x $n); $t->tag('add', 'x', map { ('1.' . 2 * $_, '1.' . (2 * $_ + 1)) } 0 .. $n - 1); $t->tag('add', 'sel', '1.1', 'end') },
     sub { $main->SelectionGet }],
);
for my $case (@many) {
    my ($name, $n, $setup, $command) = @$case;
    my @time = map { my $size = $_; fresh_timed(sub { $setup->($_[0], $size) }, sub { $command->($_[0], $size) }) }
        $n, 10 * $n;
    push @rows, [$name, @time, 12];
}

# The one-character insert with the window full, ours and Gtk3's TextView,
# each in a fresh child (the two toolkits never share a process): seconds
# per insert and its redisplay, or undef when the peer cannot run.
sub insert_in_child {
    my ($peer, $n) = @_;
    pipe my $r, my $w or die "pipe: $!";
    my $pid = fork // die "fork: $!";
    if (!$pid) {
        close $r;
        my $dt = eval { $peer ? gtk_insert($n) : ours_insert($n) };
        print {$w} defined $dt ? "$dt\n" : "none\n";
        close $w;
        require POSIX;
        POSIX::_exit(0);
    }
    close $w;
    my $line = <$r> // 'none';
    waitpid $pid, 0;
    chomp $line;
    return $line eq 'none' ? undef : $line;
}
sub ours_insert {
    my ($n) = @_;
    my $t = make_text($n);
    $t->see('500.0');
    drain();
    return timed(50, sub { $t->insert('500.3', 'x'); drain() }) / 50;
}
sub gtk_insert {
    my ($n) = @_;
    return undef unless $ENV{DISPLAY};
    local $SIG{__WARN__} = sub { warn @_ unless $_[0] =~ /Too late to run INIT/ };
    eval { require Gtk3; Gtk3->import('-init'); 1 } or return undef;
    my $win = Gtk3::Window->new('toplevel');
    $win->set_default_size(600, 800);
    my $sw = Gtk3::ScrolledWindow->new;
    my $view = Gtk3::TextView->new;
    $sw->add($view);
    $win->add($sw);
    $win->show_all;
    my $b = $view->get_buffer;
    $b->set_text(join '', map { "line $_ of the text to measure\n" } 1 .. $n);
    my $gdrain = sub { Gtk3::main_iteration_do(0) while Gtk3::events_pending() };
    $gdrain->();
    $view->scroll_to_iter($b->get_iter_at_line(499), 0, 0, 0, 0);
    $gdrain->();
    return timed(50, sub { $b->insert($b->get_iter_at_line_offset(499, 3), 'x'); $gdrain->() }) / 50;
}
my @peerRows;
for my $n (1_000, 100_000) {
    my %best;
    for (1 .. 3) {
        for my $peer (0, 1) {
            my $dt = insert_in_child($peer, $n);
            $best{$peer} = $dt if defined $dt && (!defined $best{$peer} || $dt < $best{$peer});
        }
    }
    push @peerRows, [$n, $best{0}, $best{1}];
}

for my $row (@rows) {
    my ($name, $small, $large, $goal) = @$row;
    printf "%-40s %9.5f s  %9.5f s  ratio %7.2f  (goal <= %s)\n", $name, $small, $large,
        $small > 0 ? $large / $small : 0, $goal;
}
for my $row (@peerRows) {
    my ($n, $ours, $gtk) = @$row;
    if (!defined $gtk) {
        printf "one insert, %6d lines: ours %9.6f s; Gtk3 TextView not run (no Gtk3-Perl or no DISPLAY)\n", $n, $ours;
        next;
    }
    printf "one insert, %6d lines: ours %9.6f s, Gtk3 TextView %9.6f s, ratio ours/Gtk3 %6.2f (goal <= 1)\n", $n,
        $ours, $gtk, $ours / $gtk;
}
