# Qv::IO over pipes: reads that wait in the event loop (timers run
# meanwhile), offsets, lines, the end of the file, the descriptor's flags
# put back, objects told when a descriptor is ready, the messages, taint
# under -T, and descriptors that are not open (refused, or dropped alone
# when one is closed under its handler), handlers changed from inside their
# own IOready, handles closed or beyond the sets under a read, and a
# descriptor closed under the selecter whose number a new file takes.
use strict;
use warnings;
use Test::More;
use FindBin;
use lib "$FindBin::Bin/lib";
use QvTest qw(error_of fails_with);
use Fcntl qw(F_GETFL O_NONBLOCK);
use IO::Handle;
use POSIX ();
use Qv;
use Qv::IO;

sub pipe_pair { pipe(my $r, my $w) or die $!; $w->autoflush(1); return ($r, $w) }

is_deeply([Qv::IO::READABLE(), Qv::IO::WRITABLE(), Qv::IO::EXCEPTION()], [2, 4, 8], 'the masks');
fails_with(sub { &Qv::IO::READABLE(1) }, 'Usage: Qv::IO::READABLE()', 'the constants take nothing');
is_deeply([map { prototype("Qv::IO::$_") } qw(make_nonblock restore_mode read readline CreateFileHandler)],
          ['$$$', '$$', '$$$;$', '$', undef], 'prototypes');

subtest 'read' => sub {
    my ($r, $w) = pipe_pair();
    my $ticks = 0;
    Qv::after(20, sub { $ticks++; print $w 'abc' });
    my $buf;
    is(Qv::IO::read($r, $buf, 10), 3, 'three bytes of a pipe, however many were asked for');
    is($buf, 'abc', 'into the buffer');
    is($ticks, 1, 'the timer ran while the read waited');
    print $w 'def';
    is(Qv::IO::read($r, $buf, 10, length $buf), 3, 'at the end of the buffer ...');
    is($buf, 'abcdef', '... they are appended');
    print $w 'XY';
    Qv::IO::read($r, $buf, 2, -3);
    is($buf, 'abcXY', 'a negative offset counts from the end');
    print $w 'Z';
    Qv::IO::read($r, $buf, 1, 7);
    is($buf, "abcXY\0\0Z", 'an offset past the end leaves zeros between');
    is(fcntl($r, F_GETFL, 0) & O_NONBLOCK, 0, 'the descriptor is blocking again');
    close $w;
    is(Qv::IO::read($r, $buf, 10), undef, 'undef at the end of the file');
    fails_with(sub { Qv::IO::read($r, $buf, -1) }, 'Negative length', 'a negative length');
    fails_with(sub { Qv::IO::read($r, $buf, 1, -100) }, 'Offset outside string', 'an offset before the start');
    fails_with(sub { Qv::IO::read($w, $buf, 1) }, 'Cannot make non-blocking', 'a handle that cannot be read');
};

subtest 'readline' => sub {
    my ($r, $w) = pipe_pair();
    print $w "one\ntwo\nthr";
    my $line = Qv::IO::readline($r);
    is($line, "one\n", 'a line with its newline');
    is($line + 0, 1, '... which is also the number 1');
    is(Qv::IO::readline($r), "two\n", 'the next line: nothing read beyond a newline');
    Qv::after(20, sub { print $w "ee\n" });
    is(Qv::IO::readline($r), "three\n", 'a line that arrives in pieces');
    print $w 'partial';
    close $w;
    is(Qv::IO::readline($r), 'partial', 'a last line without newline is returned');
    is(Qv::IO::readline($r), undef, 'then undef');
};

subtest 'a handle closed by a callback while a read waits on it' => sub {
    my @cases = (
        ['read', sub { Qv::IO::read($_[0], my $buf, 10) }],
        ['readline', sub { Qv::IO::readline($_[0]) }],
    );
    for my $c (@cases) {
        my ($r, $w) = pipe_pair();
        Qv::after(10, sub { close $r });
        my @warnings;
        local $SIG{__WARN__} = sub { push @warnings, @_ };
        local $SIG{ALRM} = sub { die "the wait never ended\n" };
        alarm 10;
        my $result = eval { $c->[1]->($r) };
        alarm 0;
        is_deeply([$result, $@], [undef, ''], "$c->[0] ends with undef");
        is(scalar(grep { /closed without deleting handler/ } @warnings), 0, '... leaving no handler behind');
    }
};

subtest 'a callback changes the buffer while a read waits to fill it' => sub {
    # what the callback stores; what the buffer holds after 'abc' was read
    # at offset 3: the bytes go after the text the buffer then has
    my @cases = (
        ['undef', sub { undef ${ $_[0] } }, "\0\0\0abc"],
        ['a number', sub { ${ $_[0] } = 42 }, "42\0abc"],
        ['a reference', sub { ${ $_[0] } = [1] }, 'ARRabc'],
        ['a longer text', sub { ${ $_[0] } = 'L' x 1000 }, 'LLLabc'],
        ['an empty text', sub { ${ $_[0] } = '' }, "\0\0\0abc"],
    );
    for my $case (@cases) {
        my ($what, $change, $expected) = @$case;
        my ($r, $w) = pipe_pair();
        my $buf = 'xyz';
        Qv::after(10, sub { $change->(\$buf) });
        Qv::after(40, sub { print $w 'abc' });
        is(Qv::IO::read($r, $buf, 10, 3), 3, "$what: the bytes are counted");
        is($buf, $expected, "$what: and are in the buffer");
    }
};

subtest 'a callback lets go of the buffer while a read waits to fill it' => sub {
    # the buffer is an element of a container that the callback empties;
    # the read fills the scalar it was given, which no one holds then
    my @cases = (
        ['a deleted hash element', sub { my %h = (x => 'old'); (\%h, sub { delete $h{x} }) }],
        ['a spliced array element', sub { my @a = ('old'); (\@a, sub { splice @a, 0 }) }],
    );
    for my $case (@cases) {
        my ($what, $make) = @$case;
        my ($r, $w) = pipe_pair();
        my ($container, $drop) = $make->();
        Qv::after(10, sub { $drop->(); my @churn = map { 'z' x 64 } 1 .. 200 });
        Qv::after(40, sub { print $w 'abc' });
        my $n = Qv::IO::read($r, ref $container eq 'HASH' ? $container->{x} : $container->[0], 10);
        is($n, 3, "$what: the bytes are counted");
        ok(!(ref $container eq 'HASH' ? exists $container->{x} : @$container), "$what: the element stays gone");
    }
};

subtest 'a descriptor already non-blocking stays so' => sub {
    my ($r, $w) = pipe_pair();
    Qv::IO::make_nonblock($r, my $mode, my $newmode);
    is($newmode, $mode | O_NONBLOCK, 'make_nonblock gives both modes');
    print $w 'x';
    Qv::IO::read($r, my $buf, 1);
    ok(fcntl($r, F_GETFL, 0) & O_NONBLOCK, 'still non-blocking after a read');
    is(Qv::IO::restore_mode($r, $mode), 0, 'restore_mode puts the old mode back');
    is(fcntl($r, F_GETFL, 0) & O_NONBLOCK, 0, 'blocking again');
};

subtest 'objects told when a descriptor is ready' => sub {
    package Reader { sub new { bless { seen => [] }, shift } sub IOready { push @{ $_[0]{seen} }, $_[1] } }
    my ($r, $w) = pipe_pair();
    my $reader = Reader->new;
    Qv::IO::CreateFileHandler(fileno $r, Qv::IO::READABLE(), $reader);
    print $w 'x';
    Qv::DoOneEvent(Qv::DONT_WAIT()) for 1 .. 3;
    ok(@{ $reader->{seen} } >= 1, 'IOready was called');
    is($reader->{seen}[0], 2, 'with the readable mask');
    Qv::IO::DeleteFileHandler(fileno $r);
    @{ $reader->{seen} } = ();
    Qv::DoOneEvent(Qv::DONT_WAIT()) for 1 .. 3;
    is_deeply($reader->{seen}, [], 'not after DeleteFileHandler');

    Qv::IO::CreateFileHandler(fileno $r, Qv::IO::READABLE(), Reader->new);
    is(error_of(sub { Qv::DoOneEvent(Qv::DONT_WAIT()) for 1 .. 3 }), undef,
       'a handler whose object is gone ends itself quietly');
};

subtest 'handlers changed from inside their own IOready' => sub {
    package Acting {
        our %calls;
        sub new { bless { name => $_[1], act => $_[2] }, $_[0] }
        sub IOready { $calls{ $_[0]{name} }++; $_[0]{act}->() }
    }
    my ($r, $w) = pipe_pair();
    my $fd = fileno $r;
    print $w 'x';    # stays unread: the descriptor is readable all along
    my ($second, $held);
    my @cases = (   # what IOready does, and the calls of the first and the second object in five turns
        ['deletes its handler', sub { Qv::IO::DeleteFileHandler($fd) }, 1, 0],
        ['hands the descriptor to another object', sub { Qv::IO::CreateFileHandler($fd, Qv::IO::READABLE(), $second) },
         1, 1],
        ['lets go of its object', sub { undef $held }, 1, 0],
    );
    for my $c (@cases) {
        %Acting::calls = ();
        $second = Acting->new('second', sub { Qv::IO::DeleteFileHandler($fd) });
        $held = Acting->new('first', $c->[1]);
        Qv::IO::CreateFileHandler($fd, Qv::IO::READABLE(), $held);
        is(error_of(sub { Qv::DoOneEvent(Qv::DONT_WAIT()) for 1 .. 5 }), undef, "IOready $c->[0]: no error");
        Qv::IO::DeleteFileHandler($fd);
        is_deeply([map { $Acting::calls{$_} // 0 } 'first', 'second'], [@$c[2, 3]], '... and the calls it leads to');
    }
};

subtest 'what is read is tainted under -T' => sub {
    # a taint-checking child: -T ignores PERL5LIB, so the build's folders go on its command line
    my @inc = map { ('-I', $_) } grep { !ref } @INC;
    my $script = <<'PERL';
use Qv; use Qv::IO; use Scalar::Util qw(tainted);
pipe(my $r, my $w) or die; syswrite $w, "abc\nline\n";
my $buf = ''; Qv::IO::read($r, $buf, 4);
my $line = Qv::IO::readline($r);
print tainted($buf) ? 1 : 0, tainted($line) ? 1 : 0, " $buf$line";
PERL
    local $ENV{PATH} = '/usr/bin:/bin';
    open(my $child, '-|', $^X, '-T', @inc, '-e', $script) or die $!;
    my $out = do { local $/; <$child> };
    close $child;
    is($out, "11 abc\nline\n", 'read and readline give tainted values');
};

subtest 'descriptors that are not open' => sub {
    my $main = Qv::MainWindow->new;    # from here on the loop waits through the window system's selecter
    $main->update;
    my ($closedR, $closedW) = pipe_pair();
    my $number = fileno $closedR;
    close $closedR;
    close $closedW;
    fails_with(sub { Qv::IO::CreateFileHandler($number, Qv::IO::READABLE(), Reader->new) },
               "descriptor $number is not open", 'CreateFileHandler refuses a closed descriptor');
    fails_with(sub { Qv::IO::CreateFileHandler(300, Qv::IO::READABLE(), Reader->new) },
               'descriptor 300 is outside 0..255', '... and one beyond the sets');
    fails_with(sub { Qv::IO::CreateFileHandler(2**32 + 3, Qv::IO::READABLE(), Reader->new) },
               'descriptor 4294967299 is outside 0..255', '... also where an int would wrap to an open one');
    my ($low, $lowW) = pipe_pair();
    POSIX::dup2(fileno $low, 300) or die $!;
    open(my $high, '<&=', 300) or die $!;
    print $lowW "x\n";
    for my $read (['read', sub { Qv::IO::read($high, my $buf, 1) }], ['readline', sub { Qv::IO::readline($high) }]) {
        fails_with($read->[1], 'descriptor 300 is outside 0..255', "$read->[0] of a handle beyond the sets");
    }
    close $high;

    my ($r, $w) = pipe_pair();
    print $w "first\n";
    is(Qv::IO::readline($r), "first\n", 'a read starts the watching');
    my ($lost, $lostW) = pipe_pair();
    my $reader = Reader->new;
    my $fd = fileno $lost;
    Qv::IO::CreateFileHandler($fd, Qv::IO::READABLE(), $reader);
    close $lost;    # the handler stays behind its closed descriptor
    my @warnings;
    local $SIG{__WARN__} = sub { push @warnings, @_ };
    local $SIG{ALRM} = sub { die "the wait never ended\n" };
    alarm 10;
    print $w "second\n";
    is(Qv::IO::readline($r), "second\n", 'a ready pipe is read after a select that failed');
    alarm 0;
    like(join('', @warnings), qr/^File \($fd\) closed without deleting handler/, 'the bad handler is dropped, warned');
    print $w "third\n";
    is(Qv::IO::readline($r), "third\n", 'and the other descriptors stay watched');
    $main->destroy;
};

subtest 'a descriptor closed under the selecter and opened again as another file' => sub {
    # The selecter still blocks on the closed pipe when the new one takes its
    # number with the same masks; it must be woken to watch the new file.
    # The race is lost in about a third of the runs, so the script runs often,
    # each in a child that an alarm ends if the new pipe's line never comes.
    my $script = <<'PERL';
alarm 5;
use Qv; use Qv::IO; my $mw = Qv::MainWindow->new;
{ pipe(my $r, my $w); Qv::after($mw, 20, sub { close $r }); my $b; Qv::IO::read($r, $b, 10); close $w }
pipe(my $r, my $w); Qv::after($mw, 40, sub { syswrite $w, "line\n" }); print Qv::IO::readline($r);
PERL
    my @inc = map { ('-I', $_) } grep { !ref } @INC;
    my ($runs, $seen) = (15, 0);
    for (1 .. $runs) {
        open(my $child, '-|', $^X, @inc, '-e', $script) or die $!;
        my $out = do { local $/; <$child> };
        close $child;
        last unless defined $out && $out eq "line\n" && $? == 0;
        $seen++;
    }
    is($seen, $runs, 'every run reads the line of the new pipe');
};

done_testing();
