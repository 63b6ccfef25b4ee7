#!/usr/bin/perl
# A first look at Qv: loads the core module and shows what this build can do
# so far: its published function tables, list texts, the event loop with
# timers and idle callbacks, background errors, and a main window.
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

# A main window with a raised border and a coloured frame inside, both
# mapped at idle time: the placer puts the frame at a fixed spot and size,
# and the main window takes the size it asks for.  With QV_PM_SNAPSHOT set the
# window stays up to the end, so the picture of the screen written at exit
# shows it.
my $main = Qv::MainWindow->new(-background => '#4060a0', -relief => 'raised', -borderwidth => 4,
                               -width => 160, -height => 100);
my $inner = $main->Create('frame', '.inner', -background => '#f0c040', -width => 80, -height => 40);
$inner->place(-x => 20, -y => 20, -width => 120, -height => 60);
Qv::DoOneEvent(Qv::DONT_WAIT()) while Qv::DoOneEvent(Qv::DONT_WAIT());
printf "Main window of class %s: %s x %s pixels, background %s, with a frame of background %s\n",
    $main->cget('-class'), $main->cget('-width'), $main->cget('-height'), $main->cget('-background'),
    $inner->cget('-background');
printf "The frame is placed at (%d, %d), %d x %d pixels, %s\n", (map { $inner->winfo($_) } qw(x y width height)),
    $inner->winfo('ismapped') ? 'mapped' : 'not mapped';
$main->destroy if !$ENV{QV_PM_SNAPSHOT} && $main->can('destroy');
