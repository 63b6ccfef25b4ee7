# What the three Jux hosts (the grid, the hierarchical and the tabular
# list) share through one skeleton, asked of each in one table: the focus
# ring follows the keyboard focus in and out, cget and configure read and
# write the host's own option table, and destroying the widget takes its
# command; changes and exposures asked for together are served by one
# layout and one redraw, an exposure redraws without laying out again, a
# change made while the window is unmapped shows once it is mapped, a new
# window size lays the entries out again, a configure that fails part-way
# draws with the options it set, a callback that a layout or redraw runs
# may destroy the widget (the sanitizer build reports any use of what
# went), and when two checks of a configure fail the message is the one
# each host has always given.
use strict;
use warnings;
use Test::More;
use FindBin;
use lib "$FindBin::Bin/lib";
use QvTest qw(drain pel error_of);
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

# A shown host of class in a frame of its own, holding 40 entries.
my %fill = (
    HList => sub { my $w = shift; $w->add("e$_", -text => "entry $_") for 1 .. 40 },
    TList => sub { my $w = shift; $w->insert('end', -text => "entry $_") for 1 .. 40 },
    JuxGrid => sub { my $w = shift; $w->set(0, $_, -text => "entry $_") for 0 .. 39 },
);
sub host {
    my ($class, @options) = @_;
    my $w = $main->$class(%ring, -background => '#ffffff', ($class eq 'TList' ? (-orient => 'horizontal') : ()),
                          @options);
    $fill{$class}->($w);
    $w->place(-x => 0, -y => 0, -width => 120, -height => 80);
    drain();
    return $w;
}

# The layouts and redraws the host runs while code and the events it
# brings run.
sub passes {
    my ($w, $code) = @_;
    my @before = Qv::Probe::jux_host_passes($w);
    $code->();
    drain();
    my @after = Qv::Probe::jux_host_passes($w);
    return [map { $after[$_] - $before[$_] } 0, 1];
}

# Exposes the host's window at (x, y, width, height), y counted down from
# its top.
sub expose {
    my ($w, $x, $y, $width, $height) = @_;
    my $top = $w->Height - $y;
    Qv::Probe::pm_invalidate(Qv::Probe::widget_window($w), $x, $top - $height, $x + $width, $top);
}

subtest 'requests made together are served by one pass each' => sub {
    my @cases = (
        ['two changes', sub { $_[0]->configure(-background => '#ff0000'); $_[0]->configure(-background => '#00ff00') },
         [1, 1]],
        ['two exposures', sub { expose($_[0], 10, 10, 20, 20); expose($_[0], 60, 40, 20, 20) }, [0, 1]],
        ['a change, then an exposure', sub { $_[0]->configure(-background => '#00ff00'); expose($_[0], 10, 10, 20, 20) },
         [1, 1]],
        ['an exposure, then a change', sub { expose($_[0], 10, 10, 20, 20); $_[0]->configure(-background => '#00ff00') },
         [1, 1]],
        ['the focus in and an exposure', sub { $_[0]->focus; expose($_[0], 10, 10, 20, 20) }, [0, 1]],
    );
    for my $class (qw(HList TList JuxGrid)) {
        for my $case (@cases) {
            my ($name, $code, $want) = @$case;
            my $w = host($class);
            is_deeply(passes($w, sub { $code->($w) }), $want, "$class, $name: layouts and redraws");
            $w->destroy;
            $main->focus;
            drain();
        }
    }
};

subtest 'what the window shows after an exposure, an unmapped spell and a failed configure' => sub {
    for my $class (qw(HList TList JuxGrid)) {
        my $w = host($class);
        my $inside = pel($w, 110, 70); # right of the entries, above the bottom
        is(sprintf('%06x', $inside), 'ffffff', "$class: the list shows -background");
        $w->placeForget;
        drain();
        $w->configure(-background => '#00ff00');
        drain();
        $w->place(-x => 0, -y => 0, -width => 120, -height => 80);
        drain();
        is(sprintf('%06x', pel($w, 110, 70)), '00ff00', '... a change made while unmapped shows once mapped');
        is(error_of(sub { $w->configure(-background => '#ff00ff', -relief => 'bogus') }),
           'bad relief type "bogus": must be flat, groove, raised, ridge, solid, or sunken',
           '... a configure failing after -background fails');
        drain();
        is(sprintf('%06x', pel($w, 110, 70)), 'ff00ff', '... and draws with the -background it set');
        $w->focus;
        drain();
        ok(!defined error_of(sub { $w->configure(-highlightcolor => '#0000ff') }), '... the ring to blue');
        ok(defined error_of(sub { $w->configure(-highlightcolor => '#ff0000', -padx => 'many') }),
           '... and red in a configure that fails');
        drain();
        is(sprintf('%06x', pel($w, 1, 1)), 'ff0000', '... draws the focus ring in the -highlightcolor it set');
        is_deeply(passes($w, sub { expose($w, 20, 20, 30, 30) }), [0, 1], '... an exposure redraws, no layout');
        is(sprintf('%06x', pel($w, 110, 70)), 'ff00ff', '... the same picture');
        $w->destroy;
        $main->focus;
        drain();
    }
};

subtest 'a new window size lays the entries out again' => sub {
    for my $class (qw(HList TList JuxGrid)) {
        my @view;
        my $w = host($class, -yscrollcommand => sub { @view = @_ });
        my $shown = $view[1] - $view[0];
        ok($shown > 0 && $shown < 0.5, "$class: 80 pixels show part of the entries ($shown)");
        $w->place(-height => 160);
        drain();
        cmp_ok($view[1] - $view[0], '>', 1.5 * $shown, '... 160 pixels show more of them');
        is($w->Height, 160, '... in the taller window');
        $w->destroy;
    }
};

subtest 'a callback of a layout or redraw destroys the widget or its parent' => sub {
    my @cases = ( # [class, options, callback option, the call that destroys, what runs it]
        [HList => [-header => 1], '-sizecmd', 2, 'the redraw, drawing the header'],
        [HList => [], '-sizecmd', 1, 'the layout'],
        [TList => [], '-sizecmd', 2, 'the layout, telling it twice'],
        [JuxGrid => [], '-sizecmd', 1, 'the layout'],
        [JuxGrid => [], '-formatcmd', 2, 'the redraw, formatting its cells'],
    );
    for my $case (@cases) {
        my ($class, $options, $option, $nth, $runner) = @$case;
        for my $target (qw(widget parent)) {
            my $frame = $main->Frame;
            $frame->place(-x => 0, -y => 0, -width => 120, -height => 90);
            my $w = $frame->$class(@$options);
            $w->header('create', 0, -text => 'head') if $class eq 'HList' && @$options;
            $fill{$class}->($w);
            $w->pack(-fill => 'both', -expand => 1);
            drain();
            my $victim = $target eq 'widget' ? $w : $frame;
            my $calls = 0;
            $w->configure($option => sub { $victim->destroy if ++$calls == $nth && $victim->IsWidget; 1 });
            $w->configure(-background => '#ff0000');
            drain();
            ok($calls >= $nth && !$w->IsWidget, "$class $option, call $nth ($runner), destroys its $target");
            $frame->destroy if $frame->IsWidget;
        }
    }
};

subtest 'which message a configure failing two checks gives' => sub {
    my $relief = 'bad relief type "bogus": must be flat, groove, raised, ridge, solid, or sunken';
    my $state = 'bad state value "bogus":  must be normal or disabled';
    my @cases = (
        [TList => [-state => 'bogus', -orient => 'diagonal'], 'bad orientation "diagonal": must be vertical or horizontal'],
        [TList => [-state => 'bogus', -relief => 'bogus'], $relief],
        [TList => [-state => 'bogus'], $state],
        [JuxGrid => [-state => 'bogus', -relief => 'bogus'], $state],
        [JuxGrid => [-relief => 'bogus', -state => 'bogus'], $relief],
        [HList => [-columns => 3], 'Cannot change the number of columns '],
        [HList => [-columns => 3, -relief => 'bogus'], $relief],
    );
    for my $case (@cases) {
        my ($class, $options, $want) = @$case;
        my $w = $main->$class;
        is(error_of(sub { $w->configure(@$options) }), $want, "$class @$options");
        my %after = (TList => [-state => 'normal', -orient => 'vertical'], JuxGrid => [-state => 'normal'],
                     HList => [-columns => 1]);
        my %pairs = @{$after{$class}};
        is_deeply({map { $_ => $w->cget($_) } keys %pairs}, \%pairs, '... the checked options put back');
        $w->destroy;
    }
};

done_testing();
