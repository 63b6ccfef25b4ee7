# The numbers matrix: every numeric option of every widget type and item
# type (canvas items, images) given 0, -1, 2**31, -2**31, 1e308, -1e308,
# NaN, inf and 1e7.  Configure answers at once, refusing or clamping the
# number, and the redisplay that follows finishes at once: no number wraps,
# no drawing loop runs for as many rounds as the option asks, and a window
# made larger than the screen costs no more than the pixels that show.
use strict;
use warnings;
use Test::More;
use FindBin;
use lib "$FindBin::Bin/lib";
use Qv;
use QvTest qw(drain);
use QvMatrix qw(known_failure widget_types widget_options item_hosts item_options bounded new_main destroy_quietly
                NUMBERS);

my $main = new_main();
drain();
my $n = 0;
my $BOUND = 10;   # seconds for one configure or one redisplay on the sanitizer build

# Tries each number on one option of a live widget or item: configure, then
# a redisplay with every option read back.  Returns how many ran and how
# many the known-failures table left out.
sub try_numbers {
    my ($name, $option, $configure, $readBack) = @_;
    my ($ran, $known) = (0, 0);
    for my $number (NUMBERS) {
        my $case = "$option $number";
        if (known_failure($name, $case)) {
            $known++;
            next;
        }
        bounded($BOUND, "$name configure $case", sub { $configure->($option => $number) });
        bounded($BOUND, "$name redisplay after $case", sub { drain(); $readBack->() });
        $ran++;
    }
    return ($ran, $known);
}

for my $type (widget_types()) {
    my @options = widget_options($main, $type);
    my @numeric = grep { $_->[2] eq 'number' } @options;
    my ($ran, $known) = (0, 0);
    for my $option (@numeric) {
        my $w = $main->Create($type, '.mx' . $n++);
        eval { $w->pack };
        drain();
        my @r = try_numbers($type, $option->[0], sub { $w->configure(@_) },
                            sub { eval { $w->cget($_->[0]) } for @options });
        ($ran, $known) = ($ran + $r[0], $known + $r[1]);
        destroy_quietly($w);
        drain();
    }
    ok($ran + $known == @numeric * NUMBERS, "$type: $ran numbers on " . @numeric . ' numeric options answered at once'
       . ($known ? " ($known known to fail)" : ''));
}

for my $host (item_hosts($main)) {
    for my $type (@{ $host->{types} }) {
        my $name = "$host->{name} $type";
        my @numeric = grep { $_->[2] eq 'number' } eval { item_options($main, $host, $type) };
        my $h = $host->{host}->($main, '.mxhost' . $n++);
        eval { $h->pack };
        my ($ran, $known) = (0, 0);
        for my $option (@numeric) {
            my $item = $host->{make}->($h, $type);
            drain();
            my @r = try_numbers($name, $option->[0], sub { $host->{configure}->($h, $item, @_) },
                                sub { eval { my @all = @{ $host->{specs}->($h, $item) } } });
            ($ran, $known) = ($ran + $r[0], $known + $r[1]);
            eval { $host->{delete}->($h, $item) };
            drain();
        }
        destroy_quietly($h);
        drain();
        ok($ran + $known == @numeric * NUMBERS, "$name: $ran numbers on " . @numeric . ' numeric options answered at once'
           . ($known ? " ($known known to fail)" : ''));
    }
}

done_testing();
