# The menubutton: its subcommands and messages, the sizes it asks for with
# text, bitmaps and images (the indicator from the screen's resolution),
# -textvariable, the colours of its states (also in strict Motif mode),
# the disabled stipple, and the class bindings that post its -menu.
use strict;
use warnings;
use Test::More;
use FindBin;
use lib "$FindBin::Bin/lib";
use QvTest qw(drain fails_with pel click_at pointer_at snapshot image_pel);
use Qv;
use Qv::Bitmap;
use Qv::Probe;
use Qv::Menubutton;

my @bgerrors;
{ no warnings 'redefine'; *Qv::Error = sub { my ($w, $msg, @info) = @_; push @bgerrors, [$msg, @info] }; }

$Qv::strictMotif = 0; # exists before the main window, which then links it
my $main = Qv::MainWindow->new(-width => 300, -height => 200);
drain();

# A bitmap image of width x height, all set (or all clear), as an object.
@Test::Image::ISA = ('Qv');
my $n = 0;
sub image {
    my ($width, $height, $bits, @options) = @_;
    my $bytes = int(($width + 7) / 8) * $height;
    my $data = "#define i_width $width\n#define i_height $height\nstatic char i_bits[] = { "
        . join(', ', ($bits ? '0xff' : '0x00') x $bytes) . " };\n";
    return bless $main->image('create', 'bitmap', 'img' . $n++, -data => $data, @options), 'Test::Image';
}

subtest 'subcommands, defaults and messages' => sub {
    my $mb = $main->Menubutton(-text => 'File');
    my $p = $mb->PathName;
    is_deeply([map { $mb->cget($_) } qw(-highlightthickness -takefocus -direction -state -indicatoron -relief)],
              [0, 0, 'below', 'normal', 0, 'flat'], 'the defaults');
    is($mb->cg('-text'), 'File', '"cg" is cget');
    is_deeply([$mb->co('-text')], [$mb->configure('-text')], '"co" is configure');
    fails_with(sub { $mb->c('-text') }, 'bad option "c": must be cget or configure', '"c" is neither');
    fails_with(sub { $mb->post }, 'bad option "post": must be cget or configure', 'nor is anything else');
    fails_with(sub { $mb->cget }, qq{wrong # args: should be "$p cget option"}, 'the cget usage');
    fails_with(sub { $mb->configure(-state => 'busy') },
               'bad state value "busy": must be normal, active, or disabled', 'a bad state');
    is($mb->cget('-state'), 'normal', '... puts normal back');
    fails_with(sub { $mb->configure(-direction => 'middle') },
               'bad direction value "middle": must be above, below, left, right, or flush', 'a bad direction');
    is($mb->cget('-direction'), 'below', '... puts below back');
    $mb->configure(-direction => 'left', -menu => 'anything');
    is_deeply([map { $mb->cget($_) } '-direction', '-menu'], ['left', 'anything'], '-direction and -menu are kept');
    fails_with(sub { $mb->configure(-width => 'wide') }, q{'wide' isn't numeric}, '-width counts characters with text');
    fails_with(sub { $mb->configure(-image => image(4, 4), -width => 0, -height => 'tall') }, qr/^bad screen distance "tall"/,
               '... and is a distance with an image');
    my $shown = $mb->cget('-image');
    fails_with(sub { $mb->configure(-image => 'nosuch') }, q{image "nosuch" doesn't exist}, 'a missing image');
    is($mb->cget('-image'), $shown, '... leaves -image naming the image shown');
    ok(eval { $mb->configure(-text => 'Edit'); 1 }, '... and the next configure works') or diag $@;
    fails_with(sub { $mb->configure(-image => '', -relief => 'bogus') }, qr/^bad relief type/,
               'a failure after a new -image');
    is($mb->cget('-image'), $shown, '... keeps the image shown');
    $mb->destroy;
};

my $font = $main->Menubutton->cget('-font');
my ($zero, $text) = map { $main->font('measure', $font, $_) } '0', 'File';
my $linespace = $main->font('metrics', $font, '-linespace');
my ($padx, $pady) = map { $main->winfo('pixels', $_) } '4p', '3p';

subtest 'requested sizes' => sub {
    my ($w, $h) = (2 * $padx + 4, 2 * $pady + 4); # padding and the border of 2
    my @cases = (
        [[-text => 'File'], [$text + $w, $linespace + $h]],
        [[-text => 'File', -width => 10], [10 * $zero + $w, $linespace + $h]],
        [[-text => 'File', -height => 3], [$text + $w, 3 * $linespace + $h]],
        [[-text => "File\nFile", -padx => -5], [$text + 4, 2 * $linespace + $h]],
        [[-text => 'File File', -wraplength => $text + 1], [$text + $w, 2 * $linespace + $h]],
        [[-image => image(8, 6)], [12, 10]],
        [[-image => image(8, 6), -width => 30, -height => '3'], [34, 7]],
        [[-bitmap => 'gray50', -width => 10, -height => 7, -borderwidth => 0], [10, 7]],
        [[-image => image(8, 6), -borderwidth => 1, -highlightthickness => 3], [16, 14]],
        # as many characters, lines or pixels as an int holds, the size not wrapped
        [[-text => 'File', -width => 4e8, -height => 2**31 - 1], [2**31 - 1, 2**31 - 1]],
        [[-image => image(8, 6), -width => 2**31 - 1], [2**31 - 1, 10]],
        [[-text => 'File', -padx => 2**31 - 1, -pady => 2**31 - 1], [$text + 2 * 32767 + 4, $linespace + 2 * 32767 + 4]],
    );
    for my $c (@cases) {
        my $mb = $main->Menubutton(@{ $c->[0] });
        is_deeply([map { $mb->winfo($_) } 'reqwidth', 'reqheight'], $c->[1], "@{ $c->[0] }");
        $mb->destroy;
    }

    my $t = $main->Menubutton(-text => 'File');
    fails_with(sub { $t->configure(-text => 'File File File', -state => 'busy') }, qr/^bad state value/,
               'a configure failing after a new text');
    is($t->winfo('reqwidth'), $main->font('measure', $font, 'File File File') + $w,
       '... lays out the text it leaves');
    $t->destroy;

    my $image = image(8, 6);
    my $mb = $main->Menubutton(-image => $image);
    $image->configure(-data => "#define j_width 16\n#define j_height 3\nstatic char j_bits[] = { 0,0,0,0,0,0 };\n");
    is_deeply([map { $mb->winfo($_) } 'reqwidth', 'reqheight'], [20, 7], 'a changed image is laid out again');
    $mb->destroy;
};

subtest 'a configure that fails part-way derives from what it applied' => sub {
    my @cases = (   # options, the error, the state and direction held
        [[-state => 'busy', -bogus => 1], qr/^Bad option `-bogus'/, 'normal', 'below'],
        [[-direction => 'middle', -relief => 'bogus'], qr/^bad relief/, 'normal', 'below'],
    );
    for my $c (@cases) {
        my $mb = $main->Menubutton(-text => 'File');
        fails_with(sub { $mb->configure(@{ $c->[0] }) }, $c->[1], "configure(@{ $c->[0] })");
        is_deeply([map { $mb->cget($_) } '-state', '-direction'], [@$c[2, 3]], '... holds its words');
        $mb->destroy;
    }
  SKIP: {
        skip 'pixels here are 0x00RRGGBB colours: a TrueColor screen only', 1
            unless Qv::Probe::display_info(Qv::Probe::widget_window($main))->{class} == 4;
        my $mb = $main->Menubutton(-text => 'WWW', -background => '#ffffff');
        $mb->place(-x => 10, -y => 10);
        drain();
        fails_with(sub { $mb->configure(-foreground => '#ff0000', -state => 'busy') }, qr/^bad state value/,
                   'a new colour, then a bad state');
        drain();
        ok(scalar(grep { $_ == 0xff0000 } @{ snapshot($mb)->{p} }), '... draws the text in the new colour');
        $mb->destroy;
    }
};

subtest 'the indicator from the screen\'s resolution' => sub {
    my $win = Qv::Probe::widget_window($main);
    my ($width, $mm) = Qv::Probe::screen_size($win);
    my @cases = ([1024, 270, 27], [$width, $mm, int(40 * $width / (10 * $mm)) + 2 * int(17 * $width / (10 * $mm))],
                 [1024, 0, 11 + 2 * 4]);
    for my $c (@cases) {
        my ($pixels, $millimetres, $indicator) = @$c;
        Qv::Probe::screen_size($win, $pixels, $millimetres);
        my $mb = $main->Menubutton(-text => 'File');
        my $plain = $mb->winfo('reqwidth');
        $mb->configure(-indicatoron => 1);
        is($mb->winfo('reqwidth') - $plain, $indicator, "$pixels pixels in $millimetres mm");
        $mb->destroy;
    }
    Qv::Probe::screen_size($win, $width, $mm);
};

subtest '-textvariable' => sub {
    my $v = 'File';
    my $mb = $main->Menubutton(-text => 'Other', -textvariable => \$v);
    is($mb->cget('-text'), 'File', 'the variable wins over -text');
    my $before = $mb->winfo('reqwidth');
    $v = 'File and more';
    is($mb->cget('-text'), 'File and more', 'writing the variable changes the text');
    cmp_ok($mb->winfo('reqwidth'), '>', $before, '... and the size asked for');
    undef $v;
    is($mb->cget('-text'), '', 'undef is no text');
    my $u = 'Edit';
    fails_with(sub { $mb->configure(-textvariable => \$u, -direction => 'middle') }, qr/^bad direction/,
               'a configure failing after a new variable');
    $u = 'View';
    is($mb->cget('-text'), 'View', '... keeps that variable watched');
    $mb->destroy;
    $u = 'gone';
    pass('writing the variable of a destroyed menubutton is harmless');
};

subtest 'colours, strict Motif and the disabled stipple' => sub {
    plan skip_all => 'pixels here are 0x00RRGGBB colours: a TrueColor screen only'
        unless Qv::Probe::display_info(Qv::Probe::widget_window($main))->{class} == 4;
    my ($BG, $ACTIVE, $RED) = (0x0000ff, 0xff0000, 0xff0000);
    my $mb = $main->Menubutton(-text => 'File', -background => '#0000ff', -activebackground => '#00ff00',
                               -foreground => '#000000', -activeforeground => '#ffffff');
    $mb->place(-x => 10, -y => 10);
    drain();
    is(pel($mb, 3, 3), $BG, 'normal: the background');
    $mb->configure(-state => 'active');
    drain();
    is(pel($mb, 3, 3), 0x00ff00, 'active: the active background');
    $Qv::strictMotif = 1;
    $mb->configure(-state => 'active');
    drain();
    is(pel($mb, 3, 3), $BG, 'strict Motif: active looks normal');
    $Qv::strictMotif = 0;
    $mb->configure(-state => 'normal');
    drain();
    my $count = sub { my ($colour) = @_; scalar grep { $_ == $colour } @{ snapshot($mb)->{p} } };
    my $black = $count->(0);
    $mb->configure(-state => 'disabled', -disabledforeground => '#00ff00');
    drain();
    is_deeply([$count->(0x00ff00), $count->(0)], [$black, 0], 'disabled: the text in -disabledforeground');
    $mb->configure(-disabledforeground => undef);
    drain();
    my $stippled = $count->(0);
    ok($stippled > 0 && $stippled < $black, 'without one, the gray stipple over the text');
    $mb->configure(-state => 'normal');

    # -anchor moves the text inside -width; the indicator sits right of it
    $mb->configure(-width => 12, -anchor => 'w');
    drain();
    my $W = $mb->winfo('width');
    my $ink = sub { my $shot = snapshot($mb); my @x = grep { my $x = $_; grep { image_pel($shot, $x, $_) == 0 }
                    0 .. $shot->{h} - 1 } 0 .. $W - 1; [$x[0], $x[-1]] };
    my ($left) = @{ $ink->() };
    ok($left >= 2 + $padx && $left < 2 + $padx + $zero, 'anchored west: the text starts after border and padding');
    $mb->configure(-anchor => 'e');
    drain();
    my (undef, $right) = @{ $ink->() };
    ok($right <= $W - 3 - $padx && $right > $W - 3 - $padx - $zero, 'anchored east: it ends before them');
    $mb->configure(-indicatoron => 1);
    drain();
    my ($sw, $smm) = map { $main->winfo($_) } 'screenwidth', 'screenmmwidth';
    my $ih = int(17 * $sw / (10 * $smm));
    my $iw = int(40 * $sw / (10 * $smm)) + 2 * $ih;
    $W = $mb->winfo('width');
    my ($ix, $iy) = ($W - 2 - $iw + $ih, int(($mb->winfo('height') - $ih) / 2));
    isnt(pel($mb, $ix, $iy), $BG, 'the indicator\'s raised edge');
    is(pel($mb, $ix - 1, $iy), $BG, '... inside its place on the right');
    (undef, $right) = @{ $ink->() };
    cmp_ok($right, '<', $ix - $ih, 'the text keeps clear of it');
    $mb->destroy;

    my $image = image(8, 8, 1, -foreground => '#ff0000');
    my $d = $main->Menubutton(-image => $image, -background => '#0000ff', -borderwidth => 0,
                              -disabledforeground => '#00ff00', -state => 'disabled');
    $d->place(-x => 10, -y => 40);
    drain();
    my $shot = snapshot($d);
    my @blocks;
    for my $bx (0, 2, 4, 6) {
        for my $by (0, 2, 4, 6) {
            my @p = map { image_pel($shot, $bx + $_->[0], $by + $_->[1]) } [0, 0], [1, 0], [0, 1], [1, 1];
            push @blocks, join '', map { $_ == $RED ? 'r' : $_ == $BG ? 'b' : '?' } @p;
        }
    }
    is_deeply([grep { tr/r// != 2 || tr/b// != 2 } @blocks], [],
              'a disabled image is stippled: 2 of each 2 x 2 block are background, even with -disabledforeground');
    $d->configure(-state => 'normal');
    drain();
    is(image_pel(snapshot($d), 3, 3), $RED, 'enabled, the image shows whole');
    $d->destroy;
};

subtest 'class bindings: active on Enter, posting the menu' => sub {
    my $mb = $main->Menubutton(-text => 'File', -borderwidth => 0);
    $mb->place(-x => 150, -y => 100); # room for the menu on every side
    drain();
    pointer_at($mb, 3, 3);
    is($mb->cget('-state'), 'active', 'the pointer makes it active');
    pointer_at($mb, -20, -20);
    is($mb->cget('-state'), 'normal', 'leaving makes it normal');
    @bgerrors = ();
    click_at($mb, 3, 3);
    is_deeply(\@bgerrors, [], 'a click without a menu does nothing');
    pointer_at($mb, -20, -20);

    plan skip_all => 'no menus in this build' unless defined &Qv::Menu::post;
    my $menu = $main->Menu(-tearoff => 0);
    $menu->add('command', -label => 'Open');
    $menu->add('command', -label => 'Close');
    # where post puts the menu for a corner asked for
    $menu->post(100, 100);
    drain();
    my @shift = ($menu->winfo('rootx') - 100, $menu->winfo('rooty') - 100);
    $menu->unpost;
    drain();
    my ($x, $y, $w, $h) = map { $mb->winfo($_) } qw(rootx rooty width height);
    my ($mw, $mh) = map { $menu->winfo($_) } 'reqwidth', 'reqheight';
    my %corner = (below => [$x, $y + $h], above => [$x, $y - $mh], left => [$x - $mw, $y], right => [$x + $w, $y],
                  flush => [$x, $y]);
    $mb->configure(-menu => $menu);
    for my $direction (sort keys %corner) {
        $mb->configure(-direction => $direction);
        Qv::Menubutton::Press($mb);
        drain();
        ok($menu->winfo('ismapped'), "$direction: posted");
        is_deeply([$menu->winfo('rootx') - $shift[0], $menu->winfo('rooty') - $shift[1]], $corner{$direction},
                  "$direction: where it goes");
        Qv::Menubutton::Press($mb);
        drain();
        ok(!$menu->winfo('ismapped'), "$direction: a second press unposts it");
    }
    $mb->configure(-direction => 'below', -menu => $menu->PathName);
    click_at($mb, 3, 3);
    ok($menu->winfo('ismapped'), 'a click posts it, named by its path');
    $menu->unpost;
    drain();
    $mb->configure(-state => 'disabled');
    click_at($mb, 3, 3);
    ok(!$menu->winfo('ismapped'), 'a disabled menubutton posts nothing');
    $mb->configure(-state => 'normal');

    # the -menu replaced or destroyed while the menu is up: a click takes
    # down the old menu while it is up, then a click posts the one named now
    my $other = $main->Menu(-tearoff => 0);
    $other->add('command', -label => 'Other');
    my @changes = (
        ['replaced', sub { $mb->configure(-menu => $other) }, 1],
        ['destroyed', sub { $menu->destroy; $mb->configure(-menu => $other) }, 0],
    );
    for my $c (@changes) {
        my ($what, $change, $stillUp) = @$c;
        $mb->configure(-menu => $menu);
        click_at($mb, 3, 3);
        drain();
        $change->();
        drain();
        if ($stillUp) {
            click_at($mb, 3, 3);
            drain();
            is_deeply([$menu->winfo('ismapped'), $other->winfo('ismapped')], [0, 0],
                      "menu $what while up: a click takes the old one down");
        }
        click_at($mb, 3, 3);
        drain();
        ok($other->winfo('ismapped'), "menu $what while up: a click posts the new one");
        click_at($mb, 3, 3);
        drain();
        ok(!$other->winfo('ismapped'), "menu $what while up: and the next takes it down");
        is_deeply(\@bgerrors, [], "menu $what while up: no errors");
    }
    $mb->destroy;
    $menu->destroy if $menu->IsWidget;
    $other->destroy;
};

done_testing;
