# A listbox scrolled after it was drawn redraws only what its rows may have
# painted and keeps the rest of what the window shows: after each scroll
# (and after whatever else changes with it), every pixel of the window must
# be what a fresh listbox shows when it is drawn at the same view.
use strict;
use warnings;
use Test::More;
use FindBin;
use lib "$FindBin::Bin/lib";
use QvTest qw(drain);
use Qv;
use Qv::Probe;
use Qv::Listbox;

my $main = Qv::MainWindow->new(-width => 300, -height => 300);
plan skip_all => 'pixels here are 0x00RRGGBB colours: a TrueColor screen only'
    unless Qv::Probe::display_info(Qv::Probe::widget_window($main))->{class} == 4;

my ($W, $H) = (120, 130);

# Rows of mixed widths, none as wide as the window, so that narrow rows
# replace wide ones and back: the first ten wide, then a wide one in ten
# among narrow and empty ones.
my @mixed = map { $_ < 10 || $_ % 10 == 0 ? "a wide $_" : $_ % 2 ? "e$_" : "" } 0 .. 59;

# Every pixel of the widget's window.
sub window_pixels {
    my ($w) = @_;
    return [Qv::Probe::pixels(Qv::Probe::info(Qv::Probe::widget_window($w))->{id}, 0, 0, $W, $w->Height)];
}

# A listbox with the options and elements of a case, placed (at x 10 or
# at, $H high or height) and, with focus, given the focus; set_up runs on
# it before it is first drawn.
sub make {
    my ($case) = @_;
    my $w = $main->Listbox(-background => '#ffffff', -foreground => '#000000', -selectbackground => '#c0c0ff',
                           -exportselection => 0,
                           @{ $case->{options} // [] });
    $w->insert('end', @{ $case->{elements} // \@mixed });
    $w->place(-x => $case->{at} // 10, -y => 10, -width => $W, -height => $case->{height} // $H);
    $case->{set_up}->($w) if $case->{set_up};
    if ($case->{focus}) {
        Qv::Probe::pm_focus(Qv::Probe::widget_window($main));
        Qv::focus($w);
    }
    return $w;
}

# The first pixel (x, y) where two pictures differ, or '' when none does.
sub first_difference {
    my ($got, $want) = @_;
    for my $i (0 .. $#$want) {
        next if $got->[$i] == $want->[$i];
        return sprintf '(%d, %d): %06x, fresh %06x', $i % $W, int($i / $W), $got->[$i], $want->[$i];
    }
    return '';
}

# The height at which a listbox with the default insets shows just `rows`
# whole rows of -selectborderwidth sbw, and no part of another.
my %metrics = Qv::font($main, 'metrics', $main->Listbox->cget('-font'));
my $fit = sub { my ($rows, $sbw) = @_; 2 * 4 + $rows * ($metrics{-linespace} + 1 + 2 * $sbw) };

my @cases = (
    {name => 'to the end and back to the start', steps => [sub { $_[0]->see('end') }, sub { $_[0]->see(0) }]},
    {name => 'a row at a time, down and up',
     steps => [map { my $n = $_; sub { $_[0]->yview('scroll', $n, 'units') } } 1, 1, 1, -1, -1, 2]},
    {name => 'a page down twice', steps => [sub { $_[0]->yview('scroll', 1, 'pages') }, sub { $_[0]->yview(20) }]},
    {name => 'several scrolls drawn as one', steps => [sub { $_[0]->yview(7); $_[0]->yview(2); $_[0]->yview(30) }]},
    {name => 'selected rows scroll out and in',
     set_up => sub { $_[0]->selection('set', 1, 3); $_[0]->selection('set', 12) },
     steps => [sub { $_[0]->yview(11) }, sub { $_[0]->yview(2) }, sub { $_[0]->yview(0) }]},
    {name => 'the underlined active row with the focus', focus => 1,
     set_up => sub { $_[0]->activate(3) }, steps => [sub { $_[0]->yview(2) }, sub { $_[0]->yview(0) }]},
    {name => 'scrolled sideways, then down', height => $fit->(5, 1),
     elements => [('W' x 40), map {"middle row $_"} 1 .. 30],
     set_up => sub { $_[0]->xview(5) }, steps => [sub { $_[0]->yview(6) }, sub { $_[0]->yview(3) }]},
    {name => 'a wide border, a ring and a partial last row',
     options => [-borderwidth => 5, -highlightthickness => 3, -relief => 'ridge', -selectborderwidth => 0],
     steps => [sub { $_[0]->yview(9) }, sub { $_[0]->yview(8) }]},
    {name => 'rows running past the right', height => $fit->(5, 1),
     elements => [map { $_ % 2 ? "a rather long element, number $_" : "x" } 0 .. 30],
     steps => [sub { $_[0]->yview(1) }, sub { $_[0]->yview(8) }]},
    {name => 'a negative -selectborderwidth', options => [-selectborderwidth => -3], height => $fit->(7, -3),
     set_up => sub { $_[0]->selection('set', 2) }, steps => [sub { $_[0]->yview(1) }, sub { $_[0]->yview(9) }]},
    {name => 'ink left of the text, no -selectborderwidth, a reverse slant', height => $fit->(5, 0),
     options => [-selectborderwidth => 0, -font => '-*-helvetica-medium-ro-*-*-*-140-*'],
     elements => [map { $_ % 2 ? "jjj $_" : "_" } 0 .. 30], steps => [sub { $_[0]->yview(1) }, sub { $_[0]->yview(8) }]},
    {name => 'a slanted font', options => [-font => 'Times 14 italic'],
     elements => [map { $_ < 8 ? "WWffff" : "f" } 0 .. 40], steps => [sub { $_[0]->yview(5) }, sub { $_[0]->yview(1) }]},
    {name => 'control characters shown as escapes', elements => [map {"\t\x01 $_"} 0 .. 30],
     steps => [sub { $_[0]->see('end') }]},
    {name => 'a scroll, then a delete before the redraw',
     steps => [sub { $_[0]->yview(4); $_[0]->delete(5) }, sub { $_[0]->yview(1); $_[0]->selection('set', 2) }]},
    {name => 'a scroll and new colours before the redraw',
     steps => [sub { $_[0]->yview(12); $_[0]->configure(-background => '#ffe0e0', -highlightbackground => '#00ff00') },
               sub { $_[0]->yview(0) }]},
    {name => 'a configure that fails part-way, then a scroll',
     steps => [sub { eval { $_[0]->configure(-background => '#e0ffe0', -height => 'many') } }, sub { $_[0]->yview(5) }]},
    {name => 'a scroll and the focus before the redraw',
     steps => [sub { $_[0]->yview(12); Qv::Probe::pm_focus(Qv::Probe::widget_window($main)); Qv::focus($_[0]) }]},
    {name => 'a scroll while unmapped',
     steps => [sub {
         $_[0]->placeForget;
         $_[0]->yview(10);
         drain();
         $_[0]->place(-x => 10, -y => 10, -width => $W, -height => $H);
     }]},
);

# A fresh listbox beside w with w's elements, colours, selection, active
# row, view and focus, drawn once.
sub fresh_like {
    my ($w, $case) = @_;
    my @selected = $w->curselection;
    my ($active, $top, $x) = ($w->index('active'), $w->index('@0,0'), ($w->xview)[0]);
    my $focus = Qv::focus($main, '-displayof');
    my @colours = map { $_ => $w->cget($_) } qw(-background -highlightbackground);
    my $fresh = make({%$case, options => [@{ $case->{options} // [] }, @colours], elements => [$w->get(0, 'end')],
                      at => 150, focus => defined $focus && $focus eq $w, set_up => sub {
        $_[0]->selection('set', $_) for @selected;
        $_[0]->activate($active);
        $_[0]->xview('moveto', $x);
        $_[0]->yview($top);
    }});
    drain();
    return $fresh;
}

for my $case (@cases) {
    my $w = make($case);
    drain();
    my $n = 0;
    for my $step (@{ $case->{steps} }) {
        $n++;
        $step->($w);
        drain();
        my $got = window_pixels($w);
        my $focus = Qv::focus($main, '-displayof');
        my $fresh = fresh_like($w, $case);
        is(first_difference($got, window_pixels($fresh)), '', "$case->{name}: step $n");
        $fresh->destroy;
        Qv::focus($w) if defined $focus && $focus eq $w;
        drain();
    }
    $w->destroy;
}

done_testing;
