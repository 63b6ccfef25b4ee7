# Menus on screen, read back through the PM driver: a posted menu's active
# entry, indicators, the disabled stipple, the screen edges; menubar rows as
# a table of entry rectangles (wrapping, the right-aligned group, the help
# menu); traversal by injected keys and pointer clicks through the Menu
# class bindings.
use strict;
use warnings;
use Test::More;
use FindBin;
use lib "$FindBin::Bin/lib";
use QvTest qw(drain snapshot image_pel colour_box);
use Qv;
use Qv::Probe;

use constant { PRESS => 1, RELEASE => 2, VK_NEWLINE => 0x08, VK_ESC => 0x0f, VK_LEFT => 0x15, VK_UP => 0x16,
               VK_RIGHT => 0x17, VK_DOWN => 0x18 };
sub win_of { Qv::Probe::widget_window($_[0]) }

my ($BG, $ACTIVE, $FG, $SELECT) = (0xc0c0c0, 0x00ff00, 0x000000, 0xff0000);
my $main = Qv::MainWindow->new(-width => 300, -height => 200);
drain();
plan skip_all => 'pixels here are 0x00RRGGBB colours: a TrueColor screen only'
    unless Qv::Probe::display_info(win_of($main))->{class} == 4;
my ($SW, $SH) = Qv::Probe::pm_screen();

my $n = 0;
my @colours = (-background => '#c0c0c0', -activebackground => '#00ff00', -foreground => '#000000',
               -activeforeground => '#000000', -selectcolor => '#ff0000');
# A menu of our colours with the entries [type, options...].
sub menu_of {
    my ($options, @entries) = @_;
    my $m = $main->Create('menu', '.m' . $n++, @colours, @$options);
    $m->add(@$_) for @entries;
    return $m;
}



# An entry's left edge, top and width, found by hit tests along its top row.
sub entry_rect {
    my ($m, $i, $width) = @_;
    my $y = $m->yposition($i);
    my ($left, $right);
    for my $x (0 .. $width - 1) {
        next unless $m->index("\@$x,$y") eq $i;
        $left //= $x;
        $right = $x;
    }
    return [$left, $y, defined $right ? $right - $left + 1 : 0];
}

my $font = $main->Create('label', '.probe')->cget('-font');
my $linespace = $main->font('metrics', $font, '-linespace');
sub text_width { $main->font('measure', $font, $_[0]) }

subtest 'a posted menu shows its active entry' => sub {
    my $m = menu_of([-tearoff => 0, -borderwidth => 2, -activeborderwidth => 2], ['command', -label => 'Open'],
                    ['separator'], ['command', -label => 'Close'], ['command', -label => 'Quit']);
    $m->post(40, 50);
    drain();
    # the frame the window manager gives a posted menu is at the point; the menu inside its border
    my $border = $m->winfo('rootx') - 40;
    ok($border >= 0 && $border <= 2, "the frame's border is $border");
    is_deeply([$m->winfo('ismapped'), $m->winfo('rooty')], [1, 50 + $border], 'posted where asked');
    is_deeply([$m->winfo('width'), $m->winfo('height')], [$m->winfo('reqwidth'), $m->winfo('reqheight')],
              'in the size it asks for');
    my ($count) = colour_box(snapshot($m), $ACTIVE);
    is($count, 0, 'no entry is active after the post');
    for my $i (0, 2, 3) {
        $m->activate($i);
        drain();
        my $img = snapshot($m);
        my ($c, $box) = colour_box($img, $ACTIVE);
        my $top = $m->yposition($i);
        my $bottom = $i == 3 ? $img->{h} - 2 : $m->yposition($i + 1);
        ok($c > 0, "entry $i: the active background shows");
        ok($box->[1] >= $top && $box->[3] < $bottom, "entry $i: inside the entry's rows $top..$bottom")
            or diag explain $box;
        ok((colour_box($img, $FG))[0] > 0, "entry $i: labels are drawn");
    }
    my $light = image_pel(snapshot($m), 0, 0);
    cmp_ok($light, '!=', $BG, 'the outer bevel is drawn');
    $m->unpost;
    drain();
    is($m->winfo('ismapped'), 0, 'unpost hides it');
};

subtest 'the tear-off entry' => sub {
    my $m = menu_of([-tearoff => 1], ['command', -label => 'Open']);
    $m->post(40, 50);
    drain();
    my $img = snapshot($m);
    my $row = int(($m->yposition(0) + $m->yposition(1)) / 2);
    my @line = map { image_pel($img, $_, $row) != $BG ? 1 : 0 } 0 .. $img->{w} - 1;
    my $dashes = () = join('', @line) =~ /01/g;
    ok($dashes >= int($img->{w} / 12) - 2, "dashes along the tear-off row ($dashes)");
    $m->unpost;
    # an entry as wide as a border of -2**31 makes it: only the dashes across
    # the window are drawn
    if (eval { $m->configure(-borderwidth => -2**31); 1 }) {
        my $t0 = time;
        $m->post(40, 50);
        drain();
        cmp_ok(time - $t0, '<=', 2, 'a tear-off entry of any width is drawn at once');
        $m->unpost;
    }
    $m->destroy;
    drain();
};

subtest 'indicators and the disabled look' => sub {
    my ($on, $off, $radio) = (1, 0, 'b');
    my $m = menu_of([-tearoff => 0, -disabledforeground => undef], ['checkbutton', -label => 'On', -variable => \$on],
                    ['checkbutton', -label => 'Off', -variable => \$off],
                    ['radiobutton', -label => 'Radio', -variable => \$radio, -value => 'b'],
                    ['command', -label => 'Gone', -state => 'disabled']);
    $m->post(10, 10);
    drain();
    my $img = snapshot($m);
    my $rows = sub { my ($i) = @_; ($m->yposition($i), $i < 3 ? $m->yposition($i + 1) : $img->{h} - 2) };
    my $selected = sub {
        my ($i) = @_;
        my ($top, $bottom) = $rows->($i);
        return scalar grep { image_pel($img, $_ % $img->{w}, int($_ / $img->{w})) == $SELECT }
            grep { my $y = int($_ / $img->{w}); $y >= $top && $y < $bottom } 0 .. $#{ $img->{p} };
    };
    ok($selected->(0) > 0, 'a selected check entry fills its square with -selectcolor');
    is($selected->(1), 0, 'an unselected one does not');
    ok($selected->(2) > 0, 'a selected radio entry fills its diamond');
    my $ink = sub {
        my ($top, $bottom) = $rows->(3);
        my $g = snapshot($m);
        return scalar grep { $g->{p}[$_] == $FG } $top * $g->{w} .. $bottom * $g->{w} - 1;
    };
    my $grey = $ink->();
    $m->entryconfigure(3, -state => 'normal');
    drain();
    my $black = $ink->();
    ok($grey > 0 && $grey < 0.7 * $black, "a disabled entry without -disabledforeground is stippled ($grey of $black)");
    $off = 1;
    drain();
    $img = snapshot($m);
    ok($selected->(1) > 0, 'assigning the variable from Perl selects the entry on screen');
    $m->unpost;
};

# The width of the frame border around a posted menu.
sub border_of {
    my ($m) = @_;
    $m->post(40, 50);
    drain();
    my $border = $m->winfo('rootx') - 40;
    $m->unpost;
    return $border;
}

subtest 'entry colours, columns and margins' => sub {
    my $m = menu_of([-tearoff => 0], ['command', -label => 'Red', -foreground => '#ff0000'],
                    ['command', -label => 'Plain'], ['command', -label => 'Next', -columnbreak => 1],
                    ['checkbutton', -label => 'Bare', -hidemargin => 1]);
    $m->post(10, 10);
    drain();
    my $img = snapshot($m);
    my ($red, $rbox) = colour_box($img, $SELECT);
    ok($red > 0 && $rbox->[3] < $m->yposition(1), 'an entry\'s own -foreground draws its label, and only that');
    is($m->yposition(2), $m->yposition(0), '-columnbreak starts a new column at the top');
    my $left = $m->index('@5,' . ($m->yposition(0) + 3));
    my $right = $m->index('@' . ($img->{w} - 8) . ',' . ($m->yposition(0) + 3));
    is_deeply([$left, $right], [0, 2], '... to the right of the first');
    $m->unpost;
    my $bar = $main->Create('menu', '.flatbar', @colours, -type => 'menubar', -tearoff => 0);
    my $pull = menu_of([-tearoff => 0], ['command', -label => 'x']);
    $bar->add('cascade', -label => 'Pull', -menu => $pull);
    $bar->place(-x => 0, -y => 0, -width => 200);
    drain();
    $bar->activate(0);
    drain();
    my $flat = snapshot($bar);
    my ($c, $box) = colour_box($flat, $ACTIVE);
    my $edge = image_pel($flat, $box->[0], $box->[1]);
    is($edge, $ACTIVE, 'an active menubar entry is flat while its cascade is down');
    $bar->postcascade(0);
    drain();
    my $raised = snapshot($bar);
    isnt(image_pel($raised, $box->[0], $box->[1]), $ACTIVE, '... and raised once it is posted');
    ok($pull->winfo('ismapped'), 'the cascade\'s menu is posted');
    $bar->postcascade('none');
    drain();
    ok(!$pull->winfo('ismapped'), 'postcascade none unposts it');
    $bar->destroy;
};

subtest 'image and bitmap labels' => sub {
    require Qv::Bitmap;
    my $full = "#define f_width 8\n#define f_height 8\nstatic char f_bits[] = { " . join(', ', ('0xff') x 8)
        . " };\n";
    $main->image('create', 'bitmap', 'mpink', -data => $full, -foreground => '#ff00ff');
    $main->image('create', 'bitmap', 'mblue', -data => $full, -foreground => '#0000ff');
    my $v = 0;
    my $m = menu_of([-tearoff => 0], ['checkbutton', -image => 'mpink', -selectimage => 'mblue', -variable => \$v],
                    ['command', -bitmap => 'gray50', -foreground => '#0000ff']);
    $m->post(10, 10);
    drain();
    my $count = sub { my ($colour, $i) = @_;
                      my $g = snapshot($m);
                      my ($top, $bottom) = ($m->yposition($i), $i == 0 ? $m->yposition(1) : $g->{h});
                      scalar grep { $g->{p}[$_] == $colour } $top * $g->{w} .. $bottom * $g->{w} - 1 };
    is_deeply([$count->(0xff00ff, 0), $count->(0x0000ff, 0)], [64, 0], 'the -image while not selected');
    $v = 1;
    drain();
    is_deeply([$count->(0xff00ff, 0), $count->(0x0000ff, 0)], [0, 64], 'the -selectimage while selected');
    is($count->(0x0000ff, 1), 16 * 16 / 2, 'a -bitmap label is copied in the foreground');
    like(QvTest::error_of(sub { $m->entryconfigure(0, -image => 'nonesuch') }) // '', qr/nonesuch/,
         'a missing image is an error');
    my $l = menu_of([-tearoff => 0], ['command', -label => 'a long label to begin with']);
    like(QvTest::error_of(sub { $l->entryconfigure(0, -label => 'x', -foreground => 'no such colour') }) // '',
         qr/no such colour/, 'a configure that fails after a new label');
    $l->post(10, 10);
    drain();
    my $ref = menu_of([-tearoff => 0], ['command', -label => 'x']);
    drain();
    is($l->winfo('reqwidth'), $ref->winfo('reqwidth'), '... measures the label it left, not the old length');
    $l->unpost;
    is($m->entrycget(1, '-bitmap'), 'gray50', '... and the menu goes on');
    $m->unpost;
    $m->destroy;
};

subtest 'posting keeps the menu on the screen' => sub {
    my $m = menu_of([-tearoff => 0], ['command', -label => 'Edge']);
    my $b = border_of($m);
    drain();
    my ($w, $h) = ($m->winfo('reqwidth'), $m->winfo('reqheight'));
    for my $c ([$SW - 5, $SH - 5, $SW - $w + $b, $SH - $h + $b, 'lower right'], [-30, -40, $b, $b, 'negative']) {
        my ($x, $y, $wx, $wy, $name) = @$c;
        $m->post($x, $y);
        drain();
        is_deeply([$m->winfo('rootx'), $m->winfo('rooty')], [$wx, $wy], "$name: moved onto the screen");
        $m->unpost;
    }
    my $posts = 0;
    my $p = menu_of([-tearoff => 0, -postcommand => sub { $posts++; die "not now\n" if $posts == 2 }]);
    $p->post(0, 0);
    is($posts, 1, '-postcommand runs before the post');
    $p->unpost;
    like(QvTest::error_of(sub { $p->post(0, 0) }) // '', qr/^not now/, 'its error is the error of post');
    drain();
    is($p->winfo('ismapped'), 0, '... and the menu is not posted');
    my $bar = $main->Create('menu', '.nopost', -type => 'menubar');
    is(QvTest::error_of(sub { $bar->post(0, 0) }), "can't post .nopost: it is not a toplevel menu",
       'a menubar cannot be posted: an error, not a fatal one');
    $bar->destroy;
};

subtest 'menubar rows' => sub {
    my $abw = 2;
    my $entry_w = sub { text_width($_[0]) + 2 + 2 * $abw + 10 }; # the label, the indicator column (-bd), padding
    my $entry_h = 2 * $abw + $linespace + 1 + 10;
    my @cases = (
        # [bar width, labels ('|' a separator), expected [x, row] per entry, name]
        [400, [qw(File Edit View)],
         [[2, 0], [2 + $entry_w->('File'), 0], [2 + $entry_w->('File') + $entry_w->('Edit'), 0]],
         'one row from the left'],
        [2 + $entry_w->('File') + $entry_w->('Edit') + 2, [qw(File Edit View)],
         [[2, 0], [2 + $entry_w->('File'), 0], [2, 1]], 'too narrow: a second row'],
        [400, [qw(File | Help)], [[2, 0], undef, [400 - 2 - $entry_w->('Help'), 0]],
         'after the separator: the right-aligned group'],
    );
    for my $c (@cases) {
        my ($width, $labels, $want, $name) = @$c;
        my $bar = $main->Create('menu', '.bar' . $n++, @colours, -type => 'menubar', -tearoff => 0,
                                -borderwidth => 2, -activeborderwidth => $abw);
        $bar->add($_ eq '|' ? ('separator') : ('cascade', -label => $_)) for @$labels;
        $bar->place(-x => 0, -y => 0, -width => $width);
        drain();
        for my $i (0 .. $#$labels) {
            next unless $want->[$i];
            my ($x, $row) = @{ $want->[$i] };
            my $rect = entry_rect($bar, $i, $width);
            is_deeply([$rect->[0], $rect->[1], $rect->[2]], [$x, 2 + $row * $entry_h, $entry_w->($labels->[$i])],
                      "$name: $labels->[$i] at x, y, width");
        }
        is($bar->winfo('reqheight'), 2 + (1 + ($want->[-1][1] // 0)) * $entry_h + 2, "$name: the bar's height");
        $bar->destroy;
    }
    my $bar = $main->Create('menu', '.mb', @colours, -type => 'menubar', -tearoff => 0);
    $bar->add('cascade', -label => 'Help', -menu => '.mb.help');
    $bar->add('cascade', -label => 'File', -menu => '.mb.file');
    $main->Create('menu', '.mb.help');
    $bar->place(-x => 0, -y => 0, -width => 300);
    drain();
    my $help = entry_rect($bar, 0, 300);
    is($help->[0] + $help->[2], 300 - 2, 'a cascade to the bar\'s .help menu goes to the right end');
    is(entry_rect($bar, 1, 300)->[0], 2, 'the others stay at the left');
    $bar->destroy;
};

subtest 'cascades post and unpost their menus' => sub {
    my $m = menu_of([-tearoff => 0, -borderwidth => 2, -activeborderwidth => 2], ['cascade', -label => 'A'],
                    ['cascade', -label => 'B']);
    my @subs = map { my $s = menu_of([-tearoff => 0], ['command', -label => "in $_"]);
                     $m->entryconfigure($_, -menu => $s); $s } 0, 1;
    my $b = border_of($subs[0]);
    $m->post(50, 40);
    drain();
    $m->postcascade(1);
    drain();
    is_deeply([$subs[1]->winfo('ismapped'), $subs[1]->winfo('rootx'), $subs[1]->winfo('rooty')],
              [1, 50 + $b + $m->winfo('width') - 2 - 2 - 2 + $b, 40 + $b + $m->yposition(1) + 2 + 2 + $b],
              'postcascade shows the menu right of the entry, level with it');
    $m->postcascade(1);
    is($subs[1]->winfo('ismapped'), 1, 'posting the posted cascade again does nothing');
    $m->postcascade(0);
    drain();
    is_deeply([map { $_->winfo('ismapped') } @subs], [1, 0], 'another cascade unposts the first');
    $m->unpost;
    drain();
    is_deeply([map { $_->winfo('ismapped') } $m, @subs], [0, 0, 0], 'unposting the menu takes its cascade down');
};

subtest 'a toplevel shows its -menu in its frame' => sub {
    my $menu = menu_of([-tearoff => 0], ['cascade', -label => 'File'], ['cascade', -label => 'Edit']);
    my $top = $main->Create('toplevel', '.framed', -menu => $menu, -width => 250, -height => 120);
    drain();
    my $bar = $main->Widget('.framed.#' . substr($menu->PathName, 1));
    ok($bar && $bar->winfo('ismapped'), 'the menubar clone is shown') or return;
    my $wm = Qv::Probe::wm_info(win_of($top));
    is($wm->{menuHeight}, $bar->winfo('reqheight'), 'the frame makes room for its height');
    is($bar->winfo('width'), $top->winfo('width'), '... across the toplevel\'s width');
    my ($count) = colour_box(snapshot($bar), $FG);
    ok($count > 0, 'its labels are drawn');
    my $old = $bar->PathName;
    my $other = menu_of([-tearoff => 0], ['cascade', -label => 'Other']);
    $top->configure(-menu => $other);
    drain();
    my $new = $main->Widget('.framed.#' . substr($other->PathName, 1));
    ok($new && $new->winfo('ismapped') && !$main->Widget($old), 'a new -menu replaces the menubar');
    is(Qv::Probe::wm_info(win_of($top))->{menuHeight}, $new->winfo('reqheight'), '... and the frame follows');
    $top->destroy;
    drain();
};

subtest 'traversal by keys' => sub {
    my @log;
    my $m = $main->Create('menu', '.keys', @colours, -tearoff => 0);
    my $sub = $main->Create('menu', '.keys.sub', @colours, -tearoff => 0);
    $sub->add('command', -label => 'Deep', -command => sub { push @log, 'deep' });
    $m->add('command', -label => 'One', -command => sub { push @log, 'one' });
    $m->add('separator');
    $m->add('command', -label => 'Off', -state => 'disabled');
    $m->add('command', -label => 'Two', -command => sub { push @log, 'two' });
    $m->add('cascade', -label => 'More', -menu => $sub);
    $m->post(30, 30);
    drain();
    Qv::Probe::pm_focus(win_of($m));
    drain();
    my $key = sub { Qv::Probe::pm_key($_[0], 0, 1, 1); Qv::Probe::pm_key($_[0], 0, 0, 1); drain() };
    my @steps = ([VK_DOWN, 0, 'Down activates the first entry'],
                 [VK_DOWN, 3, 'Down skips the separator and the disabled entry'],
                 [VK_DOWN, 4, 'Down reaches the cascade'], [VK_DOWN, 0, 'Down wraps around'],
                 [VK_UP, 4, 'Up wraps back']);
    for my $s (@steps) {
        $key->($s->[0]);
        is($m->index('active'), $s->[1], $s->[2]);
    }
    $key->(VK_RIGHT);
    is_deeply([$sub->winfo('ismapped'), $sub->index('active')], [1, 0],
              'Right posts the cascade, its first entry active');
    $key->(VK_LEFT);
    is($sub->winfo('ismapped'), 0, 'Left takes it down again');
    Qv::Probe::pm_focus(win_of($m));
    drain();
    $key->(VK_UP);
    $key->(VK_NEWLINE);
    is_deeply(\@log, ['two'], 'Return invokes the active entry');
    is($m->winfo('ismapped'), 0, '... and unposts the menu');
    $m->post(30, 30);
    drain();
    Qv::Probe::pm_focus(win_of($m));
    drain();
    $key->(VK_ESC);
    is($m->winfo('ismapped'), 0, 'Escape unposts');
};

subtest 'traversal by the pointer' => sub {
    my @log;
    my $m = menu_of([-tearoff => 0], ['command', -label => 'Click', -command => sub { push @log, 'click' }],
                    ['command', -label => 'Other']);
    $m->post(100, 60);
    drain();
    my $y = $m->yposition(1) + 3;
    Qv::Probe::pm_pointer(100 + 10, $SH - 1 - (60 + $y));
    drain();
    is($m->index('active'), 1, 'moving over an entry activates it');
    $y = $m->yposition(0) + 3;
    Qv::Probe::pm_pointer(100 + 10, $SH - 1 - (60 + $y));
    Qv::Probe::pm_button(1, PRESS);
    Qv::Probe::pm_button(1, RELEASE);
    drain();
    is_deeply(\@log, ['click'], 'a click invokes the entry under the pointer');
    is($m->winfo('ismapped'), 0, '... and unposts the menu');

    my $pull = menu_of([-tearoff => 0], ['command', -label => 'Pulled', -command => sub { push @log, 'pulled' }]);
    my $bar = $main->Create('menu', '.clickbar', @colours, -type => 'menubar', -tearoff => 0);
    $bar->add('cascade', -label => 'Menu', -menu => $pull);
    $bar->place(-x => 0, -y => 0, -width => 200);
    drain();
    my ($bx, $by) = ($bar->winfo('rootx'), $bar->winfo('rooty'));
    my $at = sub { my ($x, $y) = @_; Qv::Probe::pm_pointer($x, $SH - 1 - $y); drain() };
    for my $round (1, 2) {
        $at->($bx + 10, $by + 10);
        Qv::Probe::pm_button(1, PRESS);
        drain();
        ok($pull->winfo('ismapped'), "round $round: pressing the menubar entry posts its menu");
        Qv::Probe::pm_button(1, RELEASE);
        drain();
        $at->($pull->winfo('rootx') + 10, $pull->winfo('rooty') + $pull->yposition(0) + 3);
        Qv::Probe::pm_button(1, PRESS);
        Qv::Probe::pm_button(1, RELEASE);
        drain();
        is_deeply([$log[-1], $pull->winfo('ismapped')], ['pulled', 0], "round $round: its entry runs, the menu goes");
    }
    $bar->destroy;
};

done_testing();
