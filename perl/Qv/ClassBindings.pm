# The class bindings that let a person use the core widgets with the mouse
# and the keyboard: a button lights up under the pointer, sinks while
# pressed and runs its command when released over it; check and radio
# buttons invoke on a click; space invokes the widget that has the focus.
# The Jux lists, grid and notebook frame select, move and invoke with the
# mouse and keys (below).  They work only through the widgets' own
# subcommands.  A class's bindings
# are made once per application, when its first widget is created.
package Qv::ClassBindings;
use strict;
use warnings;

# Button state kept in the widget's hash while the pointer works on it.
sub inside { $_[0]{_QvInside_} }

sub enter {
    my ($w) = @_;
    $w->{_QvInside_} = 1;
    return if $w->cget('-state') eq 'disabled';
    $w->configure(-state => 'active');
    $w->configure(-relief => 'sunken') if $w->{_QvPressed_};
}

sub leave {
    my ($w) = @_;
    $w->{_QvInside_} = 0;
    $w->configure(-state => 'normal') if $w->cget('-state') eq 'active';
    $w->configure(-relief => $w->{_QvRelief_}) if $w->{_QvPressed_};
}

sub press {
    my ($w) = @_;
    return if $w->cget('-state') eq 'disabled';
    $w->{_QvPressed_} = 1;
    $w->{_QvRelief_} = $w->cget('-relief');
    $w->configure(-relief => 'sunken');
}

sub release {
    my ($w) = @_;
    return unless delete $w->{_QvPressed_};
    $w->configure(-relief => delete $w->{_QvRelief_});
    $w->invoke if inside($w) && $w->cget('-state') ne 'disabled';
}

sub click {
    my ($w) = @_;
    $w->invoke if inside($w) && $w->cget('-state') ne 'disabled';
}

sub key_invoke {
    my ($w) = @_;
    $w->invoke if $w->cget('-state') ne 'disabled';
}

my @pointer = ('<Enter>' => \&enter, '<Leave>' => \&leave);

# Each class's bindings: sequence => callback (the widget comes first).
our %bindings = (
    Button => [@pointer, '<ButtonPress-1>' => \&press, '<ButtonRelease-1>' => \&release,
               '<Key-space>' => \&key_invoke],
    Checkbutton => [@pointer, '<ButtonRelease-1>' => \&click, '<Key-space>' => \&key_invoke],
    Radiobutton => [@pointer, '<ButtonRelease-1>' => \&click, '<Key-space>' => \&key_invoke],
);

# ---- the Jux widgets: lists, the grid and the notebook frame ----
#
# The lists (JuxHList names entries by path, JuxTList by index) select by
# -selectmode: single and browse keep one entry, multiple toggles the one
# clicked, extended extends from the anchor with shift and toggles with
# control.  Motion with button 1 drags the selection, a double click and
# Return run -command with the anchor, the arrow keys move the anchor (and
# in single and browse the selection) and run -browsecmd; a tabular
# list's Left and Right move it across the lines.

sub run_option {
    my ($w, $option, @args) = @_;
    return unless $w->IsWidget; # what ran before may have destroyed it
    my $callback = $w->cget($option);
    $callback->Call(@args) if $callback && defined $args[0] && $args[0] ne '';
}
sub event_xy { ($Qv::event->Info('x'), $Qv::event->Info('y')) }
sub is_hlist { $_[0]->winfo('class') eq 'JuxHList' }
sub list_nearest {
    my ($w, $x, $y) = @_;
    my $entry = is_hlist($w) ? $w->nearest($y) : $w->nearest($x, $y);
    return defined $entry ? $entry : '';
}
sub list_anchor { my $a = $_[0]->info('anchor'); defined $a ? $a : '' }

# Selects entry the way a plain click (how 'plain', 'shift' or 'control')
# does under the list's -selectmode; the anchor follows a plain click.
sub list_select {
    my ($w, $entry, $how) = @_;
    return if $entry eq '';
    my $mode = $w->cget('-selectmode');
    my $anchor = list_anchor($w);
    if ($mode eq 'multiple' || ($mode eq 'extended' && $how eq 'control')) {
        $w->selection($w->selection('includes', $entry) ? 'clear' : 'set', $entry);
    } elsif ($mode eq 'extended' && $how eq 'shift' && $anchor ne '') {
        $w->selection('clear');
        $w->selection('set', $anchor, $entry);
        return;
    } else {
        $w->selection('clear');
        $w->selection('set', $entry);
    }
    set_anchor($w, $entry);
}

# The anchor, and a tabular list's active entry with it.
sub set_anchor {
    my ($w, $entry) = @_;
    $w->anchor('set', $entry);
    $w->active('set', $entry) unless is_hlist($w);
}

# The hierarchical list's indicator: -indicatorcmd hears of the click; a
# list without one opens a closed branch and closes an open one.
sub hlist_indicator {
    my ($w, $entry) = @_;
    if (my $callback = $w->cget('-indicatorcmd')) { $callback->Call($entry); return }
    my @children = $w->info('children', $entry);
    my $open = grep { !$w->info('hidden', $_) } @children;
    for my $child (@children) { $open ? $w->hide('entry', $child) : $w->show('entry', $child) }
}

# A press on an indicator of a hierarchical list is the indicator's: 1
# when it was.
sub at_indicator {
    my ($w, $x, $y) = @_;
    return 0 unless is_hlist($w);
    my @item = $w->info('item', $x, $y);
    return 0 unless @item >= 2 && $item[1] eq 'indicator';
    hlist_indicator($w, $item[0]);
    return 1;
}

sub list_press {
    my ($w, $how) = @_;
    Qv::focus($w);
    my ($x, $y) = event_xy();
    return if at_indicator($w, $x, $y);
    my $entry = list_nearest($w, $x, $y);
    list_select($w, $entry, $how);
    run_option($w, '-browsecmd', $entry);
}
sub list_drag {
    my ($w) = @_;
    my $entry = list_nearest($w, event_xy());
    my $anchor = list_anchor($w);
    return if $entry eq '' || $anchor eq '';
    my $mode = $w->cget('-selectmode');
    return if $mode eq 'single';
    $w->selection('clear');
    if ($mode eq 'browse') {
        $w->selection('set', $entry);
        set_anchor($w, $entry);
    } else {
        $w->selection('set', $anchor, $entry);
    }
}
sub list_invoke { my ($w) = @_; run_option($w, '-command', list_anchor($w)) }

# Whether a hierarchical list's entry shows: neither it nor any entry
# above it is hidden.
sub hlist_shown {
    my ($w, $entry) = @_;
    for (my $e = $entry; defined $e && $e ne ''; $e = $w->info('parent', $e)) {
        return 0 if $w->info('hidden', $e);
    }
    return 1;
}

# The entry one step from the anchor (up or down; left or right across a
# tabular list's lines), the first one when none; a hierarchical list
# steps over the entries that do not show.
sub list_step {
    my ($w, $step) = @_;
    my $anchor = list_anchor($w);
    if (is_hlist($w)) {
        my $from = $anchor;
        if ($from eq '') {
            $from = ($w->info('children'))[0] // return '';
            return $from if hlist_shown($w, $from);
        }
        for (my $e = $from;;) {
            $e = $w->info($step < 0 ? 'prev' : 'next', $e);
            return $anchor if !defined $e || $e eq '';
            return $e if hlist_shown($w, $e);
        }
    }
    return 0 if $anchor eq '';
    my $next = $w->info($step, $anchor);
    return defined $next && $next ne '' ? $next : $anchor;
}
sub list_move_to {
    my ($w, $entry) = @_;
    return if !defined $entry || $entry eq '';
    if ($w->cget('-selectmode') =~ /^(single|browse)$/) {
        $w->selection('clear');
        $w->selection('set', $entry);
    }
    set_anchor($w, $entry);
    $w->see($entry);
    run_option($w, '-browsecmd', $entry);
}
sub list_key { my ($w, $step) = @_; list_move_to($w, list_step($w, $step)) }

# Home and End: the view goes to the top or the bottom and the anchor to
# the first or last entry shown (a tabular list's first or last entry);
# Prior and Next page the view likewise, across a tabular list's lines
# (sideways in its vertical orientation), and the anchor goes to the
# first or last entry the page shows.
sub list_view_to {
    my ($w, $where) = @_;
    my $tabular = !is_hlist($w);
    if ($tabular && $where !~ /^-?1$/) {
        list_move_to($w, $where eq '0' ? 0 : $w->index('end'));
        return;
    }
    my $view = $tabular && $w->cget('-orient') =~ /^v/ ? 'xview' : 'yview';
    $where =~ /^-?1$/ ? $w->$view('scroll', $where, 'pages') : $w->$view('moveto', $where);
    return unless $w->IsWidget; # the scroll command destroyed it
    Qv::update($w->MainWindow);
    return unless $w->IsWidget; # or a callback of the redraw
    my $far = $where eq '1' || $where eq '1.0';
    list_move_to($w, list_nearest($w, $far && $tabular ? $w->winfo('width') - 5 : 5,
                                  $far ? $w->winfo('height') - 5 : 5));
}

my @lists = (
    '<ButtonPress-1>' => sub { list_press($_[0], 'plain') },
    '<Shift-ButtonPress-1>' => sub { list_press($_[0], 'shift') },
    '<Control-ButtonPress-1>' => sub { list_press($_[0], 'control') },
    '<B1-Motion>' => \&list_drag,
    '<Double-ButtonPress-1>' => sub { list_invoke($_[0]) unless at_indicator($_[0], event_xy()) },
    '<Key-Return>' => \&list_invoke,
    '<Key-Up>' => sub { list_key($_[0], is_hlist($_[0]) ? -1 : 'up') },
    '<Key-Down>' => sub { list_key($_[0], is_hlist($_[0]) ? 1 : 'down') },
    '<Key-Home>' => sub { list_view_to($_[0], 0) },
    '<Key-End>' => sub { list_view_to($_[0], '1.0') },
    '<Key-Prior>' => sub { list_view_to($_[0], -1) },
    '<Key-Next>' => sub { list_view_to($_[0], 1) },
);

# The grid: a click selects the cell (or its row or column by -selectunit)
# and makes it the anchor, by -selectmode as the lists do (multiple
# toggles it); a drag selects from the anchor (browse moves the one cell,
# single keeps it); the arrow keys move the anchor (and in single and
# browse the selection), scrolling it into view; Return starts editing the anchor cell (EditCell through "edit
# set") or ends the edit under way (EditApply); Prior and Next page.
sub grid_select {
    my ($w, $x, $y, $extend) = @_;
    my @anchor = $w->anchor('get');
    my $mode = $w->cget('-selectmode');
    if ($extend && @anchor == 2 && $anchor[0] >= 0 && $mode =~ /^(multiple|extended)$/) {
        $w->selection('clear', 0, 0, 'max', 'max');
        $w->selection('set', @anchor, $x, $y);
        return;
    }
    return if $extend && $mode eq 'single';
    if ($mode eq 'multiple' && !$extend) {
        $w->selection('toggle', $x, $y);
    } else {
        $w->selection('clear', 0, 0, 'max', 'max');
        $w->selection('set', $x, $y);
    }
    $w->anchor('set', $x, $y);
}
sub grid_press {
    my ($w) = @_;
    Qv::focus($w);
    my @cell = $w->nearest(event_xy());
    grid_select($w, @cell, 0) if @cell == 2;
}
sub grid_drag { my ($w) = @_; my @cell = $w->nearest(event_xy()); grid_select($w, @cell, 1) if @cell == 2 }

# Scrolls the view a unit at a time towards the cell (dx, dy the way it
# moved) until the cell shows or the view stops.
sub grid_show {
    my ($w, $x, $y, $dx, $dy) = @_;
    for my $axis (['xview', $dx], ['yview', $dy]) {
        my ($view, $step) = @$axis;
        next unless $step;
        for (1 .. 1000) {
            Qv::update($w->MainWindow);
            return unless $w->IsWidget;
            last if $w->info('bbox', $x, $y);
            my $before = join ' ', $w->$view;
            $w->$view('scroll', $step, 'units');
            last if join(' ', $w->$view) eq $before;
        }
    }
}
sub grid_key {
    my ($w, $dx, $dy) = @_;
    my @anchor = $w->anchor('get');
    @anchor = (0, 0) unless @anchor == 2 && $anchor[0] >= 0;
    my ($x, $y) = ($anchor[0] + $dx, $anchor[1] + $dy);
    $x = 0 if $x < 0;
    $y = 0 if $y < 0;
    if ($w->cget('-selectmode') =~ /^(single|browse)$/) { # as the lists: only these follow the anchor
        $w->selection('clear', 0, 0, 'max', 'max');
        $w->selection('set', $x, $y);
    }
    $w->anchor('set', $x, $y);
    grid_show($w, $x, $y, $dx, $dy);
}
sub grid_return {
    my ($w) = @_;
    if ($w->{_EditCell}) { $w->edit('apply'); return }
    my @anchor = $w->anchor('get');
    $w->edit('set', @anchor) if @anchor == 2 && $anchor[0] >= 0;
}
my @grid = (
    '<ButtonPress-1>' => \&grid_press,
    '<B1-Motion>' => \&grid_drag,
    '<Key-Left>' => sub { grid_key($_[0], -1, 0) },
    '<Key-Right>' => sub { grid_key($_[0], 1, 0) },
    '<Key-Up>' => sub { grid_key($_[0], 0, -1) },
    '<Key-Down>' => sub { grid_key($_[0], 0, 1) },
    '<Key-Return>' => \&grid_return,
    '<Key-Prior>' => sub { $_[0]->yview('scroll', -1, 'pages') },
    '<Key-Next>' => sub { $_[0]->yview('scroll', 1, 'pages') },
);

# The notebook frame: a click on a tab makes its page the active one, Left
# and Right activate the tab before or after it, Control-Tab the next one
# round; the keys pass over disabled tabs, as a click never finds them.
sub nb_step {
    my ($w, $step, $wrap) = @_;
    my @pages = $w->info('pages');
    return unless @pages;
    my $active = $w->info('active') // '';
    my ($at) = grep { $pages[$_] eq $active } 0 .. $#pages;
    $at = $step > 0 ? -1 : scalar @pages unless defined $at;
    for (1 .. @pages) {
        $at += $step;
        if ($wrap) { $at %= @pages }
        elsif ($at < 0 || $at > $#pages) { return }
        next if $w->pagecget($pages[$at], '-state') ne 'normal';
        $w->activate($pages[$at]);
        $w->focus($pages[$at]);
        return;
    }
}
sub nb_press {
    my ($w) = @_;
    Qv::focus($w);
    my $page = $w->identify(event_xy());
    return if !defined $page || $page eq '';
    $w->activate($page);
    $w->focus($page);
}
my @notebook = (
    '<ButtonPress-1>' => \&nb_press,
    '<Key-Left>' => sub { nb_step($_[0], -1, 0) },
    '<Key-Right>' => sub { nb_step($_[0], 1, 0) },
    '<Control-Key-Tab>' => sub { nb_step($_[0], 1, 1) },
);

# The Jux widgets' rows come after any a module of their own sets in
# %bindings (a sequence bound twice keeps the later callback).
my @tabular = (@lists, '<Key-Left>' => sub { list_key($_[0], 'left') }, '<Key-Right>' => sub { list_key($_[0], 'right') });
our %juxBindings = (JuxHList => \@lists, JuxTList => \@tabular, JuxGrid => \@grid, JuxNoteBookFrame => \@notebook);

# Makes the class bindings of the widget's class in its application, once.
sub install {
    my ($widget) = @_;
    # objects of the test extension and others without a window of their own have no class here
    my $class = eval { $widget->winfo('class') } // return;
    my @rows = (@{ $bindings{$class} // [] }, @{ $juxBindings{$class} // [] });
    return unless @rows;
    my $main = $widget->MainWindow;
    return if $main->{_QvClassBindings_}{$class}++;
    my @pairs = @rows;
    while (my ($sequence, $callback) = splice @pairs, 0, 2) {
        Qv::bind($main, $class, $sequence, $callback);
    }
}

1;
