# The Jux core's shared services as the Jux widgets use them, through the
# test-only extension: subcommand dispatch over row tables (matching, usage
# and unknown-option messages, default rows), scroll state (fractions,
# clamping, the scroll command, view requests) and per-interpreter named
# tables.
use strict;
use warnings;
use Test::More;
use Qv;
use Qv::Probe;

my $interp = Qv::Probe::new_interp();
my $obj = Qv::Probe::new_object($interp, 'juxthing');

# Runs a probe command with the words; the die message without its place.
sub failure {
    my ($cmd, @words) = @_;
    eval { $obj->$cmd(@words) };
    my $err = $@;
    $err =~ s/ at \S+ line \d+\.\n\z//;
    return $err;
}

my $MAIN_ROWS = 'cget, configure, delete, lines, line, fail, wrongargs, xview or yview';

subtest 'dispatch: which row runs' => sub {
    my @cases = (
        ['a one-letter abbreviation takes the first row it begins', ['c', 'x'], ['cget', 'x']],
        ['a longer abbreviation', ['cge', 'x'], ['cget', 'x']],
        ['an abbreviation past the first row', ['con'], ['configure']],
        ['the full name, arguments passed on', ['configure', '-a', 1], ['configure', '-a', 1]],
        ['row bounds with an optional word', ['d', 1, 2], ['delete', 1, 2]],
        ['the first match wins over a later exact name', ['line'], ['lines']],
        ['the same call again (name lengths cached)', ['line'], ['lines']],
        ['another table', ['probejuxtwo', 's', 'w'], ['set', 'w']],
        ['a named row beside a default row', ['probejuxdef', 'add', 'n'], ['add', 'n']],
        ['an abbreviation beside a default row', ['probejuxdef', 'a', 'n'], ['add', 'n']],
        ['the default row gets the word as its first argument', ['probejuxdef', '.w', 'x'], ['default', '.w', 'x']],
        ['a default-only table', ['probejuxonly', '.p'], ['default', '.p']],
    );
    for my $c (@cases) {
        my ($name, $words, $want) = @$c;
        my @words = @$words;
        my $cmd = $words[0] =~ /^probejux/ ? shift @words : 'probejux';
        is_deeply([$obj->$cmd(@words)], $want, $name);
    }
};

subtest 'dispatch: messages' => sub {
    my @cases = (
        ['too few words for the command', ['probejux'], 'wrong # args: should be "probejux option ?arg ...?".'],
        ['too many words for the command', ['probejuxtwo', 'get', 'a', 'b'],
         'wrong # args: should be "probejuxtwo get|set ?what?".'],
        ['too few for the row', ['probejux', 'cget'], 'wrong # args: should be "probejux cget option"'],
        ['the row message shows the word as typed', ['probejux', 'cg', 1, 2],
         'wrong # args: should be "probejux cg option"'],
        ['above the row maximum', ['probejux', 'delete', 1, 2, 3], 'wrong # args: should be "probejux delete from ?to?"'],
        ['an unknown word lists every row', ['probejux', 'bogus'], qq{unknown option "bogus". Must be $MAIN_ROWS.}],
        ['a word longer than the name', ['probejux', 'cgetx'], qq{unknown option "cgetx". Must be $MAIN_ROWS.}],
        ['the empty word matches no row', ['probejux', ''], qq{unknown option "". Must be $MAIN_ROWS.}],
        ['case matters', ['probejux', 'Cget', 1], qq{unknown option "Cget". Must be $MAIN_ROWS.}],
        ['two names', ['probejuxtwo', 'x'], 'unknown option "x". Must be get or set.'],
        ['a rejecting default row is not listed', ['probejuxdef', 'x'], 'unknown option "x". Must be add.'],
        ['no subcommand word at all', ['probejuxdef'], 'unknown option "". Must be add.'],
        ['only a default row', ['probejuxonly', 'x'], 'unknown option "x". This command does not take any options.'],
        ['a row failure comes back', ['probejux', 'fail', 'row broke'], 'row broke'],
    );
    for my $c (@cases) {
        my ($name, $words, $want) = @$c;
        is(failure(@$words), $want, $name);
    }
};

subtest 'wrong-arguments message' => sub {
    my $usage = 'itemtype ?option value ...?';
    my @cases = (
        [[1], qq{"probejux $usage".}],
        [[2, 'z'], qq{"probejux wrongargs $usage".}],
        [[3, 'z'], qq{"probejux wrongargs 3 $usage".}],
        [[9], qq{"probejux wrongargs 9 $usage".}],
        [[0], qq{"$usage".}],
    );
    for my $c (@cases) {
        my ($words, $want) = @$c;
        is(failure('probejux', 'wrongargs', @$words), "wrong # of arguments, should be $want",
           "prefix of $words->[0] words");
    }
};

subtest 'scroll state: init and fractions' => sub {
    Qv::Probe::jux_scroll_init(1);
    is_deeply([Qv::Probe::jux_scroll_state()], [1, 0, 1, 1, 0, 1], 'integer form: no command, 1 1 0 1');
    Qv::Probe::jux_scroll_init(2);
    is_deeply([Qv::Probe::jux_scroll_state()], [2, 0, 1, 1, 0, 1], 'real form: no command, 1 1 0 1');

    my @cases = (
        # type, total, window, offset => first, last
        [1, 100, 20, 90, 0.9, 1.1, 'a view past the end is reported unclamped'],
        [1, 100, 20, 0, 0, 0.2, 'at the start'],
        [1, 100, 100, 0, 0, 1, 'everything in view'],
        [1, 10, 20, 5, 0, 1, 'a window larger than the total'],
        [1, 0, 0, 0, 0, 1, 'nothing to show'],
        [2, 8, 2, 3, 0.375, 0.625, 'real form'],
    );
    for my $c (@cases) {
        my ($type, $total, $window, $offset, @want) = @$c;
        my $name = pop @want;
        Qv::Probe::jux_scroll_init($type);
        Qv::Probe::jux_scroll_set($total, $window, $offset, 1);
        is_deeply([Qv::Probe::jux_scroll_fractions()], \@want, $name);
    }
};

subtest 'scroll state: notification' => sub {
    my @sent;
    my @cases = (
        # type, total, window, offset => offset after, fractions sent
        [1, 100, 20, 90, 80, 0.8, 1, 'past the end: moved back to total - window'],
        [1, 100, 20, -5, 0, 0, 0.2, 'before the start: moved to 0'],
        [1, 10, 20, 5, 0, 0, 1, 'window larger than the total: moved to 0'],
        [1, 100, 20, 30, 30, 0.3, 0.5, 'in range: unchanged'],
        [2, 10, 4, 7.5, 6, 0.6, 1, 'real form'],
    );
    for my $c (@cases) {
        my ($type, $total, $window, $offset, $after, @want) = @$c;
        my $name = pop @want;
        Qv::Probe::jux_scroll_init($type);
        Qv::Probe::jux_scroll_set($total, $window, $offset, 1);
        Qv::Probe::jux_scroll_command(sub { @sent = @_ });
        @sent = ();
        Qv::Probe::jux_scroll_notify($interp);
        is((Qv::Probe::jux_scroll_state())[4], $after, "$name: offset");
        is_deeply(\@sent, \@want, "$name: the command gets the fractions");
    }

    Qv::Probe::jux_scroll_init(1);
    Qv::Probe::jux_scroll_set(100, 20, 95, 1);
    Qv::Probe::jux_scroll_notify($interp);
    is((Qv::Probe::jux_scroll_state())[4], 80, 'without a command the offset is still clamped');
};

subtest 'scroll state: a failing command' => sub {
    my @errors;
    no warnings 'redefine';
    local *Qv::Error = sub { my ($w, $msg, @info) = @_; push @errors, [$msg, @info] };
    Qv::Probe::jux_scroll_init(1);
    Qv::Probe::jux_scroll_set(100, 20, 10, 1);
    Qv::Probe::jux_scroll_command(sub { die "no scrollbar\n" });
    Qv::Probe::jux_scroll_notify($interp);
    is(scalar(@errors), 0, 'nothing is reported at once');
    1 while Qv::DoOneEvent(Qv::DONT_WAIT());
    is(scalar(@errors), 1, 'the failure becomes one background error');
    is($errors[0][0], "no scrollbar\n", 'with the command\'s message');
    like($errors[0][-1], qr/^\(scrolling command executed by juxTList\)$/, 'the information ends with the scroll line');
    Qv::Probe::jux_scroll_command(undef);
};

subtest 'view requests' => sub {
    my @cases = (
        # type, total, window, unit, offset, words => offset after
        [1, 7, 1, 1, 0, ['xview', 'moveto', 0.5], 3, 'moveto truncates in the integer form'],
        [2, 7, 1, 1, 0, ['xview', 'moveto', 0.5], 3.5, 'moveto in the real form'],
        [1, 100, 20, 1, 10, ['xview', 'm', 0.25], 25, 'moveto abbreviated'],
        [1, 100, 20, 3, 10, ['xview', 'scroll', 2, 'pages'], 50, 'scroll pages adds the window'],
        [1, 100, 20, 3, 10, ['xview', 's', -1, 'u'], 7, 'scroll units adds the unit'],
        [1, 100, 20, 3, 90, ['xview', 'scroll', 1, 'pages'], 110, 'no clamping here'],
        [1, 100, 20, 3, 10, ['xview', 42], 42, 'a lone integer with the compatible form'],
        [2, 10, 2, 0.5, 1, ['yview', 'scroll', 3, 'units'], 2.5, 'real units'],
    );
    for my $c (@cases) {
        my ($type, $total, $window, $unit, $offset, $words, $after, $name) = @$c;
        Qv::Probe::jux_scroll_init($type);
        Qv::Probe::jux_scroll_set($total, $window, $offset, $unit);
        is_deeply([$obj->probejux(@$words)], [], "$name: no result");
        is((Qv::Probe::jux_scroll_state())[4], $after, $name);
    }

    my @errors = (
        [['yview', 5], 'unknown option "5": must be moveto or scroll', 'a lone integer without the compatible form'],
        [['xview', 'moveto'], 'wrong # args: should be "probejux xview moveto fraction"', 'moveto without fraction'],
        [['xview', 'moveto', 0.5, 1], 'wrong # args: should be "probejux xview moveto fraction"', 'moveto, one word too many'],
        [['yview', 'scroll', 1], 'wrong # args: should be "probejux yview scroll number units|pages"', 'scroll without unit'],
        [['xview', 'scroll', 1, 'lines'], 'bad argument "lines": must be units or pages', 'an unknown unit'],
        [['xview', 'scroll', 1, ''], 'bad argument "": must be units or pages', 'an empty unit'],
        [['xview', 'jump'], 'unknown option "jump": must be moveto or scroll', 'an unknown request'],
        [['xview', 'moveto', 'abc'], q{'abc' isn't numeric}, 'a fraction that is no number'],
        [['xview', 'scroll', 'x', 'pages'], q{'x' isn't numeric}, 'a count that is no number'],
    );
    for my $c (@errors) {
        my ($words, $want, $name) = @$c;
        Qv::Probe::jux_scroll_init(1);
        Qv::Probe::jux_scroll_set(100, 20, 10, 1);
        is(failure('probejux', @$words), $want, $name);
        is((Qv::Probe::jux_scroll_state())[4], 10, "$name: the offset stays");
    }
};

subtest 'named tables' => sub {
    my $one = Qv::Probe::new_interp();
    my $two = Qv::Probe::new_interp();
    my $table = Qv::Probe::jux_named_table($one, 'juxcolors', 1);
    ok($table, 'a table is made on first use');
    is(Qv::Probe::jux_named_table($one, 'juxcolors', 0), $table, 'the same name gives the same table');
    isnt(Qv::Probe::jux_named_table($one, 'juxsizes', 0), $table, 'another name, another table');
    isnt(Qv::Probe::jux_named_table($two, 'juxcolors', 1), $table, 'another interpreter, another table');
    is(Qv::Probe::jux_table_add($one, 'juxcolors', $_), 1, "entry $_") for qw(red red);
    is(Qv::Probe::jux_table_add($one, 'juxcolors', 'blue'), 2, 'a second key');
    is(Qv::Probe::jux_table_add($one, 'juxsizes', 'big'), 1, 'the tables are apart');

    my $before = Qv::Probe::jux_table_deletes();
    undef $one;
    is(Qv::Probe::jux_table_deletes(), $before + 1, 'the given delete procedure runs when the interpreter goes');
    undef $two;
    is(Qv::Probe::jux_table_deletes(), $before + 2, '... for each interpreter');
};

done_testing();
