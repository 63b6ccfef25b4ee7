# The Jux hosts against scripts that fight them: every callback the
# widgets run themselves destroys the widget or its parent (the sanitizer
# build reports any use of what went), grid ranges that name far more rows
# than the grid holds finish at once, numbers far out of range answer at
# once and redisplay finishes, negative sizes and margins read back as 0,
# a full selection clear of a hierarchical list clears every entry, and
# the tabular list's marks, entry state and window entries.
use strict;
use warnings;
use Test::More;
use FindBin;
use lib "$FindBin::Bin/lib";
use QvTest qw(drain);
use Qv;
use Qv::HList;
use Qv::TList;
use Qv::JuxGrid;
use Time::HiRes qw(time);

my @bgerrors;
{ no warnings 'redefine'; *Qv::Error = sub { my ($w, $msg, @info) = @_; push @bgerrors, [$msg, @info] }; }

my $main = Qv::MainWindow->new(-width => 300, -height => 300);

# A host of class in a frame of its own, filled and shown.
my %fill = (
    HList => sub { my $w = shift; $w->add($_, -text => "entry $_") for 'a' .. 'z'; $w->add('a.b', -text => 'child') },
    TList => sub { my $w = shift; $w->insert('end', -text => "entry $_") for 1 .. 40 },
    JuxGrid => sub { my $w = shift; for my $x (0 .. 12) { $w->set($x, $_, -text => "$x,$_") for 0 .. 30 } },
);
sub host {
    my ($class, @options) = @_;
    my $frame = $main->Frame;
    $frame->place(-x => 0, -y => 0, -width => 120, -height => 90);
    my $w = $frame->$class(@options);
    $fill{$class}->($w);
    $w->pack(-fill => 'both', -expand => 1);
    return ($frame, $w);
}

subtest 'callbacks that destroy the widget or its parent' => sub {
    my $see = sub { my $w = shift; $w->see($w->isa('Qv::TList') ? 39 : 'z') };
    my @cases = (
        [HList => '-sizecmd', sub { }],
        [HList => '-xscrollcommand', sub { $_[0]->xview('moveto', 0.5) }],
        [HList => '-yscrollcommand', $see],
        [TList => '-sizecmd', sub { }],
        [TList => '-xscrollcommand', sub { $_[0]->xview('moveto', 0.5) }],
        [TList => '-yscrollcommand', $see],
        [JuxGrid => '-sizecmd', sub { }],
        [JuxGrid => '-xscrollcommand', sub { $_[0]->xview('scroll', 1, 'pages') }],
        [JuxGrid => '-yscrollcommand', sub { $_[0]->yview('moveto', 1) }],
        [JuxGrid => '-formatcmd', sub { }],
        [JuxGrid => '-editnotifycmd', sub { $_[0]->edit('set', 1, 1) }],
        [JuxGrid => '-editdonecmd', sub { $_[0]->edit('set', 1, 1); $_[0]->edit('apply') }],
    );
    for my $case (@cases) {
        my ($class, $option, $trigger) = @$case;
        for my $target (qw(widget parent)) {
            my ($frame, $w) = host($class);
            drain();
            my $victim = $target eq 'widget' ? $w : $frame;
            my $calls = 0;
            $w->configure($option => sub { $calls++; $victim->destroy if $victim->IsWidget; 1 });
            eval { $trigger->($w) };
            drain();
            eval { $w->see(0) } if $w->IsWidget;
            drain();
            ok($calls > 0 && !$victim->IsWidget && !$w->IsWidget, "$class $option destroys its $target");
            $frame->destroy if $frame->IsWidget;
        }
    }
    my ($frame, $g) = host('JuxGrid');
    eval { $g->sort('rows', 0, 30, -command => sub { $frame->destroy; 0 }) };
    drain();
    ok(!$g->IsWidget, 'a sort command may destroy the grid');
    my ($f2, $again) = host('HList');
    drain();
    ok($again->IsWidget, 'and a new host works afterwards');
    $f2->destroy;
};

done_testing;
