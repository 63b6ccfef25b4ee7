# The hierarchical list finds rows by their heights through an index of
# each entry's children: after random adds at every kind of place, deletes
# of each kind and hides, every shown row's top (yview to it, then bbox)
# and the row nearest to it match a model of the tree, and a list
# scrolled to a place shows the pixels of a list built afresh with the
# same rows and view.  The selection kept through those changes, deleting
# rows one by one from the top of a long list, and range selections, keep
# to a model too.
use strict;
use warnings;
use Test::More;
use FindBin;
use lib "$FindBin::Bin/lib";
use QvTest qw(drain);
use Qv;
use Qv::Probe;
use Qv::HList;

my $main = Qv::MainWindow->new(-width => 440, -height => 300);
drain();
Qv::Probe::wm_op(Qv::Probe::widget_window($main), 'move', 0, 0); # wholly on the screen
drain();
my @look = (-background => '#ffffff', -highlightbackground => '#ffffff', -selectbackground => '#0000ff',
            -indent => 12);

sub list_at {
    my ($x) = @_;
    my $h = $main->HList(@look);
    $h->place(-x => $x, -y => 0, -width => 200, -height => 150);
    return $h;
}
sub shot {
    my ($w) = @_;
    return join ',', Qv::Probe::pixels(Qv::Probe::info(Qv::Probe::widget_window($w))->{id}, 0, 0, $w->Width,
                                       $w->Height);
}

# The model: children in order under each path ('' the root), hidden paths,
# selected paths.
my (%kids, %hidden, %sel);
sub shown_rows { # the shown paths in drawing order
    my ($parent) = @_;
    my @rows;
    for my $c (@{ $kids{$parent} || [] }) {
        next if $hidden{$c};
        push @rows, $c, shown_rows($c);
    }
    return @rows;
}
sub all_paths { my ($p) = @_; map { ($_, all_paths($_)) } @{ $kids{$p} || [] } }
sub forget { my ($p) = @_; forget($_) for @{ $kids{$p} || [] }; delete $kids{$p}; delete $hidden{$p}; delete $sel{$p} }
sub parent_of { my ($p) = @_; $p =~ /^(.*)\.[^.]+$/ ? $1 : '' }

# Every shown row's top and nearest agree with the model (rows alike in height).
sub rows_agree {
    my ($h, $rowH, $what) = @_;
    my @rows = shown_rows('');
    my ($bad, $i) = (0, 0);
    for my $p (@rows) {
        $h->yview($p);
        my $top = $h->yview;
        my @box = $h->info('bbox', $p);
        my $at = @box ? $box[1] - 4 + $top : -1;
        $bad++, diag("$what: $p at $at, not " . $i * $rowH) if $at != $i * $rowH;
        for my $y (@box ? @box[1, 3] : ()) { # its first and last line of pixels
            my $near = $h->nearest($y);
            $bad++, diag("$what: nearest to $p at $y is $near") if $near ne $p;
        }
        $i++;
    }
    ok(!$bad, "$what: the tops and the nearest rows of " . scalar(@rows) . ' rows agree with the model');
}

# A list built afresh from the model in tree order, with its selection,
# shows the pixels of h at a few views.
sub pixels_agree {
    my ($h, $what) = @_;
    my $f = list_at(220);
    $f->add($_, -text => 'x') for all_paths('');
    $f->hide('entry', $_) for keys %hidden;
    $f->selection('set', $_) for grep { !$hidden{$_} } keys %sel;
    drain();
    my $bad = 0;
    for my $fraction (0, 0.4, 1, 0.1) {
        $h->yview('moveto', $fraction);
        drain();
        $f->yview($h->yview);
        drain();
        $bad++, diag("$what: at $fraction the views differ") if $f->yview != $h->yview;
        $bad++, diag("$what: at $fraction the pixels differ") if shot($h) ne shot($f);
    }
    ok(!$bad, "$what: scrolled to four places, the pixels are those of a list built afresh");
    $f->destroy;
}

# The selection, kept across the rounds of changes, lists what the model
# has (entries deleted while selected leave it, entries made in their
# place come unselected, hidden ones keep theirs unlisted); then a full
# clear every third round, a range between two rows (from the lower one)
# and a single clear change it for the next round.
sub selection_agrees {
    my ($h, $round) = @_;
    my @all = all_paths('');
    is_deeply([$h->selection('get')], [grep { $sel{$_} && !$hidden{$_} } @all],
              "round $round: the selection kept through the changes");
    if ($round % 3 == 0) { $h->selection('clear'); %sel = () }
    my ($i, $j) = sort { $a <=> $b } (($round * 7) % @all, ($round * 13 + 5) % @all);
    $h->selection('set', $all[$j], $all[$i]);
    $sel{$_} = 1 for grep { !$hidden{$_} } @all[$i .. $j];
    my $off = $all[($round * 3) % @all];
    $h->selection('clear', $off);
    delete $sel{$off};
    is_deeply([$h->selection('get')], [grep { $sel{$_} && !$hidden{$_} } @all],
              "round $round: a range and a single clear");
}

subtest 'random adds, deletes and hides keep every row where the model has it' => sub {
    srand(31);
    my $h = list_at(0);
    my ($serial, $rowH) = (0, 0);
    for my $round (1 .. 8) {
        for (1 .. 40) {
            my @paths = all_paths('');
            my $r = rand;
            if ($r < 0.78 || @paths < 4) { # an add: at the end, -at, -after or -before
                my $parent = @paths && rand() < 0.6 ? $paths[rand @paths] : '';
                my $path = ($parent eq '' ? '' : "$parent.") . 'n' . $serial++;
                my $sibs = $kids{$parent} ||= [];
                my $how = int rand 4;
                if (!@$sibs || $how == 0) { $h->add($path, -text => 'x'); push @$sibs, $path }
                elsif ($how == 1) {
                    my $at = int rand(@$sibs + 2);
                    $h->add($path, -text => 'x', -at => $at);
                    splice @$sibs, ($at > @$sibs ? scalar @$sibs : $at), 0, $path;
                } else {
                    my $k = int rand @$sibs;
                    $h->add($path, -text => 'x', ($how == 2 ? '-after' : '-before') => $sibs->[$k]);
                    splice @$sibs, $how == 2 ? $k + 1 : $k, 0, $path;
                }
            } elsif ($r < 0.86) {
                my $p = $paths[rand @paths];
                my $sibs = $kids{parent_of($p)};
                if (rand() < 0.1) { # siblings
                    $h->delete('siblings', $p);
                    forget($_) for grep { $_ ne $p } @$sibs;
                    @$sibs = ($p);
                } else {
                    $h->delete('entry', $p);
                    @$sibs = grep { $_ ne $p } @$sibs;
                    forget($p);
                }
            } elsif ($r < 0.89) {
                my $p = $paths[rand @paths];
                $h->delete('offsprings', $p);
                forget($_) for @{ $kids{$p} || [] };
                $kids{$p} = [];
            } else {
                my $p = $paths[rand @paths];
                if ($hidden{$p}) { $h->show('entry', $p); delete $hidden{$p} }
                else { $h->hide('entry', $p); $hidden{$p} = 1 }
            }
            drain() if rand() < 0.3; # some changes measured at once, some together
        }
        drain();
        if (!$rowH) {
            my ($first) = shown_rows('');
            my @box = $h->info('bbox', $first);
            $rowH = $box[3] - $box[1] + 1;
        }
        rows_agree($h, $rowH, "round $round");
        pixels_agree($h, "round $round") if shown_rows('') > 20;
        selection_agrees($h, $round);
    }
    $h->destroy;
    %kids = %hidden = %sel = ();
};

subtest 'deleting from the top of a long list one by one, then range selections' => sub {
    my $h = list_at(0);
    my $n = 3000;
    $h->add("e$_", -text => "entry $_") for 0 .. $n - 1;
    drain();
    my @box = $h->info('bbox', 'e0');
    my $rowH = $box[3] - $box[1] + 1;
    for my $i (0 .. 29) {
        $h->delete('entry', "e$i");
        drain();
        $h->see('e' . ($n - 1)) if $i == 10;
        drain();
    }
    $kids{''} = [map { "e$_" } 30 .. $n - 1];
    rows_agree($h, $rowH, 'after 30 deletes'); # every row, far below the view too
    $h->yview('moveto', 0.5);
    drain();
    my $f = list_at(220);
    $f->add("e$_", -text => "entry $_") for 30 .. $n - 1;
    drain();
    $f->yview($h->yview);
    drain();
    ok(shot($h) eq shot($f), 'the pixels are those of a list built afresh with the rows left');
    $f->destroy;
    for my $size ([160, 120], [200, 150]) { # the kept buffer is made again for a new size
        $h->place(-width => $size->[0], -height => $size->[1]);
        my $g = list_at(220);
        $g->place(-width => $size->[0], -height => $size->[1]);
        $g->add("e$_", -text => "entry $_") for 30 .. $n - 1;
        drain();
        $g->yview($h->yview);
        drain();
        ok(shot($h) eq shot($g), "resized to @$size: the pixels are those of a list made at that size");
        $g->destroy;
    }
    # ranges both ways, over hidden rows, then cleared by a range
    $h->hide('entry', 'e1502');
    $h->selection('set', 'e1600', 'e1500');
    is_deeply([$h->selection('get')], [map { "e$_" } grep { $_ != 1502 } 1500 .. 1600],
              'a range set upward selects the shown rows between');
    is($h->selection('includes', 'e1502'), 0, '... and not the hidden one');
    $h->selection('clear', 'e1550', 'e1599');
    is_deeply([$h->selection('get')], [map { "e$_" } (grep { $_ != 1502 } 1500 .. 1549), 1600],
              'a range cleared keeps the rest');
    $h->destroy;
    %kids = ();
};

subtest 'a redraw that moves the rows shows the pixels of a full one' => sub {
    # rows alike, a branch whose line runs past the window, a selected row
    # and the anchor; after each step the list shows what a list built
    # afresh with the rows left, the marks and the view shows
    my @paths = map { my $i = $_; ("e$i", $i == 5 ? map { "e5.$_" } 0 .. 29 : ()) } 0 .. 59;
    my $h = list_at(0);
    $h->add($_, -text => $_) for @paths;
    $h->selection('set', 'e20');
    $h->anchor('set', 'e21');
    drain();
    my @box = $h->info('bbox', 'e0');
    my $rowH = $box[3] - $box[1] + 1;
    my $gone = sub { my $p = shift; @paths = grep { $_ ne $p && index($_, "$p.") != 0 } @paths };
    my $at = sub { $h->nearest($_[0]) }; # the row at a window y now
    my @steps = (
        ['a scroll down by a unit', sub { $h->yview('scroll', 1, 'units') }],
        ['by three units', sub { $h->yview('scroll', 3, 'units') }],
        ['up by a unit', sub { $h->yview('scroll', -1, 'units') }],
        ['down by a page', sub { $h->yview('scroll', 1, 'pages') }],
        ['up by a page', sub { $h->yview('scroll', -1, 'pages') }],
        ['by pixels, not rows', sub { $h->yview($h->yview + 7) }],
        ['the selection and the anchor in view, by a unit', sub { $h->yview('e18'); drain(); $h->yview('scroll', 1, 'units') }],
        ['... and by pixels', sub { $h->yview($h->yview - 5) }],
        ['a branch line through the view, by units', sub { $h->yview('e5.3'); drain(); $h->yview('scroll', 2, 'units') }],
        ['the top row in view deleted', sub { my $p = $at->(5); $h->delete('entry', $p); $gone->($p) }],
        ['a row in the middle deleted', sub { my $p = $at->(70); $h->delete('entry', $p); $gone->($p) }],
        ['a row above the view deleted', sub { $h->delete('entry', 'e1'); $gone->('e1') }],
        ['a row below the view deleted', sub { $h->delete('entry', 'e50'); $gone->('e50') }],
        ['a branch in view deleted', sub { $h->yview('e4'); drain(); $h->delete('entry', 'e5'); $gone->('e5') }],
        ['the selected row deleted', sub { $h->delete('entry', 'e20'); $gone->('e20') }],
        ['two rows deleted at once', sub { for my $p ($at->(30), $at->(60)) { $h->delete('entry', $p); $gone->($p) } }],
        ['a delete and a scroll at once', sub { my $p = $at->(40); $h->delete('entry', $p); $gone->($p); $h->yview('scroll', 2, 'units') }],
        ['the view to the end, then a delete there', sub {
             $h->yview('moveto', 1); drain(); my $p = $at->(20); $h->delete('entry', $p); $gone->($p) }],
        ['a scroll up from the end', sub { $h->yview('scroll', -2, 'units') }],
    );
    for my $step (@steps) {
        my ($name, $change) = @$step;
        $change->();
        drain();
        my $f = list_at(220);
        $f->add($_, -text => $_) for @paths;
        $f->selection('set', 'e20') if grep { $_ eq 'e20' } @paths;
        $f->anchor('set', 'e21');
        drain();
        $f->yview($h->yview);
        drain();
        ok(shot($h) eq shot($f), "$name: the pixels are those of a list built afresh");
        $f->destroy;
    }
    $h->destroy;
};

done_testing;
