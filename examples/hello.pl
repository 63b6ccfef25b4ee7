#!/usr/bin/perl
# A first look at Qv: loads the core module and shows what this build can do
# so far: its published function tables, list texts, the event loop with
# timers and idle callbacks, and background errors.
use strict;
use warnings;
BEGIN { $SIG{__WARN__} = sub { warn @_ unless $_[0] =~ /slot \d+ is NULL/ } }
use Qv;

printf "Qv %s loaded\n", $Qv::VERSION;
for my $table (qw(QvVtab QvintVtab LangVtab QvglueVtab XlibVtab QvoptionVtab JuxVtab JuxintVtab JuximgxpmVtab)) {
    no strict 'refs';
    printf "  %-14s published at 0x%x\n", $table, ${"Qv::$table"};
}
printf "Default colours: %s on %s\n", Qv::BLACK(), Qv::NORMAL_BG();
my @words = Qv::SplitString('a {b c} d');
printf "The list text 'a {b c} d' splits into %d words: %s\n", scalar @words, join(' | ', @words);

# The event loop: two timers, an idle callback and a failing script.
my $start = Qv::timeofday();
my @log;
{
    no warnings 'redefine';
    *Qv::Error = sub { my (undef, $msg, @info) = @_; chomp $msg; push @log, "background error: $msg ($info[-1])" };
}
Qv::after(40, sub { push @log, sprintf 'timer of 40 ms ran after %.0f ms', 1000 * (Qv::timeofday() - $start) });
Qv::after(10, sub { push @log, sprintf 'timer of 10 ms ran after %.0f ms', 1000 * (Qv::timeofday() - $start) });
Qv::after('idle', sub { push @log, 'idle callback ran' });
Qv::after(20, sub { die "a script failed\n" });
Qv::DoOneEvent(0) while @log < 4;
print "$_\n" for @log;
