#!/usr/bin/perl
# A tour of Qv: a main window with a menubar and a notebook whose pages
# show the toolkit's widgets at work.
#   Canvas  every item type; drag the star with the mouse
#   Text    tags, an embedded image and button, and search
#   Lists   a listbox with a scrollbar, filtered by what the entry holds
#   Photo   scales and check and radio buttons driving a photo made from
#           the GIF and the PPM in examples/images, zoomed and subsampled
#   Files   the folders and files under examples/ as a tree, and a grid of
#           numbers sorted by a button
#   Dialogs the standard dialogs, also on the Dialogs menu
# The status line at the bottom tells what the last action did.
# Run by another script (tools/demo.sh's driver), the tour returns its
# widgets instead of running the event loop.
use strict;
use warnings;
BEGIN { $SIG{__WARN__} = sub { warn @_ unless $_[0] =~ /slot \d+ is NULL/ } }
use File::Basename qw(dirname);
use File::Spec;
use Qv qw(MainLoop Ev);
use Qv::Canvas;
use Qv::Text;
use Qv::Listbox;
use Qv::Entry;
use Qv::Scrollbar;
use Qv::Scale;
use Qv::Photo;
use Qv::HList;
use Qv::JuxGrid;
use Qv::NBFrame;

my $here = dirname(File::Spec->rel2abs(__FILE__));
my %tour;
my $main = $tour{main} = Qv::MainWindow->new(-background => '#d9d9d9');
$main->title('Qv: a tour');

my $status = $tour{status} = $main->Label(-text => 'Welcome: pick a page', -anchor => 'w', -relief => 'sunken',
                                          -borderwidth => 1)->pack(-side => 'bottom', -fill => 'x');
sub report { $status->configure(-text => $_[0]) }

# ---- the notebook: tabs on a notebook frame, the active page over it ----
my $nb = $tour{notebook} = $main->NBFrame(-width => 560)->pack(-side => 'top', -fill => 'both', -expand => 1);
my @pages = qw(Canvas Text Lists Photo Files Dialogs);
$nb->add($_, -label => $_) for @pages;
my $border = $nb->cget('-borderwidth');
my $tabHeight = (split ' ', $nb->geometryinfo)[1] - 2 * $border;
my %page = map { $_ => $nb->Frame(-width => 560, -height => 320) } @pages;
$tour{pages} = \%page;
my $shown;

# Shows the named page: its tab becomes the active one and its frame the
# one placed over the notebook's page area.
sub showPage {
    my ($name) = @_;
    $page{$shown}->placeForget if $shown;
    $shown = $name;
    $nb->activate($name);
    $page{$name}->place(-x => $border, -y => $tabHeight + $border, -relwidth => 1, -width => -2 * $border,
                        -relheight => 1, -height => -($tabHeight + 2 * $border));
}
$tour{showPage} = \&showPage;
$nb->bind('<ButtonPress-1>', [sub {
    my ($w, $x, $y) = @_;
    my $tab = $w->identify($x, $y);
    showPage($tab) if defined $tab && length $tab;
}, Ev('x'), Ev('y')]);
# The main window keeps the size of a page and the tabs over it (its
# packed children do not ask for it: the pages are placed).
$main->configure(-width => 560 + 2 * $border, -height => 320 + $tabHeight + 2 * $border + $status->ReqHeight);
$main->packPropagate(0);
$main->geometry('+40+30');

# ---- the menubar ----
my $menubar = $tour{menubar} = $main->Menu(-type => 'menubar', -tearoff => 0);
my $fileMenu = $menubar->Menu(-tearoff => 0);
$fileMenu->add('command', -label => "Show $_", -command => [\&showPage, $_]) for @pages;
$fileMenu->add('separator');
$fileMenu->add('command', -label => 'Quit', -command => sub { $main->destroy });
my $dialogMenu = $tour{dialogMenu} = $menubar->Menu(-tearoff => 0);
$menubar->add('cascade', -label => 'File', -menu => $fileMenu);
$menubar->add('cascade', -label => 'Dialogs', -menu => $dialogMenu);
$main->configure(-menu => $menubar);

# ---- Canvas: every item type; the star follows the mouse ----
{
    my $c = $tour{canvas} = $page{Canvas}->Canvas(-background => 'white', -width => 540, -height => 300)
        ->pack(-fill => 'both', -expand => 1, -padx => 4, -pady => 4);
    my $rings = $main->Photo(-file => "$here/images/rings.gif");
    $c->create('rectangle', 20, 20, 120, 90, -fill => '#ff0000', -outline => 'black', -width => 2);
    $c->create('oval', 150, 20, 250, 90, -fill => '#00a000', -outline => '#006000');
    $c->create('arc', 280, 20, 380, 120, -start => 30, -extent => 240, -fill => '#ffd000', -style => 'pieslice');
    $c->create('line', 20, 130, 120, 180, 200, 130, -width => 4, -fill => '#0000ff', -arrow => 'last');
    $c->create('polygon', 420, 20, 440, 60, 485, 60, 450, 85, 465, 130, 420, 100, 375, 130, 390, 85, 355, 60,
               400, 60, -fill => '#ff00ff', -outline => 'black', -tags => 'star');
    $c->create('text', 250, 160, -text => 'Drag the star', -font => '14.Helvetica.Bold', -fill => '#000080');
    $c->create('bitmap', 40, 240, -bitmap => 'questhead', -foreground => '#804000');
    $c->create('image', 120, 240, -image => $rings);
    $c->create('window', 250, 240, -window => $c->Button(-text => 'A button in the canvas',
                                                        -command => sub { report('The canvas button was pressed') }));
    my @last;
    $c->bind('star', '<ButtonPress-1>', [sub { @last = @_[1, 2] }, Ev('x'), Ev('y')]);
    $c->bind('star', '<B1-Motion>', [sub {
        my (undef, $x, $y) = @_;
        $c->move('star', $x - $last[0], $y - $last[1]);
        @last = ($x, $y);
    }, Ev('x'), Ev('y')]);
    $c->bind('star', '<ButtonRelease-1>', sub {
        my @box = map { int } $c->bbox('star');
        report("The star was dragged to ($box[0], $box[1])");
    });
}

# ---- Text: tags, an embedded image and window, and search ----
{
    my $p = $page{Text};
    my $bar = $p->Frame->pack(-side => 'top', -fill => 'x', -padx => 4, -pady => 4);
    $bar->Label(-text => 'Find:')->pack(-side => 'left');
    my $word = '';
    my $find = $tour{textFind} = $bar->Entry(-textvariable => \$word, -width => 20)->pack(-side => 'left');
    my $t = $tour{text} = $p->Text(-width => 60, -height => 14, -wrap => 'word', -font => '12.Helvetica')
        ->pack(-side => 'top', -fill => 'both', -expand => 1, -padx => 4, -pady => 4);
    my $search = sub {
        $t->tag('remove', 'found', '1.0', 'end');
        return report('Nothing to find') unless length $word;
        my ($count, $at) = (0, '1.0');
        while (1) {
            my $i = $t->search('-exact', '--', $word, $at, 'end');
            last unless defined $i && length $i;
            $at = "$i + " . length($word) . ' chars';
            $t->tag('add', 'found', $i, $at);
            $count++;
        }
        report("Found \"$word\" $count times");
    };
    $bar->Button(-text => 'Find', -command => $search)->pack(-side => 'left', -padx => 4);
    $find->bind('<Key-Return>', $search);
    $t->tag('configure', 'title', -font => '16.Helvetica.Bold', -foreground => '#000080');
    $t->tag('configure', 'red', -foreground => '#ff0000');
    $t->tag('configure', 'boxed', -background => '#c0e0ff', -relief => 'raised', -borderwidth => 1);
    $t->tag('configure', 'found', -background => '#ffff00');
    $t->insert('end', "The text widget\n", 'title');
    $t->insert('end', "Text can carry tags: ");
    $t->insert('end', 'red words', 'red');
    $t->insert('end', ', ');
    $t->insert('end', 'a boxed phrase', 'boxed');
    $t->insert('end', ", an image ");
    $t->image('create', 'end', -image => $main->Photo(-file => "$here/images/rings.gif"));
    $t->insert('end', " and a window ");
    $t->window('create', 'end', -window => $t->Button(-text => 'Hello', -command => sub { report('Hello from the text') }));
    $t->insert('end', ".\nType a word above and press Return to find it: the matches turn yellow. "
                    . "Words to find: text, tags, find, widget.\n");
}

# ---- Lists: a listbox with a scrollbar, filtered by an entry ----
{
    my $p = $page{Lists};
    my @fruits = qw(apple apricot avocado banana blackberry blueberry cherry coconut cranberry date fig grape
                    grapefruit guava kiwi lemon lime lychee mango melon nectarine orange papaya peach pear
                    pineapple plum pomegranate quince raspberry strawberry tangerine watermelon);
    my $filter = '';
    my $top = $p->Frame->pack(-side => 'top', -fill => 'x', -padx => 4, -pady => 4);
    $top->Label(-text => 'Show fruits with:')->pack(-side => 'left');
    my $entry = $tour{filter} = $top->Entry(-textvariable => \$filter, -width => 16)->pack(-side => 'left');
    my $box = $p->Frame->pack(-side => 'top', -fill => 'both', -expand => 1, -padx => 4, -pady => 4);
    my $list = $tour{list} = $box->Listbox(-height => 12, -width => 30, -selectmode => 'browse',
                                           -font => '12.Helvetica', -selectbackground => '#4060a0',
                                           -selectforeground => 'white');
    my $bar = $box->Scrollbar(-command => ['yview', $list]);
    $list->configure(-yscrollcommand => ['set', $bar]);
    $bar->pack(-side => 'right', -fill => 'y');
    $list->pack(-side => 'left', -fill => 'both', -expand => 1);
    my $refill = sub {
        my @shown = grep { index($_, $filter) >= 0 } @fruits;
        $list->delete(0, 'end');
        $list->insert('end', @shown);
        report(scalar(@shown) . ' of ' . @fruits . " fruits hold \"$filter\"");
    };
    $refill->();
    $entry->bind('<KeyRelease>', $refill);
    $list->bind('<ButtonRelease-1>', sub {
        my @chosen = $list->curselection;
        report('Chosen: ' . $list->get($chosen[0])) if @chosen;
    });
}

# ---- Photo: a GIF or a PPM, zoomed and subsampled ----
{
    my $p = $page{Photo};
    my %source = (GIF => $main->Photo(-file => "$here/images/rings.gif"),
                  PPM => $main->Photo(-file => "$here/images/tiles.ppm"));
    my $shownPhoto = $tour{photo} = $main->Photo;
    my %choice = (source => 'GIF', zoom => 4, subsample => 1, twice => 0);
    my $redraw = sub {
        my $from = $source{ $choice{source} };
        my ($z, $s) = ($choice{zoom}, $choice{subsample});
        my ($w, $h) = map { int(($_ + $s - 1) / $s) * $z } $from->width, $from->height;
        $shownPhoto->blank;
        $shownPhoto->configure(-width => $w * ($choice{twice} ? 2 : 1), -height => $h);
        $shownPhoto->copy($from, -zoom => $z, $z, -subsample => $s, $s);
        $shownPhoto->copy($from, -zoom => $z, $z, -subsample => $s, $s, -to => $w, 0) if $choice{twice};
        report("$choice{source} picture, zoom $z, subsample $s" . ($choice{twice} ? ', twice' : ''));
    };
    my $controls = $p->Frame->pack(-side => 'left', -fill => 'y', -padx => 8, -pady => 8);
    $tour{photoLabel} = $p->Label(-image => $shownPhoto, -background => '#808080', -width => 300, -height => 260)
        ->pack(-side => 'left', -fill => 'both', -expand => 1, -padx => 8, -pady => 8);
    for my $name (qw(GIF PPM)) {
        $tour{"radio$name"} = $controls->Radiobutton(-text => "$name file", -value => $name,
            -variable => \$choice{source}, -command => $redraw)->pack(-side => 'top', -anchor => 'w');
    }
    $tour{zoom} = $controls->Scale(-label => 'Zoom', -from => 1, -to => 6, -orient => 'horizontal',
        -variable => \$choice{zoom}, -command => $redraw)->pack(-side => 'top', -fill => 'x');
    $tour{subsample} = $controls->Scale(-label => 'Subsample', -from => 1, -to => 4, -orient => 'horizontal',
        -variable => \$choice{subsample}, -command => $redraw)->pack(-side => 'top', -fill => 'x');
    $tour{twice} = $controls->Checkbutton(-text => 'Twice, side by side', -variable => \$choice{twice},
        -command => $redraw)->pack(-side => 'top', -anchor => 'w');
    $redraw->();
}

# ---- Files: the examples folder as a tree, and a grid of numbers ----
{
    my $p = $page{Files};
    my $h = $tour{tree} = $p->HList(-separator => '/', -width => 28, -height => 14, -indent => 16,
                                    -selectmode => 'single', -font => '12.Helvetica',
                                    -selectbackground => '#ffd080')
        ->pack(-side => 'left', -fill => 'both', -expand => 1, -padx => 4, -pady => 4);
    my $walk;
    $walk = sub {
        my ($dir, $path) = @_;
        opendir my $dh, $dir or return;
        for my $name (sort grep { !/^\./ } readdir $dh) {
            $h->add("$path/$name", -text => -d "$dir/$name" ? "$name/" : $name);
            $walk->("$dir/$name", "$path/$name") if -d "$dir/$name";
        }
    };
    $h->add('examples', -text => 'examples/');
    $walk->($here, 'examples');
    $h->bind('<ButtonPress-1>', [sub {
        my (undef, $y) = @_;
        my $entry = $h->nearest($y);
        return unless defined $entry && length $entry;
        $h->selection('clear');
        $h->selection('set', $entry);
        report("Selected $entry");
    }, Ev('y')]);

    my $right = $p->Frame->pack(-side => 'left', -fill => 'both', -expand => 1, -padx => 4, -pady => 4);
    my $g = $tour{grid} = $right->JuxGrid(-floatingrows => 1, -floatingcols => 0, -font => '12.Helvetica',
                                          -width => 4, -height => 12)
        ->pack(-side => 'top', -fill => 'both', -expand => 1);
    my @heads = ('n', 'n x n', '37n % 101');
    $g->set($_, 0, -text => $heads[$_]) for 0 .. 2;
    for my $n (1 .. 10) {
        $g->set(0, $n, -text => $n);
        $g->set(1, $n, -text => $n * $n);
        $g->set(2, $n, -text => (37 * $n) % 101);
    }
    my $order = 'increasing';
    $tour{sort} = $right->Button(-text => 'Sort by the last column', -command => sub {
        $g->sort('row', 1, 10, -key => 2, -order => $order, -type => 'integer');
        report("The grid is sorted by its last column, $order");
        $order = $order eq 'increasing' ? 'decreasing' : 'increasing';
    })->pack(-side => 'top', -pady => 4);
}

# ---- Dialogs: the standard dialogs, from the menu and from buttons ----
{
    my $p = $page{Dialogs};
    $p->Label(-text => 'The standard dialogs, also on the Dialogs menu:', -font => '12.Helvetica.Bold')
        ->pack(-side => 'top', -pady => 10);
    my $answer = $tour{answer} = $p->Label(-text => 'No dialog answered yet', -relief => 'groove', -padx => 10,
                                           -pady => 6)->pack(-side => 'bottom', -pady => 10);
    my @dialogs = (
        ['Message box' => sub { $main->messageBox(-title => 'A message', -message => 'Qv says hello.',
                                                  -type => 'okcancel', -icon => 'info') }],
        ['Open a file' => sub { $main->getOpenFile(-initialdir => $here, -title => 'Open') }],
        ['Save a file' => sub { $main->getSaveFile(-initialdir => $here, -title => 'Save') }],
        ['Choose a colour' => sub { $main->chooseColor(-initialcolor => '#4060a0', -title => 'Colour') }],
    );
    for my $row (@dialogs) {
        my ($label, $open) = @$row;
        my $run = sub {
            my $got = $open->();
            $answer->configure(-text => "$label: the answer was \"$got\"");
            report("$label answered \"$got\"");
        };
        $p->Button(-text => "$label...", -width => 18, -command => $run)->pack(-side => 'top', -pady => 3);
        $dialogMenu->add('command', -label => "$label...", -command => $run);
    }
}

showPage('Canvas');

return \%tour if caller;
MainLoop;
