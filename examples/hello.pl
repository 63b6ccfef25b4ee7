#!/usr/bin/perl
# A first look at Qv: loads the core module and shows what this build can do
# so far.
use strict;
use warnings;
use Qv;

printf "Qv %s loaded\n", $Qv::VERSION;
for my $table (qw(QvVtab QvintVtab LangVtab QvglueVtab XlibVtab QvoptionVtab JuxVtab JuxintVtab JuximgxpmVtab)) {
    no strict 'refs';
    printf "  %-14s published at 0x%x\n", $table, ${"Qv::$table"};
}
printf "Default colours: %s on %s\n", Qv::BLACK(), Qv::NORMAL_BG();
my @words = Qv::SplitString('a {b c} d');
printf "A list splits into %d words: %s\n", scalar @words, join(' | ', @words);
printf "Time of day: %.3f\n", Qv::timeofday();
