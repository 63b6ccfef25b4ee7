#!/usr/bin/perl
# The random command fuzzer: random commands and widget methods with random
# arguments, between event-loop turns and injected pointer and key input,
# against one application.  Every call is written to the log (flushed)
# before it runs, so that a crash names its last call; --replay runs a log
# again, call for call.  Perl errors are the expected answer to bad input;
# anything that ends the process is a fault, and so is a panic of the core
# (which croaks "Zel_Panic" where Perl can catch it): the run ends there.
#
#   perl -Mblib=build -Ibuild/tblib/lib -Ibuild/tblib/arch tests/fuzz/fuzz.pl \
#        [--seed N] [--calls N] [--log FILE] [--skip KIND,...]
#   perl -Mblib=build -Ibuild/tblib/lib -Ibuild/tblib/arch tests/fuzz/fuzz.pl --replay FILE [--log FILE]
#
# --skip leaves out kinds of call (the names in @makers) and widget, image
# and canvas item types (by their names: hlist, photo, window ...), to fuzz
# on past a fault already known.  Prints "fuzz: N calls ran clean (seed S ...)" at
# the end; with FUZZ_ERRORS set, also each Perl error a call gave.  The
# Probe module (build/tblib) gives the pointer and key input; without it
# there is none.
#
# Every module of the build is loaded, and the widget types, their options
# with their kinds and subcommands, the canvas item types and the image
# types are found as the matrix tests find them (t/lib/QvMatrix.pm): so the
# calls reach every widget and item type, configure good values followed by
# refused ones and numbers out of range, and give callbacks and bindings
# that destroy a window (the main window too: a new one is made).  A call
# still running after a minute is a fault too (the process ends naming it).
#
# Windows are made (mostly in live frames and toplevels, with their own
# options) and managed with good options more often than other calls, and
# the main window is destroyed seldom, so that a tree of mapped widgets is
# there to be configured, given live images, fonts and variables, bound,
# sent events and drawn.  A run executes each call as its log line reads
# back, so that --replay runs the same calls.
use strict;
use warnings;
use FindBin;
use lib "$FindBin::Bin/../../t/lib";
use Getopt::Long;
use Data::Dumper;
use Fcntl qw(F_GETFL F_SETFL O_NONBLOCK);
use File::Temp qw(tempdir);
use Qv;
use QvMatrix qw(widget_types widget_options item_hosts item_options bounded new_main BAD_VALUE);

my %opt = (seed => 1, calls => 2000, log => '/dev/null');
GetOptions(\%opt, 'seed=i', 'calls=i', 'log=s', 'replay=s', 'skip=s') or die "bad options\n";
my $probe = eval { require Qv::Probe; 1 };
open(my $log, '>', $opt{log}) or die "$opt{log}: $!\n";
$log->autoflush(1);
$Data::Dumper::Indent = 0;
$Data::Dumper::Terse = 1;
$Data::Dumper::Useqq = 1;
$Data::Dumper::Deepcopy = 1;   # a word used twice is written twice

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
    xpm => "/* XPM */\nstatic char *p[] = {\n\"2 1 2 1\",\". c red\",\"x c None\",\".x\"};\n",
    p31 => 2**31, m31 => -2**31, e308 => 1e308, me308 => -1e308, e7 => 1e7, bogus => BAD_VALUE, end => 'end',
    cb => sub { }, cbdie => sub { die "fuzz callback\n" },
    optfile => option_file(), nofile => '/nonexistent/qvfuzz',
);
# The names of the numbers every numeric option is tried with.
my @numbers = qw(zero minus p31 m31 e308 me308 nan inf e7 big small over);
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

my %skip = map { $_ => 1 } split /,/, $opt{skip} // '';
my @types = grep { !$skip{$_} } widget_types();
my $main = Qv::MainWindow->new(-width => 200, -height => 150);
my %optionsOf = map { $_ => [widget_options($main, $_)] } @types;   # by creation command
my @hosts = item_hosts($main);
my ($canvasHost) = grep { $_->{name} eq 'canvas' } @hosts;
my @canvasTypes = grep { !$skip{$_} } $canvasHost ? @{ $canvasHost->{types} } : ();
my %itemOptions = map { my $h = $_; map { ("$h->{name} $_" => [eval { item_options($main, $h, $_) }]) } @{ $h->{types} } } @hosts;
my %firstWords = map { ($_ => first_words($_)) } @types;   # by creation command, then method
my @imageTypes = grep { !$skip{$_} } sort(Qv::image($main, 'types'));
my @displayTypes = qw(text imagetext image window);
my %widget = ('.' => $main);          # every widget made, destroyed ones too
my %typeOf = ('.' => 'toplevel');     # the creation command of each
my (%image, @fonts, @afters);         # images by name, font names, after ids; deleted ones too
my $serial = 0;
pipe(my $pipeIn, my $pipeOut) or die "pipe: $!\n";   # what the IO calls read; a full pipe takes no more
$pipeOut->autoflush(1);
fcntl($_, F_SETFL, fcntl($_, F_GETFL, 0) | O_NONBLOCK) or die "fcntl: $!\n" for $pipeIn, $pipeOut;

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
# Options of the type of the window at p (found by the matrix walker).
sub options_at { my ($p) = @_; @{ $optionsOf{ $typeOf{$p} // 'frame' } // [] } }
# The words each subcommand of a widget type takes first (a text's tag
# add, bind ..., a canvas's find above, a listbox's index words), by
# method: found from its refusal of an unknown word, as the matrix finds
# the methods, on a widget made for that and destroyed.
sub first_words {
    my ($type) = @_;
    my $w = eval { $main->Create($type, ".fuzzprobe$type") } or return {};
    my %words;
    for my $m (QvMatrix::methods_of($w)) {
        for my $args (['mxnosuch'], ['mxnosuch', 0, 0]) {
            last unless QvMatrix::alive($w);
            eval { $w->$m(@$args) };
            my ($list) = $@ =~ /must be (.*?)\.?(?: at \S+ line|$)/is or next;
            $words{$m} = [grep { /^[a-z]+$/ } split /,\s*(?:or\s+)?|\s+or\s+/, $list];
            last;
        }
    }
    eval { $w->destroy };
    return \%words;
}
# A live window's path, '.' now and then.
sub live_path { my $c = live_child(); !$c || rand() < 0.1 ? '.' : $c }
# A callback that destroys the window at a path other than '.' (the kind
# destroy_main gives callbacks that destroy the main window).
sub destroyer { my $p = path(); ['destroyer', $p eq '.' ? '.w0' : $p] }
# A word for an option: its good value, a refused one or a number.
sub option_word {
    my ($option) = @_;
    my $r = rand;
    return pick(@numbers) if $r < 0.3 && $option->[2] eq 'number';
    my $good = $option->[3] // 'x';
    return $option->[2] eq 'callback' ? (rand() < 0.5 ? destroyer() : pick('cb', 'cbdie')) : \ $good if $r < 0.7;
    return 'bogus';
}
# Pairs of options of a widget type, each with a word for it.
sub type_pairs {
    my ($type, $max) = @_;
    my @o = @{ $optionsOf{$type} // [] };
    return () unless @o;
    map { my $o = pick(@o); (\ $o->[0], option_word($o)) } 1 .. 1 + int rand($max // 3);
}
# Pairs of options of the type at p, each with a word for it.
sub typed_pairs { my ($p, $max) = @_; type_pairs($typeOf{$p} // 'frame', $max) }
# A window to make a child in: mostly a live frame or toplevel (or '.'),
# whose children are managed and shown; now and then any path.
sub parent_path {
    my @c = grep { ($typeOf{$_} // '') =~ /^(frame|toplevel)$/ && alive($_) } sort keys %widget;
    my $r = rand;
    $r < 0.75 ? pick(@c) : $r < 0.9 ? live_path() : path();
}
# The name of a live image, font, or after id (any name known, now and then).
sub some_image { my @i = grep { my $n = $_; eval { Qv::image($main, 'type', $n); 1 } } sort keys %image; @i && rand() < 0.9 ? pick(@i) : image_name() }
sub some_font { my %live = map { ($_ => 1) } eval { Qv::font($main, 'names') }; my @f = grep { $live{$_} } @fonts; @f && rand() < 0.9 ? pick(@f) : font_name() }
# A subcommand argument: a number, an index word or a value.
sub argument {
    my $r = rand;
    $r < 0.3 ? \ (int(rand 40) - 5) : $r < 0.45 ? \ pick('@10,10', qw(end active anchor all 0.5 moveto scroll units
                                                     pages set clear insert sel current 1.0 end-1c)) : value();
}

# The queries that name what a widget of a type has now: its items, tags,
# marks, entries, pages, or its size (a count names the indices below it).
my %queries = (canvas => [['find', 'all'], ['gettags', 'all']], text => [['tag', 'names'], ['mark', 'names'],
               ['window', 'names'], ['image', 'names']], hlist => [['info', 'children']], nbframe => [['info', 'pages']],
               listbox => [['size']], tlist => [['info', 'size']], menu => [['index', 'last']], entry => [['index', 'end']],
               juxGrid => [['index', 'end', 'end']], scale => [['get']], scrollbar => [['get']]);
# The live words of the widget at p, found by its type's queries (as the
# call runs: a query may lay the widget out, and that may run Perl).
sub live_words {
    my ($p) = @_;
    my $w = $widget{$p};
    my @words;
    for my $q (@{ $queries{ $typeOf{$p} } }) {
        my ($m, @a) = @$q;
        push @words, map { ref $_ eq 'ARRAY' ? @$_ : $_ } grep { defined } eval { $w->$m(@a) };
    }
    return map { /^\d+$/ ? ($_, $_ - 1, int($_ / 2)) : $_ } grep { !ref } @words;
}
# The word a call names by its number among the live words of the widget
# at p (found once a call, in cache); the number itself when there are none.
sub live_word {
    my ($p, $k, $cache) = @_;
    $$cache //= [live_words($p)];
    @$$cache ? $$cache->[$k % @$$cache] : $k;
}
# Options that items, entries, tags and pages take.
my @itemOptions = qw(-text -image -window -fill -outline -tags -state -font -background -foreground -command
                     -label -underline -width -style -itemtype -accelerator -menu -relief -elide -lmargin1);
# A subcommand argument: mostly a live word, else an option, a callback
# that destroys or any argument.
sub live_argument {
    my $r = rand;
    $r < 0.45 ? ['live', int rand 64] : $r < 0.6 ? \ pick(@itemOptions) : $r < 0.65 ? destroyer() : argument();
}
# The window methods and the kinds of their arguments.
my @windowMethods = (['MoveWindow', 'n', 'n'], ['MoveResizeWindow', 'n', 'n', 'n', 'n'], ['ResizeWindow', 'n', 'n'],
    ['GeometryRequest', 'n', 'n'], ['MaintainGeometry', 'w', 'n', 'n', 'n', 'n'], ['UnmaintainGeometry', 'w'],
    ['SetGrid', 'n', 'n', 'n', 'n'], ['UnsetGrid'], ['MapWindow'], ['UnmapWindow'], ['MakeWindowExist'],
    ['UnmanageGeometry'], ['XRaiseWindow'], ['MoveToplevelWindow', 'n', 'n'], ['SetClass', 's'],
    ['DefineBitmap', 's', 'n', 'n', 's'], ['SendClientMessage', 's', 'n', 'n', 's'], ['InternAtom', 's'],
    ['GetAtomName', 'n'], ['ClearSelection', 's'], ['Grab', 'n'], ['Ungrab'], ['DisableButtonEvents'],
    ['Containing', 'n', 'n'], ['Widget', 'p'], ['Parent'], ['GetRootCoords'], ['GetVRootGeometry'], ['XSync', 'n'],
    ['ReqWidth'], ['IsMapped'], ['InternalBorderWidth']);
# An argument of a window method by its kind: a number (small mostly), a
# live widget, a path or a word.
sub method_argument {
    my ($kind) = @_;
    return rand() < 0.8 ? \ (int(rand 300) - 20) : pick(qw(p31 m31 big nan zero minus e308)) if $kind eq 'n';
    return ['widget', live_path()] if $kind eq 'w';
    return \ path() if $kind eq 'p';
    pick(\ 'PRIMARY', \ 'FuzzClass', \ 'fz', 'empty', 'word', 'xbm');
}
# What the fuzzer's Perl geometry manager does when a slave asks for its
# size, by master: places and maps it, keeps it in its master, or destroys
# the slave or the master, each once the request is done, at idle, as the
# managers lay out: moving the slave runs its bindings, the widget that
# asks goes on with its record after the request, and a widget that asks
# again whenever it is resized, with a packer inside asking for another
# size, would take turns with it for ever.  It does not ask for room for
# the slave itself: masters that did, each inside the other's slave, would
# grow each other for ever, as such a script would.
my @managerPlans = qw(place maintain destroy destroymaster);
my %managerPlan;
my $keptEvent;   # the event a capturing binding saw last
# A file of resources for the option database.
sub option_file {
    my $file = tempdir(CLEANUP => 1) . '/options';
    open(my $f, '>', $file) or die "$file: $!\n";
    print $f "! fuzz\n*Button.background: red\n*relief: ridge\n*Frame.borderWidth: 1e7\n*font: 10.Courier\n",
             "*bogus\n*text: one \\\n two\n*Label.width: -5\n*highlightThickness: 2147483648\n";
    close $f;
    return $file;
}

# Calls as lists: the method, the target (a path, a font or image name, or
# '-' for none), then the words; a word is a value name or a reference to a
# literal.
my @makers = (   # name => maker, in pairs
    create => sub {
        my $p = parent_path();
        my $type = pick(@types);
        my $r = rand;
        ['Create', $p, \ $type, \ (($p eq '.' ? '' : $p) . '.n' . $serial++),
         $r < 0.2 ? option_pairs() : $r < 0.6 ? type_pairs($type, 2) : ()];
    },
    # A live window managed with good options, so that it is mapped, laid
    # out, configured and drawn.
    manage => sub {
        my $p = live_child();
        return ['update', '-'] unless $p;
        pick(['pack', $p, \ '-side', \ pick(qw(top left bottom right)), \ '-fill', \ pick(qw(none x y both)),
              rand() < 0.5 ? (\ '-expand', \ 1) : (), rand() < 0.3 ? (\ '-in', \ path()) : ()],
             ['grid', $p, \ '-row', \ int(rand 4), \ '-column', \ int(rand 4), \ '-sticky', \ pick('', 'nsew', 'w'),
              rand() < 0.3 ? (\ '-columnspan', \ 2) : ()],
             ['place', $p, \ '-x', \ int(rand 150), \ '-y', \ int(rand 100),
              rand() < 0.5 ? (\ '-relwidth', \ 0.5, \ '-relheight', \ 0.3) : ()],
             ['form', $p, \ '-left', \ pick('%0', '%20', path()), \ '-top', \ pick('%0', '%50', path())]);
    },
    # A live widget given a live image, font or bitmap, or a variable.
    use_resource => sub {
        my $p = live_path();
        my %has = map { ($_->[0] => 1) } options_at($p);
        my @use = grep { $has{$_->[0]} } (['-image', some_image()], ['-selectimage', some_image()],
                  ['-font', some_font()], ['-bitmap', pick('error', 'gray50', 'questhead', some_image())],
                  ['-textvariable', 'fuzzvar'], ['-variable', 'fuzzvar'], ['-menu', path()]);
        return ['update', '-'] unless @use;
        my $u = pick(@use);
        ['configure', $p, \ $u->[0], \ $u->[1]];
    },
    configure_typed => sub { my $p = live_path(); ['configure', $p, typed_pairs($p)] },
    configure_pair => sub {
        my $p = live_path();
        my @o = options_at($p);
        my @good = grep { defined $_->[3] && $_->[2] ne 'callback' } @o;
        my @bad = grep { defined $_->[4] } @o;
        return ['update', '-'] unless @good && @bad;
        my ($g, $b) = (pick(@good), pick(@bad));
        ['configure', $p, \ "$g->[0]", \ "$g->[3]", \ "$b->[0]", 'bogus'];
    },
    configure_number => sub {
        my $p = live_path();
        my @n = grep { $_->[2] eq 'number' } options_at($p);
        @n ? ['configure', $p, \ pick(@n)->[0], pick(@numbers)] : ['update', '-'];
    },
    callback_destroy => sub {
        my $p = live_path();
        my @c = grep { $_->[2] eq 'callback' } options_at($p);
        @c ? ['configure', $p, \ pick(@c)->[0], destroyer()] : ['update', '-'];
    },
    bind_destroy => sub {
        ['bind', live_path(), \ pick(qw(<Map> <Unmap> <Configure> <Expose> <Destroy> <FocusIn> <ButtonPress-1>)),
         destroyer()];
    },
    destroy_main => sub {
        my $p = live_path();
        my @c = grep { $_->[2] eq 'callback' } options_at($p);
        rand() < 0.5 && @c ? ['configure', $p, \ pick(@c)->[0], ['destroyer', '.']]
                           : ['bind', $p, \ pick(qw(<Map> <Unmap> <Configure> <Expose> <Destroy> <FocusIn>)), ['destroyer', '.']];
    },
    subcommand => sub {
        my $p = live_path();
        my @m = QvMatrix::methods_of($widget{$p});
        @m ? ['method', $p, \ pick(@m), map { argument() } 1 .. int rand 5] : ['update', '-'];
    },
    canvas_item => sub {
        my ($p) = grep { ($typeOf{$_} // '') eq 'canvas' && alive($_) } sort keys %widget;
        return ['update', '-'] unless $p && @canvasTypes;
        my $type = pick(@canvasTypes);
        my @o = @{ $itemOptions{"canvas $type"} // [] };
        ['method', $p, \ 'create', \ $type, (map { pick(\ (int(rand 300) - 50), 'p31', 'e308', 'nan', 'half') } 1 .. pick(2, 4, 6)),
         map { my $o = pick(@o); (\ $o->[0], option_word($o)) } 1 .. int rand(@o ? 3 : 0)];
    },
    canvas_itemconfigure => sub {
        my ($p) = grep { ($typeOf{$_} // '') eq 'canvas' && alive($_) } sort keys %widget;
        return ['update', '-'] unless $p && @canvasTypes;
        my @o = @{ $itemOptions{'canvas ' . pick(@canvasTypes)} // [] };
        my $o = @o ? pick(@o) : ['-tags', '', 'word', 'a'];
        ['method', $p, \ 'itemconfigure', \ pick('all', 1 .. 9, 'current'), \ $o->[0], option_word($o),
         rand() < 0.5 ? (\ $o->[0], 'bogus') : ()];
    },
    jux_item => sub {
        my ($p) = grep { ($typeOf{$_} // '') =~ /^(hlist|tlist|juxGrid|nbframe)$/ && alive($_) } sort keys %widget;
        return ['update', '-'] unless $p;
        my @item = (\ '-itemtype', \ pick(@displayTypes, 'bogus'), map { (\ pick(qw(-text -image -window -style -font
            -padx -anchor -wraplength -underline)), value()) } 1 .. int rand 3);
        my $t = $typeOf{$p};
        $t eq 'hlist' ? ['method', $p, \ 'add', \ ('e' . $serial++), @item]
        : $t eq 'tlist' ? ['method', $p, \ 'insert', \ pick('end', 0, 3), @item]
        : $t eq 'juxGrid' ? ['method', $p, \ 'set', \ int(rand 6), \ int(rand 6), @item]
        : ['method', $p, \ 'add', \ ('page' . $serial++), map { (\ pick(qw(-label -image -anchor -underline
            -state -raisecmd -createcmd)), rand() < 0.3 ? destroyer() : value()) } 1 .. int rand 3];
    },
    itemstyle => sub {
        ['itemstyle', '-', \ pick(@displayTypes, 'bogus'), map { (\ pick(qw(-padx -pady -anchor -font -foreground
            -background -wraplength -justify -stylename -refwindow)), value()) } 1 .. int rand 4];
    },
    text_item => sub {
        my ($p) = grep { ($typeOf{$_} // '') eq 'text' && alive($_) } sort keys %widget;
        return ['update', '-'] unless $p;
        pick(['method', $p, \ 'insert', \ 'end', \ "line one\nline two\n", \ pick('sel', 't1')],
             ['method', $p, \ 'tag', \ 'configure', \ pick('sel', 't1'), map { (\ pick(qw(-background -font
                 -borderwidth -relief -tabs -spacing1 -lmargin1 -offset -wrap -underline)), value()) } 1 .. 2],
             ['method', $p, \ 'window', \ 'create', \ pick('end', '1.0'), \ '-window', \ path()],
             ['method', $p, \ 'image', \ 'create', \ pick('end', '1.0'), \ '-image', \ image_name()],
             ['method', $p, \ 'tag', \ 'add', \ 'sel', \ '1.0', \ 'end']);
    },
    image_typed => sub {
        my $type = pick(@imageTypes);
        my @o = @{ $itemOptions{"image $type"} // [] };
        ['image', '-', \ 'create', \ $type, \ ('image' . $serial++), ($type eq 'pixmap' ? (\ '-data', 'xpm') : ()),
         map { my $o = pick(@o); (\ $o->[0], option_word($o)) } 1 .. int rand(@o ? 3 : 0)];
    },
    photo => sub {
        my @p = grep { ref $image{$_} eq 'Qv::Photo' } sort keys %image;
        return ['update', '-'] unless @p;
        ['photo', pick(@p), \ pick(qw(blank copy data get put redither cget configure)),
         map { pick(argument(), \ pick(@p), \ '-from', \ '-to', \ '-zoom', \ '-subsample', \ '#ff0000', 'p31') } 1 .. int rand 5];
    },
    xlib => sub {
        ['xlib', live_path(), \ pick(qw(XDrawLine XDrawRectangle XDrawString tmpLine GC XQueryTree XListFonts)),
         map { pick(\ (int(rand 300) - 50), 'p31', 'm31', 'big') } 1 .. 5];
    },
    io => sub { ['io', '-', \ pick(qw(write read readline handler unhandle)), destroyer()] },
    form => sub {
        ['form', path(), map { (\ pick(qw(-left -right -top -bottom -padx -pady -in -fill)),
            pick(\ path(), \ '%50', \ '%200', 'p31', 'nan', \ [pick('%0', path()), int rand 9], value())) } 1 .. 1 + int rand 3];
    },
    selection => sub {
        pick(['method', live_path(), \ 'SelectionOwn'], ['method', live_path(), \ 'SelectionClear'],
             ['selection', live_path(), \ 'handle', destroyer()], ['SelectionGet', live_path()],
             ['clipboard', live_path(), \ 'clear'], ['clipboard', live_path(), \ 'append', value()],
             ['SelectionGet', live_path(), \ 'TARGETS']);
    },
    # The selection owned with a callback for its loss, answered in a
    # format for a type by a handler that gives a long text in pieces, a
    # word, or destroys a window, then asked for by a window.
    selection_live => sub {
        my $p = live_path();
        my @which = rand() < 0.5 ? (\ '-selection', \ pick(qw(PRIMARY CLIPBOARD FUZZ))) : ();
        my @type = rand() < 0.6 ? (\ '-type', \ pick(qw(STRING TEXT FUZZ_TYPE TARGETS))) : ();
        pick(['method', $p, \ 'SelectionOwn', @which, \ '-command', rand() < 0.5 ? destroyer() : pick('cb', 'cbdie')],
             ['selection', $p, \ 'handle', @which, @type, rand() < 0.5 ? (\ '-format', \ pick(qw(STRING ATOM INTEGER))) : (),
              pick(['answer', pick(qw(word braces empty p31 e308 nan))], destroyer(), 'cbdie')],
             ['SelectionGet', $p, @which, @type], ['method', $p, \ 'SelectionExists', @which],
             ['method', $p, \ 'SelectionOwner', @which], ['method', $p, \ 'SelectionClear', @which]);
    },
    clipboard_get => sub { ['SelectionGet', live_path(), \ '-selection', \ 'CLIPBOARD'] },
    place => sub { ['place', path(), option_pairs()] },
    place_sub => sub { ['place', path(), \ pick(qw(forget info slaves)), option_pairs()] },
    pack => sub { ['pack', path(), option_pairs()] },
    pack_sub => sub { ['pack', path(), \ pick(qw(forget info slaves propagate configure)), \ path(), option_pairs()] },
    grid => sub { ['grid', path(), option_pairs()] },
    # (the subcommand first, then its window: the word order the grid
    # command takes its subcommands in)
    grid_sub => sub { ['gridsub', path(), \ pick(qw(forget remove info slaves propagate configure columnconfigure
                                                   rowconfigure bbox location size)), value(), option_pairs()] },
    wm => sub {
        ['wm', path(), \ pick(qw(title geometry minsize maxsize state withdraw deiconify iconify protocol
                                 overrideredirect resizable positionfrom sizefrom transient group aspect grid
                                 iconname focusmodel frame)), value(), value()];
    },
    method => sub { ['method', path(), \ pick(qw(invoke flash select deselect toggle))] },
    toplevel_menu => sub { ['configure', live_path(), \ '-menu', \ path(), \ '-height', 'bogus'] },
    configure => sub { ['configure', path(), option_pairs()] },
    cget => sub { ['cget', path(), \ pick(@options)] },
    destroy => sub { my $p = live_child(); $p ? ['destroy', $p] : ['update', '-'] },
    bind => sub { ['bind', path(), \ pick(@events, '<Bogus>', 'all'), \ 'script'] },
    bindtags => sub { ['bindtags', path(), value()] },
    event_generate => sub { ['event', path(), \ 'generate', \ pick(@events), option_pairs()] },
    event_typed => sub {
        ['event', live_path(), \ 'generate', \ pick(@events, '<ButtonRelease-1>', '<KeyRelease-a>', '<Visibility>'),
         map { (\ $_->[0], $_->[1]) } grep { rand() < 0.5 } ([ '-x', \ int(rand 200) ], [ '-y', \ int(rand 150) ],
             [ '-when', \ pick(qw(now tail head mark)) ], [ '-width', \ int(rand 300) ], [ '-height', \ int(rand 300) ],
             [ '-button', \ (1 + int rand 3) ], [ '-state', \ int rand 300 ], [ '-x', 'p31' ], [ '-count', \ 2 ])];
    },
    bind_live => sub {
        my $p = live_path();
        ['bind', rand() < 0.8 ? $p : pick(qw(all Button Frame Menu Label Canvas)), \ pick(@events, '<Double-1>', '<Key>', '<B1-Motion>'),
         rand() < 0.3 ? destroyer() : \ 'script'];
    },
    event_destroy => sub {
        my $p = live_child();
        $p ? ['event', $p, \ 'generate', \ '<Destroy>'] : ['update', '-'];
    },
    event_virtual => sub { ['event', path(), \ pick(qw(add delete info)), \ '<<Fuzz>>', \ pick(@events)] },
    winfo => sub { ['winfo', path(), \ pick(qw(children class exists geometry height id ismapped manager name parent
                                        pathname reqheight reqwidth rootx rooty toplevel viewable width x y
                                        containing screen atom)), value()] },
    # Every winfo subcommand on a live window, the ones that take a number
    # or a name given one (those that take no window with -displayof).
    winfo_live => sub {
        my $p = live_path();
        pick(['winfo', $p, \ pick(qw(cells children class colormapfull depth geometry height id ismapped manager name parent
                                     pointerx pointerxy pointery reqheight reqwidth rootx rooty screen screencells screendepth
                                     screenheight screenmmheight screenmmwidth screenvisual screenwidth server toplevel
                                     viewable visual visualid vrootheight vrootwidth vrootx vrooty width x y))],
             ['winfo', $p, \ pick(qw(pixels fpixels)), pick(@numbers, 'pct', 'mm', 'neg', 'points', 'bogus', 'e30', 'tiny')],
             ['winfo', $p, \ 'rgb', pick('color', 'hex', 'badcolor', 'word', 'empty')],
             ['winfo', $p, \ 'visualsavailable', rand() < 0.5 ? \ 'includeids' : ()],
             ['winfo', $p, \ pick(qw(atomname pathname)), \ '-displayof', pick(@numbers, \ 1, \ 0x7ffff)],
             ['winfo', $p, \ 'atom', \ '-displayof', pick('word', 'empty', \ 'PRIMARY')],
             ['winfo', $p, \ 'containing', \ '-displayof', pick(@numbers, \ 10), pick(@numbers, \ 10)],
             ['winfo', $p, \ 'interps', \ '-displayof'], ['winfo', $p, \ 'exists']);
    },
    # A window made and turned into a toplevel of its own before it is
    # shown, after it was given to a manager (which loses it).
    release => sub {
        my $p = parent_path();
        my $type = pick(@types);
        ['Release', $p, \ $type, \ (($p eq '.' ? '' : $p) . '.n' . $serial++), \ pick(qw(none pack grid place form)),
         type_pairs($type, 2)];
    },
    raise => sub { ['raise', path(), rand() < 0.5 ? \ path() : ()] },
    lower => sub { ['lower', path(), rand() < 0.5 ? \ path() : ()] },
    focus => sub { ['focus', path(), rand() < 0.5 ? (\ '-force', \ path()) : ()] },
    grab => sub { ['grab', path(), \ pick(qw(set release current status -global)), \ path()] },
    font_create => sub { ['font', '-', \ 'create', \ ('font' . $serial++), option_pairs()] },
    font_good => sub {
        my @pairs = map { (\ $_->[0], \ $_->[1]) } grep { rand() < 0.6 } (['-family', pick(qw(Courier Helvetica Times fixed))],
            ['-size', pick(-20, 0, 8, 12, 30, 200)], ['-weight', pick(qw(bold normal))], ['-slant', pick(qw(roman italic))],
            ['-underline', int rand 2], ['-overstrike', int rand 2]);
        rand() < 0.5 ? ['font', '-', \ 'create', \ ('font' . $serial++), @pairs]
                     : ['font', '-', \ pick(qw(configure delete)), \ some_font(), @pairs];
    },
    font_use => sub {
        ['font', '-', \ pick(qw(configure delete actual measure metrics)), \ font_name(), option_pairs()];
    },
    font_list => sub { ['font', '-', \ pick(qw(names families create)), value()] },
    image_create => sub {
        ['image', '-', \ 'create', \ 'bitmap', \ ('image' . $serial++), option_pairs(), \ '-data', 'xbm'];
    },
    image_use => sub { ['image', image_name(), \ pick(qw(delete width height type configure cget)), option_pairs()] },
    image_change => sub {
        my $i = some_image();
        my $type = $image{$i} ? eval { Qv::image($main, 'type', $i) } // 'bitmap' : 'bitmap';
        my @o = @{ $itemOptions{"image $type"} // [] };
        rand() < 0.3 ? ['image', $i, \ 'delete'] : @o ? ['image', $i, \ 'configure', map { my $o = pick(@o); (\ $o->[0], option_word($o)) } 1 .. 2]
                                                       : ['update', '-'];
    },
    option_add => sub { ['option', '-', \ 'add', value(), value(), rand() < 0.5 ? value() : ()] },
    option_get => sub { ['option', path(), \ 'get', value(), value()] },   # the window first
    option_clear => sub { ['option', '-', \ 'clear'] },
    after => sub { ['after', '-', value(), \ 'script'] },
    after_soon => sub {
        rand() < 0.5 ? ['after', '-', \ pick(0, 1, 5, 'idle'), destroyer()] : ['after', '-', \ pick(0, 1, 'idle'), \ 'script'];
    },
    after_cancel => sub { ['after', '-', \ 'cancel', \ (pick(@afters) // 'after#1')] },
    update => sub { ['update', '-', rand() < 0.5 ? \ 'idletasks' : ()] },
    split => sub { ['SplitString', '-', value()] },
    input => sub { ['input', '-', \ (int(rand 400) - 50), \ (int(rand 300) - 50), \ (1 + int rand 3), \ int rand 3] },
    # A subcommand of a widget with items, marks, tags, pages or entries,
    # given the ones it has now (and now and then a callback that destroys).
    live_subcommand => sub {
        my @p = grep { $queries{ $typeOf{$_} // '' } && alive($_) } sort keys %widget;
        return ['update', '-'] unless @p;
        my $p = pick(@p);
        my $m = pick(QvMatrix::methods_of($widget{$p}));
        my @first = @{ $firstWords{ $typeOf{$p} }{$m} // [] };
        ['method', $p, \ $m, @first && rand() < 0.7 ? \ pick(@first) : (), map { live_argument() } 1 .. int rand 6];
    },
    # The window methods a script's own widgets and managers use.
    window_method => sub {
        my ($name, @kinds) = @{ pick(@windowMethods) };
        ['method', live_path(), \ $name, map { method_argument($_) } @kinds];
    },
    # A master whose Perl methods manage a live window, in one of the ways
    # the fuzzer's manager has (see SlaveGeometryRequest below).
    # (Not a toplevel, not its own master nor one inside it: such a manager
    # resizes what it sits in whenever it is resized, for ever.)
    perl_manager => sub {
        my $s = live_child();
        return ['update', '-'] unless $s && ($typeOf{$s} // '') ne 'toplevel';
        my @m = grep { $_ ne $s && !/^\Q$s.\E/ && alive($_) } sort keys %widget;
        ['ManageGeometry', pick(@m), \ pick(@managerPlans), ['widget', $s]];
    },
    # The event a binding saw, kept after it returned (its window may be
    # gone since), handed to another widget or read field by field.
    bind_capture => sub { ['bind', live_path(), \ pick(@events, '<Key>', '<Double-1>', '<Destroy>'), ['capture']] },
    pass_event => sub { ['PassEvent', live_path()] },
    event_info => sub { ['EventInfo', '-', \ pick('#', qw(a b c d f h k m o p s t w x y A B E K N R S T W X Y D))] },
    # wm subcommands on a live toplevel with values it takes.
    wm_live => sub {
        my @t = ('.', grep { ($typeOf{$_} // '') eq 'toplevel' && alive($_) } sort keys %widget);
        my $t = pick(@t);
        my $other = \ pick(@t);
        my @w = @{ pick(['title', \ 'fuzz'], ['title'], ['geometry', \ pick('100x80+10+10', '=50x40', '-0-0', '+5+5', '1x1',
                '40000x40000', '', '10x10-20000+20000')], ['geometry'], ['minsize', \ int(rand 50), \ int(rand 50)],
                ['maxsize', \ int(rand 300), \ int(rand 300)], ['minsize', 'p31', 'big'], ['maxsize', 'zero', 'zero'],
                ['state', \ pick(qw(normal withdrawn iconic zoomed))], ['state'], ['withdraw'], ['deiconify'], ['iconify'],
                ['protocol', \ pick(qw(WM_DELETE_WINDOW WM_TAKE_FOCUS WM_SAVE_YOURSELF)), rand() < 0.5 ? destroyer() : 'cb'],
                ['protocol'], ['overrideredirect', \ int rand 2], ['resizable', \ int(rand 2), \ int(rand 2)],
                ['positionfrom', \ pick(qw(user program))], ['sizefrom', \ pick(qw(user program))], ['transient', $other],
                ['transient', \ ''], ['group', $other], ['group', \ ''], ['aspect', \ 1, \ 2, \ 3, \ 4], ['aspect', \ '', \ '', \ '', \ ''],
                ['aspect', 'big', 'one', 'one', 'big'], ['grid', \ 10, \ 10, \ 5, \ 5], ['grid', \ '', \ '', \ '', \ ''],
                ['iconname', \ 'fz'], ['focusmodel', \ pick(qw(active passive))], ['frame'], ['iconbitmap', \ pick(qw(error gray50 @/nonexistent))],
                ['iconmask', \ 'gray50'], ['iconwindow', $other], ['iconwindow', \ ''], ['iconposition', \ 10, \ 10],
                ['iconposition', 'p31', 'm31'], ['command', \ 'fuzz -x'], ['client', \ 'fuzzhost'], ['colormapwindows', $other],
                ['saveunder', \ int rand 2], ['saveunder'], ['capture'], ['release'], ['tracing', \ int rand 2]) };
        ['wm', $t, \ shift(@w), @w];
    },
    # The geometry managers' subcommands and options on live masters and
    # their live children.
    geometry_live => sub {
        my @m = ('.', grep { ($typeOf{$_} // '') =~ /^(frame|toplevel)$/ && alive($_) } sort keys %widget);
        my $m = pick(@m);
        my $c = live_child() // $m;
        my $i = \ pick(0, 1, 3, 'all', '0 1', 'p31');
        pick(['place', $c, \ '-in', \ $m, \ pick(qw(-relx -rely -relwidth -relheight)), \ pick(0, 0.5, 1, 2, -1),
              \ '-anchor', \ pick(qw(n se center w)), \ '-bordermode', \ pick(qw(inside outside ignore)),
              rand() < 0.5 ? (\ '-width', \ (int(rand 300) - 20), \ '-height', \ (int(rand 300) - 20)) : ()],
             ['place', pick($c, $m), \ pick(qw(info forget slaves))],
             ['gridsub', $m, \ pick(qw(rowconfigure columnconfigure)), $i, \ pick(qw(-weight -minsize -uniform -pad)),
              \ pick(0, 1, 5, 'g', 1000), rand() < 0.5 ? (\ '-weight', 'p31') : ()],
             ['gridsub', $m, \ pick(qw(rowconfigure columnconfigure)), $i],
             ['gridsub', $m, \ 'bbox', map { \ (int(rand 6) - 1) } 1 .. pick(0, 2, 4)],
             ['gridsub', $m, \ 'location', \ (int(rand 200) - 20), \ (int(rand 200) - 20)],
             ['gridsub', $m, \ pick(qw(size slaves propagate)), rand() < 0.5 ? (pick(\ '-row', \ '-column', \ 0), \ int rand 4) : ()],
             ['gridsub', $c, \ pick(qw(configure info forget remove)), rand() < 0.5 ? (\ '-in', \ $m, \ '-ipadx', \ int rand 5) : ()],
             ['pack', $m, \ 'propagate', \ int rand 2],
             ['pack', $c, \ 'configure', \ '-in', \ $m, \ pick(qw(-before -after)), \ (live_child() // $m)],
             ['pack', pick($c, $m), \ pick(qw(slaves info forget))]);
    },
    # The option database with patterns that match the windows made, and
    # a file of resources.
    option_db => sub {
        my $p = live_path();
        my $name = (split /\./, $p)[-1] || 'fuzz';
        my @priority = rand() < 0.5 ? (\ pick(qw(widgetDefault startupFile userDefault interactive 0 50 100 bogus))) : ();
        pick(['option', '-', \ 'add', \ pick('*background', '*Button.foreground', "*$name.text", '*Frame*relief', '*font',
                  '*borderWidth', "*$name*width", '*highlightThickness', '*Label.image', '*padX', "*$name.height", '*.*.*.*'),
              \ pick('red', 3, 'ridge', '10.Courier', '1e7', '-5', 'bogus', 'image1', '#zz'), @priority],
             ['option', $p, \ 'get', \ pick(qw(background text relief font width)), \ pick(qw(Background Text Relief Font Width))],
             ['option', '-', \ 'readfile', pick('optfile', 'nofile'), @priority],
             ['method', $p, \ 'AddOption', \ "*$name.background", \ 'blue', pick(\ 40, 'p31', 'minus')],
             ['method', $p, \ 'GetOption', \ 'background', \ 'Background']);
    },
    # An image several widgets show, changed, replaced by a new one of the
    # same name, or deleted under them.
    image_share => sub {
        my $i = some_image();
        my @w = map { live_path() } 1 .. 3;
        my $type = pick(@imageTypes);
        ['share', $i, \ pick('delete', 'configure', 'replace', 'blank'), \ $type, map { \ $_ } @w];
    },
    after_info => sub { ['after_cmd', '-', \ 'info', rand() < 0.7 ? (\ (pick(@afters) // 'after#1')) : ()] },
    io_live => sub { ['io', '-', \ pick(qw(selfdelete replace nested writable)), destroyer()] },
    property => sub {
        my $p = live_path();
        ['property', $p, \ pick(qw(set get exists list delete)), \ pick('FUZZ_PROP', 'WM_NAME', ''),
         rand() < 0.5 ? (\ pick('STRING', 'INTEGER', 'ATOM'), \ pick(8, 16, 32, 7), value()) : ()];
    },
    bell => sub { ['bell', live_path()] },
    # The user acting on a live toplevel's frame (the main window seldom):
    # it is moved, resized, minimized, restored, activated or closed.
    frame_action => sub {
        my @t = grep { ($typeOf{$_} // '') eq 'toplevel' && alive($_) } sort keys %widget;
        my $t = @t && rand() < 0.9 ? pick(@t) : '.';
        ['frameaction', $t, \ pick(qw(activate close minimize restore move resize)), map { \ (int(rand 400) - 50) } 1 .. 2];
    },
    # Focus and grabs on live windows, in the word orders the commands take.
    focus_live => sub { ['focus', live_path(), rand() < 0.6 ? \ pick(qw(-force -lastfor -displayof)) : ()] },
    grab_live => sub {
        my $p = live_path();
        pick(['grab', $p], ['grab', $p, \ 'set'], ['grab', $p, \ 'set', \ '-global'], ['grab', $p, \ 'release'],
             ['grab', $p, \ 'status'], ['grab', $p, \ 'current'], ['method', $p, \ 'Grab', \ int rand 2], ['method', $p, \ 'Ungrab']);
    },
);
# How often a kind of call is picked against the others (1 when not
# named): windows are made and managed often, so that a tree of mapped
# widgets is there for the other calls to reach, and the main window is
# destroyed seldom, since that starts the tree over.
my %weight = (create => 6, manage => 4, use_resource => 2, destroy_main => 0.1, destroy => 0.5,
              callback_destroy => 0.5, bind_destroy => 0.5, event_destroy => 0.5);
my @kinds = grep { !$skip{$_} } map { $makers[2 * $_] } 0 .. $#makers / 2;
my %maker = @makers;
my $weights = 0;
$weights += $weight{$_} // 1 for @kinds;
# A kind of call, by the weights.
sub pick_kind {
    my $r = rand $weights;
    for my $k (@kinds) { return $k if ($r -= $weight{$k} // 1) < 0 }
    return $kinds[-1];
}

sub font_name { pick(@fonts, 'font1', '10.Courier') }
sub image_name { pick(sort(keys %image), 'image1') }

# A word's value: a literal, a named value, or a callback that destroys
# the window at a path.
sub word {
    my ($w) = @_;
    return $V{$w} unless ref $w;
    return $$w unless ref $w eq 'ARRAY';
    return $widget{ $w->[1] } // $w->[1] if $w->[0] eq 'widget';
    return sub { $keptEvent = $Qv::event } if $w->[0] eq 'capture';
    if ($w->[0] eq 'answer') {   # a selection handler's answer: the piece of a value asked for
        my $text = $V{ $w->[1] };
        return sub { my ($at, $max) = map { int($_ // 0) } @_; $at >= 0 && $at < length $text ? substr($text, $at, $max) : '' };
    }
    my $victim = $w->[1];
    return sub { my $v = $widget{$victim}; eval { $v->destroy } if $v && QvMatrix::alive($v) };
}
sub target { my ($t) = @_; $t eq '-' ? $main : $widget{$t} // $main }

# Runs one call; Perl errors are caught and counted.
sub run {
    my ($call) = @_;
    my ($method, $t, @words) = @$call;
    my $live;   # the target's live words, once a call names one
    my @args = map { ref $_ eq 'ARRAY' && $_->[0] eq 'live' ? live_word($t, $_->[1], \$live) : word($_) } @words;
    no strict 'refs';
    my $ok = eval {
        if ($method eq 'Create') {
            my ($class, $path, @rest) = @args;
            $widget{$path} = target($t)->Create($class, $path, @rest);
            $typeOf{$path} = $class;
        } elsif ($method eq 'Release') {
            my ($class, $path, $manager, @rest) = @args;
            my $w = $widget{$path} = target($t)->Create($class, $path, @rest);
            $typeOf{$path} = $class;
            my %how = (pack => [], grid => [], place => [-x => 5, -y => 5], form => [-left => '%0']);
            &{"Qv::$manager"}($w, @{ $how{$manager} }) if $how{$manager};
            Qv::wm($w, 'release');
        } elsif ($method eq 'method') {
            my ($name, @rest) = @args;
            target($t)->$name(@rest);
        } elsif ($method eq 'itemstyle') {
            Qv::itemstyle($main, @args);
        } elsif ($method eq 'photo') {
            my ($name, @rest) = @args;
            $image{$t}->$name(map { ref $_ ? $_ : exists $image{$_} ? $image{$_} : $_ } @rest);
        } elsif ($method eq 'xlib') {
            xlib(target($t), @args);
        } elsif ($method eq 'io') {
            io(@args);
        } elsif ($method eq 'SelectionGet') {
            my @r = target($t)->SelectionGet(@args);
        } elsif ($method eq 'selection' && $args[0] eq 'handle') {
            target($t)->SelectionHandle(@args[1 .. $#args]);
        } elsif ($method eq 'SplitString') {
            my @w = Qv::SplitString($args[0]);
        } elsif ($method eq 'input') {
            if ($probe) {
                Qv::Probe::pm_pointer($args[0], $args[1]);
                Qv::Probe::pm_button($args[2], $args[3]) if $args[3];
                Qv::Probe::pm_key(0, 97, 1, 1) if $args[3] == 2;
            }
        } elsif ($method eq 'gridsub') {
            my ($sub, @rest) = @args;
            my @r = Qv::grid($sub, target($t), @rest);
        } elsif ($method eq 'ManageGeometry') {
            $managerPlan{$t} = $args[0];
            target($t)->ManageGeometry($args[1]);
        } elsif ($method eq 'frameaction') {
            my $w = target($t);
            Qv::Probe::pm_frame_action(Qv::Probe::widget_window($w), @args) if $probe && $w->IsMapped;
        } elsif ($method eq 'PassEvent') {
            Qv::Widget::PassEvent(target($t), $keptEvent // 'nothing');
        } elsif ($method eq 'EventInfo') {
            my $v = XEvent::Info($keptEvent // 'nothing', $args[0]);
        } elsif ($method eq 'share') {
            share($t, @args);
        } elsif ($method eq 'after_cmd') {
            my @r = Qv::after($main, @args);
        } elsif ($method eq 'after') {
            my $id = Qv::after($main, @args[0 .. $#args - 1], ref $args[-1] ? $args[-1] : sub { });
            push @afters, "$id" if defined $id;
        } elsif ($method eq 'bind') {
            Qv::bind(target($t), @args[0 .. $#args - 1], ref $args[-1] ? $args[-1] : sub { });
        } elsif ($method eq 'image' && $t ne '-') {
            Qv::image($image{$t} // $main, @args);   # an image's own subcommands go through its object
        } else {
            my @r = &{"Qv::$method"}(target($t), @args);
            push @fonts, map { ref $_ ? $$_ : $_ } @r if $method eq 'font' && $args[0] eq 'create';
            $image{$args[2]} = ref $r[0] eq 'HASH' ? bless($r[0], 'Qv::FuzzImage') : $r[0]
                if $method eq 'image' && ref $r[0];
        }
        1;
    };
    die $@ if !$ok && $@ =~ /^Zel_Panic\b/;   # an inconsistency the core found: a fault, not an answer
    if (!$ok && $ENV{FUZZ_ERRORS}) {
        (my $e = $@) =~ s/\s+at \S+ line.*//s;
        print "E $method ($call->[1]): ", substr($e, 0, 100), "\n";
    }
    return $ok ? 1 : 0;
}

# The Xlib calls on a widget's window: drawing with the display's GC, a new
# GC, the window tree, the font list, a temporary line on the root.
sub xlib {
    my ($w, $op, @n) = @_;
    my $d = $w->Display;
    my $win = $w->WindowId;
    if ($op eq 'GC') { GC->new($d, $win, Foreground => $n[0], LineWidth => $n[1], LineStyle => $n[2]) }
    elsif ($op eq 'tmpLine') { $w->tmpLine(@n[0 .. 3], $n[4] % 6) }
    elsif ($op eq 'XQueryTree') { my @r = $d->XQueryTree($win) }
    elsif ($op eq 'XListFonts') { my @r = $d->XListFonts('*', $n[0]) }
    elsif ($op eq 'XDrawString') { $d->XDrawString($win, $d->DefaultGC(0), @n[0, 1], 'fuzz') }
    else { $d->$op($win, $d->DefaultGC(0), @n[0 .. 3]) }
}

# The IO calls on the fuzzer's pipe: a write, a read of data written just
# before, a readline of a line written just before (both after the pipe's
# handler is deleted: it would take what they wait for), a file handler
# whose object destroys a window when the pipe is readable, and its removal.
my %readers;
sub io {
    my ($op, $destroyer) = @_;
    if ($op eq 'write') { print $pipeOut 'data'; return }
    if ($op eq 'handler') {
        Qv::IO::CreateFileHandler(fileno $pipeIn, Qv::IO::READABLE(), bless { d => $destroyer }, 'Qv::FuzzReader');
        return;
    }
    if ($op =~ /^(selfdelete|replace|nested|writable)$/) {
        # the objects are kept while a handler may name them
        $readers{$op} = bless { d => $destroyer, op => $op }, 'Qv::FuzzChanger';
        $readers{replaced} = bless { d => $destroyer }, 'Qv::FuzzReader';
        my $writable = $op eq 'writable';
        Qv::IO::CreateFileHandler(fileno($writable ? $pipeOut : $pipeIn), $writable ? Qv::IO::WRITABLE() : Qv::IO::READABLE(),
                                  $readers{$op});
        print $pipeOut 'data';
        return;
    }
    Qv::IO::DeleteFileHandler(fileno $pipeIn);
    return if $op eq 'unhandle';
    1 while sysread($pipeIn, my $buf, 4096);   # the pipe emptied first: what is written is there whole
    print $pipeOut "line\n";
    my $r = $op eq 'read' ? Qv::IO::read($pipeIn, my $got, 64) : Qv::IO::readline($pipeIn);
}
sub Qv::FuzzReader::IOready { my ($self) = @_; sysread($pipeIn, my $buf, 64); $self->{d}->() }
# The handlers that change the handlers from their own call: one deletes
# itself, one puts another in its place, one reads a line (the event loop
# runs inside it), one is told the pipe is writable (and reads nothing:
# a read or readline may be waiting for what is in the pipe).
sub Qv::FuzzChanger::IOready {
    my ($self) = @_;
    my $op = $self->{op};
    sysread($pipeIn, my $buf, 64) unless $op eq 'writable';
    if ($op eq 'selfdelete') { Qv::IO::DeleteFileHandler(fileno $pipeIn) }
    elsif ($op eq 'replace') { $self->{d}->(); Qv::IO::CreateFileHandler(fileno $pipeIn, Qv::IO::READABLE(), $readers{replaced}) }
    elsif ($op eq 'nested') { Qv::IO::DeleteFileHandler(fileno $pipeIn); print $pipeOut "line\n"; my $l = Qv::IO::readline($pipeIn) }
    else { Qv::IO::DeleteFileHandler(fileno $pipeOut); $self->{d}->() }
}
# A live window given an image, then the image changed under them all.
sub share {
    my ($image, $op, $type, @paths) = @_;
    for my $p (@paths) {
        my %has = map { ($_->[0] => 1) } options_at($p);
        eval { $widget{$p}->configure(-image => $image) } if $has{-image} && alive($p);
    }
    my $object = $image{$image} // $image;   # an image's own subcommands go through its object
    if ($op eq 'delete') { Qv::image($object, 'delete') }
    elsif ($op eq 'replace') { my @r = Qv::image($main, 'create', $type, $image, $type eq 'pixmap' ? (-data => $V{xpm}) : ()) }
    elsif ($op eq 'blank') { ref $object eq 'Qv::Photo' ? $object->blank : Qv::image($object, 'delete') }
    else { my @r = Qv::image($main, 'create', 'bitmap', $image, -data => $V{xbm}, -foreground => 'blue') }
}

# Gives a slave of the fuzzer's manager the size it asks for at (0, 0),
# as managers do: only when that changes it (a widget that asks again on
# every <Configure> would ask for ever).
sub place_at_size {
    my ($s) = @_;
    my @g = (0, 0, $s->ReqWidth, $s->ReqHeight);
    $s->MoveResizeWindow(@g) if join(' ', @g) ne join(' ', $s->X, $s->Y, $s->Width, $s->Height);
}
# The fuzzer's geometry manager in Perl: a master's plan (set when it
# takes a slave) says what it does when a slave asks for its size and when
# it loses one.  Its errors (a window its plan destroyed is gone when it is
# asked again) stay inside it: an error leaves the method by longjmp, past
# the C frames of the manager that asked.  What it destroys goes at idle.
{
    no warnings 'once';
    *Qv::Widget::SlaveGeometryRequest = sub {
        my ($m, $s) = @_;
        eval {
            my $plan = $managerPlan{ $m->PathName } // 'place';
            if ($plan eq 'place') { $main->DoWhenIdle(sub { eval { place_at_size($s); $s->MapWindow } }) }
            elsif ($plan eq 'maintain') { $main->DoWhenIdle(sub { eval { $s->MaintainGeometry($m, 5, 5, $s->ReqWidth, $s->ReqHeight) } }) }
            elsif ($plan eq 'destroy') { $main->DoWhenIdle(sub { eval { $s->destroy } }) }
            elsif ($plan eq 'destroymaster') { $main->DoWhenIdle(sub { eval { $m->destroy } }) unless $m->PathName eq '.' }
        };
    } unless defined &Qv::Widget::SlaveGeometryRequest;
    *Qv::Widget::LostSlave = sub {
        my ($m, $s) = @_;
        eval { ($managerPlan{ $m->PathName } // '') eq 'destroy' ? $main->DoWhenIdle(sub { eval { $s->destroy } }) : $s->UnmapWindow };
    } unless defined &Qv::Widget::LostSlave;
}

# Between calls: what the event loop has ready, up to fifty events.
sub turn { my $n = 0; $n++ while $n < 50 && Qv::DoOneEvent(Qv::DONT_WAIT()) }

# A destroyed main window is made again: the paths start over under it.
sub fresh_main {
    $main = new_main();
    %widget = ('.' => $main);
    %typeOf = ('.' => 'toplevel');
}

my @calls;
if ($opt{replay}) {
    open(my $in, '<', $opt{replay}) or die "$opt{replay}: $!\n";
    while (<$in>) { push @calls, eval((split ' ', $_, 2)[1]) // die "bad log line $.\n" unless /^#/ }
    $opt{calls} = @calls;
}
srand($opt{seed});
my ($ran, $failed) = (0, 0);
for my $n (1 .. $opt{calls}) {
    my $call = $opt{replay} ? $calls[$n - 1] : $maker{ pick_kind() }->();
    # the call runs as the log has it (a word that looks like a number is
    # read back as one), so that a replay runs the same calls
    my $logged = Dumper($call);
    print $log "$n $logged\n";
    $call = eval $logged unless $opt{replay};
    $failed++ unless bounded(60, "call $n", sub { run($call) });
    print $log "# turn\n";   # a crash after this line is in the event loop
    bounded(60, "the turn after call $n", \&turn);
    fresh_main() unless QvMatrix::alive($main);
    $ran++;
}
print "fuzz: $ran calls ran clean (seed $opt{seed}; $failed gave Perl errors)\n";
