#!/usr/bin/perl
# The random command fuzzer: random commands and widget methods with random
# arguments, between event-loop turns and injected pointer and key input,
# against one application.  Every call is written to the log (flushed)
# before it runs, so that a crash names its last call; --replay runs a log
# again, call for call.  Perl errors are the expected answer to bad input;
# anything that ends the process is a fault.
#
#   perl -Mblib=build -Ibuild/tblib/lib -Ibuild/tblib/arch tests/fuzz/fuzz.pl \
#        [--seed N] [--calls N] [--log FILE] [--skip KIND,...]
#   perl -Mblib=build -Ibuild/tblib/lib -Ibuild/tblib/arch tests/fuzz/fuzz.pl --replay FILE [--log FILE]
#
# --skip leaves out kinds of call (the names in @makers), to fuzz on past a
# fault already known.  Prints "fuzz: N calls ran clean (seed S ...)" at
# the end; with FUZZ_ERRORS set, also each Perl error a call gave.  The
# Probe module (build/tblib) gives the pointer and key input; without it
# there is none.
use strict;
use warnings;
use Getopt::Long;
use Data::Dumper;
use Qv;
use Qv::Bitmap;

my %opt = (seed => 1, calls => 2000, log => '/dev/null');
GetOptions(\%opt, 'seed=i', 'calls=i', 'log=s', 'replay=s', 'skip=s') or die "bad options\n";
my $probe = eval { require Qv::Probe; 1 };
open(my $log, '>', $opt{log}) or die "$opt{log}: $!\n";
$log->autoflush(1);
$Data::Dumper::Indent = 0;
$Data::Dumper::Terse = 1;
$Data::Dumper::Useqq = 1;

# Values a call may take, by name: the log names them, so that huge ones
# stay short there.
our %V = (
    empty => '', zero => 0, one => 1, minus => -1, half => 0.5, big => 2147483647, small => -2147483648,
    over => 4294967296, nan => 'nan', inf => 'inf', minf => '-inf', e30 => '1e30', tiny => '1e-30',
    word => 'x' x 70000, brace => '{', close => '}', backslash => '\\', braces => '{a {b} c}', space => ' ',
    deep => '*' . join('.', ('a') x 1500), pct => '50%', mm => '3m', neg => '-5c', points => '12p',
    color => 'red', hex => '#ff00ff', badcolor => '#zz', font => '10.Courier', xfont => '-*-*-*-*-*--*-120-*',
    seq => '<Enter>', key => '<Key-a>', badseq => '<Bogus', virt => '<<Fuzz>>', dbl => '<Double-1>',
    xbm => "#define f_width 3\n#define f_height 2\nstatic char f_bits[] = { 1, 2 };\n", badxbm => '#define',
);
my @names = sort keys %V;
my @options = qw(-width -height -borderwidth -relief -background -class -colormap -visual -container
                 -cursor -highlightthickness -highlightcolor -takefocus -x -y -relx -rely -relwidth -relheight
                 -anchor -bordermode -in -family -size -weight -slant -underline -overstrike -data -file
                 -foreground -maskdata -displayof -screen -use -menu -side -fill -expand -padx -pady -ipadx -ipady
                 -before -after -row -column -rowspan -columnspan -sticky -minsize -uniform -pad -text
                 -textvariable -variable -command -image -bitmap -state -wraplength -justify -indicatoron
                 -selectcolor -value -onvalue -offvalue -activebackground -disabledforeground -compound);
my @events = qw(<Enter> <Leave> <Motion> <ButtonPress-1> <ButtonRelease-1> <KeyPress-a> <FocusIn> <FocusOut>
                <Configure> <Map> <Unmap> <Expose> <<Fuzz>>);

my $main = Qv::MainWindow->new(-width => 200, -height => 150);
my %widget = ('.' => $main);          # every widget made, destroyed ones too
my (%image, @fonts, @afters);         # images by name, font names, after ids; deleted ones too
my $serial = 0;

sub pick { $_[int rand @_] }
sub value { rand() < 0.5 ? pick(@names) : \(pick(qw(a b . .f1 .t1 font1 image1 -1 3 ab), int rand 400)) }
sub alive { my ($p) = @_; eval { Qv::winfo($widget{$p}, 'exists') } }
# A live window other than '.', or undef: destroying the application (even
# by a generated <Destroy>) would end what the run can reach.
sub live_child { my @p = grep { $_ ne '.' && alive($_) } sort keys %widget; @p ? pick(@p) : undef }
sub path {
    my @known = sort keys %widget;
    my @alive = grep { alive($_) } @known;
    @known = @alive if @alive && rand() < 0.85;   # now and then a destroyed one
    my $p = pick(@known);
    return rand() < 0.8 ? $p : ($p eq '.' ? '' : $p) . '.w' . int rand 8;
}
sub option_pairs { map { (\ pick(@options), value()) } 1 .. int rand 4 }

# Calls as lists: the method, the target (a path, a font or image name, or
# '-' for none), then the words; a word is a value name or a reference to a
# literal.
my @makers = (   # name => maker, in pairs
    create => sub {
        my $p = path();
        ['Create', $p, \ pick(qw(frame toplevel button checkbutton radiobutton label message menu)),
         \ (($p eq '.' ? '' : $p) . '.n' . $serial++), option_pairs()];
    },
    place => sub { ['place', path(), option_pairs()] },
    place_sub => sub { ['place', path(), \ pick(qw(forget info slaves)), option_pairs()] },
    pack => sub { ['pack', path(), option_pairs()] },
    pack_sub => sub { ['pack', path(), \ pick(qw(forget info slaves propagate configure)), \ path(), option_pairs()] },
    grid => sub { ['grid', path(), option_pairs()] },
    grid_sub => sub { ['grid', path(), \ pick(qw(forget remove info slaves propagate configure columnconfigure
                                                rowconfigure bbox location size)), \ path(), value(), option_pairs()] },
    wm => sub {
        ['wm', path(), \ pick(qw(title geometry minsize maxsize state withdraw deiconify iconify protocol
                                 overrideredirect resizable positionfrom sizefrom transient group aspect grid
                                 iconname focusmodel frame)), value(), value()];
    },
    method => sub { ['method', path(), \ pick(qw(invoke flash select deselect toggle))] },
    configure => sub { ['configure', path(), option_pairs()] },
    cget => sub { ['cget', path(), \ pick(@options)] },
    destroy => sub { my $p = live_child(); $p ? ['destroy', $p] : ['update', '-'] },
    bind => sub { ['bind', path(), \ pick(@events, '<Bogus>', 'all'), \ 'script'] },
    bindtags => sub { ['bindtags', path(), value()] },
    event_generate => sub { ['event', path(), \ 'generate', \ pick(@events), option_pairs()] },
    event_destroy => sub {
        my $p = live_child();
        $p ? ['event', $p, \ 'generate', \ '<Destroy>'] : ['update', '-'];
    },
    event_virtual => sub { ['event', path(), \ pick(qw(add delete info)), \ '<<Fuzz>>', \ pick(@events)] },
    winfo => sub { ['winfo', path(), \ pick(qw(children class exists geometry height id ismapped manager name parent
                                        pathname reqheight reqwidth rootx rooty toplevel viewable width x y
                                        containing screen atom)), value()] },
    raise => sub { ['raise', path(), rand() < 0.5 ? \ path() : ()] },
    lower => sub { ['lower', path(), rand() < 0.5 ? \ path() : ()] },
    focus => sub { ['focus', path(), rand() < 0.5 ? (\ '-force', \ path()) : ()] },
    grab => sub { ['grab', path(), \ pick(qw(set release current status -global)), \ path()] },
    font_create => sub { ['font', '-', \ 'create', \ ('font' . $serial++), option_pairs()] },
    font_use => sub {
        ['font', '-', \ pick(qw(configure delete actual measure metrics)), \ font_name(), option_pairs()];
    },
    font_list => sub { ['font', '-', \ pick(qw(names families create)), value()] },
    image_create => sub {
        ['image', '-', \ 'create', \ 'bitmap', \ ('image' . $serial++), option_pairs(), \ '-data', 'xbm'];
    },
    image_use => sub { ['image', image_name(), \ pick(qw(delete width height type configure cget)), option_pairs()] },
    option_add => sub { ['option', '-', \ 'add', value(), value(), rand() < 0.5 ? value() : ()] },
    option_get => sub { ['option', '-', \ 'get', \ path(), value(), value()] },
    option_clear => sub { ['option', '-', \ 'clear'] },
    after => sub { ['after', '-', value(), \ 'script'] },
    after_cancel => sub { ['after', '-', \ 'cancel', \ (pick(@afters) // 'after#1')] },
    update => sub { ['update', '-', rand() < 0.5 ? \ 'idletasks' : ()] },
    split => sub { ['SplitString', '-', value()] },
    input => sub { ['input', '-', \ (int(rand 400) - 50), \ (int(rand 300) - 50), \ (1 + int rand 3), \ int rand 3] },
);
my %skip = map { $_ => 1 } split /,/, $opt{skip} // '';
my @kinds = grep { !$skip{$_} } map { $makers[2 * $_] } 0 .. $#makers / 2;
my %maker = @makers;

sub font_name { pick(@fonts, 'font1', '10.Courier') }
sub image_name { pick(keys %image, 'image1') }

sub word { my ($w) = @_; ref $w ? $$w : $V{$w} }
sub target { my ($t) = @_; $t eq '-' ? $main : $widget{$t} // $main }

# Runs one call; Perl errors are caught and counted.
sub run {
    my ($call) = @_;
    my ($method, $t, @words) = @$call;
    my @args = map { word($_) } @words;
    no strict 'refs';
    my $ok = eval {
        if ($method eq 'Create') {
            my ($class, $path, @rest) = @args;
            $widget{$path} = target($t)->Create($class, $path, @rest);
        } elsif ($method eq 'method') {
            my ($name) = @args;
            target($t)->$name();
        } elsif ($method eq 'SplitString') {
            my @w = Qv::SplitString($args[0]);
        } elsif ($method eq 'input') {
            if ($probe) {
                Qv::Probe::pm_pointer($args[0], $args[1]);
                Qv::Probe::pm_button($args[2], $args[3]) if $args[3];
                Qv::Probe::pm_key(0, 97, 1, 1) if $args[3] == 2;
            }
        } elsif ($method eq 'after') {
            my $id = Qv::after($main, @args[0 .. $#args - 1], sub { });
            push @afters, "$id" if defined $id;
        } elsif ($method eq 'bind') {
            Qv::bind(target($t), @args[0 .. $#args - 1], sub { });
        } elsif ($method eq 'image' && $t ne '-') {
            Qv::image($image{$t} // $main, @args);   # an image's own subcommands go through its object
        } else {
            my @r = &{"Qv::$method"}(target($t), @args);
            push @fonts, map { ref $_ ? $$_ : $_ } @r if $method eq 'font' && $args[0] eq 'create';
            $image{$args[2]} = bless $r[0], 'Qv::FuzzImage' if $method eq 'image' && ref $r[0] eq 'HASH';
        }
        1;
    };
    if (!$ok && $ENV{FUZZ_ERRORS}) {
        (my $e = $@) =~ s/\s+at \S+ line.*//s;
        print "E $method ($call->[1]): ", substr($e, 0, 100), "\n";
    }
    return $ok ? 1 : 0;
}

# Between calls: what the event loop has ready, up to fifty events.
sub turn { my $n = 0; $n++ while $n < 50 && Qv::DoOneEvent(Qv::DONT_WAIT()) }

my @calls;
if ($opt{replay}) {
    open(my $in, '<', $opt{replay}) or die "$opt{replay}: $!\n";
    while (<$in>) { push @calls, eval((split ' ', $_, 2)[1]) // die "bad log line $.\n" unless /^#/ }
    $opt{calls} = @calls;
}
srand($opt{seed});
my ($ran, $failed) = (0, 0);
for my $n (1 .. $opt{calls}) {
    my $call = $opt{replay} ? $calls[$n - 1] : $maker{ pick(@kinds) }->();
    print $log "$n ", Dumper($call), "\n";
    $failed++ unless run($call);
    print $log "# turn\n";   # a crash after this line is in the event loop
    turn();
    $ran++;
}
print "fuzz: $ran calls ran clean (seed $opt{seed}; $failed gave Perl errors)\n";
