# Variables through the test-only extension: reading and writing variables
# and hash elements, links of native ints and doubles to $Qv::<name>, write
# traces (order, matching, re-entrant removal, references held), resolving
# option values to variables, and the comparison services.
use strict;
use warnings;
no warnings 'once';
use Test::More;
use B ();
use File::Temp ();
use Scalar::Util qw(refaddr weaken);
use Qv;
use Qv::Probe;

my $interp = Qv::Probe::new_interp();
my $other = Qv::Probe::new_interp();

sub refcnt { B::svref_2object($_[0])->REFCNT }

# User-variable magic entries on a value (links and traces).
sub umagic {
    my $o = B::svref_2object($_[0]);
    return 0 unless $o->can('MAGIC');
    return scalar grep { $_->TYPE eq 'U' } $o->MAGIC;
}

# Runs code, returning ($@, what went to standard error meanwhile).
sub with_stderr {
    my ($code) = @_;
    my $file = File::Temp->new;
    open my $saved, '>&', \*STDERR or die $!;
    open STDERR, '>', $file->filename or die $!;
    eval { $code->() };
    my $err = $@;
    open STDERR, '>&', $saved or die $!;
    open my $in, '<', $file->filename or die $!;
    local $/;
    return ($err, scalar <$in>);
}

# ---- reading and writing ----
{
    my $s = 'text';
    my %h = (k => 'v');
    is_deeply([Qv::Probe::var_get($interp, \$s)], ['text'], 'a variable reads as itself');
    is_deeply([Qv::Probe::var_get($interp, \%h, 'k')], ['v'], 'an element of a hash variable');
    is_deeply([Qv::Probe::var_get($interp, \%h, 'none')], [], 'a missing element gives nothing ...');
    ok(!exists $h{none}, '... and is not created');

    my ($err, $stderr) = with_stderr(sub { Qv::Probe::var_get($interp, \$s, 'k') });
    like($err, qr/^Zel_Panic/, 'an element of a scalar panics');
    is($stderr, "two part Zel_GetVar2 not implemented\n", '... with its message');

    is(Qv::Probe::var_set_string($interp, \$s, 'new'), 'new', 'set string returns the text');
    is($s, 'new', '... and stores it');
    is(Qv::Probe::var_set_string($interp, \$s, undef), '', 'set string of undef returns ""');
    ok(!defined $s, '... and leaves undef');
    is(Qv::Probe::var_set_value($interp, \$s, 42), '42', 'set value copies a value');
    is(Qv::Probe::var_set_value($interp, \$s, undef), '', 'set value of none assigns undef');
    ok(!defined $s, '... undef');
    is(Qv::Probe::var_set_element($interp, \%h, 'made', 'x'), 'x', 'set element creates the element');
    is($h{made}, 'x', '... holding the text');
    is(Qv::Probe::var_set_element($interp, \$s, undef, 'whole'), 'whole', 'set element without element: the variable');
    eval { Qv::Probe::var_set_string($interp, \'const', 'x') };
    like($@, qr/read-only/, 'assigning a read-only variable croaks');
}

# ---- links ----
{
    $Qv::lnk_int = 12;
    is_deeply([Qv::Probe::var_link($interp, 'lnk_int', 'int', 1)], [0, ''], 'int link');
    is(Qv::Probe::native_int(), 12, 'the native variable takes the Perl value when linked');
    $Qv::lnk_int = 7.9;
    is(Qv::Probe::native_int(), 7, 'an assignment stores the integer conversion');
    Qv::Probe::native_int(3);
    is($Qv::lnk_int, 3, 'a read reloads from the native variable');
    Qv::Probe::var_unlink($interp, 'lnk_int');
    is(umagic(\$Qv::lnk_int), 0, 'unlink removes the link magic');
    $Qv::lnk_int = 99;
    Qv::Probe::native_int(4);
    is(Qv::Probe::native_int(), 4, 'after unlink assignments no longer reach the native variable');
    is($Qv::lnk_int, 99, '... nor reads the Perl one');

    $Qv::lnk_bool = 0;
    Qv::Probe::var_link($interp, 'lnk_bool', 'int', 3);
    $Qv::lnk_bool = 5;
    is(Qv::Probe::native_int(), 5, 'a boolean link stores 5, not 1');
    Qv::Probe::var_unlink($interp, 'lnk_bool');

    $Qv::lnk_dbl = '2.5';
    is_deeply([Qv::Probe::var_link($interp, 'qv_lnk_dbl', 'double', 2)], [0, ''], 'double link, with qv_ prefix');
    is(Qv::Probe::native_double(), 2.5, 'the native double takes the Perl value');
    $Qv::lnk_dbl = '0.25';
    is(Qv::Probe::native_double(), 0.25, 'an assignment stores the numeric conversion');
    Qv::Probe::native_double(1.5);
    is($Qv::lnk_dbl, 1.5, 'a read reloads the double');
    Qv::Probe::var_unlink($interp, 'lnk_dbl');

    $Qv::lnk_ro = 8;
    Qv::Probe::var_link($interp, 'lnk_ro', 'int', 0x81);
    is(Qv::Probe::native_int(), 8, 'a read-only link still takes the Perl value when made');
    eval { $Qv::lnk_ro = 9 };
    like($@, qr/^Attempt to set readonly linked variable/, 'assigning a read-only link croaks');
    is(Qv::Probe::native_int(), 8, '... the native variable keeps its value');
    is($Qv::lnk_ro, 8, '... and the next read shows it again');
    Qv::Probe::var_unlink($interp, 'lnk_ro');

    my @refused = (
        ['type 4', 'lnk_int', 4, "Cannot link lnk_int type 4\n"],
        ['type 0 read-only', 'lnk_int', 0x80, "Cannot link lnk_int type 128\n"],
        ['type 4 read-only', 'lnk_int', 0x84, "Cannot link lnk_int type 132\n"],
        ['a variable never made', 'never_made_var', 1, "No variable never_made_var\n"],
    );
    for my $c (@refused) {
        my ($name, $var, $type, $message) = @$c;
        is_deeply([Qv::Probe::var_link($interp, $var, 'int', $type)], [1, $message], "link refused: $name");
    }
    ok(!exists $Qv::{never_made_var}, 'a refused link does not create the variable');
    is(umagic(\$Qv::lnk_int), 0, 'a refused link adds no magic');
    Qv::Probe::var_unlink($interp, 'never_made_either');
    ok(!exists $Qv::{never_made_either}, 'unlink of a missing variable creates nothing');
}

# ---- traces: calls, order, values ----
my @log;
{
    my $v = 'old';
    Qv::Probe::var_trace($interp, \$v, $_, \@log) for qw(a b c);
    $v = 'new';
    is_deeply(\@log, [qw(a:0:new b:0:new c:0:new)], 'an assignment calls each trace once, oldest first, after the store');
    @log = ();
    my $copy = $v;
    my $text = "$v";
    is_deeply(\@log, [], 'reading never calls a trace');
    is($copy, 'new', 'a traced variable reads as usual');
    $v = 41;
    $v++;
    is($v + 0, 42, 'numbers on a traced variable');
    @log = ();
    $v = undef;
    is_deeply(\@log, [qw(a:0:<undef> b:0:<undef> c:0:<undef>)], 'assigning undef is a write');
    @log = ();
    Qv::Probe::var_set_string($interp, \$v, 'own');
    Qv::Probe::var_set_value($interp, \$v, 'val');
    is_deeply(\@log, [qw(a:0:own b:0:own c:0:own a:0:val b:0:val c:0:val)],
              'the toolkit\'s own assignments call the traces before returning');
    Qv::Probe::var_untrace($interp, \$v, $_) for qw(a b c);
    @log = ();
    $v = 'gone';
    is_deeply(\@log, [], 'no calls after untrace');
    is(umagic(\$v), 0, 'untrace removes the magic');
}

# ---- traces: matching on untrace ----
{
    my $v = 0;
    my $vref = \$v;
    my $base = refcnt($vref);
    Qv::Probe::var_trace($interp, $vref, 'twice', \@log) for 1, 2;
    is(refcnt($vref), $base + 2, 'each trace holds one reference to the variable');
    @log = ();
    $v = 1;
    is_deeply(\@log, [qw(twice:0:1 twice:0:1)], 'two like traces: two calls');
    my @misses = (
        ['other client data', sub { Qv::Probe::var_untrace($interp, $vref, 'unrelated') }],
        ['other interpreter', sub { Qv::Probe::var_untrace($other, $vref, 'twice') }],
    );
    for my $m (@misses) {
        $m->[1]->();
        @log = ();
        $v = 2;
        is(scalar(@log), 2, "untrace with $m->[0] removes nothing");
    }
    Qv::Probe::var_untrace($interp, \$v, 'twice', 'some element');
    @log = ();
    $v = 3;
    is_deeply(\@log, [], 'one untrace removes both; the element name plays no part');
    is(refcnt($vref), $base, 'untrace gives back the references');

    Qv::Probe::var_trace($interp, \$v, 'elem', \@log, undef, 'part');
    Qv::Probe::var_untrace($interp, \$v, 'elem');
    is(umagic(\$v), 0, 'an element trace goes with a whole-variable untrace');
}

# ---- traces: the variable's life ----
{
    my $weak;
    {
        my $t = 'x';
        Qv::Probe::var_trace($interp, \$t, 'life', \@log);
        $weak = \$t;
        weaken($weak);
    }
    ok(defined $weak, 'a trace keeps its variable alive');
    @log = ();
    Qv::Probe::var_untrace($interp, $weak, 'life');
    ok(!defined $weak, 'untrace lets it go');
    is_deeply(\@log, [], 'destruction calls no trace');

    my @readonly = (['a constant', \'constant'], ['undef itself', \undef]);
    for my $c (@readonly) {
        is_deeply([Qv::Probe::var_trace($interp, $c->[1], 'ro', \@log)], [1, 'Cannot trace readonly variable'],
                  "tracing $c->[0] is refused");
    }
}

# ---- traces next to other magic ----
{
    package Probe::Tied;
    sub TIESCALAR { my ($class, $log) = @_; return bless {log => $log, value => undef}, $class }
    sub FETCH { $_[0]{value} }
    sub STORE { push @{$_[0]{log}}, "STORE:$_[1]"; $_[0]{value} = $_[1] }
}
{
    my $t;
    tie $t, 'Probe::Tied', \@log;
    Qv::Probe::var_trace($interp, \$t, 'tied', \@log);
    @log = ();
    $t = 'v';
    is_deeply(\@log, [qw(STORE:v tied:0:v)], 'a tie stores before the trace is called');
    is($t, 'v', 'a traced tied variable reads through FETCH');
    Qv::Probe::var_untrace($interp, \$t, 'tied');
    untie $t;

    $Qv::lnk_traced = 1;
    Qv::Probe::var_link($interp, 'lnk_traced', 'int', 1);
    my @native;
    Qv::Probe::var_trace($interp, \$Qv::lnk_traced, 'linked', \@log, sub { push @native, Qv::Probe::native_int() });
    $Qv::lnk_traced = 6;
    is_deeply(\@native, [6], 'the link stores before the trace is called');
}

# ---- the fault: unlink frees the traces it strips ----
{
    my $base = refcnt(\$Qv::lnk_traced);
    Qv::Probe::var_unlink($interp, 'lnk_traced');
    is(refcnt(\$Qv::lnk_traced), $base - 1, 'unlink gives back the reference of the trace it strips');
    is(umagic(\$Qv::lnk_traced), 0, 'unlink strips link and trace');
    @log = ();
    $Qv::lnk_traced = 7;
    is_deeply(\@log, [], 'the stripped trace is not called');
    Qv::Probe::var_untrace($interp, \$Qv::lnk_traced, 'linked');
    is(refcnt(\$Qv::lnk_traced), $base - 1, 'a later untrace finds nothing to free twice');
}

# ---- traces removed while trace procedures run ----
{
    my $v = 0;
    my $vref = \$v; # the trace actions below hold this, not $v
    my $base = refcnt($vref);
    Qv::Probe::var_trace($interp, \$v, 'first', \@log, sub { Qv::Probe::var_untrace($interp, $vref, 'second') });
    Qv::Probe::var_trace($interp, \$v, 'second', \@log);
    Qv::Probe::var_trace($interp, \$v, 'third', \@log);
    @log = ();
    $v = 1;
    is_deeply(\@log, [qw(first:0:1 third:0:1)], 'a trace removed by an earlier one in the same assignment is not called');
    @log = ();
    $v = 2;
    is_deeply(\@log, [qw(first:0:2 third:0:2)], '... nor later');

    Qv::Probe::var_trace($interp, \$v, 'once', \@log, sub { Qv::Probe::var_untrace($interp, $vref, 'once') });
    @log = ();
    $v = 3;
    $v = 4;
    is_deeply(\@log, [qw(first:0:3 third:0:3 once:0:3 first:0:4 third:0:4)], 'a trace may remove itself');

    Qv::Probe::var_untrace($interp, \$v, $_) for qw(first third);
    is(umagic(\$v), 0, 'removed magic is swept once no trace procedure runs');
    is(refcnt($vref), $base, 'and every reference is given back');

    $Qv::lnk_inner = 0;
    Qv::Probe::var_link($interp, 'lnk_inner', 'int', 1);
    Qv::Probe::var_trace($interp, \$Qv::lnk_inner, 'unlinker', \@log, sub { Qv::Probe::var_unlink($interp, 'lnk_inner') });
    Qv::Probe::var_trace($interp, \$Qv::lnk_inner, 'after', \@log);
    @log = ();
    $Qv::lnk_inner = 5;
    is_deeply(\@log, ['unlinker:0:5'], 'unlink from inside a trace procedure stops the later traces');
    Qv::Probe::var_unlink($interp, 'lnk_inner');
    is(umagic(\$Qv::lnk_inner), 0, '... and its magic is swept by the next unlink');
}

# ---- traces: nesting, failures ----
{
    my ($x, $y) = (0, 0);
    Qv::Probe::var_trace($interp, \$x, 'x', \@log, sub { $y = 'from x' });
    Qv::Probe::var_trace($interp, \$y, 'y', \@log);
    @log = ();
    $x = 1;
    is_deeply(\@log, ['x:0:1', 'y:0:from x'], 'a trace procedure assigning another variable calls its traces');
    Qv::Probe::var_untrace($interp, \$x, 'x');
    Qv::Probe::var_untrace($interp, \$y, 'y');

    my $v = 0;
    Qv::Probe::var_trace($interp, \$v, 'dies', \@log, sub { die "inner death\n" });
    eval { $v = 1 };
    is($@, "inner death\n", 'a failure inside a trace procedure reaches the assignment');
    Qv::Probe::var_untrace($interp, \$v, 'dies');
    is(umagic(\$v), 0, '... and leaves untrace working at once');

    Qv::Probe::var_trace($interp, \$v, 'refuses', \@log, 'no thanks');
    my @warned;
    {
        local $SIG{__WARN__} = sub { push @warned, @_ };
        $v = 2;
    }
    is($v, 2, 'a message from a trace procedure leaves the assignment made');
    like($warned[0] // '', qr/^Zel_VarTraceProc returned 'no thanks'/, '... and warns with the message');
    Qv::Probe::var_untrace($interp, \$v, 'refuses');
}

# ---- resolving option values to variables ----
{
    my $s = 'abc';
    my (%h, @a);
    my $code = sub {};
    my @ok = (
        ['scalar reference, kind 24', \$s, 24, \$s],
        ['hash reference, kind 25', \%h, 25, \%h],
        ['array reference, kind 26', \@a, 26, \@a],
        ['hash reference, other kind', \%h, 99, \%h],
        ['plain name, kind 24', 'rv_made', 24, \$Qv::rv_made],
        ['qualified name, kind 24', 'main::rv_main', 24, \$main::rv_main],
        ['hash name, kind 25', 'rv_hash', 25, \%main::rv_hash],
        ['array name, kind 26', 'rv_array', 26, \@main::rv_array],
        ['qualified hash name', 'Qv::rv_qhash', 25, \%Qv::rv_qhash],
    );
    for my $c (@ok) {
        my ($name, $value, $kind, $want) = @$c;
        my ($status, $var, $result) = Qv::Probe::resolve_var($interp, $value, $kind);
        is($status, 0, "resolve: $name");
        is(refaddr($var), refaddr($want), "... gives the variable");
    }
    my $before = refcnt(\$s);
    Qv::Probe::resolve_var($interp, \$s, 24);
    is(refcnt(\$s), $before, 'the caller\'s reference is given back by LangVarRelease');

    my @fail = (
        ['array reference as hash', \@a, 25, qr/^ARRAY\(0x[0-9a-f]+\) is not a hash$/],
        ['scalar reference as array', \$s, 26, qr/^abc is not an array$/],
        ['hash reference as array', \%h, 26, qr/^HASH\(0x[0-9a-f]+\) is not an array$/],
        ['hash reference as scalar', \%h, 24, qr/^HASH\(0x[0-9a-f]+\) is not a scalar$/],
        ['array reference as scalar', \@a, 24, qr/^ARRAY\(0x[0-9a-f]+\) is not a scalar$/],
        ['code reference as scalar', $code, 24, qr/^CODE\(0x[0-9a-f]+\) is not a scalar$/],
        ['glob reference as scalar', \*STDERR, 24, qr/^GLOB\(0x[0-9a-f]+\) is not a scalar$/],
        ['a plain number', 42, 24, qr/^Not a reference 42$/],
        ['undef', undef, 24, qr/^Not a reference $/],
    );
    for my $c (@fail) {
        my ($name, $value, $kind, $message) = @$c;
        my ($status, $var, $result) = Qv::Probe::resolve_var($interp, $value, $kind);
        is($status, 1, "resolve refused: $name");
        ok(!defined $var, '... with no variable');
        like($result, $message, '... and its message');
    }

    my @warnings;
    local $SIG{__WARN__} = sub { push @warnings, @_ };
    my ($status, $var) = Qv::Probe::resolve_var($interp, \undef, 24);
    is($status, 0, 'a reference to undef is still used');
    ok(\undef == $var, '... as the variable');
    like($warnings[0] // '', qr/^variable is 'undef'/, '... with a warning');
    @warnings = ();
    Qv::Probe::resolve_var($interp, \my $unset, 24);
    is_deeply(\@warnings, [], 'an undefined variable of one\'s own is no warning');
}
{
    package Probe::Elsewhere;
    my ($status, $var) = Qv::Probe::resolve_var($interp, 'rv_pkg', 25);
    ::is(::refaddr($var), ::refaddr(\%main::rv_pkg), 'the caller\'s package does not qualify a name');
    ::ok(!exists $Probe::Elsewhere::{rv_pkg}, '... nor gets the variable');
}

# ---- package variables and the library directory ----
{
    is(refaddr(Qv::Probe::package_var('qv_library', 1)), refaddr(Qv::Probe::package_var('library', 1)),
       'qv_library and library name one variable');
    is(refaddr(Qv::Probe::package_var('library', 0)), refaddr(\$Qv::library), '... $Qv::library');
    ok(!defined Qv::Probe::package_var('never_made_pkg', 0), 'a missing variable is not created');
    ok(!exists $Qv::{never_made_pkg}, '... indeed');
    local $Qv::library = '/lib/qv';
    is(Qv::Probe::library_dir(), '/lib/qv', 'the library directory is $Qv::library');
    $Qv::library = 17;
    ok(!defined Qv::Probe::library_dir(), '... when it holds a string');
}

# ---- comparisons and references ----
{
    tie my $tied, 'Probe::Tied', [];
    $tied = 'zz';
    my @cmp = (
        ['undef and ""', undef, '', 0],
        ['equal texts', 'abc', 'abc', 0],
        ['a before b', 'a', 'b', -1],
        ['b after a', 'b', 'a', 1],
        ['texts, not numbers', 10, 9, -1],
        ['bytes are unsigned', "\xff", 'a', 1],
        ['a prefix sorts first', 'ab', 'abc', -1],
        ['a tied value is fetched', $tied, 'zz', 0],
    );
    for my $c (@cmp) {
        my ($name, $x, $y, $sign) = @$c;
        my $got = Qv::Probe::compare_values($x, $y);
        is($got <=> 0, $sign, "compare values: $name");
    }

    my $fetches = 0;
    {
        package Probe::Counting;
        sub TIESCALAR { bless [], shift }
        sub FETCH { $fetches++; 'counted' }
        sub STORE {}
    }
    tie my $counting, 'Probe::Counting';
    is(Qv::Probe::string_equals_value('abc', 'abc'), 1, 'string equals value');
    is(Qv::Probe::string_equals_value('abc', 'abd'), 0, 'string differs from value');
    is(Qv::Probe::string_equals_value('', undef), 1, 'undef equals ""');
    $fetches = 0;
    Qv::Probe::string_equals_value('counted', $counting);
    is($fetches, 0, 'string equals value runs no get-magic');

    my @names = (
        ['prefix with dash', '-displayof', '-disp', 5, 0],
        ['whole word without dash', '-displayof', 'displayof', 9, 0],
        ['whole word, length 0', '-displayof', '-displayof', 0, 0],
        ['one letter too many', '-displayof', '-displayofx', 11, 1],
        ['different letter', '-displayof', '-dx', 3, 1],
        ['a lone dash', '-displayof', '-', 1, 0],
        ['a lone dash, other option', '-x', '-', 1, 0],
    );
    for my $c (@names) {
        my ($name, $option, $word, $n, $differs) = @$c;
        my $got = Qv::Probe::option_name_compare($option, $word, $n);
        is($got != 0 ? 1 : 0, $differs, "option name compare: $name");
    }

    my $target = 'held';
    my $before = refcnt(\$target);
    my $ref = Qv::Probe::new_ref(\$target);
    is(refaddr($ref), refaddr(\$target), 'new ref refers to the value');
    is(refcnt(\$target), $before + 1, '... which gains one reference');
    undef $ref;
    is(refcnt(\$target), $before, '... given back with the reference');
}

# ---- the variable a widget option names ----
{
    my $main = Qv::Probe::main_window($interp, undef, 'widgetvars');
    my $win = Qv::Probe::create($interp, $main, '.w');
    my $widget = Qv::Probe::ev_widget($interp, $win, 'Test::W');
    my $path = Qv::Probe::info($win)->{path};
    my $own = Qv::Probe::widget_variable($interp, $win, $path, 1);
    ok($own == \$widget->{Value}, 'its own path name (the same string) names the element "Value"');
    ok(!defined $$own, 'created undefined');
    ok(Qv::Probe::widget_variable($interp, $win, 'other', 0) == \$widget->{other}, 'another name names its element');
    ok(Qv::Probe::widget_variable($interp, $win, $path, 0) == \$widget->{$path},
       'equal text in another string is an element name like any other');
    ok(Qv::Probe::widget_variable($interp, 0, 'qv_wvar', 0) == \$Qv::wvar, 'without a window: $Qv::<name>');
    my $bare = Qv::Probe::create($interp, $main, '.bare');
    is(${ Qv::Probe::widget_variable($interp, $bare, 'x', 0) }, '', 'a window without widget: a new ""');
}

done_testing();
