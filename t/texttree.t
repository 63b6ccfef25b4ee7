# The text's tree against a plain model, from fixed seeds: random
# insertions and deletions (joining lines across nodes), tags added and
# removed, marks set, with the full consistency check after every step
# (debug 1).  After each step the text, every tag's ranges, tag names at
# a few characters, nextrange, prevrange, tag.first and tag.last agree
# with the model.
use strict;
use warnings;
use Test::More;
use FindBin;
use lib "$FindBin::Bin/lib";
use QvTest qw(drain);
use Qv;
use Qv::Text;

my $main = Qv::MainWindow->new(-width => 200, -height => 100);
my $t = $main->Text(-width => 20, -height => 5);
my $fresh = $main->Text(-width => 20, -height => 5); # laid out from nothing, to compare rows with
$t->pack;
$fresh->pack;
drain();

my @TAGS = qw(a b c);
my ($text, %tagged); # the model: the characters, and per tag a string of 0 and 1 per character

# "line.char" of an offset into the model's text
sub index_of {
    my ($offset) = @_;
    my $before = substr($text, 0, $offset);
    my $line = ($before =~ tr/\n//) + 1;
    my $col = $offset - (rindex($before, "\n") + 1);
    return "$line.$col";
}

sub ranges_of {
    my ($bits) = @_;
    my @ranges;
    while ($bits =~ /(1+)/g) { push @ranges, index_of($-[1]), index_of($+[1]) }
    return \@ranges;
}

# Inserted characters inside a range (tagged on both sides) carry the
# tag; at a range's start or end they do not.
sub model_insert {
    my ($at, $chars) = @_;
    substr($text, $at, 0) = $chars;
    for my $tag (@TAGS) {
        my $inside = $at > 0 && $at < length($tagged{$tag}) && substr($tagged{$tag}, $at - 1, 2) eq '11';
        substr($tagged{$tag}, $at, 0) = ($inside ? '1' : '0') x length $chars;
    }
}

sub model_delete {
    my ($from, $to) = @_;
    substr($text, $from, $to - $from) = '';
    substr($tagged{$_}, $from, $to - $from) = '' for @TAGS;
}

sub model_tag {
    my ($tag, $from, $to, $on) = @_;
    substr($tagged{$tag}, $from, $to - $from) = ($on ? '1' : '0') x ($to - $from);
}

# The widget's text holds a final newline the model leaves out; offsets
# stay inside the model's text.
sub step {
    my ($rand) = @_;
    my $length = length $text;
    my $kind = $rand->(10);
    my $at = $rand->($length + 1);
    if ($rand->(2)) { # half the changes near the top of the view, where rows are kept
        my ($line, $col) = split /\./, $t->index('@0,0');
        my $top = 0;
        $top = index($text, "\n", $top) + 1 for 2 .. $line;
        $at = $top + $col + $rand->(200);
        $at = $length if $at > $length;
    }
    if ($kind < 3) {
        my $chars = join '', map { $rand->(4) ? chr(97 + $rand->(26)) : "\n" } 1 .. 1 + $rand->(40);
        $chars = "\n" x (1 + $rand->(30)) if $rand->(8) == 0;
        $t->insert(index_of($at), $chars);
        model_insert($at, $chars);
        return "insert at $at";
    }
    my $to = $at + $rand->($rand->(5) ? 60 : 2000);
    $to = $length if $to > $length;
    if ($kind < 6) {
        $t->delete(index_of($at), index_of($to));
        model_delete($at, $to);
        return "delete $at..$to";
    }
    if ($kind < 9) {
        my $tag = $TAGS[$rand->(scalar @TAGS)];
        my $on = $rand->(3) != 0;
        return "empty tag range" if $at == $to;
        $t->tag($on ? 'add' : 'remove', $tag, index_of($at), index_of($to));
        model_tag($tag, $at, $to, $on);
        return ($on ? 'add' : 'remove') . " $tag $at..$to";
    }
    $t->mark('set', 'm' . $rand->(5), index_of($at));
    return "mark at $at";
}

# 1 when the widget agrees with the model; else 0 with what differs.
sub differs { diag("$_[0]: $_[1]"); return 0 }
sub agrees {
    my ($rand, $what) = @_;
    return differs($what, 'the text') unless $t->get('1.0', 'end') eq "$text\n";
    my $length = length $text;
    for my $tag (@TAGS) {
        my $want = ranges_of($tagged{$tag});
        my @got = $t->tag('ranges', $tag);
        return differs($what, "ranges of $tag: @got, not @$want") unless "@got" eq "@$want";
        if (@$want) {
            return differs($what, "$tag.first and $tag.last")
                unless $t->index("$tag.first") eq $want->[0] && $t->index("$tag.last") eq $want->[-1];
        }
        my $at = $rand->($length + 1);
        my $bits = $tagged{$tag};
        # nextrange: the first range starting at or after the index;
        # prevrange: the last starting before it, to its end
        my @starts;
        while ($bits =~ /(?<!1)(1+)/g) { push @starts, [$-[1], $+[1]] }
        my ($n) = grep { $_->[0] >= $at } @starts;
        my ($p) = reverse grep { $_->[0] < $at } @starts;
        my $next = $n ? [index_of($n->[0]), index_of($n->[1])] : [];
        return differs($what, "nextrange $tag from $at")
            unless "@{[ $t->tag('nextrange', $tag, index_of($at)) ]}" eq "@$next";
        my $prev = $p ? [index_of($p->[0]), index_of($p->[1])] : [];
        return differs($what, "prevrange $tag from $at")
            unless "@{[ $t->tag('prevrange', $tag, index_of($at)) ]}" eq "@$prev";
    }
    for (1 .. 3) {
        my $at = $rand->($length);
        last if $length == 0;
        my @want = grep { substr($tagged{$_}, $at, 1) } @TAGS;
        return differs($what, "tag names at $at") unless "@{[ sort $t->tag('names', index_of($at)) ]}" eq "@want";
    }
    return 1;
}

# 1 when the rows the widget keeps from before a change agree with the
# rows of a widget given the same text and view afresh.
sub rows_agree {
    my ($what) = @_;
    drain();
    $fresh->delete('1.0', 'end');
    $fresh->insert('1.0', $text);
    $fresh->yview($t->index('@0,0'));
    drain();
    my $height = ($t->dlineinfo('@0,0'))[3] || 1;
    for my $row (0 .. 4) {
        my $at = '@3,' . (2 + $row * $height);
        my ($mine, $theirs) = ($t->index($at), $fresh->index($at));
        return differs($what, "row $row: $mine, not $theirs") unless $mine eq $theirs;
        my @mine = $t->dlineinfo($mine);
        my @theirs = $fresh->dlineinfo($theirs);
        return differs($what, "row $row: @mine, not @theirs") unless "@mine" eq "@theirs";
    }
    return 1;
}

# Joins whose second line's node is left with too few children: lines,
# and the range deleted (from the middle of one line to the middle of a
# line in another node).
my @joins = ([13, '3.2', '10.2'], [13, '6.1', '7.1'], [13, '1.0', '12.3'], [160, '5.2', '80.1'], [160, '70.1', '150.4'],
             [2000, '10.3', '1500.2'], [2000, '1.1', '1999.1']);
for my $case (@joins) {
    my ($lines, $from, $to) = @$case;
    $t->delete('1.0', 'end');
    $t->tag('delete', @TAGS);
    $t->insert('1.0', join '', map { "line $_\n" } 1 .. $lines);
    $t->tag('add', 'a', '2.0', "$lines.2");
    $t->debug(1);
    my $want = $t->get('1.0', $from) . $t->get($to, 'end');
    my $ok = eval { $t->delete($from, $to); 1 };
    $t->debug(0);
    ok($ok && $t->get('1.0', 'end') eq $want, "$lines lines: deleting $from to $to joins the lines and keeps the tree whole")
        or diag($@);
}

for my $seed (1 .. 4) {
    my $state = $seed * 7919;
    my $rand = sub { $state = ($state * 1103515245 + 12345) % 2147483648; int(($state / 2147483648) * $_[0]) };
    $t->delete('1.0', 'end');
    $t->tag('delete', @TAGS);
    $text = join '', map { "line $_\n" } 1 .. 1500;
    $text .= 'last';
    %tagged = map { ($_ => '0' x length $text) } @TAGS;
    $t->insert('1.0', $text);
    $t->debug(1);
    my ($steps, $ok) = (0, 1);
    for (1 .. 250) {
        my $what = step($rand);
        $steps++;
        $ok = agrees($rand, "seed $seed step $steps ($what)");
        $ok &&= rows_agree("seed $seed step $steps ($what)");
        # the next steps change the text around a new view
        $t->see(index_of($rand->(length($text) + 1))) if $steps % 10 == 0;
        last unless $ok;
    }
    $t->debug(0);
    ok($ok, "seed $seed: $steps steps agree with the model and keep the tree consistent");
}

done_testing();
