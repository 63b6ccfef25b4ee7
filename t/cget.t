# cget of a widget whose command frame reads plain options itself (the
# core widgets, every extension kind, a probe) gives what the general way
# gives: each option's value as configure describes it (every option type,
# synonyms, abbreviations, a custom option), a copy the caller may change,
# and the same messages for unknown and ambiguous names, wrong argument
# counts, deleted widgets and widgets destroyed from their own callbacks.
use strict;
use warnings;
use File::Temp qw(tempdir);
use Scalar::Util qw(refaddr);
use Test::More;
use FindBin;
use lib "$FindBin::Bin/lib";
use QvTest qw(error_of fails_with drain);

BEGIN { $ENV{HOME} = tempdir(CLEANUP => 1) } # the real ~/.Xdefaults is never read
use Qv;
use Qv::Probe;
use Qv::Listbox;
use Qv::Entry;
use Qv::Scrollbar;
use Qv::Scale;
use Qv::Menubutton;
use Qv::Canvas;
use Qv::Text;
use Qv::NBFrame;
use Qv::HList;
use Qv::TList;
use Qv::JuxGrid;

# What a value is, comparable across calls: undef, a font by its name, a
# reference by what it refers to, else its text.
sub shape {
    my ($v) = @_;
    return 'undef' unless defined $v;
    return "font $$v" if ref $v eq 'Qv::Font';
    return ref($v) . ' ' . refaddr($v) if ref $v;
    return "text $v";
}

# What cget of a name gives (every value, in list context) or the error.
sub outcome {
    my ($widget, @args) = @_;
    my @values;
    my $error = error_of(sub { @values = Qv::cget($widget, @args) });
    return defined $error ? "error $error" : join(', ', map { shape($_) } @values);
}

# The current value of every option of a widget as configure describes
# it, synonyms by the option they stand for.
sub described {
    my ($widget) = @_;
    my @rows = Qv::configure($widget);
    my %value = map { $_->[0] => shape($_->[4]) } grep { @$_ == 5 } @rows;
    my %target = map { my ($name) = Qv::configure($widget, $_->[0]); ($_->[0] => $name) } grep { @$_ == 2 } @rows;
    $value{$_} = $value{$target{$_}} for keys %target;
    return \%value;
}

# Every option named in full gives the value configure describes.
sub agrees_with_configure {
    my ($widget, $what) = @_;
    my $want = described($widget);
    my %got = map { $_ => outcome($widget, $_) } keys %$want;
    is_deeply(\%got, $want, "$what: cget of every option as configure describes it");
}

my $main = Qv::MainWindow->new;
my $var = 'v';

subtest 'core widgets read by the frame' => sub {
    # command, options
    my @widgets = (
        [frame => -background => 'red', -relief => 'sunken', -width => 30],
        [toplevel => -borderwidth => 3],
        [label => -text => 'hello', -font => '12.Helv', -textvariable => \$var, -anchor => 'w'],
        [button => -command => sub { }, -default => 'active', -cursor => 'watch'],
        [checkbutton => -variable => \$var, -onvalue => 'on', -bitmap => 'gray50'],
        [radiobutton => -value => 7, -justify => 'right'],
        [message => -text => 'a few words', -aspect => 200],
        [menu => -tearoff => 0, -postcommand => [sub { }, 1]],
    );
    for my $row (@widgets) {
        my ($command, @options) = @$row;
        my $widget = $main->Create($command, ".$command", @options);
        agrees_with_configure($widget, $command);
        $widget->destroy;
    }
    # a row of the same table that the widget's kind lacks: command, option
    my @foreign = ([label => '-command'], [label => '-default'], [frame => '-menu'], [radiobutton => '-onvalue']);
    for my $row (@foreign) {
        my ($command, $option) = @$row;
        my $widget = $main->Create($command, ".$command");
        is(outcome($widget, $option), "error unknown option \"$option\"", "a $command has no $option");
        $widget->destroy;
    }
};

# Each extension kind, with options of every type its table has set away
# from their defaults (a cursor among them: its name is found through the
# window's display): command, options.
my $number = 3;
my @extensions = (
    [listbox => -selectmode => 'extended', -height => 5, -font => '12.Helv', -yscrollcommand => sub { },
     -exportselection => 0, -cursor => 'watch', -setgrid => 1],
    [entry => -cursor => 'watch', -textvariable => \$var, -show => '*', -width => 7, -justify => 'right',
     -insertofftime => 150, -fg => 'blue'],
    [scrollbar => -cursor => 'watch', -orient => 'horizontal', -command => [sub { }, 1], -width => 11,
     -elementborderwidth => 3, -jump => 1, -activerelief => 'sunken'],
    [scale => -cursor => 'watch', -from => -5, -to => 5, -resolution => 0.5, -variable => \$number,
     -label => 'level', -orient => 'horizontal', -tickinterval => 2.5, -digits => 3, -state => 'disabled'],
    [menubutton => -cursor => 'watch', -text => 'choose', -direction => 'left', -underline => 1,
     -indicatoron => 1, -bitmap => 'gray50', -anchor => 'nw', -textvariable => \$var],
    [canvas => -cursor => 'watch', -scrollregion => [0, 0, 100, 100], -confine => 0, -xscrollincrement => 3,
     -closeenough => 2.5, -insertwidth => 4, -selectforeground => 'red'],
    [text => -cursor => 'watch', -wrap => 'word', -height => 4, -spacing1 => 2, -state => 'disabled',
     -tabs => [30, 'center'], -padx => 3, -insertontime => 0],
    [nbframe => -cursor => 'watch', -backpagecolor => 'red', -tabpadx => 3, -slave => 0, -font => '12.Helv',
     -width => 40, -focuscolor => 'blue'],
    [hlist => -cursor => 'watch', -columns => 2, -separator => '/', -indicator => 1, -browsecmd => sub { },
     -header => 1, -itemtype => 'text', -wideselection => 0, -gap => 7],
    [tlist => -cursor => 'watch', -orient => 'horizontal', -selectmode => 'single', -state => 'disabled',
     -command => sub { }, -padx => 5],
    [juxGrid => -cursor => 'watch', -formatcmd => sub { }, -leftmargin => 2, -floatingrows => 1,
     -selectunit => 'cell', -selectmode => 'extended', -topmargin => 0],
);

subtest 'extension widgets read by the frame' => sub {
    for my $row (@extensions) {
        my ($command, @options) = @$row;
        my $widget = $main->Create($command, ".$command", @options);
        agrees_with_configure($widget, $command);
        $widget->destroy;
    }
};

subtest 'a widget destroyed from a callback' => sub {
    # each kind, its window destroyed by a binding of its own; asked
    # inside the binding and after it
    for my $row (@extensions) {
        my ($command) = @$row;
        my $widget = $main->Create($command, ".$command");
        my @inside;
        Qv::bind($widget, '<<Gone>>', sub {
            $widget->destroy;
            push @inside, outcome($widget, '-background'), 'error ' . error_of(sub { $widget->configure('-bg') });
        });
        is(outcome($widget, '-background'), 'text SystemButtonFace', "$command: read before");
        $widget->place(-x => 0, -y => 0); # a window that exists, for the event
        drain();
        Qv::event($widget, 'generate', '<<Gone>>');
        my ($got, $want) = @inside;
        like($want, qr/^error \.$command /, "$command: configure inside the binding refuses");
        is($got, $want, "$command: ... and cget alike");
        is(outcome($widget, '-background'), $want, "$command: ... and after it");
    }
    # the scroll command of a listbox's own redraw, destroying it
    my @seen;
    my $victim;
    $victim = $main->Create('listbox', '.victim', -yscrollcommand => sub {
        $victim->destroy;
        push @seen, outcome($victim, '-height');
    });
    $victim->insert('end', 1 .. 20);
    $victim->place(-x => 0, -y => 0, -width => 50, -height => 40);
    drain();
    is(scalar(@seen), 1, 'the scroll command ran');
    like($seen[0], qr/^error \.victim /, '... and a cget inside it refuses');
};

# A probe widget with every option type, one that lets the frame read it
# and one that does not, configured alike.
my $interp = Qv::Probe::new_interp();
my $probeMain = Qv::Probe::main_window($interp, undef, 'cgetapp');
my $serial = 0;
sub probe {
    my ($quick) = @_;
    my $win = Qv::Probe::create($interp, $probeMain, '.p' . ++$serial);
    my $w = Qv::Probe::config_widget($interp, $win, 'all', 0, $quick);
    $w->create(-command => sub { }, -data => [1, 2], -window => '.', -object => '.', -variable => \$var,
               -string => 'some text', -cursor => 'watch', -font => '12.Helv');
    return $w;
}
my ($quick, $general) = (probe(1), probe(0));

subtest 'every option type' => sub {
    agrees_with_configure($quick, 'probe');
    is(outcome($quick, '-percent'), 'text 50%', 'a custom option prints through its procedure');
};

subtest 'names the general way answers' => sub {
    # name, what both widgets give
    my @cases = (
        ['-background', 'text #c0c0c0'], ['background', 'text #c0c0c0'], ['-bg', 'text #c0c0c0'],
        ['-backg', 'text #c0c0c0'], ['-integ', 'text 7'], ['-percent', 'text 50%'], ['-perc', 'text 50%'],
        ['-nosuch', 'error unknown option "-nosuch"'], ['-b', 'error ambiguous option "-b"'],
        ['', 'error unknown option ""'], ['-', 'error unknown option "-"'],
    );
    for my $case (@cases) {
        my ($name, $want) = @$case;
        is(outcome($quick, $name), $want, "\"$name\"");
        is(outcome($general, $name), $want, "\"$name\" the general way");
    }
    my $number = 0; # a name that is no string goes the general way
    is(outcome($quick, $number), 'error unknown option "0"', 'a number as name');
};

subtest 'the value is the caller\'s copy' => sub {
    my $label = $main->Create('label', '.copy', -width => 12, -text => 'kept');
    for my $option (qw(-width -text)) {
        my $before = $label->cget($option);
        $_ = 'changed' for $label->cget($option);
        is($label->cget($option), $before, "$option: changing what cget gave leaves the option");
    }
    $_ = 'changed' for Qv::cget($quick, '-data');
    is_deeply(Qv::cget($quick, '-data'), [1, 2], 'a stored value too');
    $label->destroy;
};

subtest 'usage and deleted widgets' => sub {
    my $frame = $main->Create('frame', '.usage');
    fails_with(sub { $frame->cget }, 'wrong # args: should be ".usage cget option"', 'no option');
    fails_with(sub { $frame->cget('-bg', '-relief') }, 'wrong # args: should be ".usage cget option"',
               'two options');
    # a failed call leaves its message as the result; a cget after it
    # leaves the result empty, as every call does
    eval { $frame->configure(-relief => 'bumpy') };
    $frame->cget('-background');
    my @messages;
    no warnings 'redefine';
    local *Qv::Error = sub { push @messages, $_[1] };
    Qv::BackgroundError($frame);
    drain();
    is_deeply(\@messages, [''], 'the result a cget leaves');
    $frame->destroy;
    my $gone = error_of(sub { $frame->configure('-background') });
    like($gone, qr/^\.usage /, 'a destroyed widget refuses configure');
    is(error_of(sub { $frame->cget('-background') }), $gone, '... and cget alike');

    my $cleared = probe(1);
    is(outcome($cleared, '-background'), 'text #c0c0c0', 'read before');
    Qv::Probe::clear_record($cleared); # frees the probe's record
    like(outcome($cleared, '-background'), qr/^error \.p\d+ has been deleted$/, 'a cleared record is read no more');
};

subtest 'taint checks' => sub {
    # -T ignores PERL5OPT: the build's folders go on the command line
    my @inc = (map({"-I$_"} @INC), $INC{'QvTest.pm'} ? '-MQvTest' : ());
    my $code = 'use Qv; my $f = Qv::MainWindow->new->Create("frame", ".f"); print $f->cget("-relief"), "\n";'
             . ' my $t = "-relief" . substr($ENV{PATH}, 0, 0); eval { $f->cget($t) }; print $@';
    open my $fh, '-|', $^X, '-T', @inc, '-e', $code or die $!;
    my $out = do { local $/; <$fh> };
    like($out, qr/^flat\nArg 2 to `Qv::Frame=HASH\(\w+\)' \(-relief\) is tainted/,
         'a tainted name is refused as every argument is');
};

done_testing;
