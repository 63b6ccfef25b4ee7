# The failed-configure matrix: for every widget type and every item type
# (canvas items, images), each option set to a good value followed by an
# option given a value it refuses, in one configure call; then a redisplay,
# every option read back, the widget's subcommands and its destruction.
# Whatever the configure left, nothing that follows may read freed or stale
# state (the sanitizer build reports any such read) or run past its time.
use strict;
use warnings;
use List::Util qw(max);
use Test::More;
use FindBin;
use lib "$FindBin::Bin/lib";
use Qv;
use QvTest qw(drain);
use QvMatrix qw(known_failure widget_types widget_options item_hosts item_options walk_methods bounded new_main
                destroy_quietly BAD_VALUE);

my $main = new_main();
drain();
my $n = 0;

# The cases of a list of options: each option with a good value first once,
# each refusing option second once, paired in turn.
sub pairs_of {
    my @good = grep { defined $_->[3] } @_;
    my @bad = grep { defined $_->[4] } @_;
    return () unless @good && @bad;
    return map {
        my ($a, $b) = ($good[$_ % @good], $bad[$_ % @bad]);
        $b = $bad[($_ + 1) % @bad] if $a->[0] eq $b->[0];
        [$a, $b]
    } 0 .. max(scalar @good, scalar @bad) - 1;
}

# Runs the cases of one widget or item; returns how many ran and how many
# the known-failures table left out.
sub run_cases {
    my ($name, $pairs, $case) = @_;
    my ($ran, $known) = (0, 0);
    for my $i (0 .. $#$pairs) {
        my ($a, $b) = @{ $pairs->[$i] };
        my $title = "configure($a->[0] $a->[3], $b->[0] " . BAD_VALUE . ')';
        if (known_failure($name, $title)) {
            $known++;
            next;
        }
        bounded(20, "$name $title", sub { $case->($a, $b, $i) });
        $ran++;
    }
    return ($ran, $known);
}

for my $type (widget_types()) {
    my @options = widget_options($main, $type);
    my @pairs = pairs_of(@options);
    my ($ran, $known) = run_cases($type, \@pairs, sub {
        my ($a, $b, $i) = @_;
        my $w = $main->Create($type, '.mx' . $n++);
        eval { $w->pack };
        drain();
        eval { $w->configure($a->[0] => $a->[3], $b->[0] => BAD_VALUE) };
        drain();
        eval { $w->cget($_->[0]) } for @options;
        eval { my @all = $w->configure };
        walk_methods($w, $i, $i == 0);
        drain();
        destroy_quietly($w);
        drain();
    });
    ok($ran + $known == @pairs, "$type: $ran failed configures left it whole" . ($known ? " ($known known to fail)" : ''));
}

for my $host (item_hosts($main)) {
    for my $type (@{ $host->{types} }) {
        my $name = "$host->{name} $type";
        my @options = eval { item_options($main, $host, $type) };
        my @pairs = pairs_of(@options);
        my $h = $host->{host}->($main, '.mxhost' . $n++);
        eval { $h->pack };
        my ($ran, $known) = run_cases($name, \@pairs, sub {
            my ($a, $b, $i) = @_;
            my $item = $host->{make}->($h, $type);
            drain();
            eval { $host->{configure}->($h, $item, $a->[0] => $a->[3], $b->[0] => BAD_VALUE) };
            drain();
            eval { my @all = @{ $host->{specs}->($h, $item) } };
            $host->{walk}->($h, $item, $i);
            drain();
            eval { $host->{delete}->($h, $item) };
            drain();
        });
        destroy_quietly($h);
        drain();
        ok($ran + $known == @pairs, "$name: $ran failed configures left it whole" . ($known ? " ($known known to fail)" : ''));
    }
}

done_testing();
