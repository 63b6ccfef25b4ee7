#!/usr/bin/perl
# Drives examples/tour.pl for the main job: opens each page of the tour by
# clicking its tab, does one thing there as a person would (through the
# window-system layer's driver: pointer moves, buttons and keys), saves a
# picture of the screen once the page has redrawn (DIR/tour-<page>.png)
# and prints what it did.  With QV_PM_VIEW set the tour stays up
# afterwards until its window is closed.
#   perl -Mblib=build -Ibuild/tblib/lib -Ibuild/tblib/arch tools/tourDriver.pl DIR
use strict;
use warnings;
BEGIN { $SIG{__WARN__} = sub { warn @_ unless $_[0] =~ /slot \d+ is NULL/ } }
use File::Basename qw(dirname);
use File::Spec;
use Qv::Probe;

$| = 1;
my $dir = shift // '.';
my $tour = do(File::Spec->catfile(dirname(File::Spec->rel2abs(__FILE__)), '..', 'examples', 'tour.pl'));
die $@ || "the tour did not start: $!\n" unless ref $tour;
my ($main, $status) = @$tour{qw(main status)};

use constant { PRESS => 1, RELEASE => 2, VK_NEWLINE => 8 };

# Runs the event loop for ms milliseconds, then until nothing is pending.
sub settle {
    my ($ms) = @_;
    my $done;
    Qv::after($ms // 50, sub { $done = 1 });
    Qv::DoOneEvent(0) until $done;
    1 while Qv::DoOneEvent(Qv::DONT_WAIT());
}

# The pointer to (x, y) of the widget's window (the driver counts y up
# from the bottom of the screen).
sub pointTo {
    my ($w, $x, $y) = @_;
    my ($rootX, $rootY) = $w->GetRootCoords;
    my (undef, $screenHeight) = Qv::Probe::pm_screen();
    Qv::Probe::pm_pointer($rootX + $x, $screenHeight - 1 - ($rootY + $y));
    settle(10);
}

# Button 1 pressed at (x, y) of the widget, moved through the points
# after it, and released at the last.
sub drag {
    my ($w, @points) = @_;
    my ($x, $y) = splice @points, 0, 2;
    pointTo($w, $x, $y);
    Qv::Probe::pm_button(1, PRESS);
    settle(10);
    while (@points) {
        ($x, $y) = splice @points, 0, 2;
        pointTo($w, $x, $y);
    }
    Qv::Probe::pm_button(1, RELEASE);
    settle(10);
}
sub click { my ($w, $x, $y) = @_; drag($w, $x, $y) }
sub clickMiddle { my ($w) = @_; click($w, int($w->Width / 2), int($w->Height / 2)) }

# Types the text into the widget, giving it the keyboard first.
sub type {
    my ($w, $text) = @_;
    clickMiddle($w);
    for my $char (split //, $text) {
        my ($vk, $ch) = $char eq "\n" ? (VK_NEWLINE, 13) : (0, ord $char);
        Qv::Probe::pm_key($vk, $ch, 1, 1);
        Qv::Probe::pm_key($vk, $ch, 0, 1);
        settle(5);
    }
}

# Clicks the notebook tab of the page.
sub openPage {
    my ($name) = @_;
    my $nb = $tour->{notebook};
    for (my $x = 2; $x < $nb->Width; $x += 4) {
        next unless ($nb->identify($x, 10) // '') eq $name;
        click($nb, $x + 8, 10);
        return;
    }
    die "no tab $name\n";
}

# Saves the screen once the page has redrawn and tells what happened.
sub picture {
    my ($name, $did) = @_;
    settle(100);
    my $file = File::Spec->catfile($dir, "tour-$name.png");
    Qv::Probe::pm_write_png($file);
    printf "%-8s %s; status: %s; saved %s\n", "$name:", $did, $status->cget('-text'), $file;
}

settle(300);
print "The tour of Qv, driven page by page:\n";

openPage('Canvas');
my $c = $tour->{canvas};
my ($x1, $y1, $x2, $y2) = $c->bbox('star');
my ($sx, $sy) = (int(($x1 + $x2) / 2), int(($y1 + $y2) / 2));
drag($c, $sx, $sy, map { ($sx - 15 * $_, $sy + 12 * $_) } 1 .. 10);
picture('canvas', 'dragged the star down and to the left');

openPage('Text');
type($tour->{textFind}, "text\n");
picture('text', 'typed "text" and Return in the search field');

openPage('Lists');
type($tour->{filter}, 'an');
my $list = $tour->{list};
my @box = $list->bbox(1);
click($list, $box[0] + 5, $box[1] + int($box[3] / 2));
picture('lists', 'typed "an" in the filter and chose the second fruit');

openPage('Photo');
clickMiddle($tour->{radioPPM});
my $zoom = $tour->{zoom};
my ($zx, $zy) = $zoom->coords(3);
drag($zoom, $zoom->coords, $zx, $zy);
clickMiddle($tour->{twice});
picture('photo', 'chose the PPM file, dragged the zoom to 3 and ticked "twice"');

openPage('Files');
my $tree = $tour->{tree};
my $entry = 'examples/images/tiles.ppm';
my @at = $tree->info('bbox', $entry);
click($tree, $at[0] + 10, int(($at[1] + $at[3]) / 2));
clickMiddle($tour->{sort});
picture('files', "clicked $entry and pressed the sort button");

# The dialogs wait in an event loop of their own: the picture is taken and
# the answer given from a timer while the message box is up.
openPage('Dialogs');
my ($menubar) = grep { $_->winfo('class') eq 'Menu' && $_->winfo('ismapped') && $_->cget('-type') eq 'menubar' }
    descendants($main);
die "the menubar is not shown\n" unless $menubar;
my ($dx) = grep { $menubar->index("\@$_,5") eq '1' } 1 .. $menubar->Width;
drag($menubar, $dx + 5, 8);
my ($menu) = grep { $_->winfo('class') eq 'Menu' && $_->winfo('ismapped') && $_->cget('-type') ne 'menubar' }
    descendants($main);
die "the Dialogs menu is not up\n" unless $menu;
my ($tries, $answer) = (0);
$answer = sub {
    my ($box) = grep { $_->winfo('class') eq 'Toplevel' && $_->winfo('ismapped') } $main->winfo('children');
    my ($ok) = $box ? grep { $_->winfo('class') eq 'Button' && $_->cget('-text') eq 'Ok' } descendants($box) : ();
    unless ($ok && $ok->winfo('ismapped')) {
        if (++$tries > 100) {    # an error here would leave the dialog waiting
            print STDERR "the message box did not come up\n";
            Qv::Exit(1);
        }
        return Qv::after(50, $answer);
    }
    picture('dialogs', 'opened "Message box..." from the Dialogs menu');
    clickMiddle($ok);
};
Qv::after(100, $answer);
click($menu, 20, $menu->yposition(0) + 8);
settle(100);
printf "%-8s %s; status: %s\n", 'then:', 'pressed "Ok"', $status->cget('-text');

# Every window below a widget, depth first.
sub descendants {
    my ($w) = @_;
    return map { ($_, descendants($_)) } grep { defined } $w->winfo('children');
}

if ($ENV{QV_PM_VIEW}) {
    print "The tour stays up until its window is closed\n";
    Qv::MainLoop();
}
$main->destroy if Qv::MainWindow->Count;
