# The text widget: the tree through insert, delete and get over many
# lines (with the consistency check on), index forms and arithmetic,
# marks and gravity, tags (ranges, nextrange, prevrange, names, priorities,
# options, bindings), search, dump, the view, and the exact messages.
use strict;
use warnings;
use Test::More;
use FindBin;
use lib "$FindBin::Bin/lib";
use QvTest qw(drain error_of fails_with);
use Qv;
use Qv::Text;
use Qv::Photo;

my $main = Qv::MainWindow->new(-width => 300, -height => 200);
my $t;
sub fresh {
    my ($text, @options) = @_;
    $t->destroy if $t && $t->IsWidget;
    $t = $main->Text(-width => 20, -height => 5, @options);
    $t->insert('1.0', $text) if defined $text;
    $t->pack;
    drain();
    return $t;
}
sub idx { $t->index($_[0]) }

subtest 'a new text and the tree over many lines' => sub {
    fresh();
    is(idx('end'), '2.0', 'a new text ends at 2.0');
    is($t->get('1.0', 'end'), "\n", '... and holds one newline');
    $t->debug(1);
    is($t->debug, 1, 'debug turns the consistency check on');
    my $all = join '', map { "line $_\n" } 1 .. 500;
    $t->insert('end', $all);
    is(idx('end'), '502.0', '500 lines inserted at end');
    is($t->get('1.0', 'end'), $all . "\n", 'get gives them back');
    is($t->get('250.0', '250.end'), 'line 250', 'a line from the middle');
    $t->delete('100.0', '400.0');
    is(idx('end'), '202.0', 'deleting 300 lines');
    is($t->get('99.0', '101.0'), "line 99\nline 400\n", 'the lines around the hole join');
    $t->insert('50.3', "x\ny\nz");
    is($t->get('50.0', '53.0'), "linx\ny\nze 50\n", 'newlines inserted mid-line split it');
    $t->delete('2.0', 'end');
    is($t->get('1.0', 'end'), "line 1\n", 'deleting from a line start to end takes the newline before it');
    $t->delete('1.0', 'end');
    is(idx('end'), '2.0', 'deleting everything leaves one empty line');
    for my $i (1 .. 300) { $t->insert("$i.0", "$i\n") }
    $t->delete('1.0', '300.0');
    is($t->get('1.0', 'end'), "300\n\n", 'the tree shrinks again');
    $t->delete('1.0', 'end');
    $t->insert('end', $all);
    $t->tag('add', 'odd', map { ("$_.2", "$_.4") } grep { $_ % 2 } 1 .. 500);
    $t->tag('add', 'wide', '10.0', '490.0');
    is(scalar(() = $t->tag('ranges', 'odd')), 500, 'a tag over 250 lines');
    is_deeply([$t->tag('names', '251.3')], [qw(odd wide)], 'tags of a character deep in the tree');
    is_deeply([$t->tag('names', '252.3')], [qw(wide)], '... and of its neighbour');
    is_deeply([$t->tag('nextrange', 'odd', '400.5')], [qw(401.2 401.4)], 'nextrange across nodes');
    is_deeply([$t->tag('prevrange', 'odd', '400.5')], [qw(399.2 399.4)], 'prevrange across nodes');
    $t->tag('add', 'far', '450.1', '450.3', '30.0', '30.2');
    is_deeply([$t->tag('nextrange', 'far', '31.0')], [qw(450.1 450.3)], 'nextrange skips untagged subtrees');
    is_deeply([$t->tag('prevrange', 'far', '449.0')], [qw(30.0 30.2)], 'prevrange too');
    is_deeply([$t->tag('nextrange', 'far', '31.0', '450.1')], [], '... and stops at index2');
    is_deeply([$t->tag('prevrange', 'far', '449.0', '30.1')], [], '... going back too');
    $t->tag('delete', 'far');
    $t->delete('5.0', '495.0');
    is_deeply([$t->tag('ranges', 'wide')], [], 'deleting the middle drops a range inside it');
    is_deeply([$t->tag('ranges', 'odd')], [qw(1.2 1.4 3.2 3.4 5.2 5.4 7.2 7.4 9.2 9.4)], '... and keeps the others');
    $t->tag('delete', 'odd', 'wide');
    $t->delete('1.0', 'end');
    $t->insert('1.0', join '', map { "$_\n" } 1 .. 20000);
    is(idx('end'), '20002.0', 'twenty thousand lines in one insertion split into a deeper tree');
    is($t->get('12345.0', '12345.end'), '12345', '... found again by number');
    $t->debug(0);
};

subtest 'index forms and arithmetic' => sub {
    fresh("ab cd_e\nxyz\n\nlong line here");
    $t->mark('set', 'my mark+1', '2.1');
    $t->mark('set', 'insert', '1.0');
    my @cases = (
        ['1.5', '1.5'], ['1.50', '1.7'], ['9.0', '5.0'], ['-3.0', '1.0'], ['0.4', '1.0'], ['1.end', '1.7'],
        ['end', '5.0'], ['e', '5.0'], ['end - 1 chars', '4.14'], ['1.0 + 10 chars', '2.2'], ['2.0 - 3 chars', '1.5'],
        ['1.0 + 1000 chars', '5.0'], ['3.0 - 99999 chars', '1.0'], ['1.5 + 1 lines', '2.3'], ['4.9 - 3 lines', '1.7'],
        ['1.1 wordstart', '1.0'], ['1.3 wordend', '1.7'], ['1.2 wordend', '1.3'], ['1.4 lineend', '1.7'],
        ['1.4 linestart', '1.0'], ['1.4 linee', '1.7'], ['insert', '1.0'], ['insert + 1 c', '1.1'],
        ['my mark+1', '2.1'], ['0x2.0', '2.0'], ['1.0 +2147483647 chars', '5.0'],
        ['1.0 + 2147483647 lines', '5.0'], ['4.3 -2147483648 lines', '1.3'], ['1.0+3c-1c', '1.2'],
    );
    is(idx($_->[0]), $_->[1], "index $_->[0]") for @cases;
    for my $bad ('1.0 line', '1.0 + 1 l x', 'bogus', '1.x', '@1', '1.0 + x chars', '1.0 foo', 'e x') {
        fails_with(sub { idx($bad) }, qq{bad text index "$bad"}, "bad index '$bad'");
    }
    fails_with(sub { idx('sel.first') }, 'text doesn\'t contain any characters tagged with "sel"', 'sel.first unselected');
    $t->tag('add', 'sel', '1.1', '1.3');
    $t->tag('add', 'sel', '2.0', '2.2');
    is_deeply([idx('sel.first'), idx('sel.last')], ['1.1', '2.2'], 'sel.first and sel.last');
    is($t->compare('1.2', '<', '1.10'), 1, 'compare by offset');
    is($t->compare('2.0', '>=', 'end'), 0, 'compare by line');
    my $p = $t->PathName;
    fails_with(sub { $t->compare('1.0', '=', '1.0') }, 'bad comparison operator "=": must be <, <=, ==, >=, >, or !=',
               'bad operator');
    fails_with(sub { $t->compare('1.0') }, qq{wrong # args: should be "$p compare index1 op index2"}, 'compare usage');
};

subtest 'marks and gravity' => sub {
    fresh("abcdef");
    $t->mark('set', 'm', '1.2');
    $t->insert('1.2', 'XY');
    is(idx('m'), '1.4', 'a right-gravity mark moves after inserted text');
    is($t->mark('gravity', 'm'), 'right', 'the default gravity');
    $t->mark('gravity', 'm', 'l');
    $t->insert('1.4', 'Z');
    is(idx('m'), '1.4', 'a left-gravity mark stays before it');
    $t->mark('set', 'n', '1.6');
    $t->delete('1.1', '1.7');
    is_deeply([idx('m'), idx('n')], ['1.1', '1.1'], 'marks in a deleted range go to its start');
    $t->mark('set', 'insert', 'end');
    is(idx('insert'), '1.3', 'insert never stands on the last line');
    $t->mark('set', 'o', 'end');
    is(idx('o'), '2.0', 'other marks may');
    is_deeply([sort $t->mark('names')], [qw(current insert m n o)], 'mark names');
    $t->mark('unset', 'o', 'insert', 'current', 'nosuch');
    is_deeply([sort $t->mark('names')], [qw(current insert m n)], 'unset skips insert, current and unknowns');
    $t->mark('set', 'insert', '1.1');
    $t->mark('set', 'current', '1.0');
    my @next = map { $t->mark('next', $_) } '1.1', 'm';
    like($next[0], qr/^[mn]|insert$/, 'mark next at an index finds a mark there');
    isnt($next[1], 'm', 'mark next after a name goes on past it');
    is($t->mark('previous', '1.1'), 'current', 'mark previous skips marks at the index');
    is($t->mark('next', '2.0'), undef, 'no next mark: empty');
    my $p = $t->PathName;
    fails_with(sub { $t->mark('gravity', 'zz') }, 'there is no mark named "zz"', 'gravity of no mark');
    fails_with(sub { $t->mark('gravity', 'm', 'up') }, 'bad mark gravity "up": must be left or right', 'bad gravity');
    fails_with(sub { $t->mark('bogus') },
               'bad mark option "bogus": must be gravity, names, next, previous, set, or unset', 'bad mark option');
    fails_with(sub { $t->mark('set', 'x') }, qq{wrong # args: should be "$p mark set markName index"}, 'set usage');
};

subtest 'tags: ranges, searches, names and priorities' => sub {
    fresh("0123456789\nabcdefghij");
    $t->tag('add', 'a', '1.2', '1.4', '1.6', '1.8');
    is_deeply([$t->tag('ranges', 'a')], [qw(1.2 1.4 1.6 1.8)], 'two ranges');
    $t->tag('add', 'a', '1.4', '1.6');
    is_deeply([$t->tag('ranges', 'a')], [qw(1.2 1.8)], 'filling the gap joins them');
    $t->tag('remove', 'a', '1.3', '1.5');
    is_deeply([$t->tag('ranges', 'a')], [qw(1.2 1.3 1.5 1.8)], 'removing from the middle splits');
    $t->tag('add', 'a', '2.0', '2.5', '2.9', '2.7', '2.8');
    is_deeply([$t->tag('ranges', 'a')], [qw(1.2 1.3 1.5 1.8 2.0 2.5)], 'a reversed pair stops tag add');
    is_deeply([$t->tag('nextrange', 'a', '1.0')], [qw(1.2 1.3)], 'nextrange from before');
    is_deeply([$t->tag('nextrange', 'a', '1.2')], [qw(1.2 1.3)], 'nextrange at a range start');
    is_deeply([$t->tag('nextrange', 'a', '1.6')], [qw(2.0 2.5)], 'nextrange inside a range gives the next');
    is_deeply([$t->tag('nextrange', 'a', '1.0', '1.2')], [], '... not at or past index2');
    is_deeply([$t->tag('prevrange', 'a', '1.7')], [qw(1.5 1.8)], 'prevrange inside a range gives it');
    is_deeply([$t->tag('prevrange', 'a', '2.0')], [qw(1.5 1.8)], 'prevrange at a range start gives the one before');
    is_deeply([$t->tag('prevrange', 'a', 'end')], [qw(2.0 2.5)], 'prevrange from end');
    is_deeply([$t->tag('prevrange', 'a', '1.2')], [], 'nothing before the first');
    is_deeply([$t->tag('ranges', 'none')], [], 'ranges of an unknown tag');
    $t->tag('add', 'b', '1.0', 'end');
    is_deeply([$t->tag('ranges', 'b')], [qw(1.0 3.0)], 'a tag on the whole text');
    $t->tag('add', 'c', '1.2');
    is_deeply([$t->tag('names', '1.2')], [qw(a b c)], 'tag names at an index, by priority');
    is_deeply([$t->tag('names', '1.3')], [qw(b)], 'the character after a range lacks the tag');
    $t->tag('raise', 'a');
    is_deeply([$t->tag('names', '1.2')], [qw(b c a)], 'raise to the top');
    $t->tag('lower', 'a', 'c');
    is_deeply([$t->tag('names', '1.2')], [qw(b a c)], 'lower below another');
    $t->tag('raise', 'b', 'a');
    is_deeply([$t->tag('names', '1.2')], [qw(a b c)], 'raise above another');
    $t->tag('delete', 'b', 'sel', 'nosuch');
    is_deeply([$t->tag('names')], [qw(sel a c)], 'delete keeps sel and the priorities dense');
    $t->insert('1.2', 'XX');
    is_deeply([$t->tag('ranges', 'a')], [qw(1.4 1.5 1.7 1.10 2.0 2.5)], 'text inserted at a range start is untagged');
    $t->insert('1.5', 'YY', 'c');
    is_deeply([$t->tag('names', '1.5')], ['c'], 'insert with a tag list gives only those tags');
    $t->delete('1.5', '1.7');
    $t->delete('1.5', '1.7');
    is_deeply([$t->tag('ranges', 'a')], [qw(1.4 1.8 2.0 2.5)], 'deleting the gap between two ranges merges them');
};

subtest 'tag options and bindings' => sub {
    fresh("hello\n");
    $t->tag('configure', 'x', -foreground => 'red', -underline => 1, -data => [1, 2]);
    is($t->tag('cget', 'x', '-foreground'), 'red', 'tag cget');
    is($t->tag('cget', 'x', '-underline'), 1, 'a boolean kept as given');
    my $p = $t->PathName;
    fails_with(sub { $t->tag('configure', 'x', -wrap => 'wide') }, 'bad wrap mode "wide": must be char, none, or word',
               'bad tag wrap mode');
    is($t->tag('cget', 'x', '-wrap') // '', '', '... and the wrap mode is none again');
    fails_with(sub { $t->tag('configure', 'x', -tabs => ['2c', 'middle']) },
               'bad tab alignment "middle": must be left, right, center, or numeric', 'bad tab alignment');
    $t->tag('configure', 'x', -tabs => '');
    fails_with(sub { $t->tag('configure', 'x', -relief => 'wavy') }, qr/bad relief/, 'a bad relief');
    $t->tag('configure', 'x', -relief => '');
    fails_with(sub { $t->tag('cget', 'nosuch', '-font') }, q{tag "nosuch" isn't defined in text widget}, 'cget of no tag');
    fails_with(sub { $t->tag('lower', 'nosuch') }, q{tag "nosuch" isn't defined in text widget}, 'lower of no tag');
    my @seen;
    $t->tag('bind', 'x', '<Button-1>', sub { push @seen, 'one' });
    $t->tag('bind', 'x', '<Button-1>', '+' . 'print ""');
    is_deeply([$t->tag('bind', 'x')], ['<Button-1>'], 'bound sequences');
    fails_with(sub { $t->tag('bind', 'x', '<Configure>', sub { }) },
               'requested illegal events; only key, button, motion, enter, leave, and virtual events may be used',
               'illegal events');
    is_deeply([$t->tag('bind', 'x')], ['<Button-1>'], '... leave no binding');
    ok(defined error_of(sub { $t->tag('bind', 'x', '<Key-a>') }), 'asking for a missing binding is an error');
    fails_with(sub { $t->tag('bogus') },
               'bad tag option "bogus": must be add, bind, cget, configure, delete, lower, names, nextrange, raise, ranges, or remove',
               'bad tag option');
    fails_with(sub { $t->tag('ra', 'x') }, qr/^bad tag option "ra"/, 'ra is refused');
    fails_with(sub { $t->tag('add', 'x') }, qr/^wrong # args: should be "\Q$p\E tag add tagName index1 \?index2/,
               'tag add usage');
};

subtest 'editing: state, insert, delete, get' => sub {
    fresh("one\ntwo\n");
    $t->configure(-state => 'disabled');
    $t->insert('1.0', 'X');
    $t->delete('1.0', 'end');
    is($t->get('1.0', 'end'), "one\ntwo\n\n", 'a disabled text neither inserts nor deletes');
    fails_with(sub { $t->insert('bogus', 'x') }, 'bad text index "bogus"', '... but still parses the insert index');
    fails_with(sub { $t->configure(-state => 'Normal') }, 'bad state value "Normal": must be normal or disabled',
               'bad state');
    is($t->cget('-state'), 'normal', '... and the state is normal again');
    fails_with(sub { $t->configure(-wrap => 'line') }, 'bad wrap mode "line": must be char, none, or word',
               'bad wrap mode');
    $t->insert('end', 'three');
    is($t->get('3.0', 'end'), "three\n", 'inserting at end goes before the final newline');
    $t->delete('2.0', 'end');
    is($t->get('1.0', 'end'), "one\n", 'delete 2.0 end takes the newline ending line 1');
    is($t->get('1.2', '1.0'), '', 'get of a reversed range');
    is($t->get('1.1'), 'n', 'get of one character');
    my $p = $t->PathName;
    fails_with(sub { $t->get() }, qq{wrong # args: should be "$p get index1 ?index2?"}, 'get usage');
    fails_with(sub { $t->delete() }, qq{wrong # args: should be "$p delete index1 ?index2?"}, 'delete usage');
    fails_with(sub { $t->insert('1.0') }, qq{wrong # args: should be "$p insert index chars ?tagList chars tagList ...?"},
               'insert usage');
    fails_with(sub { $t->Call('c') }, qr/^bad option "c": must be bbox, cget, compare, configure, debug, delete, dlineinfo, get, image, index, insert, mark, scan, search, see, tag, window, xview, or yview$/,
               'c is refused') if $t->can('Call');
};

subtest 'insert with tag lists' => sub {
    # the text before, its tags, the insert: the text after and the
    # ranges of each tag, with the tree's check on
    my @cases = (
        ['pq', [], ['1.1', 'xyz', [qw(a b)]], 'pxyzq', {a => '1.1 1.4', b => '1.1 1.4'}],
        ['', [], ['1.0', 'x', [qw(a b)], 'y', [qw(b c)], 'z', [qw(c d a)]], 'xyz',
         {a => '1.0 1.1 1.2 1.3', b => '1.0 1.2', c => '1.1 1.3', d => '1.2 1.3'}],
        ['pqrs', [e => '1.0', '1.4'], ['1.2', 'x', ['a'], 'y'], 'pqxyrs', {a => '1.2 1.3', e => '1.0 1.2 1.4 1.6'}],
        ['pqrs', [e => '1.0', '1.4'], ['1.2', 'x', ['e']], 'pqxrs', {e => '1.0 1.5'}],
        ['pq', [e => '1.1', '1.2'], ['1.1', 'x', ['e'], 'y'], 'pxyq', {e => '1.1 1.4'}],
        ['pq', [e => '1.0', '1.1'], ['1.1', 'x', ['e'], 'y'], 'pxyq', {e => '1.0 1.2'}],
        ['pqrs', [e => '1.0', '1.4'], ['1.2', 'x', []], 'pqxrs', {e => '1.0 1.2 1.3 1.5'}],
        ['ab', [], ['1.1', "x\ny", ['t'], "\nz", []], "ax\ny\nzb", {t => '1.1 2.1'}],
        ['ab', [e => '1.0', '1.2'], ['1.1', "x\n", ['t'], "y\n", ['e', 't'], 'z'], "ax\ny\nzb",
         {t => '1.1 3.0', e => '1.0 1.1 2.0 3.2'}],
        ['', [], ['1.0', 'x', [qw(a a)], '', ['b'], 'y', ['a']], 'xy', {a => '1.0 1.2', b => ''}],
        ['pq', [], ['end', 'x', ['a'], "\n", ['b']], "pqx\n", {a => '1.2 1.3', b => '1.3 2.0'}],
        ['pq', [e => '1.0', '1.2'], ['1.2', 'x', ['f']], 'pqx', {e => '1.0 1.2', f => '1.2 1.3'}],
        ['pq', [e => '1.0', '1.1'], ['1.0', "x\ny", ['e'], 'z'], "x\nyzpq", {e => '1.0 2.3'}],
    );
    for my $case (@cases) {
        my ($text, $tags, $insert, $want, $ranges) = @$case;
        fresh($text);
        $t->debug(1);
        $t->tag('add', @$tags) if @$tags;
        $t->insert(@$insert);
        my $what = join ' ', map { ref $_ ? "[@$_]" : "'$_'" } @$insert;
        $what =~ s/\n/\\n/g;
        is($t->get('1.0', 'end - 1c'), $want, "insert $what into '$text'");
        is(join(' ', $t->tag('ranges', $_)), $ranges->{$_}, "... $_") for sort keys %$ranges;
        $t->debug(0);
    }
    # marks at the place: a left-gravity one stays before the pieces, a
    # right-gravity one goes after them
    fresh('pq');
    $t->mark('set', 'l', '1.1');
    $t->mark('gravity', 'l', 'left');
    $t->mark('set', 'r', '1.1');
    $t->insert('1.1', "x\n", ['a'], 'y', ['b']);
    is(join(' ', map { $t->index($_) } qw(l r)), '1.1 2.1', 'marks at the place of the insert');
    # a value whose FETCH changes the text: the index is read again after
    # it; one that destroys the text leaves nothing to do
    {
        package TextInsertFetch;
        sub TIESCALAR { my ($class, $action, $value) = @_; bless [$action, $value], $class }
        sub FETCH { my ($self) = @_; $self->[0]->(); $self->[1] }
    }
    fresh('hello');
    $t->debug(1);
    tie my $chars, 'TextInsertFetch', sub { $t->delete('1.0', '1.2') }, 'X';
    $t->insert('1.3', $chars, ['a']);
    is($t->get('1.0', 'end - 1c') . ' ' . join(' ', $t->tag('ranges', 'a')), 'lloX 1.3 1.4',
       'a FETCH that deletes characters before the index');
    $t->debug(0);
    tie my $doomed, 'TextInsertFetch', sub { $t->destroy }, 'X';
    is(error_of(sub { $t->insert('1.0', 'a', [], $doomed) }), undef, 'a FETCH that destroys the text');
};

subtest 'search' => sub {
    fresh("alpha beta\nGamma delta\nbeta end\n");
    my @cases = (
        [['beta', '1.0'], '1.6'], [['-backwards', 'beta', '1.0'], '3.0'], [['-nocase', 'GAMMA', '1.0'], '2.0'],
        [['gamma', '1.0'], ''], [['-regexp', 'l[a-z]+a$', '1.0'], '2.8'], [['-regexp', '-nocase', '^g', '1.3'], '2.0'],
        [['beta', '2.0'], '3.0'], [['beta', '3.2'], '1.6'], [['beta', '1.7', '3.0'], ''], [['-backwards', 'alpha', '2.0'], '1.0'],
        [['-backwards', 'beta', '3.0'], '1.6'], [['--', '-x', '1.0'], ''], [['-exact', 'end', 'end'], '3.5'],
    );
    is($t->search(@{ $_->[0] }) // '', $_->[1], "search @{ $_->[0] }") for @cases;
    my $count;
    is($t->search(-count => \$count, -regexp => 'del.a', '1.0'), '2.6', 'search with -count');
    is($count, 5, '... sets the length');
    my $p = $t->PathName;
    fails_with(sub { $t->search('-bogus', 'x', '1.0') },
               'bad switch "-bogus": must be -forward, -backward, -exact, -regexp, -nocase, -count, or --', 'bad switch');
    fails_with(sub { $t->search('-count') }, 'no value given for "-count" option', '-count without a value');
    fails_with(sub { $t->search('x') }, qq{wrong # args: should be "$p search ?switches? pattern index ?stopIndex?},
               'search usage');
    ok(error_of(sub { $t->search('-regexp', '(', '1.0') }), 'a pattern that does not compile');
};

subtest 'dump' => sub {
    fresh("ab cd\n");
    $t->tag('add', 'w', '1.3', '1.5');
    $t->mark('set', 'insert', '1.0');
    is_deeply([$t->dump('-mark', '1.0', 'end')], [qw(mark insert 1.0 mark current 1.0)], 'dump -mark');
    is_deeply([$t->dump('-all', '1.2', '1.5')], ['text', ' ', '1.2', 'tagon', 'w', '1.3', 'text', 'cd', '1.3'],
              'dump -all in index order');
    is_deeply([$t->dump('-tag', '1.0', 'end')], [qw(tagon w 1.3 tagoff w 1.5)], 'dump -tag');
    $t->mark('set', 'last', 'end');
    my @at_end = $t->dump('-mark', '1.0', 'end');
    is($at_end[-2], 'last', 'index2 given as end reports marks at the very end');
    my @not = $t->dump('-mark', '1.0', '2.0');
    isnt($not[-2] // '', 'last', '... but not the same position in another form');
    my @items;
    $t->dump('-command', sub { push @items, [@_[0 .. 2]] }, '-text', '1.0', '1.2');
    is_deeply(\@items, [['text', 'ab', '1.0']], 'dump -command');
    fresh(join '', map { "$_\n" } 1 .. 20);
    $t->tag('add', 'x', '1.0', '1.1', '5.0', '5.1');
    @items = ();
    $t->dump('-command', sub { push @items, $_[2]; $t->delete('1.0', 'end') if @items == 1 }, '1.0', 'end');
    is_deeply([grep { !/^[12]\./ } @items], [], 'a dump callback that empties the text: the dump goes on in what is left');
    # callbacks that change the line being dumped: what comes after the
    # change is dumped as it now stands
    my @rest = qw(text c 1.2 tagoff x 1.3 mark m3 1.3 text d 1.3);
    for my $case (['unsets a mark further on', sub { $t->mark('unset', 'm2') },
                   [qw(mark m1 1.1 text b 1.1 tagon x 1.2), @rest]],
                  ['removes the tag further on', sub { $t->tag('remove', 'x', '1.0', 'end') },
                   [qw(mark m1 1.1 text b 1.1 mark m2 1.2 text c 1.2 mark m3 1.3 text d 1.3)]],
                  ['sets a mark further on', sub { $t->mark('set', 'm4', '1.2') },
                   [qw(mark m1 1.1 text b 1.1 mark m4 1.2 tagon x 1.2 mark m2 1.2), @rest]],
                  ['destroys the widget', sub { $t->destroy }, [qw(mark m1 1.1)]]) {
        my ($name, $change, $want) = @$case;
        fresh("abcd\n");
        $t->mark('set', "m$_", "1.$_") for 1 .. 3;
        $t->tag('add', 'x', '1.2', '1.3');
        @items = ();
        my $changed;
        $t->dump('-command', sub { push @items, @_[0 .. 2]; $change->() if $_[1] eq 'm1' && !$changed++ },
                 '-mark', '-text', '-tag', '1.1', '1.4');
        is_deeply(\@items, $want, "a dump callback that $name");
    }
    fresh("abcd\n");
    my $p = $t->PathName;
    my $usage = "Usage: $p dump ?-all -image -text -mark -tag -window? ?-command script? index ?index2?";
    fails_with(sub { $t->dump('-bogus', '1.0') }, $usage, 'unknown dump switch');
    fails_with(sub { $t->dump('-text') }, $usage, 'dump without index');
};

subtest 'the view: yview, xview, see' => sub {
    fresh(join('', map { "$_\n" } 1 .. 100));
    my @y = $t->yview;
    is($y[0], 0, 'the view starts at the top');
    cmp_ok($y[1], '<', 0.1, '... showing a few lines');
    $t->yview(10);
    drain();
    is(idx('@0,0'), '11.0', 'yview N puts line N (from 0) at the top');
    $t->yview('20.0');
    drain();
    is(idx('@0,0'), '20.0', 'yview with an index');
    $t->yview('scroll', 2, 'units');
    drain();
    is(idx('@0,0'), '22.0', 'scroll by units');
    $t->yview('scroll', -1, 'pages');
    drain();
    cmp_ok(idx('@0,0'), '<', 22, 'scroll a page up');
    $t->yview('moveto', 0.5);
    drain();
    is(idx('@0,0'), '51.0', 'moveto 0.5');
    $t->yview('moveto', 1.0);
    drain();
    my @end = $t->yview;
    is($end[1], 1, 'moveto 1 shows the end');
    $t->see('1.0');
    drain();
    is(idx('@0,0'), '1.0', 'see an index far above puts it in view');
    $t->see('3.0');
    drain();
    is(idx('@0,0'), '1.0', 'see an index in view changes nothing');
    $t->see('60.0');
    drain();
    ok($t->bbox('60.0'), 'see brings an index far below into view');
    my $p = $t->PathName;
    fails_with(sub { $t->yview('-pickplace') }, qq{wrong # args: should be "$p yview -pickplace lineNum|index"},
               'yview -pickplace alone');
    fresh('x' x 200, -wrap => 'none');
    is_deeply([map { sprintf '%.2f', $_ } $t->xview], ['0.00', sprintf('%.2f', ($t->xview)[1])], 'xview at the left');
    cmp_ok(($t->xview)[1], '<', 1, 'a long line overflows');
    $t->xview('moveto', 1.0);
    drain();
    is(sprintf('%.2f', ($t->xview)[1]), '1.00', 'xview moveto 1 shows the end of the line');
    $t->xview('moveto', 0);
    $t->see('1.150');
    drain();
    ok($t->bbox('1.150'), 'see scrolls sideways');
    fails_with(sub { $t->scan('x', 1, 2) }, 'bad scan option "x": must be mark or dragto', 'bad scan option');
};

subtest 'a delete before the top keeps the top character at the top' => sub {
    # rows of 10 characters; the top row starts at 10.20: the deletion,
    # where the top's character goes (undef: it goes), the top row after
    my @cases = ([['10.2', '10.5'], '10.17', '10.10'], [['5.3', '10.5'], '5.18', '5.10'], [['9.0', '10.5'], '9.15', '9.10'],
                 [['5.3', '10.25'], undef, '5.0']);
    for my $case (@cases) {
        my ($range, $char, $want) = @$case;
        fresh(join("\n", map { sprintf 'L%02d%s', $_, join '', 'a' .. 'z' } 1 .. 30), -width => 10, -height => 3, -wrap => 'char');
        $t->yview('10.20');
        drain();
        my $top = $t->get('10.20');
        $t->delete(@$range);
        drain();
        # (a top inside the deletion goes to where it began)
        is($t->index('@0,0') . ' ' . (defined $char ? $t->get($char) : $top), "$want $top", "delete @$range");
    }
};

subtest 'wrapping rows' => sub {
    fresh("hello world foo barbazquuxlongword end\tx", -width => 10, -wrap => 'word');
    my $rows = sub { my %y; $y{ ($t->dlineinfo("1.$_"))[1] } .= $_ . ',' for 0 .. 40; [map { $y{$_} } sort { $a <=> $b } keys %y] };
    my $starts = sub { [map { (split /,/)[0] } @{ $rows->() }] };
    is_deeply($starts->(), [0, 6, 16, 26, 35], 'word wrap breaks after blanks, and inside a word too long for a row');
    $t->configure(-wrap => 'char');
    drain();
    is_deeply($starts->(), [0, 10, 20, 30, 39], 'char wrap breaks at the last fitting character; a tab fills the rest');
    $t->configure(-wrap => 'none');
    drain();
    is_deeply($starts->(), [0], 'no wrapping: one row');
};

subtest 'tab stops' => sub {
    fresh("a\tbb\n\tx\n\t12.5\n", -width => 40, -padx => 0, -highlightthickness => 0, -borderwidth => 0);
    my $x = sub { ($t->bbox($_[0]))[0] };
    my $right = sub { my @b = $t->bbox($_[0]); $b[0] + $b[2] };
    my $cw = Qv::font($t, 'measure', $t->cget('-font'), '0');
    is($x->('2.1'), 8 * $cw, 'without -tabs a tab reaches the next multiple of eight widths of 0');
    $t->configure(-tabs => [100, 'right']);
    drain();
    is($right->('1.3'), 100, 'a right tab ends the text after it at the stop');
    $t->configure(-tabs => [100, 'center']);
    drain();
    is(int(($x->('1.2') + $right->('1.3')) / 2), 100, 'a center tab centres it');
    $t->configure(-tabs => [100, 'numeric']);
    drain();
    is($x->('3.3'), 100, 'a numeric tab puts the decimal point at the stop');
    $t->configure(-tabs => [40, 60]);
    $t->delete('1.0', 'end');
    $t->insert('1.0', "\ta\tb\tc");
    drain();
    is_deeply([map { $x->($_) } '1.1', '1.3', '1.5'], [40, 60, 80], 'stops past the last repeat its spacing');
};

subtest 'scroll commands' => sub {
    my @calls;
    fresh(join('', map { "$_\n" } 1 .. 50), -yscrollcommand => sub { push @calls, [@_[1, 2]] });
    ok(@calls, 'the scroll command is told the view');
    my $n = @calls;
    drain();
    is(scalar @calls, $n, '... and not again while nothing changes');
    $t->yview('scroll', 5, 'units');
    drain();
    cmp_ok($calls[-1][0], '>', 0, '... but after a scroll');
    my @order;
    fresh(join('', map { ('x' x 60) . "\n" } 1 .. 50), -wrap => 'none',
          -yscrollcommand => sub { push @order, 'y' }, -xscrollcommand => sub { push @order, 'x' });
    is("@order", 'y x', 'the vertical command hears first, then the horizontal one');
};

subtest 'the PRIMARY selection' => sub {
    fresh("hello world\nline two\n");
    $t->tag('add', 'sel', '1.6', '2.4');
    is($main->SelectionGet, "world\nline", 'the selected characters, across a line end');
    $t->tag('add', 'sel', '1.0', '1.2');
    is($main->SelectionGet, "heworld\nline", 'several ranges join');
    my $big = join '', map { "$_ " x 50 . "\n" } 1 .. 100;
    fresh($big);
    $t->tag('add', 'sel', '1.0', 'end');
    is(length $main->SelectionGet, length($big) + 1, 'a large selection comes in pieces');
    fresh("abc", -exportselection => 0);
    $t->tag('add', 'sel', '1.0', '1.2');
    ok(!defined eval { $main->SelectionGet }, 'a selection kept private is not exported');
    $t->configure(-exportselection => 1);
    is($main->SelectionGet, 'ab', 'turning export on claims it');
};

subtest 'embedded images' => sub {
    fresh("ab\ncd");
    my ($img) = Qv::image($main, 'create', 'photo', 'img1', -width => 6, -height => 4);
    is_deeply([map { $t->image('create', '1.1', -image => 'img1') } 1 .. 3], ['img1', 'img1#1', 'img1#2'],
              'names made unique with #n');
    is(idx('img1#1'), '1.2', 'an image name is an index');
    is($t->get('1.0', '1.end'), 'ab', 'get leaves images out');
    is(idx('1.end'), '1.5', '... but each takes a position');
    my $n;
    is($t->search(-count => \$n, 'ab', '1.0'), '1.0', 'search sees only the characters');
    is($n, 5, '... and -count counts the images inside the match');
    my @dump = $t->dump('-image', '1.0', '1.3');
    is(scalar @dump, 6, 'dump -image lists two images');
    is(ref $dump[1], 'Qv::Photo', '... with the image objects');
    $t->delete('1.2');
    is_deeply([sort $t->image('names')], ['img1', 'img1#2'], 'deleting its character deletes an image');
    is($t->image('create', 'end', -name => 'blank'), 'blank', '-name without -image');
    is(idx('blank'), '2.2', 'an image created at end goes before the final newline');
    is($t->image('cget', 'blank', '-align'), 'center', 'the default alignment');
    fails_with(sub { $t->image('configure', 'blank', -align => 'cent') },
               'bad alignment "cent": must be baseline, bottom, center, or top', 'alignments are spelled out');
    fails_with(sub { $t->image('create', '1.0') },
               'Either a "-name" or a "-image" argument must be provided to the "image create" subcommand.',
               'create without a name');
    is($t->get('1.0', '1.1'), 'a', '... leaves the text as it was');
    fails_with(sub { $t->image('cget', '1.0', '-image') }, 'no embedded image at index "1.0"', 'cget of no image');
    fails_with(sub { $t->image('c') }, 'bad image option "c": must be cget, configure, create, or names', 'c is refused');
    is_deeply([sort $t->image('')], ['blank', 'img1', 'img1#2'], 'an empty word is names');
    # a configure that fails: the image shown is always the one -image names
    my ($wide) = Qv::image($main, 'create', 'photo', 'wide', -width => 17, -height => 4);
    for my $case ([[-image => 'nosuch'], 'img1', 6, 'an unknown image is refused and -image keeps its value'],
                  [[-image => 'wide', -align => 'bogus'], 'wide', 17, 'a -image before a bad option is shown'],
                  [[-image => 'nosuch', -align => 'bogus'], 'img1', 6, '... but not an unknown one']) {
        my ($options, $image, $width, $name) = @$case;
        $t->image('configure', 'img1', -image => 'img1');
        drain();
        ok(error_of(sub { $t->image('configure', 'img1', @$options) }), "image configure @$options fails");
        drain();
        is($t->image('cget', 'img1', '-image'), $image, $name);
        is(($t->bbox('img1'))[2], $width, "... and its box is that image's ($width)");
    }
    $wide->delete;
    $img->delete;
};

subtest 'embedded windows' => sub {
    fresh("ab\ncd\n" . join('', map { "$_\n" } 3 .. 40));
    my $p = $t->PathName;
    my $b = $t->Frame(-width => 30, -height => 12);
    $t->window('create', '1.1', -window => $b);
    drain();
    is_deeply([$t->window('names')], [$b->PathName], 'window names');
    is(idx($b->PathName), '1.1', 'a path name is an index');
    is($t->get('1.0', '1.end'), 'ab', 'get leaves windows out');
    ok($b->winfo('ismapped'), 'the window is mapped where its row is drawn');
    my @box = $t->bbox('1.1');
    is_deeply([@box[2, 3]], [30, 12], 'its box is its requested size');
    is_deeply([$b->winfo('x'), $b->winfo('y')], [@box[0, 1]], '... and it is placed there');
    is(($t->dump('-window', '1.0', 'end'))[1]->PathName, $b->PathName, 'dump -window gives the widget');
    $t->yview(20);
    drain();
    ok(!$b->winfo('ismapped'), 'scrolled out of view it is unmapped');
    $t->yview(0);
    drain();
    ok($b->winfo('ismapped'), '... and mapped again when it comes back');
    is($t->window('cget', '1.1', '-align'), 'center', 'the default alignment');
    my $top = $main->Toplevel;
    fails_with(sub { $t->window('create', '2.0', -window => $top) }, "can't embed " . $top->PathName . " in $p",
               'a top-level is refused');
    fails_with(sub { $t->window('create', '2.0', -window => $t) }, "can't embed $p in $p", 'the text itself too');
    is($t->get('2.0', '2.end'), 'cd', '... and the failed segments are gone');
    $b->destroy;
    drain();
    is_deeply([$t->window('names')], [], 'a destroyed window leaves the table');
    is(idx('1.end'), '1.3', '... but its segment stays');
    my $made;
    $t->window('create', '2.1', -create => sub { $made = $t->Label(-text => 'made'); $made->PathName });
    drain();
    ok($made && $made->winfo('ismapped'), '-create makes the window when its row is laid out');
    $t->delete('2.1');
    drain();
    ok(!$made->IsWidget, 'deleting the segment destroys its window');
    my $runs = 0;
    $t->window('create', '2.1', -create => sub { $runs++; $t->delete('1.0', 'end'); '' });
    drain();
    is($runs, 1, 'a -create callback that deletes its own segment runs once');
    is($t->get('1.0', 'end'), "\n", '... and the text is empty');
    fails_with(sub { $t->window('configure', '1.0') }, 'no embedded window at index "1.0"', 'configure of no window');
    fails_with(sub { $t->window('create') }, qq{wrong # args: should be "$p window create index ?option value ...?"},
               'create usage');
    # a configure that fails after -window: the window is embedded all the
    # same, and its destruction leaves the segment empty
    my ($w1, $w2) = map { $t->Frame(-width => 20, -height => 10) } 1 .. 2;
    $t->insert('1.0', "xy\n");
    $t->window('create', '1.1', -window => $w1);
    drain();
    ok(error_of(sub { $t->window('configure', '1.1', -window => $w2, -align => 'bogus') }), 'a bad -align fails');
    is_deeply([$t->window('names')], [$w2->PathName], '... the -window before it is embedded');
    drain();
    ok($w2->winfo('ismapped'), '... and shown');
    $w2->destroy;
    drain();
    is_deeply([$t->window('names')], [], '... and its destruction leaves the table');
    $t->insert('1.0', 'more');
    $t->see('1.0');
    drain();
    is($t->get('1.0', '1.end'), 'morexy', '... the text draws on');
    $w1->destroy;
    $top->destroy;
};

subtest 'creation, configure and destruction' => sub {
    my $p = fresh()->PathName;
    is($t->cget('-width'), 20, 'cget');
    fails_with(sub { $t->configure(-tabs => [qw(2c left 4c bogus)]) },
               qr/^bad tab alignment "bogus"/, 'a bad -tabs list');
    $t->configure(-tabs => '');
    fails_with(sub { $t->bbox() }, qq{wrong # args: should be "$p bbox index"}, 'bbox usage');
    fails_with(sub { $t->image() }, qq{wrong # args: should be "$p image option ?arg arg ...?"}, 'image usage');
    is_deeply([$t->image('names')], [], 'no images');
    $t->tag('bind', 'sel', '<Enter>', sub { $t->destroy });
    $t->destroy;
    drain();
    ok(!$t->IsWidget, 'destroyed');
};

done_testing;
