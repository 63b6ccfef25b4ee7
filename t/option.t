# The option database through the option command: precedence by priority
# and order of addition whatever the specificity, pattern fields and their
# matching against a window's ancestry, the application's name and class,
# priority words and numbers, resource files (comments, continuations,
# blanks, parser messages with line numbers, unreadable files), the user's
# ~/.Xdefaults under a temporary HOME, class changes, window deaths, and
# two applications with trees of their own.
use strict;
use warnings;
use File::Temp qw(tempdir);
use FindBin;
use Test::More;
use FindBin;
use lib "$FindBin::Bin/lib";
use QvTest qw(fails_with);

my $home;
BEGIN { $home = tempdir(CLEANUP => 1); $ENV{HOME} = $home; } # the real ~/.Xdefaults is never read
use Qv;
use Qv::Probe;

my $interp = Qv::Probe::new_interp();
my $main = Qv::Probe::main_window($interp, undef, 'optapp');
Qv::Probe::win_op($main, 'class', 'OptApp');
my %win = ('.' => $main);
for my $spec (['.f', 'Frame'], ['.f.b', 'Button'], ['.b2', 'Button'], ['.f.l', 'Label']) {
    my ($path, $class) = @$spec;
    $win{$path} = Qv::Probe::create($interp, $main, $path);
    Qv::Probe::win_op($win{$path}, 'class', $class);
}
my %widget = map { $_ => Qv::Probe::font_widget($interp, $win{$_}) } keys %win;
my $w = $widget{'.'};

sub option { Qv::option($w, @_) }
# the value, or undef when no pattern applies
sub get { my ($path, $name, $class) = @_; scalar Qv::option($widget{$path}, 'get', $name, $class) }
sub option_fails {
    my ($args, $message, $name) = @_;
    local $Test::Builder::Level = $Test::Builder::Level + 1;
    fails_with(sub { option(@$args) }, $message, $name // "option @$args");
}
sub write_file {
    my ($name, $text) = @_;
    my $path = "$home/$name";
    open(my $fh, '>:raw', $path) or die "$path: $!";
    print $fh $text;
    close $fh;
    return $path;
}

subtest 'precedence: priority first, then the later addition, whatever the specificity' => sub {
    # entries [pattern, value, priority?], then [path, name, class] => value
    my @cases = (
        [[['*Button.background', 'red'], ['*background', 'blue']], ['.f.b', 'background', 'Background'], 'blue',
         'the general pattern added later wins at equal priority'],
        [[['*Button.background', 'red', 81], ['*background', 'blue']], ['.f.b', 'background', 'Background'], 'red',
         'a higher priority wins over a later addition'],
        [[['*background', 'blue'], ['*Button.background', 'red']], ['.f.b', 'background', 'Background'], 'red',
         'the specific pattern added later wins'],
        [[['*foo', 'a', 60], ['*foo', 'b', 40]], ['.f.b', 'foo', 'Foo'], 'a', 'an update at a lower priority is ignored'],
        [[['*foo', 'a'], ['*foo', 'b']], ['.f.b', 'foo', 'Foo'], 'b', 'an update at the same priority replaces'],
        [[['*Foo', 'class'], ['*foo', 'name']], ['.f.b', 'foo', 'Foo'], 'name', 'name after class: name'],
        [[['*foo', 'name'], ['*Foo', 'class']], ['.f.b', 'foo', 'Foo'], 'class', 'class after name: class'],
        [[['otherapp.background', 'x']], ['.', 'background', 'Background'], undef, 'another application is ignored'],
        [[['optapp.background', 'x']], ['.', 'background', 'Background'], 'x', 'the application by name'],
        [[['OptApp.f.background', 'y']], ['.f', 'background', 'Background'], 'y', 'the application by class'],
        [[['OptApp.f.background', 'y']], ['.f.b', 'background', 'Background'], undef, 'an exact leaf is the window only'],
        [[['background', 'z']], ['.', 'background', 'Background'], undef, 'a one-field pattern never matches'],
        [[['*f*background', 'w']], ['.f.b', 'background', 'Background'], 'w', 'a wildcard reaches descendants'],
        [[['*f.background', 'w']], ['.f.b', 'background', 'Background'], undef, 'an exact field does not'],
        [[['*Frame.Button.background', 'v']], ['.f.b', 'background', 'Background'], 'v', 'classes along the path'],
        [[['*Frame.Button.background', 'v']], ['.b2', 'background', 'Background'], undef, 'not on another path'],
        [[['*Button.Background', 'c']], ['.b2', 'background', 'Background'], 'c', 'the option by its class'],
        [[['*b2.background', 'n']], ['.b2', 'background', 'Background'], 'n', 'the window by its name'],
        [[['optapp*Label.text', 'L'], ['*Button.text', 'B']], ['.f.l', 'text', 'Text'], 'L', 'application then wildcard'],
        [[['*f*background', 'deep'], ['*background', 'late']], ['.f.b', 'background', 'Background'], 'late',
         'a later pattern beats an earlier one of the same kind that matched deeper'],
        [[['*background', 'early'], ['*f*background', 'deep']], ['.f.b', 'background', 'Background'], 'deep',
         'and the deeper one added later wins'],
    );
    for my $case (@cases) {
        my ($entries, $query, $want, $name) = @$case;
        option('clear');
        option('add', @$_) for @$entries;
        is(get(@$query), $want, $name);
    }
    # The same with wide levels, which keep indexes: fillers on every level
    # the cases use, before and after the entries, and lookups for other
    # windows in between, which cut the search stacks back.
    my @fillers = map { ("*pad$_", "*Button.pad$_", "*Frame.Button.pad$_", "optapp.pad$_", "OptApp.f.pad$_",
                         "*f*pad$_", "*pad$_*x") } 1 .. 20;
    for my $case (@cases) {
        my ($entries, $query, $want, $name) = @$case;
        option('clear');
        option('add', $_, 'filler') for @fillers[0 .. 69];
        option('add', @$_) for @$entries;
        option('add', $_, 'filler') for @fillers[70 .. $#fillers];
        get($_, 'background', 'Background') for '.b2', '.f.l', '.';
        is(get(@$query), $want, "$name (wide levels)");
        get($_, 'pad3', 'Pad3') for '.f.l', '.f';
        is(get(@$query), $want, "$name (wide levels, asked again)");
    }
    # The same with lookups before and between the additions, on the path
    # asked for and off it: each addition brings the search state up to date
    # where it was built.
    for my $case (@cases) {
        my ($entries, $query, $want, $name) = @$case;
        for my $wide (0, 1) {
            option('clear');
            option('add', $_, 'filler') for $wide ? @fillers : ();
            for my $entry (@$entries) {
                get(@$query);
                get($_, 'pad2', 'Pad2') for '.b2', '.f.b';
                get(@$query);
                option('add', @$entry);
            }
            is(get(@$query), $want, "$name (looked up between additions" . ($wide ? ', wide levels)' : ')'));
        }
    }
};

subtest 'priorities never bleed into each other, however many additions' => sub {
    option('clear');
    option('add', '*x', 'high', 1);
    Qv::Probe::option_add_repeat($main, '*y', 'v', 0, (1 << 24) + 10);
    option('add', '*x', 'low', 0);
    is(get('.', 'x', 'X'), 'high', 'after 2**24 additions priority 0 is still below priority 1');
    option('add', '*x', 'later', 1);
    is(get('.', 'x', 'X'), 'later', 'and the serial still orders equal priorities');
};

subtest 'pattern fields count for their first 100 characters' => sub {
    option('clear');
    my $long = 'x' x 100;
    option('add', "*$long" . 'tail', 'long');
    is(get('.f.b', $long, 'X'), 'long', 'a longer field is cut to 100 characters');
};

subtest 'patterns of very many fields' => sub {
    option('clear');
    my $deep = '*' . join('.', ('a') x 999) . '.deep';
    option('add', $deep, 'kept');
    my $message = 'option pattern has more than 1000 fields';
    option_fails(['add', "$deep.x", 'no'], $message, 'one field past the bound is refused');
    option_fails(['add', '*' . join('.', ('a') x 200000), 'no'], $message, '200000 fields are refused');
    option_fails(['readfile', write_file('deep', "*ok: 1\n" . ('*a' x 200000) . ": no\n")], "$message on line 2",
                 'and so is a line of a resource file, by its line');
    is(get('.', 'ok', 'Ok'), '1', 'the lines before it stay');
    option('add', "*$_" . substr($deep, 2), 'more') for qw(b c);
    option('clear');
    is(get('.', 'ok', 'Ok'), undef, 'a tree of deep patterns is cleared');
};

subtest 'lookups follow the cached window as it changes' => sub {
    option('clear');
    option('add', '*Button.text', 'B');
    option('add', '*Label.text', 'L');
    option('add', '*f.text', 'F');
    my @queries = (['.f.b', 'B'], ['.f', 'F'], ['.f.l', 'L'], ['.b2', 'B'], ['.f.b', 'B'], ['.', undef]);
    is(get($_->[0], 'text', 'Text'), $_->[1], "$_->[0] after the others") for @queries, reverse @queries;
    Qv::Probe::win_op($win{'.b2'}, 'class', 'Label');
    is(get('.b2', 'text', 'Text'), 'L', 'a class change is seen at once');
    Qv::Probe::win_op($win{'.b2'}, 'class', 'Button');
    is(get('.b2', 'text', 'Text'), 'B', 'and changed back');
    is(get('.f.b', 'text', 'Text'), 'B', 'a window below .f');
    Qv::Probe::win_op($win{'.f.b'}, 'class', 'Label');
    is(get('.f', 'text', 'Text'), 'F', 'after its class changed, the window above keeps its exact leaves');
    is(get('.f.b', 'text', 'Text'), 'L', 'and the changed window sees its new class');
    Qv::Probe::win_op($win{'.f.b'}, 'class', 'Button');
    my $gone = Qv::Probe::create($interp, $main, '.f.gone');
    Qv::Probe::win_op($gone, 'class', 'Button');
    is(Qv::option(Qv::Probe::font_widget($interp, $gone), 'get', 'text', 'Text'), 'B', 'a window to destroy');
    Qv::Probe::win_op($gone, 'destroy');
    is(get('.f', 'text', 'Text'), 'F', 'after the cached window died');
    is(get('.f.b', 'text', 'Text'), 'B', 'and its sibling');
};

subtest 'priority words and numbers' => sub {
    # word => the priority it names
    my @words = (['widgetDefault', 20], ['w', 20], ['startup', 40], ['startupFile', 40], ['u', 60],
                 ['userDefault', 60], ['i', 80], ['interactive', 80], ['0x10', 16], ['010', 8], ['100', 100],
                 ['55', 55]);
    for my $case (@words) {
        my ($word, $priority) = @$case;
        option('clear');
        option('add', '*p', 'first', $word);
        option('add', '*p', 'below', $priority - 1);
        is(get('.', 'p', 'P'), 'first', "$word is above " . ($priority - 1));
        option('add', '*p', 'equal', $priority);
        is(get('.', 'p', 'P'), 'equal', "$word is $priority");
    }
    option('clear');
    option('add', '*d', 'default');
    option('add', '*d', 'below', 79);
    is(get('.', 'd', 'D'), 'default', 'add without a priority is interactive');
    my $tail = ': must be widgetDefault, startupFile, userDefault, interactive, or a number between 0 and 100';
    for my $bad ('101', '-1', '', 'x', 'wd', '1e1', ' 5') {
        option_fails(['add', '*p', 'v', $bad], "bad priority level \"$bad\"$tail", "priority '$bad' is refused");
        option_fails(['readfile', "$FindBin::Bin/data/options.xrdb", $bad], "bad priority level \"$bad\"$tail",
                   "readfile priority '$bad' is refused");
    }
};

subtest 'the option command and its messages' => sub {
    my @cases = (
        [[], 'wrong # args: should be "option cmd arg ?arg ...?"'],
        [['add', '*a'], 'wrong # args: should be "option add pattern value ?priority?"'],
        [['add', '*a', 'b', 'c', 'd'], 'wrong # args: should be "option add pattern value ?priority?"'],
        [['clear', 'x'], 'wrong # args: should be "option clear"'],
        [['readfile'], 'wrong # args: should be "option readfile fileName ?priority?"'],
        [['readfile', 'a', 'b', 'c'], 'wrong # args: should be "option readfile fileName ?priority?"'],
        [['frob'], 'bad option "frob": must be add, clear, get, or readfile'],
        [['addx', '*a', 'b'], 'bad option "addx": must be add, clear, get, or readfile'],
        [[''], 'bad option "": must be add, clear, get, or readfile'],
    );
    option_fails(@$_) for @cases;
    eval { Qv::option($widget{'.b2'}, 'get', 'a') };
    like($@, qr/^\Qwrong # args: should be "option get window name class"\E/, 'get without a class');
    option('clear');
    option('a', '*abbrev', 'yes');
    is(get('.', 'abbrev', 'Abbrev'), 'yes', 'subcommands by prefix');
    is(scalar(option('add', '*x', 'y')), undef, 'add leaves an empty result') ;
    option('c');
    is(get('.', 'abbrev', 'Abbrev'), undef, 'clear empties the database');
};

subtest 'resource files' => sub {
    option('clear');
    is(scalar(option('readfile', "$FindBin::Bin/data/options.xrdb")), undef, 'a good file is read');
    my @want = (['.f.b', 'background', 'red'], ['.', 'font', 'fixed  '], ['.', 'ab', 'joined'],
                ['.', 'text', 'a\\nb'], ['.', 'multi', 'onetwo'], ['.', 'comment', undef], ['.', 'empty', '']);
    is(get($_->[0], $_->[1], ucfirst $_->[1]), $_->[2], "$_->[1] from the file") for @want;
    option('readfile', "$FindBin::Bin/data/options.xrdb", 'widgetDefault');
    option('add', '*Button.background', 'below', 19);
    is(get('.f.b', 'background', 'Background'), 'red', 'the file at its priority wins over a lower one');
    # text => message, and what *a is left as
    my @bad = (
        ["*a: 1\n*b: 2", 'missing newline on line 2', '1'],
        ["*a: 1\nnocolon\n*c: 3\n", 'missing colon on line 2', '1'],
        ["*a: 1\n*b:", 'missing value on line 2', '1'],
        ["*a\\\n\\\n: 1\n*b: 2", 'missing newline on line 4', '1'],
        ["! c \\\n c\n*nul: before\0after\n", 'missing newline on line 3', undef],
        ["*a: 1\n\n  \t\n*b", 'missing colon on line 4', '1'],
    );
    for my $i (0 .. $#bad) {
        my ($text, $message, $a) = @{ $bad[$i] };
        option('clear');
        my $file = write_file("bad$i", $text);
        option_fails(['readfile', $file], $message);
        is(get('.', 'a', 'A'), $a, "the lines before a bad one stay ($message)");
    }
    my $missing = "$home/no/such/file";
    option_fails(['readfile', $missing], "couldn't open \"$missing\": No such file or directory");
    eval { option('readfile', $home) };
    like($@, qr/^error (reading|seeking to end of) file "\Q$home\E":/, 'a directory is refused');
    open(my $probe, '<', $0) or die;
    my $next = fileno $probe;
    close $probe;
    for (1 .. 20) {
        eval { option('readfile', $home) };
        eval { option('readfile', write_file('bad', "*a: 1\nnocolon\n")) };
    }
    open($probe, '<', $0) or die;
    is(fileno $probe, $next, 'failed reads close their files');
    close $probe;
    write_file('tilde', "*tilde: home\n");
    option('readfile', '~/tilde');
    is(get('.', 'tilde', 'Tilde'), 'home', 'a file name with ~');
};

subtest 'the user\'s defaults come from ~/.Xdefaults at priority 60' => sub {
    write_file('.Xdefaults', "*fromfile: yes\n*Button.background: xdef\n");
    option('clear'); # the next use loads the file
    is(get('.', 'fromfile', 'Fromfile'), 'yes', 'loaded at the first use after clear');
    option('add', '*fromfile', 'lower', 59);
    is(get('.', 'fromfile', 'Fromfile'), 'yes', 'above 59');
    option('add', '*fromfile', 'same', 'userDefault');
    is(get('.', 'fromfile', 'Fromfile'), 'same', 'at 60, the later addition wins');
    option('add', '*Button.background', 'interactive');
    is(get('.f.b', 'background', 'Background'), 'interactive', 'interactive wins over the file');
    write_file('.Xdefaults', "*early: 1\nbroken\n*late: 2\n");
    option('clear');
    is(get('.', 'early', 'Early'), '1', 'a bad file keeps its earlier lines, without an error');
    is(get('.', 'late', 'Late'), undef, 'and drops the rest');
    unlink "$home/.Xdefaults";
    option('clear');
    is(get('.', 'early', 'Early'), undef, 'no file: an empty database');
};

subtest 'the option command procedure' => sub {
    my (undef, $proc) = Qv::Probe::option_command_var();
    is($proc, (Qv::Probe::table_entries('QvoptionVtab', 5))[4], 'Qv::option starts with the table\'s option command');
};

subtest 'two applications keep trees of their own' => sub {
    my $interp2 = Qv::Probe::new_interp();
    my $main2 = Qv::Probe::main_window($interp2, undef, 'second');
    my $b = Qv::Probe::create($interp2, $main2, '.b');
    Qv::Probe::win_op($b, 'class', 'Button');
    my $w2 = Qv::Probe::font_widget($interp2, $b);
    option('clear');
    option('add', '*Button.color', 'first');
    Qv::option($w2, 'add', '*Button.color', 'second');
    Qv::option($w2, 'add', 'optapp.color', 'ignored');
    for (1 .. 2) {
        is(get('.f.b', 'color', 'Color'), 'first', 'the first application');
        is(scalar Qv::option($w2, 'get', 'color', 'Color'), 'second', 'the second application');
    }
    is(get('.', 'color', 'Color'), undef, 'patterns naming another application stay in their own tree');
    Qv::Probe::win_op($main2, 'destroy');
    is(get('.f.b', 'color', 'Color'), 'first', 'the first tree outlives the second application');
};

done_testing();
