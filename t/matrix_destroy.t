# The destroy-from-callback matrix: for every widget type, each callback
# option and the bindings <Map>, <Unmap>, <Configure>, <Expose>, <Destroy>
# and <FocusIn> are given a callback that destroys the widget, its parent
# or the main window; then the widget is shown, resized, focused, walked
# through its subcommands, given pointer and key input, hidden and
# destroyed.  Whatever the callback destroyed, the loop goes on (a main
# window destroyed is made again) and nothing reads a freed record.
use strict;
use warnings;
use Test::More;
use FindBin;
use lib "$FindBin::Bin/lib";
use Qv;
use QvTest qw(drain click_at);
use QvMatrix qw(known_failure widget_types widget_options walk_methods bounded new_main alive destroy_quietly);

my $probe = eval { require Qv::Probe; 1 };
my $main = new_main();
drain();
my $n = 0;
my @bindings = qw(<Map> <Unmap> <Configure> <Expose> <Destroy> <FocusIn>);
my @victims = qw(widget parent main);

# What runs the callbacks: each step only while the widget lives.
my @steps = (
    sub { drain() },
    sub { Qv::focus($_[0], '-force'); drain() },
    sub { $_[1]->configure(-width => 170, -height => 120); drain() },
    sub { walk_methods($_[0], $_[2], 1); drain() },
    sub { if ($probe) { click_at($_[0], 3, 3); Qv::Probe::pm_key(0, 97, 1, 1); drain() } },
    sub { $_[0]->packForget; drain(); $_[0]->pack; drain() },
    sub { $_[0]->destroy; drain() },
);

for my $type (widget_types()) {
    my @hooks = ((map { $_->[0] } grep { $_->[2] eq 'callback' } widget_options($main, $type)), @bindings);
    my ($ran, $known, $i) = (0, 0, 0);
    for my $hook (@hooks) {
        for my $victim (@victims) {
            my $case = "$hook destroys the $victim";
            if (known_failure($type, $case)) {
                $known++;
                next;
            }
            bounded(20, "$type $case", sub {
                my $parent = $main->Create('frame', '.mx' . $n++, -width => 150, -height => 100);
                $parent->pack;
                my $w = $parent->Create($type, $parent->PathName . '.w');
                eval { $w->pack };
                my $target = { widget => $w, parent => $parent, main => $main }->{$victim};
                my $destroyer = sub { destroy_quietly($target) };
                if ($hook =~ /^</) {
                    Qv::bind($w, $hook, $destroyer);
                } else {
                    $w->configure($hook => $destroyer);
                }
                for my $step (@steps) {
                    last unless alive($w);
                    eval { $step->($w, $parent, $i) };
                }
                destroy_quietly($parent);
                drain();
            });
            $main = new_main() unless alive($main);
            drain();
            $ran++;
            $i++;
        }
    }
    ok($ran + $known == 3 * @hooks, "$type: the loop went on after $ran callbacks destroyed a window"
       . ($known ? " ($known known to fail)" : ''));
}

done_testing();
