#!perl -T
# A die that leaves event dispatch by a longjmp (here the taint check of a
# bound callback, which croaks before any eval begins) must not leave the
# dispatcher's records linked: the next destroy walks the handlers of the
# dispatch chain, later events run their bindings, and a binding whose run
# was abandoned still frees its callback when it is deleted.
use strict;
use warnings;
use Test::More;
use FindBin;
use lib ("$FindBin::Bin/lib" =~ /\A(.*)\z/s); # the test's own directory, trusted under -T
use QvTest qw(drain);
use Qv;

alarm 60; # the old fault could loop for ever over a dead frame

my $freed = 0;
sub Held::DESTROY { $freed++ }

my $main = Qv::MainWindow->new;
my $frame = $main->Create('frame', '.f', -width => 20, -height => 20);
Qv::place($frame, -x => 0, -y => 0);
drain();

my $ran = 0;
my $callback = [sub { $ran++ }, bless({}, 'Held')];
$frame->bind('<<Poke>>', $callback);
$frame->event('generate', '<<Poke>>');
is($ran, 1, 'the binding runs');

push @$callback, $ENV{PATH}; # a tainted argument: pushing the callback croaks
eval { $frame->event('generate', '<<Poke>>') };
like($@, qr/^Callback slot 2 tainted/, 'the taint croak reaches the script');
is($ran, 1, '... without running the callback');

my $other = $main->Create('frame', '.g', -width => 5, -height => 5);
Qv::place($other, -x => 30, -y => 0);
drain();
Qv::destroy($other);
pass('a destroy afterwards finds the dispatch chain intact');

my $later = 0;
$frame->bind('<<Again>>', sub { $later++ });
$frame->event('generate', '<<Again>>');
is($later, 1, 'later events run their bindings');

undef $callback;
$frame->bind('<<Poke>>', '');
is($freed, 1, 'the abandoned binding frees its callback once deleted');

done_testing();
