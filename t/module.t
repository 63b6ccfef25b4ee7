# The plain XSUBs of package Qv: exit, time, handles, taint queries and the
# start-up entries of the Perl-level library.
use strict;
use warnings;
use Test::More;
use Qv;
use Qv::Probe;

my @inc = map {"-I$_"} @INC;

# Exit status of a child perl running code with the build loaded.
sub child_status {
    my ($code) = @_;
    system($^X, @inc, '-e', "use Qv; $code");
    return $? >> 8;
}

is(child_status('Qv::Exit()'), 0, 'Qv::Exit without a status exits 0');
is(child_status('Qv::Exit(7)'), 7, 'Qv::Exit with a status');
is(child_status('Qv::after(10_000, sub {}); Qv::Exit(3)'), 3, 'pending timers do not hold an exit');
eval { Qv::Exit(1, 2) };
like($@, qr/^Usage: Qv::Exit\(status = 0\)/, 'Qv::Exit takes one status at most');

my $t = Qv::timeofday();
cmp_ok(abs($t - time), '<', 2, 'timeofday is the wall clock in seconds');
isnt(int($t), $t, '... with a fraction') or diag $t;

is(Qv::GetFILE(\*STDOUT, 1), 1, 'GetFILE: standard output for writing');
is(Qv::GetFILE(\*STDIN, 0), 0, 'GetFILE: standard input for reading');
open my $in, '<', $0 or die $!;
is(Qv::GetFILE($in, 1), -1, 'GetFILE: a read handle has no output stream');

is(Qv::tainting(), 0, 'no taint checks here');
is(Qv::tainted('plain'), 0, 'a plain value is not tainted');
is(Qv::tainted(), 0, 'nor is the current statement');
is(Qv::NeedPreload(), 0, 'NeedPreload');
is_deeply([Qv::Preload('anything')], [], 'Preload does nothing');
is_deeply([Qv::Xrm->import('-extra', 'words')], [], 'Qv::Xrm::import: nothing to import on this platform');
eval { Qv::Xrm::import() };
like($@, qr/^Usage: Qv::Xrm::import\(class,\.\.\.\)/, '... but it needs the class');

my $interp = Qv::Probe::new_interp();
my $obj = Qv::Probe::new_object($interp, 'errs');
Qv::AddErrorInfo($obj, '   indented line');
is_deeply([Qv::Probe::error_info($interp)], ['indented line'], 'AddErrorInfo drops leading blanks');
Qv::AddErrorInfo($obj, '   ');
is(scalar(my @l = Qv::Probe::error_info($interp)), 1, 'a blank line adds nothing');
Qv::ClearErrorInfo($obj);
is_deeply([Qv::Probe::error_info($interp)], [], 'ClearErrorInfo');
eval { Qv::AddErrorInfo('plain', 'x') };
like($@, qr/^plain is not a Qv object/, 'an interp argument must be a toolkit object');

done_testing;
