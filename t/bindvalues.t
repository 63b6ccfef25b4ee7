# The values a bound callback is handed: its widget as the first argument,
# $Qv::widget and $Qv::event during the call, and their old values after
# it.  The same scalars serve call after call, so each case checks what a
# callback may do to them: nest another binding's call inside its own,
# keep references to them, assign to them, or destroy its widget.
use strict;
use warnings;
use Test::More;
use FindBin;
use lib "$FindBin::Bin/lib";
use QvTest qw(drain frame_toplevel);
use Scalar::Util qw(weaken refaddr);
use Qv;
use Qv::Probe;

sub op { Qv::Probe::win_op(@_) }

my $interp = Qv::Probe::new_interp();
my $main = Qv::Probe::main_window($interp, undef, 'bindvalues');
my $win = Qv::Probe::create($interp, $main, '.w');
my $other = Qv::Probe::create($interp, $main, '.v');
op($win, 'moveresize', 10, 20, 40, 30);
op($other, 'moveresize', 60, 20, 40, 30);
frame_toplevel($main, 100, 50, 200, 150);
op($_, 'map') for $win, $other;
my $w = Qv::Probe::ev_widget($interp, $win, 'Test::V');
my $v = Qv::Probe::ev_widget($interp, $other, 'Test::V');
drain();

sub gen { my ($widget, $event) = @_; Qv::event($widget, 'generate', $event) }
# What a callback saw: its first argument, the two variables, and the
# event's x (to tell events apart).
sub seen { [refaddr($_[0]), refaddr($Qv::widget), $Qv::event->Info('x')] }

subtest 'nested calls keep their own values' => sub {
    my (@outer, @inner);
    Qv::bind($v, '<Button-1>', sub { @inner = @{ seen(@_) } });
    Qv::bind($w, '<Button-1>', sub {
        my $before = seen(@_);
        Qv::event($v, 'generate', '<Button-1>', -x => 7);
        @outer = (@$before, @{ seen(@_) });
    });
    Qv::event($w, 'generate', '<Button-1>', -x => 3);
    is_deeply(\@inner, [refaddr($v), refaddr($v), 7], 'the inner call sees its widget and event');
    is_deeply(\@outer, [(refaddr($w), refaddr($w), 3) x 2], 'the outer call sees its own before and after the inner one');
    ok(!defined $Qv::widget && !defined $Qv::event, 'both variables are back to undef');
    Qv::bind($_, '<Button-1>', '') for $w, $v;
};

subtest 'what a callback keeps stays as it was' => sub {
    # each case keeps a reference to one of the values the call was handed
    my @cases = (
        ['the first argument', sub { \$_[0] }],
        ['$Qv::widget', sub { \$Qv::widget }],
        ['$Qv::event', sub { \$Qv::event }],
    );
    for my $case (@cases) {
        my ($name, $keep) = @$case;
        my $kept;
        Qv::bind($w, '<<Keep>>', sub { $kept = $keep->(@_) });
        gen($w, '<<Keep>>');
        my $value = $$kept;
        Qv::bind($w, '<<Keep>>', sub { });
        gen($v, '<Button-1>');
        gen($w, '<<Keep>>');
        is(refaddr($$kept), refaddr($value), "$name: a later call leaves the kept value alone");
        my $seen;
        Qv::bind($w, '<<Keep>>', sub { $seen = seen(@_) });
        gen($w, '<<Keep>>');
        is_deeply([@$seen[0, 1]], [refaddr($w), refaddr($w)], "$name: a later call gets the widget");
    }
    Qv::bind($w, '<<Keep>>', '');
};

subtest 'what a callback assigns is gone at the next call' => sub {
    my @cases = (
        ['the first argument', sub { $_[0] = 'changed' }],
        ['$Qv::widget', sub { $Qv::widget = 'changed' }],
        ['$Qv::event', sub { $Qv::event = 'changed' }],
        ['the first argument, tied', sub { tie $_[0], 'Test::Tied' }],
    );
    for my $case (@cases) {
        my ($name, $change) = @$case;
        Qv::bind($w, '<<Change>>', $change);
        gen($w, '<<Change>>');
        my $seen;
        Qv::bind($w, '<<Change>>', sub { $seen = [@{ seen(@_) }, ref $Qv::event] });
        gen($w, '<<Change>>');
        is_deeply($seen, [refaddr($w), refaddr($w), 0, 'XEvent'], "$name: the next call is handed the widget and event");
        ok(!defined $Qv::widget && !defined $Qv::event, "$name: the variables are back to undef");
    }
    Qv::bind($w, '<<Change>>', '');
};

subtest 'the call is made in scalar context' => sub {
    my $context;
    Qv::bind($w, '<<Context>>', sub { $context = wantarray });
    gen($w, '<<Context>>');
    ok(defined $context && !$context, 'wantarray is defined and false');
    Qv::bind($w, '<<Context>>', '');
};

subtest 'a widget destroyed by its callback is not kept alive' => sub {
    my $mw = Qv::MainWindow->new(-width => 100, -height => 100);
    drain();
    # each case destroys the widget in its own binding, after handing the
    # call's values to a nested call or not
    my @cases = (
        ['alone', sub { $_[0]->destroy }],
        ['after a nested call', sub { Qv::event($mw, 'generate', '<<Nested>>'); $_[0]->destroy }],
    );
    Qv::bind($mw, '<<Nested>>', sub { });
    for my $case (@cases) {
        my ($name, $action) = @$case;
        my $frame = $mw->Frame(-width => 20, -height => 20);
        $frame->pack;
        drain();
        my $ran = 0;
        Qv::bind($frame, '<<End>>', sub { $ran++; $action->(@_) });
        my $weak = $frame;
        weaken($weak);
        undef $frame;
        Qv::event($weak, 'generate', '<<End>>');
        drain();
        is($ran, 1, "$name: the binding ran");
        ok(!defined $weak, "$name: the widget hash is freed once the call is over");
    }
    $mw->destroy;
};

done_testing();

package Test::V;
our @ISA = ('Qv::Widget');

package Test::Tied;
sub TIESCALAR { my $v = 'tied'; bless \$v }
sub FETCH { ${ $_[0] } }
sub STORE { ${ $_[0] } = $_[1] }
