# The value side of the Lang layer, driven through the probes of the
# test-only extension: numbers, booleans and texts of values, scalar and list
# forms, slot setters, lists, table lookup, deep comparison, debug forms,
# dynamic strings, channels, option names, patterns and the small services.
use strict;
use warnings;
use Test::More;
use B ();
use Errno qw(ENOENT);
use File::Temp ();
use Qv;
use Qv::Probe;

my @inc = (map({"-I$_"} @INC), $INC{'QvTest.pm'} ? '-MQvTest' : ());    # -T ignores PERL5OPT

# Runs code with standard error caught; returns (the text written, $@, results).
sub with_stderr {
    my ($code) = @_;
    my $file = File::Temp->new;
    open my $saved, '>&', \*STDERR or die "dup: $!";
    open STDERR, '>', $file->filename or die "redirect: $!";
    my @results = eval { $code->() };
    my $error = $@;
    open STDERR, '>&', $saved or die "restore: $!";
    open my $fh, '<', $file->filename or die $!;
    my $text = do { local $/; <$fh> };
    return ($text, $error, @results);
}

# Runs perl code in a child with the build on @INC; returns (exit status, output).
sub child {
    my ($flags, $code) = @_;
    open my $fh, '-|', $^X, @$flags, @inc, '-MQv', '-MQv::Probe', '-e', $code, '2>&1' or die $!;
    my $out = do { local $/; <$fh> };
    close $fh;
    return ($?, $out);
}

sub flags_of { B::svref_2object($_[0])->FLAGS }

# Records what is stored into a tied scalar.
package Recorder {
    sub TIESCALAR { my ($class, $value) = @_; bless { value => $value, stores => [] }, $class }
    sub FETCH { $_[0]{value} }
    sub STORE { push @{ $_[0]{stores} }, $_[1]; $_[0]{value} = $_[1] }
}

# ---- numbers ----
my @numbers = (
    # kind, input, status, output, result
    ['int', '12', 0, 12, ''],
    ['int', '12abc', 1, 0, "'12abc' isn't numeric"],
    ['int', ' 7 ', 0, 7, ''],
    ['int', '1e3', 0, 1000, ''],
    ['int', '0x10', 1, 0, "'0x10' isn't numeric"],
    ['int', 3.7, 0, 3, ''],
    ['int', '', 1, 0, "'' isn't numeric"],
    ['int', ['7'], 0, 7, ''],
    ['long', '-5', 0, -5, ''],
    ['double', '2.5', 0, 2.5, ''],
    ['double', 42, 0, 42, ''],
    ['double', 'abc', 1, 0, "'abc' isn't numeric"],
    ['arg_int', '9', 0, 9, ''],
    ['arg_double', 'x', 1, 0, "'x' isn't numeric"],
);
for my $c (@numbers) {
    my ($kind, $input, @want) = @$c;
    my $value = $input;
    my $label = ref $input ? "[@$input]" : "'$input'";
    is_deeply([Qv::Probe::get_number($kind, $value)], \@want, "$kind of $label");
}
is_deeply([Qv::Probe::get_number('int', undef)], [1, 0, "'' isn't numeric"],
          'the shared undefined value is not numeric and is left alone');
is_deeply([Qv::Probe::string_to_int('12')], [0, 12, ''], 'Zel_StringToInt of 12');
is_deeply([Qv::Probe::string_to_int('4x')], [1, 0, "'4x' isn't numeric"], 'Zel_StringToInt of 4x');

# ---- booleans: the words, then Perl's truth; never an error ----
my @booleans = (
    [yes => 1], [YES => 1], [On => 1], [y => 1], [True => 1],
    [off => 0], [No => 0], [FALSE => 0], [n => 0],
    ['0' => 0], ['' => 0], ['0.0' => 1], [maybe => 1], [0, 0], [2, 1], [undef, 0],
);
for my $c (@booleans) {
    my ($input, $want) = @$c;
    my $value = $input;
    is_deeply([Qv::Probe::get_number('boolean', $value)], [0, $want, ''],
              'boolean of ' . (defined $input ? "'$input'" : 'undef'));
}
is_deeply([Qv::Probe::get_number('arg_boolean', 'on')], [0, 1, ''], 'Zel_ArgToBoolean');

# ---- texts and scalar form ----
my @sparse;
@sparse[0, 2] = ('a', 'c');
my @texts = (
    # name, value, text
    ['three elements, one braced, one empty', ['a', 'b c', ''], 'a {b c} '],
    ['empty array', [], ''],
    ['nested list', ['a', ['b', 'c']], 'a {b c}'],
    ['one element that is a list', [['b', 'c']], 'b c'],
    ['missing elements are skipped', \@sparse, 'a c'],
    ['tab braces too', ["x\ty", 'z'], "{x\ty} z"],
    ['first element empty', ['', 'a'], ' a'],
);
for my $c (@texts) {
    my ($name, $value, $want) = @$c;
    my $var = $value;
    is_deeply([Qv::Probe::get_string($var)], [$want, length $want], "list text: $name");
    is($var, $want, "... and the variable now holds the text ($name)");
}
{
    my $var = [5];
    Qv::Probe::get_string($var);
    ok(flags_of(\$var) & B::SVf_IOK, 'a one-element array of the number 5 becomes the number itself');
    is($var, 5, '... 5');
}
is_deeply([Qv::Probe::split('a {b c} ')], [1, 'a', 'b c'],
          'splitting the list text back drops the empty element; the stack is restored');
{
    # Words past the 65535 repetitions a regex group may make stay whole.
    my $long = 'x' x 70000;
    my $escaped = 'a\\ ' x 30000;
    (my $unescaped = $escaped) =~ s/\\//g;
    for my $c (["$long b", [$long, 'b'], 'a 70000-character word'],
               ["{$long {$long}} b", ["$long {$long}", 'b'], 'a long braced word'],
               ["$escaped z", [$unescaped, 'z'], 'a long word of escaped spaces'],
               ['a\\', ['a\\'], 'a backslash ending the text stays']) {
        my ($text, $want, $name) = @$c;
        my (undef, @words) = Qv::Probe::split($text);
        ok(@words == @$want && !grep({ $words[$_] ne $want->[$_] } 0 .. $#words), "split: $name");
    }
}
is_deeply([Qv::Probe::get_string("a\0b")], ["a\0b", 3], 'a string gives its stored length');

{
    my $interp = Qv::Probe::new_interp();
    my $w = Qv::Probe::new_widget($interp, '.w');
    is(flags_of($w) & B::SVs_RMG, 0, 'a widget hash carrying a record is not marked magical');
    is(Qv::Probe::to_string($w), '.w', 'a widget gives its path name');
    is($w->{_QvValue_}, '.w', '... remembered as _QvValue_');
    $w->{_QvValue_} = '.renamed';
    is(Qv::Probe::to_string($w), '.renamed', '... which later calls read');
    is(Qv::Probe::to_string(Qv::Probe::new_object($interp, 'thing')), 'thing', 'a named object gives its name');
}
my $plain = bless {}, 'Some::Class';
my $code = sub { };
my $hash = {};
my $font = bless \(my $name = 'Courier'), 'Some::Font';
my @to_string = (
    ['a blessed hash without record', $plain, "$plain"],
    ['a code reference', $code, "$code"],
    ['an unblessed hash reference', $hash, "$hash"],
    ['a blessed value holding a string', $font, 'Courier'],
    ['a number', 42, '42'],
    ['undef', undef, ''],
);
for my $c (@to_string) {
    my ($label, $value, $want) = @$c;
    is(Qv::Probe::to_string($value), $want, "text of $label");
}
{
    my $odd = bless \(my $n = 5), 'Some::Number';
    my ($err, undef, $text) = with_stderr(sub { Qv::Probe::to_string($odd) });
    is($text, "$odd", 'a blessed value without a string gives Perl text');
    like($err, qr/^Odd object type \(1\):\n/, '... after a dump labelled Odd object type');
}

# ---- scalar setters ----
{
    tie my $tied, 'Recorder', 'old';
    my @setters = (
        # name, initial, kind, args, value after
        ['int over a text', 'abc', 'int', [5], 5],
        ['string over a list', [1, 2], 'string', ['x'], 'x'],
        ['boolean stores 1', 'y', 'boolean', [7], 1],
        ['boolean stores 0', 'y', 'boolean', [0], 0],
        ['double', '', 'double', [2.5], 2.5],
        ['append strings', 'a', 'append', ['b', 'c'], 'abc'],
        ['append to a list', ['x', 'y'], 'append', ['!'], 'x y!'],
    );
    for my $c (@setters) {
        my ($name, $initial, $kind, $args, $want) = @$c;
        my $value = $initial;
        Qv::Probe::set_value($kind, $value, @$args);
        is($value, $want, "setter: $name");
    }
    Qv::Probe::set_value('int', $tied, 3);
    is_deeply((tied $tied)->{stores}, [3], 'a setter runs set-magic');
}

# ---- slot setters ----
{
    my $v = 'init';
    my $refs = B::svref_2object(\$v)->REFCNT;
    my @r = Qv::Probe::slot($v, ['string', undef], ['string', 'x']);
    is($r[0]{undef_shared}, 1, 'LangSetString(NULL) leaves the shared undefined value');
    is_deeply([$v, B::svref_2object(\$v)->REFCNT], ['init', $refs], '... releasing the value without touching it');
    is_deeply([@{ $r[1] }{qw(undef_shared initial text)}], [0, 0, 'x'], 'a later text gets a new string value');
}
{
    my $v = 'old';
    my ($r) = Qv::Probe::slot($v, ['string', 'new']);
    is_deeply([$r->{initial}, $r->{returned}, $v], [1, 1, 'new'], 'a writable value takes the text in place');
}
{
    tie my $t, 'Recorder', 'a';
    Qv::Probe::slot($t, ['string', 'z'], ['int', 4], ['double', 1.5]);
    is_deeply((tied $t)->{stores}, ['z', 4, 1.5], 'slot setters run set-magic of a value set in place');
    tie my $u, 'Recorder', 'a';
    my ($r) = Qv::Probe::slot($u, ['arg', 'v']);
    is_deeply([$r->{initial}, (tied $u)->{stores}], [1, ['v']], 'LangSetArg assigns to a magical value in place');
}
my @slots = (
    # name, initial (undef: empty slot), read-only, steps, {field => value} of the last report
    ['a read-only value is replaced', 'const', 1, [['string', 'x']], { initial => 0, text => 'x' }],
    ['an empty slot gets a new value', undef, 0, [['string', 'a']], { null => 0, text => 'a' }],
    ['default of an empty text is undef', 'a', 0, [['default', '']], { undef_shared => 1 }],
    ['default of a text', undef, 0, [['default', 'v']], { text => 'v' }],
    ['arg NULL gives undef', 'a', 0, [['arg', undef]], { undef_shared => 1 }],
    ['arg holds the value itself', 'a', 0, [['arg', 'b']], { arg => 1, initial => 0, text => 'b' }],
    ['arg of an array holds a reference to it', undef, 0, [['arg_av', [1, 2]]], { array => 1, initial => 0 }],
    ['int after undef gets a new value', 'a', 0, [['string', undef], ['int', 4]], { undef_shared => 0, text => 4 }],
    ['int over a read-only value replaces it', 7, 1, [['int', 3]], { initial => 0, text => 3 }],
    ['double in place', 'a', 0, [['double', 0.5]], { initial => 1, text => 0.5 }],
);
for my $c (@slots) {
    my ($name, $initial, $readonly, $steps, $want) = @$c;
    my $v = $initial;
    Internals::SvREADONLY($v, 1) if $readonly;
    my @r = Qv::Probe::slot($v, @$steps);
    my %want = %$want;
    is_deeply({ map { $_ => $r[-1]{$_} } keys %want }, \%want, "slot: $name");
}
{
    my ($status, $out) = child(['-T'], 'my $p = $ENV{PATH}; eval { Qv::Probe::slot(undef, ["string", $p]) };'
                                   . ' print $@ =~ /^Insecure dependency in LangSetString/ ? "refused\n" : "taken: $@\n";'
                                   . ' Qv::Probe::slot(undef, ["string", "clean"]); print "clean ok\n"');
    like($out, qr/^refused\nclean ok$/m, 'with taint checks a slot setter refuses a tainted statement');
}

# ---- lists ----
{
    my $list = 'a b';
    is_deeply([Qv::Probe::list_op('append', $list, 'c d')], [0, ''], 'append to a text');
    is_deeply($list, ['a', 'b', 'c d'], '... which became a list in place');
    my $bad = '{a';
    is_deeply([Qv::Probe::list_op('length', $bad)], [1, "unmatched open brace in list\n", 0],
              'a text that is no list: status 1 with the split error');
    is($bad, '{a', '... and the value is left alone');
    my $blessed = bless ['a', 'b'], 'Some::List';
    is((Qv::Probe::list_op('length', $blessed))[2], 1, 'a blessed array is split as a text, not used');
}
my @lists = (
    # name, op, list, args, outputs after (status, result)
    ['elements of a read-only text', 'elements', 'x {y z}', [], [0, '', 'x', 'y z']],
    ['elements of an array', 'elements', [1, 2, 3], [], [0, '', 1, 2, 3]],
    ['elements of undef', 'elements', undef, [], [0, '']],
    ['index', 'index', ['a', 'b', 'c'], [1], [0, '', 'b']],
    ['index past the end', 'index', ['a', 'b', 'c'], [3], [1, 'No element 3', undef]],
    ['negative index', 'index', ['a', 'b', 'c'], [-1], [1, 'No element -1', undef]],
    ['length of a text', 'length', 'a b c', [], [0, '', 3]],
    ['vector of an array', 'vector', ['a', 'b'], [], [0, '', 2, 0, 1, 'a', 'b']],
    ['vector of a text', 'vector', 'x y', [], [0, '', 1, 1, 0, 'x y']],
    ['vector of undef', 'vector', undef, [], [0, '', 0, 0, 0]],
);
for my $c (@lists) {
    my ($name, $op, $list, $args, $want) = @$c;
    is_deeply([Qv::Probe::list_op($op, $list, @$args)], $want, "list: $name");
}
my @replace = (
    # first, count, new elements, list after (from a b c d e)
    [1, 2, ['X'], [qw(a X d e)]],
    [1, 0, ['X', 'Y'], [qw(a X Y b c d e)]],
    [0, 5, [], []],
    [4, 1, [], [qw(a b c d)]],
    [3, 10, ['X'], [qw(a b c X)]],
    [7, 1, ['X'], [qw(a b c d e X)]],
    [-2, 1, ['X'], [qw(X b c d e)]],
    [2, -1, ['X'], [qw(a b X c d e)]],
);
for my $c (@replace) {
    my ($first, $count, $new, $want) = @$c;
    my $list = [qw(a b c d e)];
    my @r = Qv::Probe::list_op('replace', $list, $first, $count, @$new);
    is_deeply([$r[0], $list], [0, $want], "replace $count from $first by (@$new)");
}

# ---- table lookup ----
my @commands = qw(create configure cget);
my @lookups = (
    # key, table, flags, with interp, status, index, result
    ['c', \@commands, 0, 1, 1, -1, 'ambiguous option "c": must be create, configure, or cget'],
    ['x', [qw(one two)], 0, 1, 1, -1, 'bad option "x": must be one, or two'],
    ['co', [qw(configure co)], 0, 1, 0, 1, ''],
    ['cr', \@commands, 0, 1, 0, 0, ''],
    ['cr', \@commands, 1, 1, 1, -1, 'bad option "cr": must be create, configure, or cget'],
    ['cget', \@commands, 1, 1, 0, 2, ''],
    ['', [qw(a b)], 0, 1, 1, -1, 'ambiguous option "": must be a, or b'],
    ['', ['only'], 0, 1, 0, 0, ''],
    ['x', [qw(one two)], 0, 0, 1, -1, undef],
);
for my $c (@lookups) {
    my ($key, $table, $flags, $interp, @want) = @$c;
    is_deeply([Qv::Probe::lookup($key, $table, 'option', $flags, $interp)], \@want,
              "lookup '$key' in (@$table), flags $flags" . ($interp ? '' : ', no interpreter'));
}

# ---- usage message ----
is(Qv::Probe::wrong_args('?option?', 'cmd', 'sub'), 'wrong # args: should be "cmd sub ?option?"',
   'usage message with a message');
is(Qv::Probe::wrong_args(undef, 'cmd'), 'wrong # args: should be "cmd"', 'usage message without one');

# ---- deep comparison ----
my $shared = {};
my @sparse2;
$sparse2[1] = 'x';
my @sparse3 = (undef, 'x');
my @deep = (
    ['equal arrays', ['a', 'b'], ['a', 'b'], 1],
    ['different lengths', ['a'], ['a', 'b'], 0],
    ['different text', ['a', 'b'], ['a', 'c'], 0],
    ['nested arrays', [[1]], [[1]], 1],
    ['the number 1 and the text 1', 1, '1', 0],
    ['two texts 1', '1', '1', 1],
    ['two hashes', {}, {}, 0],
    ['the same hash', $shared, $shared, 1],
    ['missing against missing', \@sparse2, \@sparse2, 1],
    ['missing against undef', \@sparse2, \@sparse3, 0],
);
for my $c (@deep) {
    my ($name, $x, $y, $want) = @$c;
    is(Qv::Probe::deep_equal($x, $y), $want, "deep equal: $name");
}

# ---- debug forms ----
sub named_sub { }
is(Qv::Probe::merge_values('a', [1, [2]], { x => 1 }, undef, \'s', \&named_sub, *STDOUT),
   'a [1,[2]] {} undef \\s \\&main::named_sub *main::STDOUT', 'merged plain forms');
{
    my ($err) = with_stderr(sub { Qv::Probe::dump_vec('label', 'text', 5) });
    like($err, qr/\Alabel \(2\):\n 0 0x[0-9a-f]+ +PV f=[0-9a-f]{8} text\(\d+\)\n 1 0x[0-9a-f]+ +IV f=[0-9a-f]{8} f=[0-9A-F]{8} 5\(\d+\)\n\z/,
         'LangDumpVec lines: index, address, type, flags, verbose form');
}

# ---- dynamic strings ----
my @dstrings = (
    # name, ops, outputs
    ['list elements', [['element', 'a'], ['element', 'b c'], ['element', '']], ['a', 'a {b c}', 'a {b c} ']],
    ['an empty first element adds nothing', [['element', ''], ['element', 'a']], ['', 'a']],
    ['a fresh string', [['length'], ['empty'], ['value'], ['empty']], [0, 1, '', 0]],
    ['set length 0', [['append', 'abc'], ['set_length', 0], ['value']], ['abc', undef, '']],
    ['set length cuts', [['append', 'abcdef'], ['set_length', 3], ['value']], ['abcdef', undef, 'abc']],
    ['set length extends with zero bytes', [['append', 'abcdef'], ['set_length', 2], ['set_length', 5], ['value']],
     ['abcdef', undef, undef, "ab\0\0\0"]],
    ['append with a length', [['append', 'abcdef', 3]], ['abc']],
    ['to result', [['append', 'hi'], ['result'], ['empty']], ['hi', 'hi', 1]],
    ['free', [['append', 'x'], ['free'], ['empty'], ['length']], ['x', undef, 1, 0]],
);
for my $c (@dstrings) {
    my ($name, $ops, $want) = @$c;
    is_deeply([Qv::Probe::dstring(@$ops)], $want, "dynamic string: $name");
}

# ---- channels ----
{
    my $file = File::Temp->new;
    my $path = $file->filename;
    is_deeply([Qv::Probe::channel(['open', '/nonexistent/dir/x', 'r'])],
              ["Cannot open '/nonexistent/dir/x' in mode 'r'"], 'a channel that cannot open');
    is_deeply([Qv::Probe::channel(['open', $path, 'w+'], ['write', 'hello'], ['seek', 1, 0], ['read', 10],
                                  ['at_end'], ['close'])],
              ['', 5, 1, 'ello', 1, 0], 'write, seek, read, end of file, close');
    is_deeply([Qv::Probe::channel(['get', 'stdin'])], ['Zel_GetChannel stdin not implemeted'], 'channels by name');
    my @options = (
        # option, value, warns
        ['translation', 'binary', 0],
        ['-translation', 'binary', 0],
        ['translation', 'auto', 1],
        ['trans', 'binary', 1],
        ['-blocking', '0', 1],
    );
    for my $c (@options) {
        my ($option, $value, $warns) = @$c;
        my @warnings;
        local $SIG{__WARN__} = sub { push @warnings, @_ };
        my @r = Qv::Probe::channel(['open', $path, 'r'], ['set_option', $option, $value]);
        is($r[1], 0, "set option $option=$value returns 0");
        is(scalar(@warnings), $warns, "... " . ($warns ? 'warns' : 'does not warn'));
        like($warnings[0], qr/^Set option \Q$option=$value\E on channel \d+ /, '... naming option, value and fd')
            if $warns;
    }
}

# ---- option names (beyond the prefix cases of t/variables.t) ----
my @names = (
    # option, word, length, matches
    ['-displayof', '-disp', 0, 1],
    ['-displayof', 'displayofx', 0, 0],
);
for my $c (@names) {
    my ($option, $word, $length, $match) = @$c;
    my $r = Qv::Probe::option_name_compare($option, $word, $length);
    is($r == 0 ? 1 : 0, $match, "option $option, word $word, length $length");
}
cmp_ok(Qv::Probe::option_name_compare('-a', '-b', 0), '<', 0, 'the difference is option minus word');

# ---- patterns ----
my @patterns = (
    # pattern, nocase, subject, offset, groups, compiled, matched, offsets
    ['b(c)', 0, 'abcd', 0, 2, 1, 1, [1, 3, 2, 3]],
    ['B', 1, 'abc', 0, 1, 1, 1, [1, 2]],
    ['B', 0, 'abc', 0, 1, 1, 0, [undef, undef]],
    ['^b', 0, 'abc', 1, 1, 1, 0, [undef, undef]],
    ['(?<=a)b', 0, 'abc', 1, 1, 1, 1, [1, 2]],
    ['(x)|b', 0, 'b', 0, 2, 1, 1, [0, 1, undef, undef]],
);
for my $c (@patterns) {
    my ($pattern, $nocase, $subject, $offset, $groups, @want) = @$c;
    my ($compiled, $matched, undef, @offsets) = Qv::Probe::pattern($pattern, $nocase, $subject, $offset, $groups);
    is_deeply([$compiled, $matched, \@offsets], \@want, "pattern /$pattern/ (nocase $nocase) on '$subject' from $offset");
}
{
    my ($compiled, undef, $result) = Qv::Probe::pattern('(', 0, 'x', 0, 0);
    is($compiled, 0, 'a bad pattern does not compile');
    like($result, qr/Unmatched \(/, "... and Perl's message is the result");
}

# ---- small services ----
{
    no warnings 'redefine';
    local *Qv::TranslateFileName = sub { wantarray ? 'list' : "<$_[0]>" };
    is(Qv::Probe::translate_file_name('x'), '<x>', 'file names go through Qv::TranslateFileName in scalar context');
}
{
    no warnings 'redefine';
    local *Qv::TranslateFileName = sub { die "no\n" };
    is(Qv::Probe::translate_file_name('y'), '', 'a failing translation gives the empty text');
    is($@, "no\n", '... its error in $@');
}
my @joins = ([[qw(a b c)], 'a/b/c'], [['a'], 'a'], [[], '']);
is(Qv::Probe::join_path(@{ $_->[0] }), $_->[1], "join (@{ $_->[0] })") for @joins;
{
    local $! = ENOENT;
    is(Qv::Probe::errno_message(ENOENT), "$!", 'the message of the current errno');
}
{
    my ($err, $error) = with_stderr(sub { Qv::Probe::panic('broken 42') });
    like($error, qr/^Zel_Panic at /, 'a panic under eval croaks Zel_Panic');
    is($err, "broken 42\n", '... after writing its message and a newline to stderr');
}
{
    my @warnings;
    local $SIG{__WARN__} = sub { push @warnings, @_ };
    Qv::Probe::file_closed_warning(7);
    like($warnings[0], qr/^File \(7\) closed without deleting handler/, 'file closed warning');
}
{
    my ($status, $out) = child([], '$Qv::_Interp = Qv::Probe::new_interp();'
                                  . ' END { print defined $Qv::_Interp ? "held\n" : "cleared\n" }'
                                  . ' Qv::Probe::lang_exit(3); print "returned\n"');
    is($status >> 8, 3, 'LangExit exits with the status');
    like($out, qr/^cleared$/m, '... through END blocks, with the default interpreter let go');
    unlike($out, qr/returned/, '... and does not return');
}

done_testing();
