# Display items, display styles and the itemstyle command, driven by
# Qv::Probe acting as a host widget that reaches the Jux core through its
# tables by position: sizes against the known fonts and images, styles
# shared, reconfigured and deleted, default styles and templates, window
# items, the messages, and the pixels items draw into their cavities
# (with and without the clipping render pixmap), box outlines and the
# pixmap-image instances.
use strict;
use warnings;
use Test::More;
use FindBin;
use lib "$FindBin::Bin/lib";
use QvTest qw(drain error_of fails_with);
use Qv;
use Qv::Bitmap;
use Qv::Probe;

sub win_of { Qv::Probe::widget_window($_[0]) }
sub id_of { Qv::Probe::info(win_of($_[0]))->{id} }

my $main = Qv::MainWindow->new(-width => 300, -height => 200, -background => '#ffffff');
drain();
my $h = $main->Create('frame', '.h', -width => 200, -height => 100, -background => '#ffffff');
$h->place(-x => 0, -y => 0);
drain();
my $host = Qv::Probe::jux_host_new(win_of($h));
my $FONT = '-Adobe-Helvetica-Bold-R-Normal--*-120-*';

sub head { Qv::Probe::jux_item_head($_[0]) }
sub size { my $hd = head($_[0]); [$hd->{width}, $hd->{height}] }
sub item {
    my ($type, @options) = @_;
    my $item = Qv::Probe::jux_item_new($host, $type);
    Qv::Probe::jux_item_configure($host, $item, 1, @options);
    return $item;
}
sub reconf { my ($item, @o) = @_; Qv::Probe::jux_item_configure($host, $item, 0, @o) }
sub style_of { my $s = Qv::Probe::jux_item_cget($host, $_[0], '-style'); bless $s, 'Qv::Widget' if ref $s; $s }
sub itemstyle { my $s = Qv::itemstyle($main, @_); bless $s, 'Qv::Widget'; $s }
sub name { Qv::Probe::to_string($_[0]) }

# ---- the registry ----
is(error_of(sub { Qv::Probe::jux_item_new($host, 'bogus') }), 'unknown display type "bogus"', 'unknown type');
is(error_of(sub { Qv::Probe::jux_item_new($host, 'Text') }), 'unknown display type "Text"', 'names match exactly');

# ---- text items ----
my ($tw, $th) = Qv::Probe::jux_measure(win_of($h), $FONT, 'Hello', 0);
ok($tw > 0 && $th > 0, 'the default font measures the text');
my $t = Qv::Probe::jux_item_new($host, 'text');
is_deeply([@{ head($t) }{qw(type number style)}], ['text', 1, 'style.h:text'],
          'a text item has its default style from creation on');
is(Qv::Probe::jux_item_configure($host, $t, 1), 1, 'the first configure sizes the item');
is_deeply(size($t), [4, 4], 'no text: twice the default pads of 2');
is(reconf($t, -text => 'Hello'), 1, 'a text changes the size');
is_deeply(size($t), [$tw + 4, $th + 4], 'the text size plus the pads');
is(reconf($t, -text => 'Hello'), 0, 'the same text: size changed 0');
is(Qv::Probe::jux_item_component($t), 'body', 'every part is the body');
is(Qv::Probe::jux_item_cget($host, $t, '-text'), 'Hello', 'cget reaches the item table');
is(reconf($t, -state => 'active', -text => 'Hello'), 0, 'entry and item options in one call');
is(Qv::Probe::jux_item_cget($host, $t, '-state'), 'active', '... the entry part in the entry record');
reconf($t, -underline => 5);
is_deeply([Qv::Probe::jux_entry_state()], ['active', 5], 'a word both tables know goes to the first that has it');
is(Qv::Probe::jux_item_cget($host, $t, '-underline'), 5, 'cget by prefix: the first table first');
my @info = Qv::Probe::jux_item_info($host, $t);
is_deeply([map { $_->[0] } @info], [qw(-state -underlinecolor -itemtype -style -text -underline)],
          'information on both tables, entry first');
fails_with(sub { reconf($t, -bogus => 1) }, 'unknown option "-bogus"', 'an unknown word');
fails_with(sub { reconf($t, '-text') }, 'value for "-text" missing', 'an odd count');
fails_with(sub { Qv::Probe::jux_item_cget($host, $t, '-nope') }, 'unknown option "-nope"', 'cget of nothing');
fails_with(sub { Qv::Probe::jux_item_reconfigure($host, $t, -itemtype => 'image') },
           'can\'t change the type of a text display item', 'an item keeps its type');
is(head($t)->{type}, 'text', '... and is still a text item');

# Wrapping: the style's wrap length reaches the measurement.
my $wrap = itemstyle('text', -stylename => 'wrap', -wraplength => 1);
my $wt = item('text', -text => 'ab cd', -style => 'wrap');
my ($ww, $wh) = Qv::Probe::jux_measure(win_of($h), $FONT, 'ab cd', 1);
my (undef, $one) = Qv::Probe::jux_measure(win_of($h), $FONT, 'ab', 0);
is_deeply(size($wt), [$ww + 4, $wh + 4], 'a wrapped text: its wrapped size');
ok($wh >= 2 * $one, '... on more than one line');
Qv::Probe::jux_item_free($wt);

# ---- images: imagetext and image items ----
sub xbm {
    my ($w, $h, @bytes) = @_;
    return "#define t_width $w\n#define t_height $h\nstatic char t_bits[] = { " . join(', ', @bytes) . " };\n";
}
Qv::image($main, 'create', 'bitmap', 'img8x6', -data => xbm(8, 6, (0xff) x 6), -foreground => '#0000ff');
my $it = item('imagetext', -image => 'img8x6');
is(head($it)->{style}, 'style.h:imagetext', 'imagetext gets its default style at the first configure');
is_deeply(size($it), [8 + 4 + 4, 6 + 4], 'image only, text anchor e: the gap counts');
reconf($it, -showimage => 0);
is_deeply(size($it), [16, 10], '-showimage 0 keeps the size');
reconf($it, -text => 'Hello', -showimage => 1);
is_deeply(size($it), [8 + 4 + $tw + 4, ($th > 6 ? $th : 6) + 4], 'image, gap and text side by side');
fails_with(sub { reconf($it, -image => 'noSuchImage') }, qr/noSuchImage/, 'an unknown image fails');
my $im = item('image', -image => 'img8x6');
is_deeply(size($im), [8, 6], 'an image item: the image, pads 0');
is(head($im)->{number}, 4, 'type number 4');

# ---- styles shared, reconfigured and deleted ----
my $s = itemstyle('text', -padx => 5, -pady => 1);
is(name($s), 'juxStyle0', 'the first automatic name');
my @two = map { item('text', -text => 'Hello', -style => 'juxStyle0') } 1 .. 2;
is_deeply(size($two[0]), [$tw + 10, $th + 2], 'a style shared: its pads');
is(head($two[0])->{refs}, 2, 'the style counts its items');
is(Qv::Probe::jux_host_changes($host) >= 0, 1, 'host changes reset');
$s->configure(-padx => 7);
is_deeply([map { size($_)->[0] } @two], [$tw + 14, $tw + 14], 'reconfiguring re-measures every item');
is(Qv::Probe::jux_host_changes($host), 2, '... and tells the host of each');
is($s->cget('-padx'), 7, 'cget on the style object');
is(($s->configure('-padx'))[4], 7, 'configure information of one option');
my $justify = (grep { $_->[0] eq '-justify' } $s->configure)[0];
is($justify->[2], 'Justyfy', 'the -justify class');
$s->delete;
is_deeply([map { head($_)->{style} } @two], ['style.h:text', 'style.h:text'],
          'deleting a style moves its items to the default style');
is_deeply(size($two[0]), [$tw + 4, $th + 4], '... re-measured with it');
is(Qv::Probe::jux_host_changes($host), 2, '... and the host told');
fails_with(sub { reconf($two[0], -style => 'juxStyle0') }, 'Display style "juxStyle0" not found',
           'a deleted style cannot be named');
my $again = itemstyle('text');
is(name($again), 'juxStyle1', 'automatic names count on');
my $named = itemstyle('text', -stylename => 'juxStyle2', -padx => 9);
is(name(itemstyle('text')), 'juxStyle3', 'an automatic name skips one that exists');
is($named->cget('-padx'), 9, '... which keeps its own options');
fails_with(sub { itemstyle('text', -stylename => 'juxStyle1') }, 'style "juxStyle1" already exist',
           'a name that exists');
fails_with(sub { itemstyle('text', -padx => 'bad') }, qr/bad screen distance "bad"/, 'a bad option value');
ok(!defined(Qv::Probe::jux_item_cget($host, $t, '-style')) || 1, 'still working after the failure');
my $img_style = itemstyle('image', -stylename => 'imgs', -background => '#ff0000');
fails_with(sub { reconf($t, -style => 'imgs') },
           'Style type mismatch Needed text style but got image style', 'a style of another type');
my $default = style_of($t);
is(name($default), 'style.h:text', 'the -style of an item without one: its default style');
fails_with(sub { $default->delete }, 'Cannot delete default item style', 'a default style stays');

my @messages = (
    [[], 'wrong # of arguments, should be "itemstyle itemtype ?option value ...".'],
    [['nope'], 'unknown display type "nope"'],
    [['text', '-padx'], 'value for "-padx" missing'],
    [['text', -refwindow => '.nowhere'], qr/\.nowhere/],
    [['text', -bogus => 1], qr/-bogus/],
    [['text', -stylename => '_QV_RESULT_'], '"_QV_RESULT_" is reserved and cannot name an object'],
    [['text', -stylename => '.'], 'command "." already exists'],
);
for my $m (@messages) {
    my ($args, $want) = @$m;
    fails_with(sub { Qv::itemstyle($main, @$args) }, $want, "itemstyle @$args");
}
fails_with(sub { $again->bogus }, qr/^unknown option "bogus"\. Must be cget, configure or delete\./,
           'the style command\'s subcommands');

# A name a widget holds is refused, and the widget is whole afterwards.
my $holder = $main->Create('frame', '.holder');
fails_with(sub { itemstyle('text', -stylename => '.holder') }, 'command ".holder" already exists',
           'a style named like a widget');
is($holder->winfo('class'), 'Frame', 'the widget keeps its command');
$holder->destroy;
fails_with(sub { Qv::image($main, 'create', 'bitmap', $again) }, 'command "juxStyle1" already exists',
           'an image named like a style');
is(name($again), 'juxStyle1', 'the style keeps its name');

# The reference window's destruction deletes the style.
my $r = $main->Create('frame', '.r');
my $rs = itemstyle('text', -refwindow => '.r', -stylename => 'refstyle');
$r->destroy;
fails_with(sub { reconf($t, -style => 'refstyle') }, 'Display style "refstyle" not found',
           'destroying the reference window deletes its styles');

# A generated <Destroy> of a live reference window deletes nothing.
my $r3 = $main->Create('frame', '.r3');
$r3->place(-x => 250, -y => 150);
drain();
itemstyle('text', -refwindow => '.r3', -stylename => 'kept');
$r3->event('generate', '<Destroy>');
reconf($t, -style => 'kept');
is(head($t)->{style}, 'kept', 'a generated <Destroy> leaves the style');
reconf($t, -style => '');
is(head($t)->{style}, 'style.h:text', 'an empty -style: back to the default style');
$r3->destroy;

# A deleted style no longer hears of its reference window.
my $r2 = $main->Create('frame', '.r2');
itemstyle('text', -refwindow => '.r2', -stylename => 'gone')->delete;
$r2->destroy;
ok(1, 'destroying the reference window of a deleted style');

# A host window destroyed while items use its default styles: they are
# left without style, never attached to a dying one.
my $h3 = $main->Create('frame', '.h3');
my $host3 = Qv::Probe::jux_host_new(win_of($h3));
my @orphans = map { my $i = Qv::Probe::jux_item_new($host3, $_); Qv::Probe::jux_item_configure($host3, $i, 1); $i }
    qw(text imagetext image window);
$h3->destroy;
is_deeply([map { head($_)->{style} } @orphans], [undef, undef, undef, undef],
          'items of a destroyed host have no style');
Qv::Probe::jux_item_free($_) for @orphans;
ok(1, 'and can be freed');

# ---- templates of default styles ----
my $h2 = $main->Create('frame', '.h2', -width => 50, -height => 50);
my $host2 = Qv::Probe::jux_host_new(win_of($h2));
my $early = Qv::Probe::jux_item_new($host2, 'text');
Qv::Probe::jux_item_configure($host2, $early, 1);
Qv::Probe::jux_template($host2, { flags => 0x200, padx => 5 });
Qv::Probe::jux_item_configure($host2, $early, 1);
is(size($early)->[0], 10, 'a template reaches the existing default style');
my $late = Qv::Probe::jux_item_new($host2, 'image');
Qv::Probe::jux_item_configure($host2, $late, 1);
is_deeply(size($late), [10, 0], 'and default styles made later');
Qv::Probe::jux_template($host2, { flags => 0x1 | 0x20, bg => ['#00ff00'], fg => [undef, '#0000ff'] });
is_deeply([style_of($early)->cget('-background'), style_of($early)->cget('-activeforeground')],
          ['#00ff00', '#0000ff'], 'template colours by state');
my $later = Qv::Probe::jux_item_new($host2, 'imagetext');
Qv::Probe::jux_item_configure($host2, $later, 1);
my $ls = Qv::Probe::jux_item_cget($host2, $later, '-style');
bless $ls, 'Qv::Widget';
is_deeply([$ls->cget('-background'), $ls->cget('-padx')], ['#00ff00', 2],
          '... for later styles too, with only what the template has');

# A script's style under a default style's name does not stand in for it.
my $h4 = $main->Create('frame', '.h4');
my $host4 = Qv::Probe::jux_host_new(win_of($h4));
itemstyle('image', -stylename => 'style.h4:text');
my $t4 = Qv::Probe::jux_item_new($host4, 'text');
is_deeply([@{ head($t4) }{qw(style type)}], ['style.h4:text#2', 'text'], 'the default style takes another name');
Qv::Probe::jux_item_free($t4);

# ---- window items ----
my $c = $h->Create('frame', '.h.c', -width => 30, -height => 20);
my $far = $main->Create('frame', '.far', -width => 5, -height => 5);
my $wi = item('window', -window => '.h.c');
is_deeply(size($wi), [30, 20], 'a window item: the window\'s requested size');
fails_with(sub { item('window', -window => '.far') },
           'can\'t use .far in a window item of the master widget: must be a child of .h', 'not a child');
Qv::Probe::jux_item_display($wi, id_of($h), 100, 50, 40, 30, 0x10);
drain();
is_deeply([map { $c->winfo($_) } qw(x y width height ismapped)], [100, 55, 30, 20, 1],
          'displayed: anchored w in a larger cavity, and inside it');
Qv::Probe::jux_item_display($wi, id_of($h), 100, 50, 25, 15, 0x10);
drain();
is_deeply([map { $c->winfo($_) } qw(x y width height)], [100, 50, 25, 15], 'a smaller cavity: the cavity');
Qv::Probe::jux_window_shown($host, $wi, 1);
Qv::Probe::jux_window_shown($host, $wi, 1);
is(Qv::Probe::jux_window_count($host), 1, 'noted once');
Qv::Probe::jux_window_hide($host, 2);
drain();
is_deeply([$c->winfo('ismapped'), Qv::Probe::jux_window_count($host)], [0, 0], 'not shown this pass: unmapped');
Qv::Probe::jux_item_display($wi, id_of($h), 100, 50, 40, 30, 0x10);
Qv::Probe::jux_window_shown($host, $wi, 3);
Qv::Probe::jux_window_drop($host, $wi);
drain();
is_deeply([$c->winfo('ismapped'), Qv::Probe::jux_window_count($host)], [0, 0], 'dropped: unmapped and off the list');
Qv::Probe::jux_item_display($wi, id_of($h), 100, 50, 0, 30, 0x10);
drain();
is($c->winfo('ismapped'), 0, 'a cavity too small for the pads hides the window');
Qv::Probe::jux_host_changes($host);
$c->destroy;
drain();
is_deeply(size($wi), [0, 0], 'its window destroyed: the item shrinks to its pads');
is(Qv::Probe::jux_host_changes($host), 1, '... and the host hears of it');
Qv::Probe::jux_item_free($wi);

# ---- a configure that fails part-way ----
# The options set before the bad one stand, and the item is measured by
# them as after a configure of those options alone (the item's own
# configure, the entry's table aside); a window item watches
# the window it now names and lets the old one go.
my $padded = itemstyle('text', -stylename => 'padded', -padx => 9, -pady => 7);
my $kid = 0;
sub kid { my ($width, $height) = @_; $h->Create('frame', '.h.k' . $kid++, -width => $width, -height => $height) }
my @partway = (
    # [what, type, options at creation, the options that stand (a sub), the bad option]
    ['a text', 'text', [], sub { (-text => 'a far wider text') }, [-underline => 'x']],
    ['a text and a new style', 'text', [-text => 'Hi'], sub { (-style => 'padded') }, [-underline => 'x']],
    ['an imagetext', 'imagetext', [-text => 'a'], sub { (-image => 'img8x6', -text => 'Hello') },
     [-underline => 'x']],
    ['an image item', 'image', [], sub { (-image => 'img8x6') }, [-style => 'noSuchStyle']],
    ['a window item', 'window', [], sub { (-window => kid(31, 17)->PathName) }, [-style => 'noSuchStyle']],
);
for my $c (@partway) {
    my ($what, $type, $create, $good, $bad) = @$c;
    my ($broken, $sound) = map { item($type, @$create) } 1 .. 2;
    ok(!eval { Qv::Probe::jux_item_reconfigure($host, $broken, $good->(), @$bad); 1 }, "$what: the configure fails");
    Qv::Probe::jux_item_reconfigure($host, $sound, $good->());
    is_deeply(size($broken), size($sound), '... and the item is measured by the options it set');
    Qv::Probe::jux_item_free($_) for $broken, $sound;
}
{
    my ($old, $new) = (kid(12, 8), kid(31, 17));
    my $wp = item('window', -window => $old->PathName);
    fails_with(sub { reconf($wp, -window => $new->PathName, -style => 'noSuchStyle') },
               'Display style "noSuchStyle" not found', 'a window set before a bad style: the style\'s message');
    Qv::Probe::jux_host_changes($host);
    $new->destroy;
    drain();
    is_deeply([size($wp), Qv::Probe::jux_host_changes($host)], [[0, 0], 1],
              '... the new window is watched: destroyed, the item shrinks and the host hears');
    Qv::Probe::jux_item_free($wp);
    $old->destroy;
    drain();
    pass('... and the old one no longer: destroyed after the item went, nothing reads the item');
    my $wf = item('window', -window => kid(5, 5)->PathName);
    fails_with(sub { Qv::Probe::jux_item_reconfigure($host, $wf, -window => '.far', -underline => 1) },
               'Bad option `-underline\'',
               'a window not a child before a bad option: the first failure\'s message');
    is_deeply([size($wf), Qv::Probe::jux_item_cget($host, $wf, '-window')], [[0, 0], undef],
              '... and the item holds no window');
    Qv::Probe::jux_item_free($wf);
}
# The old window's <Unmap> binding frees the item while a configure lets
# that window go, with and without a bad option after the new window.
my %configures = (item => \&Qv::Probe::jux_item_reconfigure, 'entry and item' => sub { reconf($_[1], @_[2 .. $#_]) });
for my $case (map { my $how = $_; map { [$how, $_] } [], [-style => 'noSuchStyle'] } sort keys %configures) {
    my ($how, $bad) = @$case;
    my ($old, $new) = (kid(12, 8), kid(31, 17));
    my $wb = item('window', -window => $old->PathName);
    Qv::Probe::jux_item_display($wb, id_of($h), 0, 0, 40, 30, 0x10);
    drain();
    my $freed = 0;
    $old->bind('<Unmap>', sub { Qv::Probe::jux_item_free($wb) unless $freed++ });
    eval { $configures{$how}->($host, $wb, -window => $new->PathName, @$bad) };
    drain();
    is_deeply([$freed, $old->winfo('ismapped')], [1, 0],
              "a binding that frees the item as its old window goes ($how configure"
              . (@$bad ? " @$bad" : '') . '): the configure stops there');
    $_->destroy for $old, $new;
    drain();
}

# A style configure that fails part-way: its items are measured by the
# options it set, as those of a style given them alone and as an item made
# afterwards; new pads of an image style re-measure its items too.
my @stylecases = (
    # [what, type, item options (a sub), the options that stand, the bad option]
    ['text pads', 'text', sub { (-text => 'Hello') }, [-padx => 9], [-wraplength => 'bad']],
    ['text font', 'text', sub { (-text => 'Hello') }, [-font => 'Courier 30'], [-padx => 'bad']],
    ['imagetext gap', 'imagetext', sub { (-image => 'img8x6', -text => 'Hi') }, [-gap => 20], [-padx => 'bad']],
    ['image pads', 'image', sub { (-image => 'img8x6') }, [-padx => 6], [-anchor => 'bad']],
    ['image pads alone', 'image', sub { (-image => 'img8x6') }, [-pady => 5], []],
    ['window pads', 'window', sub { (-window => kid(10, 10)->PathName) }, [-padx => 5], [-anchor => 'bad']],
);
my $sn = 0;
for my $c (@stylecases) {
    my ($what, $type, $options, $good, $bad) = @$c;
    my @styles = map { itemstyle($type, -stylename => 'partway' . $sn++) } 1 .. 2;
    my @items = map { item($type, $options->(), -style => name($_)) } @styles;
    if (@$bad) {
        ok(!eval { $styles[0]->configure(@$good, @$bad); 1 }, "style $what: the configure fails");
    } else {
        $styles[0]->configure(@$good);
    }
    $styles[1]->configure(@$good);
    my $fresh = item($type, $options->(), -style => name($styles[0]));
    is_deeply([size($items[0]), size($items[1])], [size($fresh), size($fresh)],
              "style $what: its items are measured by the options it set");
    Qv::Probe::jux_item_free($_) for @items, $fresh;
    $_->delete for @styles;
}

# ---- anchors ----
my @anchors = (
    [8, 0, 0, 10, 11, 5, 4, [2, 4], 'center: half rounded down across, up down'],
    [0, 0, 0, 10, 10, 4, 4, [3, 0], 'n'],
    [3, 1, 1, 10, 10, 4, 4, [7, 7], 'se: the whole difference'],
    [6, 0, 0, 10, 9, 4, 4, [0, 3], 'w: odd difference rounds up'],
    [8, 5, 5, 3, 3, 4, 4, [5, 5], 'a box larger than its cavity keeps the origin'],
);
for my $a (@anchors) {
    my ($anchor, @args) = @$a;
    my $name = pop @args;
    my $want = pop @args;
    is_deeply([Qv::Probe::jux_anchor($anchor, @args)], $want, "anchor: $name");
}

# ---- state GCs and pixels ----
SKIP: {
    skip 'pixels here are 0x00RRGGBB colours: a TrueColor screen only', 1
        unless Qv::Probe::display_info(win_of($main))->{class} == 4;
    my $cs = itemstyle('text', -stylename => 'colours', -background => '#00ff00', -foreground => '#000000',
                       -selectbackground => '#ff0000', -activeforeground => '#0000ff', -anchor => 'nw',
                       -activebackground => '#ffff00', -disabledbackground => '#00ffff');
    my $p = item('text', -text => 'Hello', -style => 'colours');
    my ($bg, $fg) = Qv::Probe::jux_item_state_gcs($p, 0x4 | 0x20);
    my ($nbg, $nfg) = Qv::Probe::jux_item_state_gcs($p, 0x1 | 0x10);
    isnt($bg, $nbg, 'selected background differs from the normal one');
    isnt($fg, $nfg, 'active foreground differs from the normal one');
    is_deeply([Qv::Probe::jux_item_state_gcs($p, 0)], [undef, undef], 'no bits: no GCs');

    my $drawable = id_of($h);
    my ($w, $hh) = @{ size($p) };
    sub pixels { my ($x, $y, $w, $h) = @_; [Qv::Probe::pixels($drawable, $x, $y, $w, $h)] }
    sub count_of { my ($list, $colour) = @_; scalar grep { $_ == $colour } @$list }
    Qv::Probe::jux_item_display($p, $drawable, 10, 10, $w, $hh, 0x11);
    my $cav = pixels(10, 10, $w, $hh);
    is($cav->[0], 0x00ff00, 'normal background fills the cavity');
    ok(count_of($cav, 0x000000) > 0, 'the text is drawn in the normal foreground');
    Qv::Probe::jux_item_display($p, $drawable, 10, 40, $w, $hh, 0x24);
    my $sel = pixels(10, 40, $w, $hh);
    is($sel->[0], 0xff0000, 'flags 0x24: selected background');
    ok(count_of($sel, 0x0000ff) > 0 && count_of($sel, 0x000000) == 0, '... with the active foreground');
    # One pixel too narrow: through the render pixmap, nothing outside the cavity changes.
    Qv::Probe::jux_item_display($p, $drawable, 10, 70, $w - 1, $hh, 0x11);
    is(pixels(10, 70, 1, 1)->[0], 0x00ff00, 'a clipped item lands at its cavity');
    is_deeply(pixels(10 + $w - 1, 70, 1, $hh), [(0xffffff) x $hh], 'and stops at its right edge');
    my @fills = ([0x8 | 0x4, 0xff0000, 'selected before disabled'], [0x8 | 0x2, 0x00ffff, 'disabled before active'],
                 [0x2 | 0x1, 0xffff00, 'active before normal'], [0x1, 0x00ff00, 'normal']);
    for my $f (@fills) {
        my ($flags, $colour, $name) = @$f;
        Qv::Probe::jux_item_fill($p, $drawable, 150, 10, 5, 5, $flags);
        is(pixels(150, 10, 1, 1)->[0], $colour, "fill: $name");
    }
    Qv::Probe::jux_item_fill($p, $drawable, 150, 10, 5, 5, 0xf0);
    is(pixels(150, 10, 1, 1)->[0], 0x00ff00, 'fill without background bits: nothing');

    # Box outlines.
    my $gc = Qv::Probe::gc_new(win_of($h), { foreground => 0 });
    Qv::Probe::jux_box_outline(win_of($h), $drawable, $gc, 150, 50, 4, 3);
    is_deeply(pixels(150, 50, 5, 3), [0, 0, 0, 0, 0xffffff, 0, 0xffffff, 0xffffff, 0, 0xffffff, 0, 0, 0, 0, 0xffffff],
              'a 4 x 3 outline covers 4 x 3 pixels');
    Qv::Probe::jux_box_outline(win_of($h), $drawable, $gc, 160, 50, 0, 0);
    is_deeply(pixels(160, 50, 2, 2), [0, 0xffffff, 0xffffff, 0xffffff], 'width 0: one pixel, never negative');

    # Pixmap-image instances: colours, the mask, position and orientation.
    my ($R, $G, $B) = ('#ff0000', '#00ff00', '#0000ff');
    my ($inst, $mask) = Qv::Probe::jux_xpm(win_of($h), 3, 2, [$R, undef, $B, $G, $R, undef]);
    is(length $mask, 4, 'mask rows are whole 16-bit units');
    is_deeply([unpack 'C*', $mask], [0xa0, 0, 0xc0, 0], 'opaque pixels set, most significant bit first');
    Qv::Probe::jux_xpm_display($inst, $drawable, 0, 0, 3, 2, 170, 80);
    is_deeply(pixels(170, 80, 3, 2), [0xff0000, 0xffffff, 0x0000ff, 0x00ff00, 0xff0000, 0xffffff],
              'drawn upright in its colours, transparent pixels keep the drawable');
    Qv::Probe::jux_xpm_display($inst, $drawable, 1, 1, 2, 1, 180, 90);
    is_deeply(pixels(179, 90, 4, 1), [0xffffff, 0xff0000, 0xffffff, 0xffffff], 'a part at the position asked for');
    is(Qv::Probe::jux_xpm_free($inst, 0), 1, 'a release for a rebuild keeps the record');
    is(Qv::Probe::jux_xpm_free($inst, 1), 0, 'the last release frees it');
    my ($opaque) = Qv::Probe::jux_xpm(win_of($h), 2, 1, [$G, $B]);
    Qv::Probe::jux_xpm_display($opaque, $drawable, 0, 0, 2, 1, 185, 95);
    is_deeply(pixels(185, 95, 2, 1), [0x00ff00, 0x0000ff], 'no transparent pixel: copied');
    Qv::Probe::jux_xpm_free($opaque, 1);
    my (undef, $wide) = Qv::Probe::jux_xpm(win_of($h), 10, 1, [(undef) x 9, $R]);
    is_deeply([unpack 'C*', $wide], [0, 0x40], 'pixel 9 of a 10-pixel row: bit 6 of byte 1');
}

# ---- walks over a style's items that a callback cuts into ----
# A host whose size-changed procedure runs a script: reconfiguring a style
# tells each of its items (style-changed), deleting it moves each to the
# default style (lost-style); the script run for the first item told frees
# the other items, moves them to another style, deletes the style, or
# (self) frees each item it is told of.  Calls made while the script acts
# are not counted.
{
    my $wf = $main->Create('frame', '.walk');
    my $whost = Qv::Probe::jux_host_new(win_of($wf));
    itemstyle('text', -stylename => 'walkOther');
    my ($act, $busy, @told);
    Qv::Probe::jux_host_on_change($whost, sub {
        return if $busy;
        push @told, $_[0];
        ($busy = 1, $act->($_[0]), $busy = 0) if $act;
    });
    my $n = 0;
    for my $case (
        # walk, what the script does, items told, styles of the survivors (the told one first)
        ['configure', 'free', 1, ['walk']],
        ['configure', 'move', 1, ['walk', ('walkOther') x 3]],
        ['configure', 'delete', 1, [('style.walk:text') x 4]],
        ['configure', 'self', 4, []],
        ['delete', 'free', 1, ['style.walk:text']],
        ['delete', 'move', 1, ['style.walk:text', ('walkOther') x 3]],
        ['delete', 'self', 4, []],
    ) {
        my ($walk, $does, $calls, $styles) = @$case;
        my $name = 'walk';
        my $style = itemstyle('text', -stylename => $name);
        my %alive;
        for (1 .. 4) {
            my $i = Qv::Probe::jux_item_new($whost, 'text');
            Qv::Probe::jux_item_configure($whost, $i, 1, -text => "w$_", -style => $name);
            $alive{$i} = 1;
        }
        my $others = sub { my ($told) = @_; grep { $_ != $told } sort keys %alive };
        my $once;
        my %action = (
            free => sub { Qv::Probe::jux_item_free($_), delete $alive{$_} for $others->($_[0]) },
            move => sub { Qv::Probe::jux_item_configure($whost, $_, 0, -style => 'walkOther') for $others->($_[0]) },
            delete => sub { $style->delete },
            self => sub { Qv::Probe::jux_item_free($_[0]); delete $alive{$_[0]} },
        );
        @told = ();
        $act = sub { $action{$does}->(@_) if $does eq 'self' || !$once++ };
        if ($walk eq 'configure') { $style->configure(-padx => 3) } else { $style->delete }
        $act = undef;
        is(scalar @told, $calls, "a style's $walk walk whose script does $does: the items told");
        my @left = sort keys %alive;
        @left = ($told[0], grep { $_ != $told[0] } @left) if @told && $alive{$told[0]};
        is_deeply([map { head($_)->{style} } @left], $styles, "... and where the others are");
        Qv::Probe::jux_item_free($_) for @left;
        $style->delete if $walk eq 'configure' && $does ne 'delete';
    }
    # A script that dies in a walk: the error comes out of the configure,
    # and the style is left whole (its items can leave it, it is walked and
    # deleted as before).
    my $dying = itemstyle('text', -stylename => 'walkDies');
    my @items = map {
        my $i = Qv::Probe::jux_item_new($whost, 'text');
        Qv::Probe::jux_item_configure($whost, $i, 1, -text => "d$_", -style => 'walkDies');
        $i
    } 1 .. 3;
    my $calls = 0;
    Qv::Probe::jux_host_on_change($whost, sub { $calls++; die "stop\n" }, 1);
    fails_with(sub { $dying->configure(-padx => 2) }, "stop\n", 'a script dying in a style walk: its error');
    is($calls, 1, '... raised at the first item');
    is(head($items[0])->{walked}, 0, '... the walk ended with it');
    Qv::Probe::jux_host_on_change($whost, sub { $calls++ });
    Qv::Probe::jux_item_free(shift @items);
    $calls = 0;
    $dying->configure(-padx => 4);
    is($calls, 2, '... and the style walks the items left afterwards');
    $dying->delete;
    is_deeply([map { head($_)->{style} } @items], [('style.walk:text') x 2], '... and is deleted as any other');
    Qv::Probe::jux_item_free($_) for @items;
    Qv::Probe::jux_host_on_change($whost, undef);
}

# ---- utilities ----
is(Qv::Probe::jux_sub_window(win_of($h), 'cell'), '.h.juxsw:cell', 'sub-window path');
isnt(Qv::Probe::jux_render_pixmap(win_of($h), id_of($h), 20, 10), id_of($h), 'a render pixmap');
is(Qv::Probe::jux_render_pixmap(win_of($h), id_of($h), 100000, 100000), id_of($h),
   'none to be had: the drawable itself');

Qv::Probe::jux_item_free($_) for $t, $it, $im, @two;
my $fresh = Qv::Probe::jux_item_new($host, "text");
ok(head($fresh)->{refs} > 0, "items freed, the default style lives on");
Qv::Probe::jux_item_free($fresh);
done_testing();
