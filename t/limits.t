# Sizes and positions no window can have: the placer refuses NaN and
# infinities and keeps huge relative values from overflowing, and the
# window core and the Xlib emulation clamp what they are asked for to the
# 16-bit coordinate range, so that a script's numbers never end the process.
use strict;
use warnings;
use POSIX ();
use Test::More;
use FindBin;
use lib "$FindBin::Bin/lib";
use Qv;
use QvTest qw(drain geometry error_of ends_in_time fails_with);

# $code fails with exactly $text (less Perl's " at FILE line N.").
sub fails_with_text {
    my ($code, $text, $name) = @_;
    is(error_of($code), $text, $name);
}

my $main = Qv::MainWindow->new(-width => 300, -height => 200);
drain();

my $s = $main->Create('frame', '.s', -width => 10, -height => 10);
$s->place(-x => 5, -y => 6);
for my $bad (qw(nan -nan inf -inf 1e300)) {
    for my $option (qw(-relx -rely -relwidth -relheight)) {
        is(error_of(sub { $s->place($option => $bad) }), "'$bad' isn't a finite number",
           "place $option $bad is refused");
    }
}
drain();
is_deeply(geometry($s), [5, 6, 10, 10], 'and the slave stays where it was');

# slave option => x, y, width, height (the master is 300 x 200)
my @huge = (
    [[-relheight => 1e30], [5, 6, 10, 32767], 'a relative height of 1e30 gives the largest height'],
    [[-relheight => -1e30], [5, 6, 10, 1], 'a negative one the smallest'],
    [[-rely => 1e30, -relheight => ''], [5, 32767, 10, 10], 'a relative y of 1e30 the largest y'],
    [[-rely => -1e30], [5, -32768, 10, 10], 'and of -1e30 the smallest'],
    [[-rely => 0, -y => 2147483647], [5, 32767, 10, 10], 'an absolute y past the range'],
    [[-y => 6, -height => 2147483647, -anchor => 's'], [0, -32768, 10, 32767], 'a height past the range, anchored'],
);
for my $case (@huge) {
    my ($options, $want, $name) = @$case;
    $s->place(@$options);
    drain();
    is_deeply(geometry($s), $want, $name);
}
$s->destroy;

my $tall = $main->Create('frame', '.tall', -width => 10, -height => 2147483647, -borderwidth => 2);
$tall->place(-x => 0, -y => 0);
drain();
is_deeply(geometry($tall), [0, 0, 10, 32767], 'a frame asking for 2147483647 pixels gets the largest height');
my $top = $main->Create('toplevel', '.top', -width => 2147483647, -height => 20);
drain();
is($top->winfo('width'), 32767, 'and so does a toplevel');
$top->destroy;
$tall->destroy;
drain();
ok(1, 'the process lives on');

# Every distance option of the core widgets: what no int holds is refused
# where it is parsed, and what is past the coordinate range is clamped
# there, so that no size the widget adds up from them wraps.
# class, option, options of the widget, cget after 2**31-1 and after -2**31
my @distances = (
    (map { my $class = $_;
           (map { [$class, $_, [], 32767, -32768] } qw(-borderwidth -wraplength)),
           (map { [$class, $_, [], 32767, 0] } qw(-highlightthickness -padx -pady)),
           [$class, '-width', [], 2147483647, -2147483648], [$class, '-width', [-bitmap => 'error'], 2147483647, -2147483648],
       } qw(Label Button Checkbutton Radiobutton)),
    ['Button', '-borderwidth', [-default => 'active', -relief => 'raised'], 32767, -32768],
    (map { ['Message', $_, [], 32767, -32768] } qw(-borderwidth -pady -width)),
    ['Message', '-padx', [], 32767, undef], # (a negative one means the font's own)
    ['Message', '-highlightthickness', [], 32767, 0],
    (map { ['Frame', $_, [], 32767, -32768] } qw(-borderwidth -width -height)),
);
for my $case (@distances) {
    my ($class, $option, $options, $high, $low) = @$case;
    my $w = $main->$class(($class eq 'Frame' ? () : (-text => "two\nlines")), @$options);
    $w->place(-x => 0, -y => 0);
    drain();
    my ($w0, $h0) = ($w->ReqWidth, $w->ReqHeight);
    # (a text label's width counts characters: below)
    my $count = $option eq '-width' && $class !~ /^(Frame|Message)$/ && !@$options;
    for my $bad ($count ? () : (2**31, 1e308, 'nan')) {
        ok(defined error_of(sub { $w->configure($option => $bad) }), "$class @$options $option $bad is refused");
    }
    for my $pair ([2147483647, $high], [-2147483648, $low]) {
        my ($value, $want) = @$pair;
        $w->configure($option => $value);
        drain();
        is($w->cget($option), $want, "$class @$options $option $value is kept as $want") if defined $want;
        ok($w->ReqWidth >= ($value > 0 ? $w0 : 1) && $w->ReqHeight >= ($value > 0 ? $h0 : 1),
           "and the size it asks for does not wrap") or diag $w->ReqWidth . 'x' . $w->ReqHeight . " from ${w0}x$h0";
    }
    $w->destroy;
}
# A text label's width and height count characters and lines: nan is no
# count and is refused, the count kept.
for my $option (qw(-width -height)) {
    my $l = $main->Label(-text => 'x', $option => 3);
    fails_with(sub { $l->configure($option => 'nan') }, 'integer "nan" is out of range', "a label's $option nan");
    is($l->cget($option), 3, "... and $option stays");
    $l->destroy;
}
# A text label's width counts characters: a count past the int range is
# the largest, not a wrapped one.
for my $count (2**31, 2**32 + 5, 1e308, 2**63) {
    my $l = $main->Label(-text => 'x', -width => $count);
    drain();
    ok($l->ReqWidth > 32767, "a label $count characters wide asks for the most") or diag $l->ReqWidth;
    $l->destroy;
}

# The geometry managers: a distance past the coordinate range is clamped
# where it is parsed (pads are kept doubled, so a wrapped one would shrink
# the master), and an integer past the int range is refused or the nearest
# int, never a wrapped small one.
# name, set up (master, slave), what then answers, and the answer
my $huge = 2147483647;
my %of = map { my $i = $_; ($i => sub { my %h = @_; $h{$i} }) } qw(-padx -ipady -padleft -padbottom);
my @managers = (
    ['pack -padx', sub { $_[1]->pack(-padx => $huge) }, sub { $of{-padx}->($_[1]->pack('info')) }, 32767],
    ['pack -ipady', sub { $_[1]->pack(-ipady => $huge) }, sub { $of{-ipady}->($_[1]->pack('info')) }, 32767],
    ['grid -padx', sub { $_[1]->grid(-padx => $huge) }, sub { $of{-padx}->(Qv::grid('info', $_[1])) }, 32767],
    ['grid -ipady', sub { $_[1]->grid(-ipady => $huge) }, sub { $of{-ipady}->(Qv::grid('info', $_[1])) }, 32767],
    ['grid -minsize', sub { $_[1]->grid; Qv::grid('columnconfigure', $_[0], 0, -minsize => $huge) },
     sub { Qv::grid('columnconfigure', $_[0], 0, '-minsize') }, 32767],
    ['grid -pad', sub { $_[1]->grid; Qv::grid('rowconfigure', $_[0], 0, -pad => $huge) },
     sub { Qv::grid('rowconfigure', $_[0], 0, '-pad') }, 32767],
    ['grid -weight 2**40', sub { $_[1]->grid; Qv::grid('columnconfigure', $_[0], 0, -weight => 2**40) },
     sub { Qv::grid('columnconfigure', $_[0], 0, '-weight') }, $huge],
    ['form -padx', sub { $_[1]->form(-padx => $huge) }, sub { $of{-padleft}->($_[1]->form('info')) }, 32767],
    ['form -padbottom', sub { $_[1]->form(-padbottom => $huge) }, sub { $of{-padbottom}->($_[1]->form('info')) },
     32767],
);
for my $case (@managers) {
    my ($name, $setup, $answer, $want) = @$case;
    my $m = $main->Frame;
    $m->place(-x => 0, -y => 0);
    my $b = $m->Button(-text => 'x');
    $setup->($m, $b);
    drain();
    is($answer->($m, $b), $want, "$name $huge is kept as $want");
    ok($m->ReqWidth >= 32767 || $m->ReqHeight >= 32767, 'and the master asks for all of it')
        or diag $m->ReqWidth . 'x' . $m->ReqHeight unless $name =~ /weight/;
    $m->destroy;
}
{
    my $m = $main->Frame;
    my $b = $m->Button;
    $b->grid(-row => 1);
    fails_with_text(sub { $b->grid(-row => 2**32 + 5) }, 'bad grid value "4294967301": must be a non-negative integer',
                    'grid -row 2**32+5 is refused, not taken as row 5');
    fails_with_text(sub { $b->grid(-column => 1e308) }, 'bad column value "1e+308": must be a non-negative integer',
                    'and -column 1e308');
    fails_with_text(sub { Qv::grid('columnconfigure', $m, 2**32 + 3, -weight => 1) },
                    'grid columnconfigure: "4294967299" is out of range', 'a slot index 2**32+3 is out of range');
    is(Qv::grid('columnconfigure', $m, 3, '-weight'), 0, 'and slot 3 is left alone');
    my $menu = $main->Menu(-tearoff => 0);
    $menu->add('command', -label => $_) for qw(a b c);
    is($menu->index(2**32 + 1), 2, 'a menu index 2**32+1 is the last entry, not entry 1');
    $menu->destroy;
    $m->destroy;
}

# A request past the range is kept as made, while the geometry given is
# clamped: a manager that compares the master's request with what it asked
# for must not ask again for ever.  Run in a child that is stopped if it
# hangs.
my $ended = ends_in_time(sub {
    $main->configure(-highlightthickness => 2147483647);
    $main->Create('button', '.b')->grid;
    Qv::update($main);
});
ok($ended, 'a master asking for more than the range gets it once, and the loop goes on');

done_testing();
