# Labels, buttons, checkbuttons and radiobuttons as scripts use them: the
# options of each class (defaults, prefixes, synonyms, the listing), the
# subcommands and their messages, variables and text variables followed
# both ways, radio groups, disabled invoke, flash, the sizes asked for, the
# image-change callback, and a failed configure that leaves the widget
# whole and its traces where they belong.
use strict;
use warnings;
use Test::More;
use B;
use FindBin;
use lib "$FindBin::Bin/lib";
use QvTest qw(drain error_of fails_with);
use Qv;
use Qv::Bitmap;

# The write traces a Perl scalar carries (user-variable magic).
sub traces {
    my $sv = B::svref_2object($_[0]);
    return 0 unless $sv->isa('B::PVMG');
    return scalar grep { $_->TYPE eq 'U' } $sv->MAGIC;
}

$Qv::strictMotif = 0; # exists before the main window, which then links it
my $main = Qv::MainWindow->new(-width => 300, -height => 200);
drain();
my $n = 0;
sub make { my ($class, @options) = @_; $main->Create($class, '.w' . $n++, @options) }

# ---- options by class ----
my $mm3 = $main->winfo('pixels', '3m');
my $mm1 = $main->winfo('pixels', '1m');
my %common = (-anchor => 'center', -background => 'SystemButtonFace', -bitmap => undef, -borderwidth => 2,
              -cursor => undef, -foreground => 'Black', -height => 0, -highlightbackground => 'SystemButtonFace',
              -highlightcolor => 'Black', -image => undef, -justify => 'center', -text => '',
              -textvariable => undef, -underline => -1, -width => 0, -wraplength => 0);
my %active = (-activebackground => 'SystemButtonHighlight', -activeforeground => 'Black', -command => undef,
              -disabledforeground => 'SystemDisabledText', -highlightthickness => 2, -state => 'normal',
              -takefocus => undef);
my %select = (%active, -indicatoron => 1, -selectcolor => '#b03060', -selectimage => undef, -padx => 1, -pady => 1,
              -relief => 'flat');
my @classes = (
    ['label', 'Label', 25, {%common, -highlightthickness => 0, -padx => 1, -pady => 1, -relief => 'flat',
                             -takefocus => 0}],
    ['button', 'Button', 32, {%common, %active, -activeimage => undef, -default => 'disabled', -padx => $mm3,
                               -pady => $mm1, -relief => 'raised'}],
    ['checkbutton', 'Checkbutton', 36, {%common, %select, -offvalue => 0, -onvalue => 1}],
    ['radiobutton', 'Radiobutton', 35, {%common, %select, -value => ''}],
);
for my $case (@classes) {
    my ($command, $class, $count, $defaults) = @$case;
    subtest "$command: options" => sub {
        my $w = make($command);
        is(ref $w, 'Qv::' . ucfirst $command, 'blessed into its class');
        is($w->winfo('class'), $class, "class $class");
        my %got = map { $_ => scalar $w->cget($_) } keys %$defaults;
        is_deeply(\%got, $defaults, 'defaults');
        isa_ok($w->cget('-font'), 'Qv::Font', '-font');
        my @rows = $w->configure;
        is(scalar @rows, $count, "$count options listed");
        is_deeply([map { scalar @$_ } grep { $_->[0] =~ /^-(bd|bg|fg)$/ } @rows], [2, 2, 2],
                  'the synonyms list as two items');
        is(scalar(grep { @$_ == 5 } @rows), $count - 3, 'the others as five');
        is_deeply([$w->configure('-bd')], ['-borderwidth', 'borderWidth', 'BorderWidth', 2, 2],
                  'a synonym describes the option it stands for');
        $w->configure(-bg => '#102030', -fg => '#405060', -bd => 4, -wr => 50, -unde => 2);
        is_deeply([map { scalar $w->cget($_) } qw(-background -foreground -borderwidth -wraplength -underline)],
                  ['#102030', '#405060', 4, 50, 2], 'synonyms and prefixes set options');
        fails_with(sub { $w->cget('-bogus') }, 'unknown option "-bogus"', 'cget of an unknown option');
        fails_with(sub { $w->configure(-bogus => 1) }, "Bad option `-bogus'", 'configure of one');
        fails_with(sub { $w->cget('-t') }, 'ambiguous option "-t"', 'an ambiguous prefix');
        $w->destroy;
    };
}

subtest 'option values that need checking' => sub {
    my $b = make('button', -text => 'x');
    my @cases = (
        [[-state => 'bogus'], 'bad state value "bogus": must be normal, active, or disabled', -state, 'normal'],
        [[-default => 'bogus'], 'bad -default value "bogus": must be normal, active, or disabled', -default,
         'disabled'],
        [[-width => 'abc'], "'abc' isn't numeric", -width, 0],   # a refused size stays as it was
        [[-image => 'nosuch'], 'image "nosuch" doesn\'t exist', -image, undef],
    );
    for my $case (@cases) {
        my ($options, $message, $option, $after) = @$case;
        fails_with(sub { $b->configure(@$options) }, $message, "message: @$options");
        is($b->cget($option), $after, "$option afterwards");
    }
    $b->configure(-width => 0, -image => undef);
    $b->configure(-highlightthickness => -3, -padx => -1, -pady => -2);
    is_deeply([map { $b->cget($_) } qw(-highlightthickness -padx -pady)], [0, 0, 0], 'negative sizes become 0');
    fails_with(sub { $main->button }, 'wrong # args: should be "button pathName ?options?"',
       'a creation command without a path');
    fails_with(sub { $main->Create('label', '.failed', -fg => 'nocolour') }, 'unknown color name "nocolour"',
       'a creation that fails');
    is(ref $main->Create('label', '.failed'), 'Qv::Label', 'and leaves no window behind to hold its path');
};

# ---- subcommands ----
subtest 'subcommands and their messages' => sub {
    my %w = map { $_ => $main->Create($_, ".$_", -text => $_) } qw(label button checkbutton radiobutton);
    my $lists = {
        label => 'cget or configure',
        button => 'cget, configure, flash, or invoke',
        checkbutton => 'cget, configure, deselect, flash, invoke, select, or toggle',
        radiobutton => 'cget, configure, deselect, flash, invoke, or select',
    };
    my @unknown = ([label => 'flash'], [label => 'invoke'], [button => 'select'], [radiobutton => 'toggle'],
                   [checkbutton => 't'], [checkbutton => 'c'], [button => 'bogus']);
    for my $case (@unknown) {
        my ($class, $method) = @$case;
        fails_with(sub { $w{$class}->$method }, "bad option \"$method\": must be $lists->{$class}",
           "$class $method");
    }
    my $path = '.checkbutton';
    for my $method (qw(deselect flash invoke select toggle)) {
        fails_with(sub { $w{checkbutton}->$method(1) }, "wrong # args: should be \"$path $method\"",
           "$method takes no arguments");
    }
    fails_with(sub { $w{label}->cget }, 'wrong # args: should be ".label cget option"',
       'cget takes one');
    is_deeply([$w{label}->configure('-text')], ['-text', 'text', 'Text', undef, 'label'],
              'configure of one option: five items');
    $_->destroy for values %w;
};

subtest 'checkbutton and its variable' => sub {
    my $v;
    my @calls;
    my $c = make('checkbutton', -variable => \$v, -command => sub { push @calls, $v });
    is($v, '0', 'a variable without value takes -offvalue');
    is(${ $c->cget('-variable') }, '0', 'cget -variable gives a reference to it');
    $c->invoke;
    is($v, '1', 'invoke turns it on');
    is_deeply(\@calls, ['1'], 'and runs -command after the assignment');
    $c->invoke;
    is($v, '0', 'invoke again turns it off');
    my @steps = (['select', '1'], ['select', '1'], ['deselect', '0'], ['toggle', '1'], ['toggle', '0']);
    for my $step (@steps) {
        my ($method, $want) = @$step;
        $c->$method;
        is($v, $want, "$method: $want");
    }
    is(scalar @calls, 2, 'only invoke runs -command');
    $v = 1;
    $c->toggle;
    is($v, '0', 'a script write selects at once: toggle turns it off');
    $c->configure(-onvalue => 'yes', -offvalue => 'no');
    $c->toggle;
    is($v, 'yes', 'other -onvalue and -offvalue');
    $c->toggle;
    is($v, 'no', '... both ways');
    $c->configure(-command => sub { die "refused\n" });
    fails_with(sub { $c->invoke }, qr/^refused/, 'an error of -command is the error of invoke');

    my $own = make('checkbutton');
    is($own->{Value}, '0', 'without -variable the widget hash element "Value" is the variable');
    $own->invoke;
    is($own->{Value}, '1', 'and invoke sets it');
    is(${ $own->cget('-variable') }, '1', 'cget -variable refers to it');
    $_->destroy for $c, $own;
};

subtest 'radio groups' => sub {
    my $v = 'x';
    my @calls;
    my @r = map { my $value = $_; make('radiobutton', -variable => \$v, -value => $value,
                                        -command => sub { push @calls, "$value:$v" }) } qw(a b c);
    is($v, 'x', 'a variable with a value keeps it');
    $r[0]->invoke;
    is($v, 'a', 'invoke sets the shared variable to the value');
    is_deeply(\@calls, ['a:a'], 'and runs -command');
    $r[1]->select;
    is($v, 'b', 'select sets it too');
    $r[0]->deselect;
    is($v, 'b', 'deselect of a button not selected leaves it');
    $r[1]->deselect;
    is($v, '', 'deselect of the selected one empties it');
    $v = 'c';
    $r[0]->deselect;
    $r[1]->deselect;
    is($v, 'c', 'a script write selects the matching button only ...');
    $r[2]->deselect;
    is($v, '', '... which deselect then empties');
    my $default = make('radiobutton', -value => 'd');
    ok($default->cget('-variable') == \$Qv::selectedButton, 'the default variable is $Qv::selectedButton');
    $default->invoke;
    { no warnings 'once'; is($Qv::selectedButton, 'd', 'which invoke sets'); }
    $_->destroy for @r, $default;
};

subtest 'disabled widgets and flash' => sub {
    my $v;
    my $called = 0;
    my $c = make('checkbutton', -variable => \$v, -state => 'disabled', -command => sub { $called++ });
    $c->place(-x => 0, -y => 0);
    drain();
    is_deeply([$c->invoke], [], 'invoke of a disabled widget returns nothing');
    is($v, '0', 'and leaves the variable');
    is($called, 0, 'and runs no command');
    $c->select;
    is($v, '1', 'select still sets the variable');
    for my $state (qw(normal active disabled)) {
        $c->configure(-state => $state);
        is_deeply([$c->flash], [], "flash in state $state returns nothing");
        is($c->cget('-state'), $state, "and ends in $state");
    }
    $c->destroy;
};

# ---- text and text variables ----
my $zero = $main->font('measure', make('label')->cget('-font'), '0');
subtest 'text variables and the sizes asked for' => sub {
    my $t;
    my $l = make('label', -text => 'first', -textvariable => \$t, -padx => 0, -pady => 0, -borderwidth => 0);
    is($t, 'first', 'a text variable without value takes the text');
    my $narrow = $l->winfo('reqwidth');
    $t = 'a much longer text';
    is($l->cget('-text'), 'a much longer text', 'a write to the variable becomes the text');
    cmp_ok($l->winfo('reqwidth'), '>', $narrow, 'and the widget asks for more room');
    is($l->winfo('reqwidth'), $main->font('measure', $l->cget('-font'), $t), 'exactly the text\'s width');
    my $u = 'from the variable';
    $l->configure(-textvariable => \$u);
    is($l->cget('-text'), 'from the variable', 'a new variable with a value gives the text');
    is(traces(\$t), 0, 'the old variable is no longer traced');
    is(traces(\$u), 1, 'the new one is, once');
    $t = 'ignored';
    is($l->cget('-text'), 'from the variable', 'writes to the old variable go unheard');
    $l->configure(-width => 10, -height => 2);
    my $lines = $main->font('metrics', $l->cget('-font'), '-linespace');
    is_deeply([$l->winfo('reqwidth'), $l->winfo('reqheight')], [10 * $zero, 2 * $lines],
              '-width and -height count characters and lines for text');
    $l->destroy;
    is(traces(\$u), 0, 'destroying the widget removes its trace');
    $u = 'after the end'; # with a trace left behind this would reach a freed record
};

subtest 'variables are scalars: a reference to one, or a name' => sub {
    my (%h, @a);
    my $c = make('checkbutton');
    my @refused = (
        [\%h, qr/^HASH\(0x[0-9a-f]+\) is not a scalar$/, 'a hash'],
        [\@a, qr/^ARRAY\(0x[0-9a-f]+\) is not a scalar$/, 'an array'],
        [$main, qr/^Qv::\w+=HASH\(0x[0-9a-f]+\) is not a scalar$/, 'a widget'],
        [sub { 1 }, qr/^CODE\(0x[0-9a-f]+\) is not a scalar$/, 'code'],
    );
    for my $r (@refused) {
        my ($value, $message, $name) = @$r;
        like(error_of(sub { $c->configure(-variable => $value) }), $message, "-variable refuses $name");
        like(error_of(sub { make('label', -textvariable => $value) }), $message, "-textvariable refuses $name");
    }
    $c->invoke;
    is_deeply([scalar keys %h, scalar @a], [0, 0], 'nothing was written into them');
    $c->configure(-variable => 'buttons_by_name');
    $c->invoke;
    is(do { no warnings 'once'; $Qv::buttons_by_name }, 1, 'a name is a variable');
    $c->destroy;
};

subtest 'geometry by class' => sub {
    my $b = make('button', -text => 'x', -padx => 3, -pady => 4, -borderwidth => 2, -highlightthickness => 1);
    my $x = $main->font('measure', $b->cget('-font'), 'x');
    my $lines = $main->font('metrics', $b->cget('-font'), '-linespace');
    is_deeply([$b->winfo('reqwidth'), $b->winfo('reqheight')], [$x + 6 + 2 + 6, $lines + 8 + 2 + 6],
              'a button: text, padding, 2 more outside strict Motif mode, and the inset');
    $b->configure(-default => 'active');
    is($b->winfo('reqwidth'), $x + 6 + 2 + 6 + 10, 'a default ring asks for 10 more');
    $Qv::strictMotif = 1;
    $b->configure(-default => 'disabled');
    is($b->winfo('reqwidth'), $x + 6 + 6, 'strict Motif mode: no 2 more');
    $Qv::strictMotif = 0;
    my $c = make('checkbutton', -text => 'x', -padx => 0, -pady => 0, -borderwidth => 0, -highlightthickness => 0);
    my $d = int($lines * 80 / 100);
    is($c->winfo('reqwidth'), $x + $zero + $d, 'a checkbutton keeps room for its indicator');
    $c->configure(-indicatoron => 0);
    is($c->winfo('reqwidth'), $x, 'none without it');
    $_->destroy for $b, $c;
};

subtest 'wrapping and named fonts' => sub {
    my $l = make('label', -text => 'one two', -padx => 0, -pady => 0, -borderwidth => 0);
    my $lines = $main->font('metrics', $l->cget('-font'), '-linespace');
    is($l->winfo('reqheight'), $lines, 'one line');
    $l->configure(-wraplength => $main->font('measure', $l->cget('-font'), 'one '));
    is($l->winfo('reqheight'), 2 * $lines, '-wraplength breaks it in two');
    $main->font('create', 'buttonsfont', -size => 10);
    $l->configure(-font => 'buttonsfont', -wraplength => 0);
    my $small = $l->winfo('reqwidth');
    $main->font('configure', 'buttonsfont', -size => 20);
    drain();
    cmp_ok($l->winfo('reqwidth'), '>', $small, 'a change of its named font reaches the widget at idle time');
    $l->destroy;
};

subtest 'a command that destroys its own widget' => sub {
    my $v;
    my $c;
    $c = make('checkbutton', -variable => \$v, -command => sub { $c->destroy });
    $c->invoke;
    is($v, '1', 'the variable was set before');
    is(traces(\$v), 0, 'the trace went with the widget');
    $v = 0;
    drain();
    fails_with(sub { $c->cget('-text') }, qr/is not a Qv object/, 'the widget is gone');
};

subtest 'images and the image-change callback' => sub {
    my $xbm = sub { my ($w, $h) = @_; my $bytes = int(($w + 7) / 8) * $h;
                    "#define i_width $w\n#define i_height $h\nstatic char i_bits[] = { "
                    . join(', ', ('0x00') x $bytes) . " };\n" };
    # images come back as plain hashes: blessed here to be objects with methods
    @Test::Image::ISA = ('Qv');
    my $image = bless $main->image('create', 'bitmap', -data => $xbm->(8, 6)), 'Test::Image';
    my $l = make('label', -image => $image, -borderwidth => 0, -width => 0);
    is_deeply([$l->winfo('reqwidth'), $l->winfo('reqheight')], [8, 6], 'an image label asks for the image size');
    $image->configure(-data => $xbm->(12, 5));
    is_deeply([$l->winfo('reqwidth'), $l->winfo('reqheight')], [12, 5], 'and follows a change of the image');
    $l->configure(-width => 10);
    is($l->winfo('reqwidth'), 10, '-width counts pixels for an image');
    $l->destroy;
    # -image keeps naming the image shown when a new one cannot be had or
    # the configure fails after it; later configures are not refused for it.
    for my $class (qw(label button checkbutton radiobutton)) {
        my $w = make($class, -image => $image);
        fails_with(sub { $w->configure(-image => 'nosuch') }, q{image "nosuch" doesn't exist},
                   "$class: an image that does not exist is refused");
        is($w->cget('-image'), $image, '... and -image names the image shown');
        ok(eval { $w->configure(-text => 'x'); 1 }, '... and the next configure works') or diag $@;
        fails_with(sub { $w->configure(-image => '', -relief => 'bogus') }, qr/^bad relief type/,
                   'a failure after a new -image');
        is($w->cget('-image'), $image, '... keeps the image shown');
        $w->destroy;
    }

    # the image command's own values, unblessed, name their images too
    my $plain = $main->image('create', 'bitmap', -data => $xbm->(4, 3));
    my $b = make('button', -image => $plain, -borderwidth => 0, -highlightthickness => 0, -padx => 0, -pady => 0);
    my $back = $b->cget('-image');
    $b->configure(-image => undef);
    $b->configure(-image => $back);
    is_deeply([$b->winfo('reqwidth'), $b->winfo('reqheight')], [4 + 2, 3 + 2],
              'an image value from cget goes back to -image');
    is($b->cget('-image'), $back, '... and reads back as the same object');
    $b->destroy;
};

subtest 'strict Motif mode: one variable for all the applications' => sub {
    my $b = make('button', -text => 'x', -padx => 0, -pady => 0, -borderwidth => 0, -highlightthickness => 0);
    my $loose = $b->winfo('reqwidth');
    my $other = Qv::MainWindow->new;
    $other->destroy;
    $Qv::strictMotif = 1;
    $b->configure(-text => 'x');
    is($b->winfo('reqwidth'), $loose - 2, 'another main window gone: the flag still follows $Qv::strictMotif');
    $Qv::strictMotif = 0;
    $b->configure(-text => 'x');
    is($b->winfo('reqwidth'), $loose, '... both ways');
    $b->destroy;
};

# ---- a configure that fails ----
subtest 'a failed configure leaves the widget whole' => sub {
    my ($t, $v) = ('short', 0);
    my $c = make('checkbutton', -textvariable => \$t, -variable => \$v, -padx => 0, -pady => 0,
                 -borderwidth => 0, -highlightthickness => 0, -indicatoron => 0);
    $c->place(-x => 0, -y => 0);
    drain();
    fails_with(sub { $c->configure(-text => 'a good deal longer', -bogus => 1) }, qr/^Bad option/,
         'the configure fails');
    is($c->cget('-text'), 'a good deal longer', 'what came before the failure applies');
    is($c->winfo('reqwidth'), $main->font('measure', $c->cget('-font'), 'a good deal longer'),
       'the layout is rebuilt from the new text');
    is_deeply([traces(\$t), traces(\$v)], [1, 1], 'both variables are traced again');
    $t = 'written';
    is($c->cget('-text'), 'written', 'the text variable is followed');
    $v = 1;
    $c->toggle;
    is($v, '0', 'so is the variable');
    my $w = 0;
    fails_with(sub { $c->configure(-variable => \$w, -state => 'bogus') }, qr/^bad state value/,
         'a failure after a new variable');
    is_deeply([traces(\$v), traces(\$w)], [0, 1], 'traces only the new variable');
    $c->destroy;
    is_deeply([traces(\$t), traces(\$w)], [0, 0], 'destroy removes both traces');
};

done_testing;
