# The short fixed-seed run of the random command fuzzer (tests/fuzz/fuzz.pl):
# three thousand random calls with random arguments between event-loop
# turns, reaching every widget, item and image type, must leave the process
# alive.  On a failure the fuzzer's log names the last call; `fuzz.pl
# --replay` runs the log again.  Kinds of call and types stay out until the
# faults they reach are mended (each is a fault in the named place, not a
# behaviour):
#   bindtags       a "." tag naming no window, with a virtual event, makes the
#                  binding dispatcher panic ("Qv_BindEvent: missing command");
#   clipboard_get  SelectionGet -selection CLIPBOARD reads past the argument
#                  list and ends the process;
#   selection      a selection owner's lost-ownership callback destroying a
#                  window leaves Qv_OwnSelection with a freed record;
#   destroy_main   a callback destroying the main window of an application
#                  with a bitmap image: the image's delete reads the freed
#                  main window (QvDeleteAllImages);
#   event_destroy  a generated <Destroy> on a canvas frees the canvas while
#                  its window lives (CanvasEventProc);
#   form           the form manager taking a window whose <Unmap> binding
#                  destroys it (JuxFormParseAttachment reads the freed client);
#   photo          data of an empty photo steps back from NULL (PhotoExportBlock);
#   hlist          a callback option destroying the list: the geometry pass
#                  goes on with the freed record (HListRedrawWhenIdle).
use strict;
use warnings;
use File::Temp;
use FindBin;
use Test::More;

my @inc = map {"-I$_"} @INC;
my $log = File::Temp->new;
my $err = File::Temp->new;
my @command = ($^X, @inc, "$FindBin::Bin/../tests/fuzz/fuzz.pl", '--seed', 1, '--calls', 3000,
               '--skip', 'bindtags,clipboard_get,selection,destroy_main,event_destroy,form,photo,hlist',
               '--log', $log->filename);
open(my $out, '-|', join(' ', map { quotemeta } @command) . ' 2>' . quotemeta($err->filename)) or die $!;
my $said = do { local $/; <$out> };
close $out;
my $status = $?;
ok($status == 0 && $said =~ /^fuzz: 3000 calls ran clean/m, 'the fixed-seed fuzz run ends cleanly')
    or diag("status $status; $said; last calls:\n" . `tail -c 2000 $log`);

done_testing();
