# Many pending afters: running, cancelling and looking them up must cost
# about the same each however many wait, and keep their order and answers.
use strict;
use warnings;
use Test::More;
use FindBin;
use lib "$FindBin::Bin/lib";
use QvTest qw(drain);
use Time::HiRes qw(time);
use Qv;

my $N = 100_000;
my $DONT_WAIT = Qv::DONT_WAIT();

# Seconds the code takes.
sub timed {
    my ($code) = @_;
    my $t0 = time;
    $code->();
    return time - $t0;
}

# The callbacks are lists of one shared sub and an argument: Perl itself
# frees many closures over one variable in quadratic time.
my @cases = (
    # name, how to make one from the callback's words
    ['timers of one delay', sub { Qv::after(0, @_) }],
    ['idle afters',         sub { Qv::after('idle', @_) }],
);
for my $c (@cases) {
    my ($name, $make) = @$c;
    subtest "$N $name fired" => sub {
        drain();
        my @ran;
        my $note = sub { push @ran, $_[0] };
        $make->($note, $_) for 0 .. $N - 1;
        my $start = time;
        my $end = $start + 20;
        Qv::DoOneEvent($DONT_WAIT) while @ran < $N && time < $end;
        my $took = time - $start;
        is(scalar(@ran), $N, 'every one ran');
        is_deeply([grep { $ran[$_] != $_ } 0 .. $#ran], [], '... in the order they were made');
        cmp_ok($took, '<', 1, "... in well under a second ($took s)");
        is_deeply([Qv::after('info')], [], 'none left pending');
    };
    subtest "$N $name cancelled" => sub {
        drain();
        my $ran = 0;
        my $count = sub { $ran++ };
        my @ids = map { $make->($count, $_) } 1 .. $N;
        my @middle = @ids[$N / 2 .. $N / 2 + 2];
        is_deeply([(Qv::after('info', $middle[1]))[1]], [$name =~ /idle/ ? 'idle' : 'timer'], 'info finds one among many');
        # the oldest and newest go first, then the rest from the middle out
        my @order = (shift(@ids), pop(@ids));
        my $mid = int(@ids / 2);
        push @order, reverse(@ids[0 .. $mid - 1]), @ids[$mid .. $#ids];
        my $took = timed(sub { Qv::after('cancel', $_) for @order });
        cmp_ok($took, '<', 1, "cancelled in well under a second ($took s)");
        is_deeply([Qv::after('info')], [], 'none left pending');
        drain();
        is($ran, 0, 'none ran');
        eval { Qv::after('info', $middle[0]) };
        like($@, qr/^event "\Q$middle[0]\E" doesn't exist/, 'a cancelled id is unknown to info');
    };
}

subtest 'cancelling by id and by callback among many' => sub {
    drain();
    my @ran;
    my $cb = sub { push @ran, 'cb' };
    my $note = sub { push @ran, $_[0] };
    my @ids = map { Qv::after(0, $note, $_) } 1 .. 1000;
    my $byCb = Qv::after(0, $cb);
    my $last = Qv::after('idle', sub { push @ran, 'idle' });
    Qv::after('cancel', $cb);
    Qv::after('cancel', $ids[$_]) for grep { $_ % 2 } 0 .. $#ids;
    is_deeply([Qv::after('info')], [$last, reverse(@ids[grep { !($_ % 2) } 0 .. $#ids])], 'info lists the rest newest first');
    Qv::after('cancel', $byCb);
    drain();
    is_deeply(\@ran, [(map { $_ + 1 } grep { !($_ % 2) } 0 .. 999), 'idle'], 'the rest ran in their order');
    is(scalar(Qv::after('cancel', $ids[0])), undef, 'cancelling one that ran is no error');
};

subtest 'ids stay found while the pending ones move up' => sub {
    drain();
    my $cb = sub { };
    my @kept;
    my @gone;
    # rounds of making and cancelling most of them: the room of the gone
    # ones is taken back while others still wait
    for my $round (1 .. 5) {
        my @ids = map { Qv::after(10_000, $cb, $_) } 1 .. 100;
        for my $i (0 .. $#ids) {
            if ($i % 10) { Qv::after('cancel', $ids[$i]); push @gone, $ids[$i] }
            else { push @kept, $ids[$i] }
        }
        Qv::after('cancel', shift @kept) if $round == 3; # the oldest one, too
    }
    is_deeply([Qv::after('info')], [reverse @kept], 'info lists the kept ones newest first');
    is_deeply([grep { (Qv::after('info', $_))[1] ne 'timer' } @kept], [], 'each kept one is found by its id');
    is_deeply([grep { !defined eval { Qv::after('info', $_); 1 } } @gone], \@gone, 'no cancelled one is');
    Qv::after('cancel', $_) for @kept;
    is_deeply([Qv::after('info')], [], 'the kept ones cancelled by id');
};

done_testing();
