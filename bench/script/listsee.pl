#!/usr/bin/perl
# Scrolling a list to its end: a listbox just filled with 10^4 items and
# shown, made to show its last item (`see end`) and drained, against the
# same on Gtk3's TreeView (scroll_to_cell of the last row, then its pending
# events and updates) and wx's ListBox (SetFirstItem of the last item, then
# its pending events and an update).  Two layouts: a packed listbox of 10
# rows in a 200x200 window, and one placed over a whole 200x300 window
# with a -yscrollcommand but no scrollbar (the peers' lists at that size).
# Each round is one such scroll in a fresh child per toolkit and layout,
# interleaved (ours, peer, ours, peer ...), REPS rounds each (default 9);
# the ratio is of the medians (goal: at most 1.0x each).  The peers need an X display ($DISPLAY, e.g. an
# `Xvfb :77 &`) and Gtk3-Perl or wxPerl; a peer that cannot start is left out
# with a message.  Run against the build:
#   perl -Ibuild/blib/lib -Ibuild/blib/arch bench/script/listsee.pl [REPS]
# Not part of the test suite.
use strict;
use warnings;
use Time::HiRes qw(time);

my $N = 10_000;

sub median { my @t = sort { $a <=> $b } @_; $t[@t / 2] }

# The seconds of a call of the code.
sub seconds { my ($code) = @_; my $t = time; $code->(); time - $t }

# One child's work for each toolkit: the seconds of its scroll to the end.

sub ours {
    my ($height) = @_;
    local $SIG{__WARN__} = sub { warn @_ unless $_[0] =~ /slot \d+ is NULL/ };
    require Qv;
    require Qv::Listbox;
    my $main = Qv::MainWindow->new(-width => 200, -height => $height);
    my $lb;
    if ($height == 200) {
        $lb = $main->Listbox(-height => 10);
        $lb->pack;
    } else {
        $main->geometry("200x$height");
        $lb = $main->Listbox(-yscrollcommand => sub { });
        $lb->place(-x => 0, -y => 0, -width => 200, -height => $height);
    }
    $lb->insert('end', map {"element $_"} 1 .. $N);
    $main->update;
    return seconds(sub { $lb->see('end'); $main->update });
}

sub gtk3 {
    my ($height) = @_;
    local $SIG{__WARN__} = sub { warn @_ unless $_[0] =~ /Too late to run INIT/ };
    require Gtk3;
    Gtk3->import('-init');
    my $store = Gtk3::ListStore->new('Glib::String');
    $store->set($store->append, 0, "element $_") for 1 .. $N;
    my $view = Gtk3::TreeView->new($store);
    $view->append_column(Gtk3::TreeViewColumn->new_with_attributes('', Gtk3::CellRendererText->new, text => 0));
    my $scroller = Gtk3::ScrolledWindow->new;
    $scroller->add($view);
    my $window = Gtk3::Window->new('toplevel');
    $window->set_default_size(200, $height);
    $window->add($scroller);
    $window->show_all;
    # drawn, not only queued: the pending events, then the window's updates
    my $drain = sub {
        Gtk3::main_iteration() while Gtk3::events_pending();
        Gtk3::Gdk::Window::process_all_updates();
    };
    $drain->();
    my $last = Gtk3::TreePath->new_from_indices($N - 1);
    return seconds(sub { $view->scroll_to_cell($last, undef, 0, 0, 0); $drain->() });
}

sub wx {
    my ($height) = @_;
    require Wx;
    my $app = Wx::SimpleApp->new;
    my $frame = Wx::Frame->new(undef, -1, 'see', [-1, -1], [200, $height]);
    my $list = Wx::ListBox->new($frame, -1, [0, 0], [200, $height], [map {"element $_"} 1 .. $N]);
    $frame->Show(1);
    my $drain = sub { $app->Yield(1); $list->Update };
    $drain->();
    return seconds(sub { $list->SetFirstItem($N - 1); $drain->() });
}

my %toolkits = (ours => \&ours, gtk3 => \&gtk3, wx => \&wx);
if (@ARGV == 3 && $ARGV[0] eq '--child') {
    my $seconds = eval { $toolkits{ $ARGV[1] }->($ARGV[2]) };
    print defined $seconds ? "seconds $seconds\n" : "failed $@";
    exit 0;
}

my $REPS = ($ARGV[0] // '') =~ /^\d+$/ && $ARGV[0] >= 5 ? $ARGV[0] : 9;
my @inc = map {"-I$_"} @INC;

# One round of a toolkit in a fresh child, its window height high: its
# seconds, or undef with the child's reason.
sub round {
    my ($name, $height) = @_;
    open my $child, '-|', $^X, @inc, $0, '--child', $name, $height or die "cannot start a child: $!\n";
    my $text = join '', <$child>;
    close $child;
    return $text =~ /^seconds (\S+)/ ? ($1, '') : (undef, $text =~ s/\s+$//r);
}

my @peers;
for my $peer (qw(gtk3 wx)) {
    if (!$ENV{DISPLAY}) {
        print "$peer rows left out: no X display (start one, e.g. `Xvfb :77 &`, and set DISPLAY)\n";
        next;
    }
    my ($seconds, $why) = round($peer, 200);
    if (defined $seconds) { push @peers, $peer } else { print "$peer rows left out: it did not start ($why)\n" }
}
my %layouts = (200 => 'a packed listbox, 10 rows', 300 => 'placed in 200x300, -yscrollcommand');
for my $height (sort keys %layouts) {
    my %times = map { $_ => [] } 'ours', @peers;
    for (1 .. $REPS) {
        for my $name ('ours', @peers) {
            my ($seconds, $why) = round($name, $height);
            die "$name failed: $why\n" unless defined $seconds;
            push @{ $times{$name} }, $seconds;
        }
    }
    my $ours = median(@{ $times{ours} });
    printf "%-40s ours %8.1f us  (%s)\n", "see the last of $N items and drain", 1e6 * $ours, $layouts{$height};
    for my $peer (@peers) {
        my $theirs = median(@{ $times{$peer} });
        printf "%-40s %-4s %8.1f us  ratio %5.2fx  (goal <= 1.0x; %s)\n", "listbox see end and drain vs $peer", $peer,
            1e6 * $theirs, $ours / $theirs, $layouts{$height};
    }
}
