# The canvas widget's command: creation and options, items made, read,
# configured, moved, scaled and deleted, ids and tags, every search form,
# restacking, bbox, the view and its scroll commands, and the messages of
# each subcommand, as tables of cases.
use strict;
use warnings;
use Test::More;
use FindBin;
use lib "$FindBin::Bin/lib";
use QvTest qw(drain error_of fails_with);
use Qv;
use Qv::Canvas;
use Qv::Bitmap;
use Qv::Photo;

my @bgerrors;
{ no warnings 'redefine'; *Qv::Error = sub { my ($w, $msg, @info) = @_; push @bgerrors, $msg }; }

my $main = Qv::MainWindow->new(-width => 400, -height => 400);
my $c;
# A fresh canvas 200 x 200 inside, without a frame, placed and drawn.
sub fresh {
    $c->destroy if $c && $c->IsWidget;
    $c = $main->Canvas(-width => 200, -height => 200, -highlightthickness => 0, @_);
    $c->place(-x => 0, -y => 0);
    drain();
    return $c;
}
# The widget command with any subcommand word.
sub call { my ($word, @args) = @_; $c->$word(@args) }
sub ids { join ' ', @_ }
sub near { my ($got, $want, $name) = @_; ok(abs($got - $want) < 1e-3, $name) or diag "got $got, want $want" }

subtest 'creation and options' => sub {
    fails_with(sub { Qv::canvas($main) }, 'wrong # args: should be "canvas pathName ?options?"',
               'the creation command needs a path');
    fails_with(sub { $main->Canvas(-closeenough => 'near') }, qr/near/, 'a bad option value gives its message');
    my $d = $main->Canvas;
    my $cm = $d->winfo('pixels', '10c');
    is_deeply([map { $d->cget($_) } qw(-highlightthickness -borderwidth -confine -closeenough)], [2, 0, 1, 1],
              'defaults: highlight 2, border 0, confine on, closeenough 1');
    is_deeply([$d->cget('-width'), $d->cget('-height')], [$cm, $d->winfo('pixels', '7c')], 'the area is 10c x 7c');
    is($d->winfo('reqwidth'), $cm + 4, 'the request adds the inset on both sides');
    fails_with(sub { $d->configure(-scrollregion => [0, 0, 10]) }, 'bad scrollRegion "0 0 10"',
               'a scroll region of three numbers');
    ok(!defined $d->cget('-scrollregion'), '... is cleared');
    $d->destroy;
};

subtest 'subcommand matching and usages' => sub {
    fresh();
    my $bad = 'bad option "%s": must be addtag, bbox, bind, canvasx, canvasy, cget, configure, coords, create, '
        . 'dchars, delete, dtag, find, focus, gettags, icursor, index, insert, itemcget, itemconfigure, lower, '
        . 'move, postscript, raise, scale, scan, select, type, xview, or yview';
    for my $word (qw(c co d b i in canvasx2)) {
        fails_with(sub { $c->$word }, sprintf($bad, $word), "$word is a bad option");
    }
    fails_with(sub { $c->sca }, qr/^wrong # args: should be "\.\S+ scale tagOrId /, 'sca selects scale');
    fails_with(sub { $c->scan }, qr/ scan mark\|dragto x y"$/, 'scan selects scan');
    my @usages = (
        [[qw(addtag x)], 'addtags tag searchCommand ?arg arg ...?'], [['bbox'], 'bbox tagOrId ?tagOrId ...?'],
        [[qw(bind 1 2 3 4)], 'bind tagOrId ?sequence? ?command?'], [['canvasx'], 'canvasx screenx ?gridspacing?'],
        [['coords'], 'coords tagOrId ?x y x y ...?'], [['create'], 'create type ?arg arg ...?'],
        [['dtag'], 'dtag tagOrId ?tagToDelete?'], [['find'], 'find searchCommand ?arg arg ...?'],
        [['gettags'], 'gettags tagOrId'], [[qw(itemcget 1)], 'itemcget tagOrId option'],
        [['itemconfigure'], 'itemconfigure tagOrId ?option value ...?'], [['lower'], 'lower tagOrId ?belowThis?'],
        [[qw(move 1 2)], 'move tagOrId xAmount yAmount'], [['raise'], 'raise tagOrId ?aboveThis?'],
        [['type'], 'type tag'],
    );
    for my $case (@usages) {
        my ($args, $usage) = @$case;
        fails_with(sub { call(@$args) }, qr/^wrong # args: should be "\.\S+ \Q$usage\E"$/, "usage of $args->[0]");
    }
};

subtest 'items: create, coords, type, delete, ids' => sub {
    fresh();
    is($c->create('re', 10, 10, 0, 0), 1, 'a prefix names the type; ids start at 1');
    is_deeply([$c->coords(1)], [0, 0, 10, 10], 'the corners are ordered');
    is($c->type(1), 'rectangle', 'type');
    fails_with(sub { $c->create('', 1, 2) }, 'unknown or ambiguous item type ""', 'an empty type matches none');
    fails_with(sub { $c->create('zz', 1, 2) }, 'unknown or ambiguous item type "zz"', 'an unknown type');
    fails_with(sub { $c->create('rectangle', 1, 2) },
               qr/^wrong # args: should be "\.\S+ create rectangle x1 y1 x2 y2 \?options\?"$/, 'too few corners');
    is($c->create('oval', 0, 0, 5, 5), 3, 'a failed create used its id up');
    fails_with(sub { $c->create('rectangle', 0, 0, 5, 'x') }, qr/x/, 'a bad coordinate');
    $c->delete(1, 3);
    is($c->create('line', 0, 0, 1, 1), 5, 'ids are never reused');
    is(ids($c->find('all')), '5', 'delete took both');
    is_deeply([$c->delete], [], 'delete without arguments does nothing');
    is_deeply([map { [call($_, 'nothing')] } qw(coords gettags type)], [[], [], []],
              'coords, gettags and type of a tag naming nothing are empty');
    is_deeply([$c->itemcget('nothing', '-fill')], [], '... and itemcget');
    fails_with(sub { $c->coords(5, 1, 2, 3, 4, 5) }, 'odd number of coordinates specified for line', 'odd coordinates');
    fails_with(sub { $c->coords(5, 1, 2) }, 'too few coordinates for line: must have at least 4', 'too few');
    my $r = $c->create('rectangle', 0, 0, 1, 1);
    fails_with(sub { $c->coords($r, 1, 2) }, 'wrong # coordinates: expected 0 or 4, got 2', 'rectangle coords');
    # the type as typed, its full name, the usage after it
    my @usages = ([qw(arc arc), 'x1 y1 x2 y2 ?options?'], [qw(bi bitmap), 'x y ?options?'],
                  [qw(im image), 'x y ?options?'], [qw(l line), 'x1 y1 x2 y2 ?x3 y3 ...? ?options?'],
                  [qw(ov oval), 'x1 y1 x2 y2 ?options?'], [qw(p polygon), 'x1 y1 x2 y2 x3 y3 ?x4 y4 ...? ?options?'],
                  [qw(rect rectangle), 'x1 y1 x2 y2 ?options?'], [qw(te text), 'x y ?options?'],
                  [qw(w window), 'x y ?options?']);
    for my $case (@usages) {
        my ($typed, $type, $usage) = @$case;
        fails_with(sub { $c->create($typed, 1) },
                   sprintf('wrong # args: should be "%s create %s %s"', $c->PathName, $type, $usage),
                   "too few arguments for $type");
    }
};

subtest 'boxes' => sub {
    fresh();
    my @cases = (
        [[qw(rectangle 5 5 5 5)], [4, 4, 7, 7], 'a point rectangle: one unit plus the bloat'],
        [[qw(rectangle 0 0 10 10 -width 4)], [-2, -2, 12, 12], 'width 4 bloats by 2'],
        [[qw(rectangle 0 0 10 10), -outline => undef], [0, 0, 10, 10], 'no outline, no bloat'],
        [[qw(line 0 0 100 0)], [-2, -2, 102, 2], 'a line grows by width and 1'],
        [[qw(line 0 0 100 0 -width 0)], [-2, -2, 102, 2], 'width 0 counts as 1'],
        [[qw(line 0 0 100 0 -arrow last)], [-2, -4, 101, 5], 'an arrowhead widens the box'],
        [[qw(polygon 0 0 10 0 10 10)], [-2, -2, 12, 12], 'a polygon'],
    );
    for my $case (@cases) {
        my ($args, $want, $name) = @$case;
        my $id = $c->create(@$args);
        is_deeply([$c->bbox($id)], $want, $name);
    }
    $c->delete('all');
    my $first = $c->create('rectangle', 0, 0, 10, 10, -outline => undef);
    my $second = $c->create('rectangle', 50, 60, 70, 80, -outline => undef);
    is_deeply([$c->bbox($first, $second)], [0, 0, 70, 80], 'bbox unites the items of all arguments');
    is_deeply([$c->bbox('nothing')], [], 'nothing named: empty');
};

subtest 'an empty colour is none' => sub {
    fresh();
    # item, option given '', as abbreviated for itemconfigure, the box then
    # (no outline: no bloat; undef: not checked)
    my @none = (
        [[qw(rectangle 0 0 10 10 -width 4)], '-outline', '-o', [0, 0, 10, 10]],
        [[qw(rectangle 0 0 10 10), -fill => 'red'], '-fill', 'fill', [-1, -1, 11, 11]],
        [[qw(oval 0 0 10 10 -width 4)], '-outline', '-outl', [0, 0, 10, 10]],
        [[qw(arc 0 0 10 10)], '-outline', '-outline', undef],
        [[qw(arc 0 0 10 10), -fill => 'red'], '-fill', '-f', undef],
        [[qw(polygon 0 0 10 0 10 10)], '-fill', '-fi', undef],
        [[qw(polygon 0 0 10 0 10 10), -outline => 'red'], '-outline', '-ou', undef],
        [[qw(line 0 0 10 10)], '-fill', '-fil', undef],
        [[qw(bitmap 5 5 -bitmap gray50), -background => 'red'], '-background', '-ba', undef],
    );
    for my $case (@none) {
        my ($args, $option, $abbreviated, $box) = @$case;
        my $made = $c->create(@$args, $option => '');
        my $set = $c->create(@$args);
        $c->itemconfigure($set, $abbreviated => '');
        for my $id ($made, $set) {
            my $how = $id == $made ? 'at creation' : "by itemconfigure $abbreviated";
            is($c->itemcget($id, $option), undef, "$args->[0] $option '' $how: none");
            is_deeply([$c->bbox($id)], $box, '... and the box has no outline') if $box;
        }
    }
    $c->delete('all');
    $c->create(qw(line 10 10 50 50), -fill => '');
    my ($items) = join('', $c->postscript) =~ /clip newpath\n(.*)restore showpage/s;
    unlike($items, qr/lineto|stroke/, 'a line without fill writes no PostScript');
    $c->delete('all');
    my $t = $c->create(qw(text 5 5 -text a));
    my $b = $c->create(qw(bitmap 5 5 -bitmap gray50));
    for my $refused ([$t, '-fill'], [$b, '-foreground']) {
        fails_with(sub { $c->itemconfigure($refused->[0], $refused->[1] => '') }, 'unknown color name ""',
                   "$refused->[1] of a " . $c->type($refused->[0]) . ' has no none: empty is refused');
    }
    $c->delete('all');
};

subtest 'line and polygon specifics' => sub {
    fresh();
    my $l = $c->create('line', 0, 0, 100, 0, -arrow => 'last');
    is_deeply([$c->coords($l)], [0, 0, 100, 0], 'coords report the tip, not the pulled-back end');
    $c->itemconfigure($l, -arrow => 'both');
    $c->itemconfigure($l, -arrow => 'none');
    is_deeply([$c->coords($l)], [0, 0, 100, 0], 'removing both arrowheads puts the tips back');
    fails_with(sub { $c->itemconfigure($l, -arrow => 'up') }, 'bad arrow spec "up": must be none, first, last, or both',
               'a bad -arrow');
    is($c->itemcget($l, '-arrow'), 'none', '... becomes none');
    fails_with(sub { $c->itemconfigure($l, -arrowshape => '8 10') },
               'bad arrow shape "8 10": must be list with three numbers', 'two numbers are no arrow shape');
    is_deeply($c->itemcget($l, '-arrowshape'), [8, 10, 3], '... and the shape stays');
    $c->itemconfigure($l, -splinesteps => 0);
    is($c->itemcget($l, '-splinesteps'), 1, 'splinesteps 0 becomes 1');
    $c->itemconfigure($l, -splinesteps => 500);
    is($c->itemcget($l, '-splinesteps'), 100, '500 becomes 100');
    is($c->type($c->create('line', 0, 0, 10, '-.5', -fill => 'red')), 'line', '-.5 continues a line\'s coordinates');
    fails_with(sub { $c->create('polygon', 0, 0, 10, 0, 10, 10, '-.5', 3) }, qr/^Bad option `-\.5'/,
               '... but ends a polygon\'s');
    my $p = $c->create('polygon', 0, 0, 10, 0, 10, 10);
    is_deeply([$c->coords($p)], [0, 0, 10, 0, 10, 10], 'the closing point a polygon adds is not reported');
    $p = $c->create('polygon', 0, 0, 10, 0, 10, 10, 0, 0);
    is_deeply([$c->coords($p)], [0, 0, 10, 0, 10, 10, 0, 0], 'a closed list is kept as given');
    fails_with(sub { $c->coords($p, 1, 2, 3, 4) }, 'too few coordinates for polygon: must have at least 6', 'too few');
};

subtest 'move, scale, itemconfigure' => sub {
    fresh();
    my $r = $c->create('rectangle', 10, 10, 20, 20);
    $c->move($r, 5, -5);
    is_deeply([$c->coords($r)], [15, 5, 25, 15], 'move');
    $c->scale($r, 0, 0, 2, -1);
    is_deeply([$c->coords($r)], [30, -15, 50, -5], 'scale about the origin, a negative factor reorders');
    fails_with(sub { $c->scale($r, 0, 0, 0, 1) }, 'scale factor cannot be zero', 'a zero factor');
    is_deeply([$c->coords($r)], [30, -15, 50, -5], '... changes nothing');
    $c->itemconfigure($r, -width => 0);
    is($c->itemcget($r, '-width'), 1, 'width 0 becomes 1');
    my @info = $c->itemconfigure($r, '-fill');
    is($info[0], '-fill', 'itemconfigure with one option describes it');
    my $o = $c->create('oval', 0, 0, 1, 1);
    fails_with(sub { $c->itemconfigure('all', -fill => 'nocolour') }, qr/nocolour/, 'the first failure stops');
    $c->itemconfigure('all', -width => 3);
    is_deeply([map { $c->itemcget($_, '-width') } $r, $o], [3, 3], 'itemconfigure reaches every item named');
};

subtest 'ids, tags and the -tags option' => sub {
    fresh();
    $c->create('rectangle', 0, 0, 1, 1) for 1 .. 16;
    my @forms = (['010', 8], ['0x10', 16], ['8', 8]);
    for my $form (@forms) {
        my ($text, $id) = @$form;
        $c->addtag("mark$id", 'withtag', $text);
        is(ids($c->find('withtag', "mark$id")), $id, "$text names item $id");
    }
    $c->itemconfigure(3, -tags => '08');
    is(ids($c->find('withtag', '08')), 3, '08 is a tag');
    $c->delete('all');
    my $i = $c->create('rectangle', 0, 0, 1, 1, -tags => [qw(a b a d)]);
    is_deeply([$c->gettags($i)], [qw(a b a d)], '-tags keeps order and repeats');
    $c->itemconfigure($i, -tags => []);
    ok(!defined $c->itemcget($i, '-tags'), 'no tags reads back undefined');
    $c->itemconfigure($i, -tags => 'one');
    is($c->itemcget($i, '-tags'), 'one', 'one tag reads back plain');
    $c->addtag($_, 'withtag', $i) for qw(two three one four);
    is_deeply([$c->gettags($i)], [qw(one two three four)], 'addtag grows the array and skips a tag present');
    $c->itemconfigure($i, -tags => [qw(t x t y t)]);
    $c->dtag('all', 't');
    is_deeply([sort $c->gettags($i)], [qw(x y)], 'dtag removes every copy');
    $c->dtag('x');
    is_deeply([$c->gettags($i)], ['y'], 'dtag without a tag removes the tagOrId itself');
    # an item with many tags: whether it has one is asked of a table that
    # must follow every change of its tags
    my $many = $c->create('rectangle', 0, 0, 1, 1, -tags => [(map {"m$_"} 1 .. 30), 'm5', 'm5']);
    my @steps = (
        # what is done, then the tags whose items find withtag gives
        [sub { }, { m5 => 1, m30 => 1, m31 => 0 }],
        [sub { $c->dtag($many, 'm5') }, { m5 => 0, m4 => 1 }],
        [sub { $c->addtag('m5', 'withtag', $many) }, { m5 => 1 }],
        [sub { $c->addtag("n$_", 'withtag', $many) for 1 .. 40 }, { n1 => 1, n40 => 1, n41 => 0 }],
        [sub { $c->dtag($many, "n$_") for 1 .. 39 }, { n39 => 0, n40 => 1, m1 => 1 }],
        [sub { $c->itemconfigure($many, -tags => [qw(p q)]) }, { p => 1, m1 => 0, n40 => 0 }],
        [sub { $c->itemconfigure($many, -tags => [map {"r$_"} 1 .. 20]) }, { r20 => 1, p => 0 }],
    );
    for my $step (@steps) {
        my ($do, $want) = @$step;
        $do->();
        my %got = map { $_ => scalar(() = $c->find('withtag', $_)) } keys %$want;
        is_deeply(\%got, $want, 'find withtag follows the tags of an item with many');
    }
    is(scalar(() = $c->gettags($many)), 20, '... and gettags lists them all');
    # the order of the tags after addtag, dtag and -tags, with repeats, on an
    # item with many: each copy dtag takes, from the last one down, leaves
    # its place to the last tag
    my @model = map { "k" . ($_ % 7) } 1 .. 25;
    $c->itemconfigure($many, -tags => [@model]);
    srand(7);
    my @log;
    for my $step (1 .. 400) {
        my $tag = 'k' . int(rand(12));
        if (rand() < 0.45) {
            push @log, "addtag $tag";
            $c->addtag($tag, 'withtag', $many);
            push @model, $tag unless grep { $_ eq $tag } @model;
        } elsif (rand() < 0.9) {
            push @log, "dtag $tag";
            $c->dtag($many, $tag);
            for (my $i = $#model; $i >= 0; $i--) {
                next unless $model[$i] eq $tag;
                $model[$i] = $model[-1];
                pop @model;
            }
        } else {
            @model = map { 'k' . int(rand(12)) } 1 .. 16 + int(rand(20));
            push @log, "-tags @model";
            $c->itemconfigure($many, -tags => [@model]);
        }
        last unless is_deeply([$c->gettags($many)], \@model, "tags in order after: $log[-1]") || diag "@log";
    }
    $c->delete($many);
    $c->create('rectangle', 0, 0, 1, 1, -tags => 'gone') for 1 .. 3;
    $c->delete('gone');
    is(scalar(() = $c->find('withtag', 'gone')), 0, 'delete of a tag takes every item carrying it');
};

subtest 'search forms' => sub {
    fresh();
    $c->create('rectangle', 0, 0, 10, 10, -fill => 'red');          # 1
    $c->create('rectangle', 20, 0, 30, 10, -fill => 'red');         # 2
    $c->create('oval', 0, 20, 30, 50, -fill => 'red', -tags => 'o'); # 3
    my @cases = (
        [[qw(all)], '1 2 3'], [[qw(withtag o)], '3'], [[qw(above 1)], '2'], [[qw(above 3)], ''],
        [[qw(below 3)], '2'], [[qw(below 1)], ''], [[qw(below x)], ''], [[qw(closest 5 5)], '1'],
        [[qw(closest 15 5)], '2'], [[qw(closest 15 5 0 2)], '1'], [[qw(enclosed -1 -1 11 11)], '1'],
        [[qw(enclosed 11 11 -1 -1)], '1'], [[qw(enclosed 0 0 5 5)], ''], [[qw(overlapping 5 5 25 5)], '1 2'],
        [[qw(overlapping 100 100 110 110)], ''], [[qw(al)], '1 2 3'], [[qw(ab 1)], '2'],
    );
    for my $case (@cases) {
        my ($args, $want) = @$case;
        is(ids($c->find(@$args)), $want, "find @$args");
    }
    my @errors = (
        [['bogus'], 'bad search command "bogus": must be above, all, below, closest, enclosed, overlapping, or withtag'],
        [['a'], qr/^bad search command "a"/],
        [[qw(above)], qr/^wrong # args: should be "\.\S+ find above tagOrId$/],
        [[qw(closest 1)], qr/^wrong # args: should be "\.\S+ find closest x y \?halo\? \?start\?$/],
        [[qw(enclosed 1 2 3)], qr/ find enclosed x1 y1 x2 y2$/],
        [[qw(closest 1 1 -2)], 'can\'t have negative halo value "-2"'],
        [[qw(overlapping 1 2 3 x)], qr/x/],
    );
    for my $case (@errors) {
        my ($args, $want) = @$case;
        fails_with(sub { $c->find(@$args) }, $want, "find @$args fails");
    }
    fails_with(sub { $c->addtag('t', 'all', 'x') }, qr/^wrong # args: should be "\.\S+ addtag tag all$/,
               'addtag\'s usage names the tag');
    $c->addtag('t', 'overlapping', 0, 0, 25, 5);
    is(ids($c->find('withtag', 't')), '1 2', 'addtag with a search');
    $c->delete('all');
    is(ids($c->find('closest', 0, 0)), '', 'closest on an empty canvas');
    $c->create('rectangle', 0, 0, 10, 10, -fill => 'red') for 1 .. 3;
    my @cycle = map { my $s = $_; ids($c->find('closest', 5, 5, 0, $s)) } 4, 5, 6;
    is("@cycle", '6 4 5', 'closest with a start item cycles through equal items');
    # a word of digits is an id however large: it names no item, not the items tagged with it
    my $tagged = $c->create('rectangle', 0, 0, 10, 10, -tags => [qw(2147483648 4294967297 99999999999999999999 0x100000001 08)]);
    for my $word (qw(2147483648 4294967297 99999999999999999999 0x100000001)) {
        is(ids($c->find('withtag', $word)), '', "$word names no item");
        fails_with(sub { $c->bind($word, '<Enter>', sub { }) }, "item \"$word\" doesn't exist", '... nor binds one');
    }
    is(ids($c->find('withtag', '08')), $tagged, 'a word that is no number is a tag');
};

subtest 'restacking' => sub {
    fresh();
    $c->create('rectangle', 0, 0, 1, 1) for 1 .. 3;
    $c->raise(1);
    is(ids($c->find('all')), '2 3 1', 'raise to the top');
    $c->lower(1);
    is(ids($c->find('all')), '1 2 3', 'lower to the bottom');
    $c->raise(1, 2);
    is(ids($c->find('all')), '2 1 3', 'raise above an item');
    $c->lower(3, 2);
    is(ids($c->find('all')), '3 2 1', 'lower below an item');
    $c->addtag('pair', 'withtag', $_) for 3, 1;
    $c->raise('pair');
    is(ids($c->find('all')), '2 3 1', 'a tag moves its items in their order');
    $c->lower('pair', 'pair');
    is(ids($c->find('all')), '2 3 1', 'lowering items below themselves keeps them');
    fails_with(sub { $c->lower(1, 'none') }, 'tag "none" doesn\'t match any items', 'lower below nothing');
    fails_with(sub { $c->raise(1, 'none') }, 'tagOrId "none" doesn\'t match any items', 'raise above nothing');
    $c->create('rectangle', 0, 0, 1, 1);
    is(ids($c->find('all')), '2 3 1 4', 'create after restacking still appends');
};

subtest 'every item\'s neighbours follow restacking and deletion' => sub {
    fresh();
    my @model = map { $c->create('rectangle', 0, 0, 1, 1, -tags => $_ % 2 ? 'odd' : 'even') } 1 .. 8;
    my %odd = map { $_ => $_ % 2 } @model;
    my $named = sub { my ($t) = @_; $t eq 'odd' || $t eq 'even' ? [grep { $odd{$_} == ($t eq 'odd') } @model]
                                                                   : [grep { $_ == $t } @model] };
    # op, tagOrId, other: applied to the canvas and to a list kept here
    my @steps = ([raise => 1], [lower => 8], [raise => 'odd'], [lower => 'even', 5], [raise => 2, 7],
                 [delete => 3], [raise => 'odd', 'odd'], [lower => 'even', 'even'], [delete => 8],
                 [lower => 1], [raise => 'even', 1], [delete => 'odd'], [raise => 6, 2], [delete => 2]);
    for my $step (@steps) {
        my ($op, $what, $other) = @$step;
        my %moved = map { $_ => 1 } @{ $named->($what) };
        my @rest = grep { !$moved{$_} } @model;
        my @moving = grep { $moved{$_} } @model;
        if ($op eq 'delete') {
            @model = @rest;
        } else {
            my @at = defined $other ? @{ $named->($other) } : ();
            my $pos = !@at ? ($op eq 'raise' ? @rest : 0) : do {
                my $edge = $op eq 'raise' ? $at[-1] : $at[0];
                # the item itself moves with the rest: stand on its neighbour
                my @order = @model;
                my ($k) = grep { $order[$_] == $edge } 0 .. $#order;
                $k++ if $op eq 'raise';
                scalar grep { !$moved{$_} } @order[0 .. $k - 1];
            };
            splice(@rest, $pos, 0, @moving);
            @model = @rest;
        }
        $c->$op($what, defined $other ? $other : ());
        my $label = "$op $what" . (defined $other ? " $other" : '');
        is(ids($c->find('all')), "@model", "$label: the order");
        my @below = map { ids($c->find('below', $_)) } @model;
        my @above = map { ids($c->find('above', $_)) } @model;
        is(join(" ", grep { length } @below), join(' ', @model[0 .. $#model - 1]), '... each item\'s lower neighbour');
        is(join(" ", grep { length } @above), join(' ', @model[1 .. $#model]), '... and its upper one');
    }
    $c->create('rectangle', 0, 0, 1, 1);
    is(ids($c->find('below', 9)), $model[-1], 'a new item lies on the top one');
};

subtest 'bind' => sub {
    fresh();
    my $i = $c->create('rectangle', 0, 0, 10, 10);
    fails_with(sub { $c->bind(5, '<Enter>', sub { }) }, 'item "5" doesn\'t exist', 'bind on a missing id');
    $c->bind('x', '<Enter>', sub { });
    is_deeply([$c->bind('x')], ['<Enter>'], 'a tag without items may be bound');
    fails_with(sub { $c->bind($i, '<Configure>', sub { }) },
               'requested illegal events; only key, button, motion, enter, leave, and virtual events may be used',
               'a structure event is refused');
    is_deeply([$c->bind($i)], [], '... and not kept');
    $c->bind($i, '<Button-1>', sub { 1 });
    ok(ref $c->bind($i, '<Button-1>'), 'a sequence alone reads the binding');
    $c->bind($i, '<Button-1>', '');
    is_deeply([$c->bind($i)], [], 'an empty command deletes it');
};

subtest 'view, scan and scroll commands' => sub {
    my @x;
    fresh(-xscrollcommand => sub { @x = @_[0, 1] }, -scrollregion => [0, 0, 1000, 1000]);
    is_deeply(\@x, [0, 0.2], 'the scroll command hears the view after a redraw');
    is_deeply([$c->xview], [0, 0.2], 'xview reads the fractions');
    $c->xview('moveto', 0.9);
    drain();
    is($c->canvasx(0), 800, 'confinement keeps the region\'s edge at the view\'s');
    is_deeply(\@x, [0.8, 1], '... and the command hears it');
    $c->xview('moveto', 0);
    $c->xview('scroll', 1, 'units');
    is($c->canvasx(0), 20, 'a unit is a tenth of the width without an increment');
    $c->xview('scroll', 1, 'pages');
    is($c->canvasx(0), 200, 'a page is nine tenths');
    $c->configure(-xscrollincrement => 10);
    $c->xview('moveto', 0);
    $c->xview('scroll', 2, 'units');
    is($c->canvasx(0), 20, 'with an increment, units are increments');
    $c->configure(-xscrollincrement => 0, -scrollregion => undef);
    $c->xview('moveto', 0);
    $c->scan('mark', 100, 100);
    $c->scan('dragto', 90, 100);
    is($c->canvasx(0), 100, 'scan dragto moves ten times as far');
    fails_with(sub { $c->scan('up', 1, 1) }, 'bad scan option "up": must be mark or dragto', 'a bad scan option');
    $c->xview('moveto', 0);
    is_deeply([$c->xview], [0, 1], 'without a region the view is all');
    my @round = ([15, 10, 20], [-15, 10, -20], [14, 10, 10], [7, 0, 7]);
    is_deeply([map { $c->canvasx($_->[0], $_->[1]) } @round], [map { $_->[2] } @round],
              'canvasx rounds to the grid, halves away from zero');
    # views far out: the origin is clamped, never wrapped round to the other side
    my @far = (
        # options, then the calls that move the view, then where it must lie
        [[-scrollregion => [-2e9, -2e9, 2e9, 2e9]], [[qw(xview moveto 1)]], sub { $_[0] > 1e9 }],
        [[-scrollregion => [-2e9, -2e9, 2e9, 2e9]], [[qw(xview moveto 0)]], sub { $_[0] < -1e9 }],
        [[-xscrollincrement => 10], [['xview', 'scroll', 2**31 - 1, 'units']], sub { $_[0] > 1e9 }],
        [[], [['xview', 'scroll', 2**31 - 1, 'pages']], sub { $_[0] > 1e9 }],
        [[], [['xview', 'scroll', -2**31, 'pages']], sub { $_[0] < -1e9 }],
        [[], [['scan', 'mark', 2**31 - 1, 0], ['scan', 'dragto', -2**31, 0]], sub { $_[0] > 1e9 }],
        [[], [['scan', 'mark', 0, 0], ['scan', 'dragto', 2**32 + 1, 0]], sub { $_[0] < -1e9 }],
    );
    for my $case (@far) {
        my ($options, $calls, $where) = @$case;
        fresh(-scrollregion => undef, -confine => 1, @$options);
        $c->xview('moveto', 0);
        call(@$_) for @$calls;
        drain();
        my $x = $c->canvasx(0);
        ok($where->($x), "@{$calls->[-1]}: the view goes that way") or diag "canvasx 0 is $x";
        my ($first, $last) = $c->xview;
        ok($first >= 0 && $first <= $last && $last <= 1, '... and xview reads fractions in order')
            or diag "xview gives $first $last";
    }
    # a region past the range of the view's origin scrolls to both its ends
    for my $end ([0, 0], [1, 1]) {
        my ($to, $want) = @$end;
        fresh(-scrollregion => [-2**31, -2**31, 2**31 - 1, 2**31 - 1], -confine => 1);
        $c->xview('moveto', $to);
        $c->yview('moveto', $to);
        is_deeply([($c->xview)[$to], ($c->yview)[$to]], [$want, $want], "moveto $to reaches the region's end");
    }
    fresh(-scrollregion => [-2e9, -2e9, 2e9, 2e9]);
    $c->xview('moveto', 0.75);
    my ($first) = $c->xview;
    near($first, 0.75, 'a region wider than an int reads its fraction');
    $c->configure(-xscrollcommand => sub { die "scroll failed\n" });
    $c->xview('moveto', 0.5);
    drain();
    is_deeply(\@bgerrors, ["scroll failed\n"], 'a failing scroll command is a background error');
};

subtest 'focus, index and select without text items' => sub {
    fresh();
    my $r = $c->create('rectangle', 0, 0, 10, 10, -tags => 'box');
    is_deeply([$c->focus], [], 'no focus item at first');
    $c->focus('box');
    is_deeply([$c->focus], [], 'a rectangle cannot take the focus');
    $c->focus('');
    is_deeply([$c->focus], [], 'an empty tagOrId clears it');
    fails_with(sub { $c->index('box', 0) }, 'can\'t find an indexable item "box"', 'index needs an indexable item');
    fails_with(sub { $c->select('to', 'box', 0) }, 'can\'t find an indexable and selectable item "box"',
               'select needs a selectable item');
    is_deeply([$c->select('item')], [], 'select item without a selection');
    $c->select('clear');
    fails_with(sub { $c->select('up') }, 'bad select option "up": must be adjust, clear, from, item, or to',
               'a bad select option');
    fails_with(sub { $c->select('item', 'x') }, qr/^can't find an indexable and selectable item "x"/,
               'the item search comes before the count');
    $c->insert('box', 0, 'text');
    $c->dchars('box', 0);
    $c->icursor('box', 0);
    is_deeply([$c->coords($r)], [0, 0, 10, 10], 'insert, dchars and icursor pass rectangles over');
};

subtest 'text items: box, indices, editing and the selection' => sub {
    fresh();
    my $t = $c->create('text', 10.5, 20, -anchor => 'nw', -text => 'abcdef');
    my $font = $c->itemcget($t, '-font');
    my %metrics = Qv::font($c, 'metrics', $font);
    my $width = Qv::font($c, 'measure', $font, 'abcdef');
    is_deeply([$c->bbox($t)], [10, 20, 11 + $width + 1, 20 + $metrics{-linespace}],
              'anchor nw: the left edge at the rounded x, padded by the cursor\'s half width');
    my @forms = ([e => 6], [end => 6], [i => 0], [-5 => 0], [99 => 6], [3 => 3], ['@0,0' => 0],
                 [2**31 => 6], [2**32 + 3 => 6], [-2**31 - 1 => 0], [2**63 => 6], ['1e308' => 6]);
    is_deeply([map { $c->index($t, $_->[0]) } @forms], [map { $_->[1] } @forms], 'index forms');
    # points far out from a text left of and above the origin: beyond every
    # character, whatever the sum of point and offset comes to
    my $far = $c->create('text', -20, -20, -anchor => 'nw', -text => "abc\ndef");
    my @farForms = (['@2147483647,-15' => 3], ['@1e300,-15' => 3], ['@-15,2147483647' => 7], ['@-15,1e300' => 7],
                    ['@-1e300,-15' => 0], ['@-15,-1e300' => 0]);
    is_deeply([map { $c->index($far, $_->[0]) } @farForms], [map { $_->[1] } @farForms], '@ forms far out');
    $c->delete($far);
    fails_with(sub { $c->index($t, 'sel') }, 'bad index "sel"', 'sel alone is no index');
    fails_with(sub { $c->index($t, '@1,x') }, 'bad index "@1,x"', 'a malformed @ form');
    fails_with(sub { $c->index($t, 'sel.first') }, 'selection isn\'t in item', 'sel.first without a selection');
    $c->select('from', $t, 2);
    $c->select('to', $t, 5);
    is_deeply([map { $c->index($t, $_) } qw(sel.f sel.last)], [2, 5], 'select from and to');
    is($c->select('item'), $t, 'select item');
    is(Qv::selection('Qv', 'get', -displayof => $main), 'cdef', 'the canvas exports the selection as PRIMARY');
    $c->select('to', $t, 0);
    is_deeply([map { $c->index($t, $_) } qw(sel.first sel.last)], [0, 1], 'selecting back leaves the anchor out');
    $c->select('to', $t, 5);
    $c->dchars($t, 1, 3);
    is($c->itemcget($t, '-text'), 'aef', 'dchars takes first to last');
    is_deeply([map { $c->index($t, $_) } qw(sel.first sel.last)], [1, 2], '... and the selection shrinks with it');
    $c->icursor($t, 1);
    $c->insert($t, 0, 'ab');
    is_deeply([$c->itemcget($t, '-text'), $c->index($t, 'insert')], ['abaef', 3],
              'insert before the cursor moves it');
    $c->dchars($t, 'sel.first', 'sel.last');
    is_deeply([$c->select('item')], [], 'deleting the whole selection drops it');
    $c->focus($t);
    is($c->focus, $t, 'a text item takes the focus');
    fails_with(sub { $c->create('text', 1) }, qr/^wrong # args: should be "\.\S+ create text x y \?options\?"$/,
               'text needs x and y');
    fails_with(sub { $c->coords($t, 1) }, 'wrong # coordinates: expected 0 or 2, got 1', 'text coords');
    $c->delete($t);
    is_deeply([$c->focus], [], 'deleting the focus item clears the focus');
};

subtest 'arc items' => sub {
    fresh();
    my $a = $c->create('arc', 0, 0, 100, 100);
    is_deeply([$c->bbox($a)], [48, -2, 102, 52], 'the default pie slice covers its quarter, the centre and the bloat');
    my @angles = ([-start => 450, 90], [-start => -90, 270], [-extent => 450, 90], [-extent => -450, -90],
                  [-extent => 360, 0], [-start => 1e20, 280], [-extent => -1e20, -280], [-start => 7.5e15, 120],
                  [-start => -720.5, 359.5], [-start => -1e-20, 0]);
    for my $case (@angles) {
        my ($option, $given, $want) = @$case;
        $c->itemconfigure($a, $option => $given);
        is($c->itemcget($a, $option), $want, "$option $given becomes $want");
    }
    fails_with(sub { $c->itemconfigure($a, -style => 'slice') },
               'bad -style option "slice": must be arc, chord, or pieslice', 'a bad style');
    is($c->itemcget($a, '-style'), 'pieslice', '... becomes pieslice');
    $c->delete('all');
    my $chord = $c->create('arc', 0, 0, 100, 100, -style => 'chord', -fill => 'red', -extent => 90);
    is(ids($c->find('overlapping', 59, 39, 61, 41)), '', 'a small chord leaves out the triangle at the centre');
    is(ids($c->find('overlapping', 85, 15, 87, 17)), $chord, '... but holds the segment beyond its chord');
    $c->itemconfigure($chord, -extent => 270);
    is(ids($c->find('overlapping', 59, 59, 61, 61)), $chord, 'a chord beyond a half circle holds the triangle');
    is(ids($c->find('enclosed', -5, -5, 105, 105)), $chord, 'enclosed by a rectangle around the oval');
    fails_with(sub { $c->create('arc', 1, 2) }, qr/create arc x1 y1 x2 y2 \?options\?"$/, 'arc needs four values');
};

subtest 'bitmap and image items' => sub {
    fresh();
    my @anchors = ([center => [2, 2, 18, 18]], [nw => [10, 10, 26, 26]], [se => [-6, -6, 10, 10]], [n => [2, 10, 18, 26]]);
    for my $case (@anchors) {
        my ($anchor, $box) = @$case;
        my $b = $c->create('bitmap', 10, 10, -bitmap => 'gray50', -anchor => $anchor);
        is_deeply([$c->bbox($b)], $box, "a 16 x 16 bitmap anchored $anchor");
    }
    my $empty = $c->create('bitmap', -2.5, 4);
    is_deeply([$c->bbox($empty)], [], 'without a bitmap the box is empty');
    is_deeply([$c->coords($empty)], [-2.5, 4], '... at the point given');
    is(ids($c->find('closest', -3, 4)), $empty, '... which the point test still finds');
    my $img = $main->Photo(-width => 20, -height => 10);
    my $i = $c->create('image', 0, 0, -image => $img);
    is_deeply([$c->bbox($i)], [-10, -5, 10, 5], 'a 20 x 10 image anchored center');
    $img->configure(-width => 40);
    is_deeply([$c->bbox($i)], [-20, -5, 20, 5], 'the item follows the image\'s size');
    fails_with(sub { $c->itemconfigure($i, -image => 'nosuch') }, 'image "nosuch" doesn\'t exist',
               'an unknown image');
    is_deeply([$c->bbox($i)], [-20, -5, 20, 5], '... keeps the previous one');
    fails_with(sub { $c->create('image', 1) }, qr/^wrong # args: should be "\.\S+ create image x y \?options\?"$/,
               'image needs x and y');
    $img->delete;
    $c->delete('all');
};

subtest 'window items' => sub {
    fresh();
    my $child = $c->Frame(-width => 30, -height => 20);
    my $w = $c->create('window', 50, 50, -window => $child, -anchor => 'nw');
    drain();
    is_deeply([$c->bbox($w)], [50, 50, 80, 70], 'the box takes the window\'s requested size');
    is_deeply([map { $child->winfo($_) } qw(ismapped x y width height)], [1, 50, 50, 30, 20],
              'a child of the canvas is moved, sized and mapped');
    $c->itemconfigure($w, -width => 50);
    drain();
    is($child->winfo('width'), 50, '-width overrides the request');
    $c->scale($w, 0, 0, 2, 2);
    is($c->itemcget($w, '-width'), 100, 'scale doubles a fixed width');
    $c->coords($w, 50, 50);
    $c->xview('scroll', 20, 'units');
    drain();
    is($child->winfo('ismapped'), 0, 'scrolled out of view, the window is unmapped');
    $c->xview('moveto', 0);
    drain();
    is($child->winfo('ismapped'), 1, '... and mapped again when it comes back');
    is(ids($c->find('closest', 150, 60, 0)), $w, 'the point test finds the window item');
    fails_with(sub { $c->create('window', 0, 0, -window => $c) }, qr/^can't use \S+ in a window item of this canvas$/,
               'the canvas cannot hold itself');
    my $top = $main->Toplevel;
    fails_with(sub { $c->create('window', 0, 0, -window => $top) }, qr/^can't use \S+ in a window item/,
               'a toplevel is refused');
    my $sibling = $main->Frame(-width => 10, -height => 10);
    my $s = $c->create('window', 10, 10, -window => $sibling, -anchor => 'nw');
    drain();
    is_deeply([map { $sibling->winfo($_) } qw(ismapped x y)], [1, 10, 10],
              'a sibling of the canvas is kept in place over it');
    $sibling->pack;
    drain();
    ok(!defined $c->itemcget($s, '-window'), 'another manager takes the window from the item');
    $child->destroy;
    $c->move($w, 1, 1);
    my @box = $c->bbox($w);
    is($box[2] - $box[0], 1, 'after its window is destroyed the item is 1 x 1');
    $top->destroy;
    $sibling->destroy;
    # a box nearly as wide as the int range whose left edge lies just left
    # of the view: its right edge is far right of it, and the window shows
    my $wide = $c->Frame(-width => 10, -height => 10);
    $c->xview('moveto', 0);
    my $left = $c->canvasx(0);
    my $far = $c->create('window', $left - 2**30 + 2, 5, -window => $wide, -anchor => 'nw', -width => 2**31 - 1);
    $c->scan('mark', 0, 0);
    $c->scan('dragto', 2**31 - 1, 0);
    drain();
    my $origin = $c->canvasx(0);
    my ($x1) = $c->bbox($far);
    ok($x1 > $origin, 'the box starts right of the view\'s left edge') or diag "box from $x1, view from $origin";
    is($wide->winfo('ismapped'), 1, 'a window item wider than half the int range, over the view, is mapped');
    $c->delete($far);
    $wide->destroy;
};

subtest 'postscript' => sub {
    fresh(-width => 400, -height => 300);
    my $empty = $c->postscript;
    like($empty, qr/\A%!PS-Adobe-3\.0 EPSF-3\.0\n%%Creator: Qv Canvas Widget\n%%Title: Window \S+\n/, 'the header');
    like($empty, qr/restore showpage\n\n%%Trailer\nend\n%%EOF\n\z/, 'the trailer');
    unlike($empty, qr/^gsave\n/m, 'no items, no item sections');
    my ($vector) = $empty =~ /ISOLatin1Encoding \[\n(.*?)\] def/s;
    my @names = $vector =~ m{/(\w+)}g;
    is(32 + @names - 1, 256, 'the encoding vector has 256 glyphs (32 spaces, then the names)');
    my $scale = 72 / 25.4 * $c->winfo('screenmmwidth') / $c->winfo('screenwidth');
    my @box = (int(306 - $scale * 200), int(396 - $scale * 150), int(306 + $scale * 200 + 1),
               int(396 + $scale * 150 + 1));
    like($empty, qr/^%%BoundingBox: @box\n/m, 'the area as on screen, centred on the page point');
    like($c->postscript(-pageanchor => 'sw'), qr/^%%BoundingBox: 306 396 /m, 'anchored sw at the page point');
    my $rotated = $c->postscript(-rotate => 1);
    like($rotated, qr/^90 rotate$/m, '-rotate turns the page');
    like($rotated, qr/^%%Orientation: Landscape$/m, '... in landscape');
    like($c->postscript(-pagewidth => '4i'), qr/^0\.72 0\.72 scale$/m, '-pagewidth 4i over 400 pixels');
    like($c->postscript(-colormode => 'g'), qr{^/CL 1 def$}m, 'g selects gray');
    like($c->postscript(-colormode => 'c'), qr{^/CL 2 def$}m, 'c selects colour');
    like($c->postscript(-colormode => 'mono'), qr{^/CL 0 def$}m, 'mono selects monochrome');
    my @errors = (
        [[-colormode => 'x'], 'bad color mode "x": must be monochrome, gray, or color'],
        [[-colormode => ''], 'bad color mode "": must be monochrome, gray, or color'],
        [[-colormode => 'colors'], 'bad color mode "colors": must be monochrome, gray, or color'],
        [[-file => 'a', -channel => 'b'], 'can\'t specify both -file and -channel'],
        [[-pagex => '3q'], 'bad distance "3q"'],
    );
    fails_with(sub { $c->postscript(@{$_->[0]}) }, $_->[1], "postscript @{$_->[0]}") for @errors;
    my $r = $c->create('rectangle', 10, 10, 50, 50, -fill => 'red');
    my $doc = $c->postscript;
    like($doc, qr/^gsave\n10 290 moveto 40 0 rlineto 0 -40 rlineto -40 0 rlineto closepath\n1\.000 0\.000 0\.000 setrgbcolor AdjustColor\nfill\n/m,
         'a filled rectangle: its path, colour and fill, y counted up from the area\'s bottom');
    my %colors = (red => '0.5 setgray');
    like($c->postscript(-colormap => \%colors), qr/^0\.5 setgray$/m, '-colormap replaces a colour');
    my $t = $c->create('text', 100, 100, -text => "two\nlines");
    $doc = $c->postscript;
    like($doc, qr/^%%DocumentNeededResources: font \S+$/m, 'the prepass collects the text\'s font');
    like($doc, qr/^\(two\)\n\(lines\)\n\] \d+ -0\.5 0\.5 0 false DrawText$/m, 'the text as DrawText lines');
    my %fonts = ('10.Courier' => ['Helvetica', 12]);
    like($c->postscript(-fontmap => \%fonts), qr{^/Helvetica findfont 12 scalefont ISOEncode setfont$}m,
         '-fontmap names the PostScript font');
    %fonts = ('10.Courier' => ['Helvetica']);
    fails_with(sub { $c->postscript(-fontmap => \%fonts) }, 'bad font map entry for "10.Courier": "Helvetica"',
               'a map entry needs a name and a size');
    my $long = 'Font-' . ('x' x 1500);
    %fonts = ('10.Courier' => [$long, 12]);
    my $named = $c->postscript(-fontmap => \%fonts);
    like($named, qr{^/\Q$long\E findfont 12 scalefont ISOEncode setfont$}m, 'a long font name is printed whole');
    like($named, qr{^%%DocumentNeededResources: font \Q$long\E$}m, '... and named whole among the resources');
    %fonts = ('10.Courier' => ['Helvetica', 'nan']);
    fails_with(sub { $c->postscript(-fontmap => \%fonts) }, 'bad font map entry for "10.Courier": "Helvetica nan"',
               'a size that is not a number is a bad entry, not "0 scalefont"');
    my $file = "/tmp/canvas-$$.ps";
    is_deeply([$c->postscript(-file => $file)], [], 'output to a file leaves no result');
    open(my $fh, '<', $file) or die;
    my $written = do { local $/; <$fh> };
    close $fh;
    unlink $file;
    like($written, qr/\A%!PS-Adobe.*%%EOF\n\z/s, '... and the file holds the document');
    $c->delete('all');
    $c->create('bitmap', 10, 10, -bitmap => 'gray50');
    like(join('', $c->postscript), qr/^<(5555aaaa){7}5555\naaaa>\n\} imagemask$/m, 'a built-in bitmap prints its bits');
    $c->delete('all');
    # probe.xbm, 10 x 3: rows 0x201, 0x3ff, 0x030 (lowest bit leftmost)
    my $probe = "\@$FindBin::Bin/data/probe.xbm";
    my $first = $c->create('bitmap', 10, 10, -bitmap => $probe);
    my $second = $c->create('bitmap', 40, 10, -bitmap => $probe);
    my @rows = join('', $c->postscript) =~ /^<(0c00ffc08040)>\n\} imagemask$/mg;
    is(scalar @rows, 2, 'a bitmap read from a file prints its bits, bottom row first');
    $c->delete($first);
    like(join('', $c->postscript), qr/^<0c00ffc08040>$/m, '... still when another item that used it is gone');
    $c->itemconfigure($second, -bitmap => undef);
    $c->itemconfigure($second, -bitmap => $probe);
    like(join('', $c->postscript), qr/^<0c00ffc08040>$/m, '... and when the file is read again after its last use');
    $c->delete('all');
};

subtest 'built-in bitmaps: sizes and the share of set bits' => sub {
    fresh();
    # name, width x height, set bits of the grays (of 256); gray25 has
    # gray12's pattern, one pixel in eight, as the built-in table defines it
    my @cases = ([error => '17x17'], [gray75 => '16x16', 192], [gray50 => '16x16', 128], [gray25 => '16x16', 32],
                 [gray12 => '16x16', 32], [hourglass => '19x21'], [info => '8x21'], [questhead => '20x22'],
                 [question => '17x27'], [warning => '6x19']);
    for my $case (@cases) {
        my ($name, $size, $set) = @$case;
        $c->delete('all');
        my $id = $c->create('bitmap', 0, 0, -bitmap => $name, -anchor => 'nw');
        my ($x1, $y1, $x2, $y2) = $c->bbox($id);
        is($x2 - $x1 . 'x' . ($y2 - $y1), $size, "$name is $size");
        next unless defined $set;
        my ($hex) = join('', $c->postscript) =~ /^<([0-9a-f\n]+)>$/m;
        $hex =~ s/\n//g;
        is(unpack('%32b*', pack('H*', $hex)), $set, "... with $set of its 256 pixels set");
    }
    $c->delete('all');
};

subtest 'NaN and huge coordinates' => sub {
    fresh();
    fails_with(sub { $c->create('rectangle', 0, 0, 'nan', 10) }, qr/nan/i, 'NaN is refused as a coordinate');
    my $r = $c->create('rectangle', 0, 0, 1e12, 10);
    my @box = $c->bbox($r);
    ok(@box == 4 && $box[2] > 1e9, 'a huge coordinate clamps the box instead of overflowing') or diag "@box";
    my $l = $c->create('line', -1e15, 0, 1e15, 0);
    ok(($c->bbox($l))[0] < -1e9, 'so does a line\'s');
    for my $type (qw(rectangle oval line polygon arc)) {
        my @coords = $type eq 'polygon' ? (0, 0, 10, 0, 10, 10) : (0, 0, 10, 10);
        my @box = $c->bbox($c->create($type, @coords, -width => 2147483647));
        ok(@box == 4 && $box[0] < 0 && $box[2] > 0, "the largest -width of a $type gives a box, not an overflow")
            or diag "@box";
    }
    drain();
    ok($c->IsWidget, 'and draws');
};

subtest 'destroy from within a subcommand' => sub {
    fresh();
    $c->create('rectangle', 0, 0, 10, 10);
    $c->destroy;
    drain();
    ok(!$c->IsWidget, 'destroying a canvas with items frees it');
};

done_testing();
