# Command dispatch as a script sees it, through the probe commands of the
# test-only extension: argument order, results by context, errors, break,
# error information, and calls on deleted or foreign values.
use strict;
use warnings;
use Test::More;
use Qv;
use Qv::Probe;

my $interp = Qv::Probe::new_interp();
my $obj = Qv::Probe::new_object($interp, 'thing');
my $w = Qv::Probe::new_widget($interp, '.w');

# What each call hands the command procedure (the probe echoes its vector).
my @orders = (
    ['object command: word first', sub { $obj->probecmd('echo', 'a', 'b c') }, [qw(probecmd echo a), 'b c']],
    ['method: object first, method second', sub { $obj->echo('x') }, [qw(thing echo x)]],
    ['widget method', sub { $w->echo(1, 2) }, [qw(.w echo 1 2)]],
    ['window command, subcommand and value', sub { $w->probewin('title', 'Hi') }, [qw(probewin title .w Hi)]],
    ['window command behind the options', sub { $w->probewin('set', '-global') }, [qw(probewin set -global .w)]],
    ['window command, one word', sub { $w->probewin('width') }, [qw(probewin width .w)]],
    ['window command, object later', sub { Qv::probewin('exists', $w) }, [qw(probewin exists .w)]],
);
for my $c (@orders) {
    my ($name, $call, $want) = @$c;
    is_deeply([$call->()], $want, $name);
}

# Results by context.
is(scalar($obj->none), undef, 'no results: undef in scalar context');
is_deeply([$obj->none], [], 'no results: empty list in list context');
my @many = $obj->many;
is(scalar(@many), 300, 'results beyond the argument slots grow the stack');
is($many[299], 299, '... in order');
is(scalar($obj->many), 299, 'several results in scalar context: the last');

my @grown = $obj->probecmd('grow', sub { (1) x 200_000 }, 'after');
is_deeply([@grown[0, 1, 3]], [qw(probecmd grow after)], 'the argument vector survives a callback that moves the stack');

# Taint: with -T a tainted argument is refused, naming its place.
{
    my @inc = (map({"-I$_"} @INC), $INC{'QvTest.pm'} ? '-MQvTest' : ());    # -T ignores PERL5OPT
    my $code = 'use Qv; use Qv::Probe; my $o = Qv::Probe::new_object(Qv::Probe::new_interp(), "t");'
             . ' my $t = $ENV{PATH}; eval { $o->probecmd("echo", $t) }; print $@';
    open my $fh, '-|', $^X, '-T', @inc, '-e', $code or die $!;
    my $out = do { local $/; <$fh> };
    like($out, qr/^Arg 2 to `probecmd' \(.*\) is tainted/, 'a tainted argument is refused, counted from the command word');
}

# Errors, break and continue.
eval { $obj->probecmd('fail', 'it broke', 'line one') };
like($@, qr/^it broke at /, 'a failing command dies with its result text');
is_deeply([Qv::Probe::error_info($interp)], ['line one', 'Qv callback for probecmd'],
          'error information ends with the command word');
eval { $obj->break };
is($@, "_QV_BREAK_\n", 'a break dies with the break text');
eval { $obj->continue };
like($@, qr/^ at \S+ line \d+\.\n\z/, 'continue is an error at the Perl boundary, its empty result the text');
like((Qv::Probe::error_info($interp))[-1], qr/^Qv callback for /, '... with the command line of an error');

# Values that are no objects, and deleted ones.
eval { Qv::probecmd('plain') };
like($@, qr/^Usage \$widget->probecmd\(\.\.\.\)\nplain is not a Qv object/, 'object command without object');
eval { Qv::Probe::Object::echo(bless {}, 'Qv::Probe::Object') };
like($@, qr/is not a Qv object/, 'method on a hash without record');
eval { Qv::probewin('width') };
like($@, qr/^width is not a Qv Window/, 'window command without window');
eval { Qv::Probe::new_object($interp, '_QV_RESULT_') };
like($@, qr/reserved/, 'an object may not take a reserved interpreter key');

my $before = Qv::Probe::delete_count();
Qv::Probe::clear_record($w);
is(Qv::Probe::delete_count(), $before + 1, 'clearing a record runs its delete procedure once');
Qv::Probe::clear_record($w);
is(Qv::Probe::delete_count(), $before + 1, '... and only once');
eval { $w->echo };
like($@, qr/^\.w has been deleted/, 'method on a cleared widget');
Qv::Probe::delete_object($obj);
eval { $obj->echo };
like($@, qr/^thing has been deleted/, 'method on a deleted object');

# Methods entered from Perl dispatch like the others.
my $o2 = Qv::Probe::new_object($interp, 'other');
Qv::EnterMethods('Qv::Probe::Object', __FILE__, 'greet');
is_deeply([$o2->greet('you')], [qw(other greet you)], 'Qv::EnterMethods makes method XSUBs');

# Creation commands return plain hashes; the Perl side gives them a class.
my $parent = Qv::Probe::new_widget($interp, '.p');
my $child = $parent->Create('probemake', '.p.c');
isa_ok($child, 'Qv::Probemake', 'a created widget');
isa_ok($child, 'Qv::Widget');
is_deeply([$child->probecmd('echo')], [qw(probecmd echo)], 'its methods reach the command XSUBs');

done_testing;
