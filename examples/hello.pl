#!/usr/bin/perl
# A first look at Qv: a small window in a frame of the window manager,
# laid out with pack and grid: a title, a form of labels and a check and
# radio group, and a row of buttons.  The event loop runs until the
# window has settled, then the script prints where every widget went and
# invokes "Apply".  With QV_PM_SNAPSHOT=file.png the screen is saved as a
# picture at exit.
use strict;
use warnings;
BEGIN { $SIG{__WARN__} = sub { warn @_ unless $_[0] =~ /slot \d+ is NULL/ } }
use Qv;

my $main = Qv::MainWindow->new(-background => '#d9d9d9');

# The title across the top.
my $title = $main->Label(-text => 'Qv: a first window', -font => '14.Helvetica.Bold', -background => '#4060a0',
                         -foreground => 'white', -padx => 8, -pady => 4);
$title->pack(-side => 'top', -fill => 'x');

# The form: labels and check and radio buttons on a grid, in a grooved frame.
my $form = $main->Frame(-relief => 'groove', -borderwidth => 2, -background => '#d9d9d9');
$form->pack(-side => 'top', -fill => 'both', -expand => 1, -padx => 10, -pady => 10);
my %choice = (size => 'medium', bold => 1, italic => 0);
$form->Label(-text => 'Size:', -background => '#d9d9d9')->grid(-row => 0, -column => 0, -sticky => 'w');
my $column = 1;
for my $size (qw(small medium large)) {
    $form->Radiobutton(-text => $size, -value => $size, -variable => \$choice{size}, -background => '#d9d9d9')
        ->grid(-row => 0, -column => $column++, -sticky => 'w');
}
$form->Label(-text => 'Style:', -background => '#d9d9d9')->grid(-row => 1, -column => 0, -sticky => 'w');
$form->Checkbutton(-text => 'bold', -variable => \$choice{bold}, -background => '#d9d9d9')
    ->grid(-row => 1, -column => 1, -sticky => 'w');
$form->Checkbutton(-text => 'italic', -variable => \$choice{italic}, -background => '#d9d9d9')
    ->grid(-row => 1, -column => 2, -sticky => 'w');
$form->gridColumnconfigure(3, -weight => 1);

# The buttons along the bottom, right-aligned.
my $status = $main->Label(-text => 'Nothing applied yet', -anchor => 'w', -relief => 'sunken', -borderwidth => 1);
$status->pack(-side => 'bottom', -fill => 'x');
my $buttons = $main->Frame(-background => '#d9d9d9');
$buttons->pack(-side => 'bottom', -fill => 'x', -padx => 10, -pady => 6);
my $quit = $buttons->Button(-text => 'Quit', -width => 8, -command => sub { $main->destroy });
my $apply = $buttons->Button(-text => 'Apply', -width => 8, -default => 'active', -command => sub {
    my @style = grep { $choice{$_} } qw(bold italic);
    $status->configure(-text => "Applied: $choice{size}" . join('', map {", $_"} @style));
});
$_->pack(-side => 'right', -padx => 4) for $quit, $apply;

# Runs the event loop until the window has settled (its frame drawn).
sub settle {
    my $done;
    Qv::after(200, sub { $done = 1 });
    Qv::DoOneEvent(0) until $done;
}
settle();

printf "Main window \"%s\" of class %s, %dx%d at (%d, %d) on a %dx%d screen\n", $main->winfo('name'),
    $main->cget('-class'), (map { $main->winfo($_) } qw(width height rootx rooty screenwidth screenheight));
sub report {
    my ($w, $depth) = @_;
    printf "  %s%-10s %-12s %s\n", '  ' x $depth, $w->winfo('class'), $w->PathName, $w->winfo('geometry');
    report($_, $depth + 1) for $w->winfo('children');
}
report($_, 0) for $main->winfo('children');

# A person would click "Apply"; the script presses it through its command.
$apply->invoke;
printf "Status line: %s\n", $status->cget('-text');

# Watched live (QV_PM_VIEW names an X display), the window stays up until
# the person closes it or presses Quit.
if ($ENV{QV_PM_VIEW}) {
    print "Running until the window is closed\n";
    MainLoop;
}
if ($ENV{QV_PM_SNAPSHOT}) {
    print "The screen is saved as $ENV{QV_PM_SNAPSHOT} when the script ends\n";
} elsif (Qv::MainWindow->Count) {
    $main->destroy;
}
