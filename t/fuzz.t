# Short fixed-seed runs of the random command fuzzer (tests/fuzz/fuzz.pl):
# a few thousand random calls with random arguments between event-loop
# turns, reaching every widget, item and image type, must leave the process
# alive.  On a failure the fuzzer's log names the last call; `fuzz.pl
# --replay` runs the log again.  Every kind of call and every type is in:
# a fault the run reaches is mended, not skipped.
use strict;
use warnings;
use File::Temp;
use FindBin;
use Test::More;

my @inc = map {"-I$_"} @INC;
for my $run (# seed, calls: runs that build trees of mapped widgets and
             # destroy parts of them from callbacks and bindings
             [1, 4000], [25, 2000]) {
    my ($seed, $calls) = @$run;
    my $log = File::Temp->new;
    my $err = File::Temp->new;
    my @command = ($^X, @inc, "$FindBin::Bin/../tests/fuzz/fuzz.pl", '--seed', $seed, '--calls', $calls,
                   '--log', $log->filename);
    open(my $out, '-|', join(' ', map { quotemeta } @command) . ' 2>' . quotemeta($err->filename)) or die $!;
    my $said = do { local $/; <$out> };
    close $out;
    my $status = $?;
    ok($status == 0 && $said =~ /^fuzz: $calls calls ran clean/m, "the fuzz run of seed $seed ends cleanly")
        or diag("status $status; $said; last calls:\n" . `tail -c 2000 $log`);
}

done_testing();
