# Memory that must not stay after its owner is gone: ten thousand trees (a
# toplevel with three placed frames and a binding, a cancelled after, a
# named font and a bitmap image created and deleted) leave the resident
# size flat, at most 16 bytes an iteration after the first thousand.
# Toplevels take their names from a thousand that repeat, since window
# names are interned for the life of the process; fonts and images take a
# new name every time.  Under the sanitizers (QV_SANITIZE set) freed memory
# is held in quarantine, so the trees run but the bound is not checked:
# the leak checker sees what stays there.
use strict;
use warnings;
use Test::More;
use FindBin;
use lib "$FindBin::Bin/lib";
use Qv;
use Qv::Bitmap;
use QvTest qw(drain);

my $COUNT = $ENV{QV_CHURN_COUNT} // 10000;
my $WARM = 1000;
my $BOUND = 16;

my $main = Qv::MainWindow->new(-width => 100, -height => 100);
drain();
my $xbm = "#define c_width 3\n#define c_height 2\nstatic char c_bits[] = { 1, 2 };\n";

sub resident { open(my $fh, '<', '/proc/self/statm') or die $!; (split ' ', <$fh>)[1] * 4096 }

sub tree {
    my ($i) = @_;
    my $path = '.t' . $i % 1000;
    my $top = $main->Create('toplevel', $path);
    $top->Create('frame', "$path.f$_", -width => 10, -height => 10)->place(-x => $_, -y => 2) for 1 .. 3;
    $top->bind('<Enter>', sub { });
    $main->after('cancel', $main->after(1000, sub { }));
    $main->font('create', "churn$i", -size => 9);
    $main->font('delete', "churn$i");
    my $image = bless $main->image('create', 'bitmap', "churn$i", -data => $xbm), 'Qv::Widget';
    Qv::image($image, 'delete');
    drain();
    $top->destroy;
    drain();
}

my $before;
for my $i (1 .. $COUNT) {
    tree($i);
    $before = resident() if $i == $WARM;
}
my $growth = (resident() - $before) / ($COUNT - $WARM);
SKIP: {
    skip 'resident size under the sanitizers', 1 if $ENV{QV_SANITIZE};
    cmp_ok($growth, '<=', $BOUND, "$COUNT trees: at most $BOUND bytes an iteration after the first $WARM")
        or diag("grew by $growth bytes an iteration");
    note("grew by $growth bytes an iteration");
}

done_testing();
