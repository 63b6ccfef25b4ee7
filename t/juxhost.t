# What the three Jux hosts (the grid, the hierarchical and the tabular
# list) share through one skeleton, asked of each in one table: the focus
# ring follows the keyboard focus in and out, cget and configure read and
# write the host's own option table, and destroying the widget takes its
# command.
use strict;
use warnings;
use Test::More;
use FindBin;
use lib "$FindBin::Bin/lib";
use QvTest qw(drain pel);
use Qv;
use Qv::Probe;
use Qv::HList;
use Qv::TList;
use Qv::JuxGrid;

my $main = Qv::MainWindow->new(-width => 300, -height => 300);
my @hosts = (['HList', -indent => 12], ['TList', -orient => 'horizontal'], ['JuxGrid', -leftmargin => 3]);
my %ring = (-highlightthickness => 3, -highlightcolor => '#00ff00', -highlightbackground => '#0000ff',
            -borderwidth => 0);

for my $row (@hosts) {
    my ($class, $option, $value) = @$row;
    subtest $class => sub {
        my $w = $main->$class(%ring);
        $w->place(-x => 0, -y => 0, -width => 120, -height => 80);
        drain();
        is(sprintf('%06x', pel($w, 1, 1)), '0000ff', 'without the focus the ring is -highlightbackground');
        $w->focus;
        drain();
        is(sprintf('%06x', pel($w, 1, 1)), '00ff00', 'with it, -highlightcolor');
        $main->focus;
        drain();
        is(sprintf('%06x', pel($w, 1, 1)), '0000ff', 'and back when the focus leaves');
        $w->configure($option => $value);
        is($w->cget($option), $value, "configure and cget of $option");
        is(($w->configure($option))[4], $value, 'configure of one option describes it');
        $w->destroy;
        drain();
        ok(!$w->IsWidget, 'destroying the widget takes its command');
    };
}

done_testing();
