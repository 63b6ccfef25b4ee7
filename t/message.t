# The message widget: the wrap width searched for the aspect ratio, -width
# in its place, the font's paddings, the text variable both ways (a shorter
# text after a longer one), sizes that leave no height, the widget command's
# messages, and the text on screen.
use strict;
use warnings;
use Test::More;
use FindBin;
use lib "$FindBin::Bin/lib";
use QvTest qw(drain fails_with);
use Qv;
use Qv::Probe;

my $main = Qv::MainWindow->new;
drain();
my $n = 0;
sub message { $main->Create('message', '.msg' . $n++, @_) }

my $long = join ' ', ('several words of text') x 12;
my $font = message()->cget('-font');
my $ascent = $main->font('metrics', $font, '-ascent');

subtest 'the aspect ratio' => sub {
    for my $c ([150, $long], [50, $long], [300, $long], [100, 'a b c d e f g h i j k l m n o p q r s t u v w x y z']) {
        my ($aspect, $text) = @$c;
        my $m = message(-aspect => $aspect, -text => $text);
        my ($w, $h) = ($m->winfo('reqwidth'), $m->winfo('reqheight'));
        my $tolerance = $aspect / 10 < 5 ? 5 : int($aspect / 10);
        my $ratio = int(100 * $w / $h);
        # the search halves its step from a quarter of the screen width:
        # it ends within the tolerance, or when the step is too small to
        # get there, one line width step (2 pixels a side) off it at most
        my $near = abs($ratio - $aspect) <= $tolerance
            || abs(100 * ($w + 4) / $h - $aspect) <= $tolerance || abs(100 * ($w - 4) / $h - $aspect) <= $tolerance;
        ok($near, "-aspect $aspect: the block is ${w}x$h (ratio $ratio)");
    }
    my $one = message(-text => 'x');
    my $linespace = $main->font('metrics', $font, '-linespace');
    is_deeply([$one->winfo('reqwidth'), $one->winfo('reqheight')],
              [$main->font('measure', $font, 'x') + 2 * (2 + int($ascent / 2)),
               $linespace + 2 * (2 + int($ascent / 4))],
              'a single short word: one line, the search narrowing to its end');
};

subtest '-width fixes the wrap width' => sub {
    my $m = message(-width => 200, -text => $long, -borderwidth => 0, -padx => 0);
    cmp_ok($m->winfo('reqwidth'), '<=', 200, 'the text wraps at 200 pixels');
    cmp_ok($m->winfo('reqwidth'), '>', 150, '... filling the lines');
    $m->configure(-width => 0);
    isnt($m->winfo('reqwidth'), 200, '-width 0 searches again');
};

subtest 'paddings from the font' => sub {
    my @cases = ([[], int($ascent / 2), int($ascent / 4)], [[-padx => 7, -pady => 3], 7, 3],
                 [[-pady => -2], int($ascent / 2), -2], [[-padx => -5], int($ascent / 2), int($ascent / 4)]);
    for my $c (@cases) {
        my ($options, $padx, $pady) = @$c;
        my $m = message(@$options);
        is_deeply([$m->cget('-padx'), $m->cget('-pady')], [$padx, $pady], "@$options: padx and pady");
    }
};

subtest 'the text variable' => sub {
    my $text;
    my $m = message(-textvariable => \$text, -text => 'from the option');
    is($text, 'from the option', 'a variable without value takes the text');
    $text = $long;
    my $wide = $m->winfo('reqwidth');
    is($m->cget('-text'), $long, 'an assignment replaces the text');
    $text = 'short';
    is($m->cget('-text'), 'short', 'a shorter one after it');
    is($m->winfo('reqwidth'), $main->font('measure', $font, 'short') + 2 * (2 + int($ascent / 2)),
       '... is measured by its own length');
    cmp_ok($m->winfo('reqwidth'), '<', $wide, '... and the widget shrinks');
    my $preset = 'already';
    my $p = message(-textvariable => \$preset, -text => 'ignored');
    is($p->cget('-text'), 'already', 'a variable with a value gives the text');
    undef $text;
    is($m->cget('-text'), '', 'an undefined value is the empty text');
};

subtest 'sizes that leave no height' => sub {
    my $font12 = '12.System Proportional';    # a line of 24 pixels: -pady -12 leaves a height of 0
    for my $c ([-text => 'x', -font => $font12, -pady => -12, -borderwidth => 0],
               [-text => '', -pady => -40, -borderwidth => 0], [-text => 'x', -pady => -40, -aspect => 0]) {
        my $m = eval { message(@$c) };
        ok($m, "@$c: made without a division by zero") or diag $@;
    }
};

subtest 'the widget command' => sub {
    my $m = message();
    my $p = $m->PathName;
    fails_with(sub { $m->cget }, qq{wrong # args: should be "$p cget option"}, 'cget without an option');
    fails_with(sub { $m->flash }, 'bad option "flash": must be cget or configure', 'an unknown subcommand');
    fails_with(sub { $m->configure(-aspect => 'wide') }, qr/wide/, 'a bad -aspect');
    is($m->cget('-aspect'), 150, '... leaves the old one');
    is(scalar(my @all = $m->configure), 21, 'configure lists the 21 options');
    is($m->cget('-bg'), $m->cget('-background'), '-bg is -background');
};

subtest 'the text on screen' => sub {
    plan skip_all => 'pixels here are 0x00RRGGBB colours: a TrueColor screen only'
        unless Qv::Probe::display_info(Qv::Probe::widget_window($main))->{class} == 4;
    my $m = message(-text => 'Ink', -background => '#ffffff', -foreground => '#0000ff', -relief => 'flat');
    $m->place(-x => 0, -y => 0);
    drain();
    my ($w, $h) = ($m->winfo('width'), $m->winfo('height'));
    my @p = Qv::Probe::pixels(Qv::Probe::info(Qv::Probe::widget_window($m))->{id}, 0, 0, $w, $h);
    my @ink = grep { $p[$_] == 0x0000ff } 0 .. $#p;
    ok(@ink > 10, 'the text is drawn in the foreground');
    is(scalar(grep { $p[$_] != 0xffffff } 0, $w - 1, $w * $h - 1), 0, 'the corners are background');

    # the ink's left and right ends in the upper and the lower half of the block
    my $ends = sub {
        my ($justify) = @_;
        my $j = message(-text => "a much longer line\nshort", -justify => $justify, -width => 400,
                        -background => '#ffffff', -foreground => '#0000ff');
        $j->place(-x => 0, -y => 0);
        drain();
        my ($jw, $jh) = ($j->winfo('width'), $j->winfo('height'));
        my @q = Qv::Probe::pixels(Qv::Probe::info(Qv::Probe::widget_window($j))->{id}, 0, 0, $jw, $jh);
        my @halves;
        for my $i (grep { $q[$_] == 0x0000ff } 0 .. $#q) {
            my ($x, $half) = ($i % $jw, int($i / $jw) < $jh / 2 ? 0 : 1);
            my $e = $halves[$half] //= [$x, $x];
            $e->[0] = $x if $x < $e->[0];
            $e->[1] = $x if $x > $e->[1];
        }
        $j->destroy;
        return @halves;
    };
    my ($top, $bottom) = $ends->('left');
    cmp_ok(abs($top->[0] - $bottom->[0]), '<=', 2, '-justify left: the lines start together');
    ($top, $bottom) = $ends->('right');
    cmp_ok(abs($top->[1] - $bottom->[1]), '<=', 2, '-justify right: the lines end together');
    cmp_ok($bottom->[0] - $top->[0], '>', 20, '... the short one starting further right');
};

done_testing();
