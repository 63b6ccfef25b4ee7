# The geometry managers' subcommands as widget methods: grid's master-first
# forms, pack's and place's slave forms.
use strict;
use warnings;
use Test::More;
use FindBin;
use lib "$FindBin::Bin/lib";
use QvTest qw(drain);
use Qv;

my $main = Qv::MainWindow->new;
my $f = $main->Frame(-width => 100, -height => 50);
$f->place(-x => 0, -y => 0);
my $a = $f->Frame(-width => 10, -height => 10);
$a->grid(-row => 1, -column => 2);
$f->gridColumnconfigure(2, -weight => 3);
is($f->gridColumnconfigure(2, '-weight'), 3, 'gridColumnconfigure sets and reads a column');
is_deeply([$f->gridSize], [3, 2], 'gridSize');
is_deeply([map { $_->PathName } $f->gridSlaves], ['.f.f'], 'gridSlaves');
is_deeply({ $a->gridInfo }->{-row}, 1, 'gridInfo of a slave');
$a->gridForget;
is_deeply([$f->gridSlaves], [], 'gridForget');
my $b = $f->Frame(-width => 5, -height => 5);
$b->pack;
is_deeply([map { $_->PathName } $f->packSlaves], ['.f.f2'], 'packSlaves');
$b->packForget;
is_deeply([$f->packSlaves], [], 'packForget');
is_deeply([map { $_->PathName } $main->placeSlaves], ['.f'], 'placeSlaves');
done_testing();
