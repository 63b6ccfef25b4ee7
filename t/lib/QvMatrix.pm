# The matrix tests' walker (t/matrix_*.t): it loads every Qv module that
# the build made, finds the creation commands they registered, every
# widget's options with their kinds, every canvas item type and image type,
# and runs a case against each, so that a widget or item type added later
# is walked without a line of the tests changing.  A case that ends the
# process or runs for longer than its time bound fails the test file; the
# watchdog names it on standard error.  With QV_MATRIX_TRACE set, each
# case's name goes to standard error before it runs (to find the one that
# ends the process on the sanitizer build).
#
# The kinds of an option come from the widget itself: its configure lists
# the options, and the message with which it refuses the word "bogus" says
# what the option takes (a colour, a distance, a number ...); an option that
# takes "bogus" takes any text.  Callback options are those whose value is
# a callback or whose name says it is one.
package QvMatrix;
use strict;
use warnings;
use B ();
use Exporter 'import';
use File::Basename qw(dirname);
use POSIX ();
use Qv;

our @EXPORT_OK = qw(known_failure widget_types widget_options item_hosts walk_methods bounded new_main
                    alive destroy_quietly GOOD_VALUES BAD_VALUE NUMBERS);

# Background errors are answers too (a callback that dies, an image that
# a bad configure left unusable): the walker counts on the process living,
# not on them, and keeps them off standard error.
{
    no warnings 'redefine';
    *Qv::Error = sub { };
}

# ---- the known failures -------------------------------------------------
#
# KNOWN_FAILURES: cases the matrices find in widgets whose owners are
# mending them now.  A case whose widget (or item) matches the first column
# and whose name matches the second is not run; the third says what it does.
# Empty this table as the mends land: each row is a fault, not a behaviour.
our @KNOWN_FAILURES = (
    # [widget or item, case pattern, what happens]
);

# The row of a case that is known to fail, or undef.
sub known_failure {
    my ($widget, $case) = @_;
    for my $row (@KNOWN_FAILURES) {
        return $row if $widget =~ $row->[0] && $case =~ $row->[1];
    }
    return undef;
}

# ---- values -------------------------------------------------------------

# The word no option but a text takes.
use constant BAD_VALUE => 'bogus';
# The values a numeric option is tried with.
use constant NUMBERS => (0, -1, 2**31, -2**31, 1e308, -1e308, 'nan', 'inf', 1e7);
# Good values to try on an option that refuses "bogus", in order; the first
# that the option takes and that differs from its value is its good value.
use constant GOOD_VALUES => ('7', '2.5', '#102030', 'ridge', 'ne', 'right', '10.Courier', 'gray50', 'disabled',
                             'active', 'vertical', 'horizontal', 'extended', 'char', 'word', 'both', 'hand2',
                             'none', 'last', 'readonly', 'round', 'bevel', 'projecting', 'miter', '1', '0', '.');

# ---- the watchdog -------------------------------------------------------

our $current = "";
# Runs code as the case named; a case still running after seconds ends
# the process with its name (the handler is not deferred, so it ends a
# loop that never returns to Perl too).  Perl errors are answers; a panic
# of the core (an inconsistency it found) dies naming the case.
sub bounded {
    my ($seconds, $name, $code) = @_;
    local $current = $name;
    print STDERR "case: $name\n" if $ENV{QV_MATRIX_TRACE};
    alarm $seconds;
    my @r = eval { $code->() };
    my $error = $@;
    alarm 0;
    die $error if $error =~ /^QvMatrix:/;
    die "QvMatrix: the case \"$name\" panicked: $error" if $error =~ /^Zel_Panic\b/;
    return wantarray ? @r : $r[0];
}
POSIX::sigaction(POSIX::SIGALRM(), POSIX::SigAction->new(sub {
    my $message = "QvMatrix: the case \"$current\" ran past its time bound\n";
    POSIX::write(2, $message, length $message);
    POSIX::_exit(3);
}));

# ---- modules and widget types -------------------------------------------

# Loads every module of Qv that sits beside Qv.pm and has native code.
sub load_modules {
    my $lib = dirname($INC{'Qv.pm'});
    for my $pm (sort glob "$lib/Qv/*.pm") {
        (my $name = $pm) =~ s{.*/(\w+)\.pm$}{$1};
        next unless grep { -d "$_/auto/Qv/$name" } @INC;
        eval "require Qv::$name; 1" or die "Qv::$name: $@";
    }
}

# A new main window (an application) of 200 x 150.
sub new_main { Qv::MainWindow->new(-width => 200, -height => 150) }

sub alive { my ($w) = @_; defined $w && eval { Qv::winfo($w, 'exists') } ? 1 : 0 }
sub destroy_quietly { my ($w) = @_; eval { $w->destroy } if alive($w) }

# The creation commands, sorted: every object command of package Qv that,
# given a new path, makes a window there.  The object commands all share
# one dispatcher, and the core's own are bound to it on their first call;
# a command of another kind (update, send ...) refuses a bare path.  The
# dialog commands (qv_...) are not tried: they wait for a person.
my @types;
sub widget_types {
    return @types if @types;
    load_modules();
    my $main = new_main();
    my $n = 0;
    my $firstCall = B::svref_2object(\&Qv::frame)->XSUB;
    $main->Create('frame', '.mxprobe' . $n++)->destroy;   # binds the dispatcher to the command
    my $dispatcher = B::svref_2object(\&Qv::frame)->XSUB;
    no strict 'refs';
    for my $name (sort grep { /^[a-z]\w*$/ && !/^qv_/ && defined &{"Qv::$_"} } keys %Qv::) {
        my $xsub = B::svref_2object(\&{"Qv::$name"})->XSUB;
        next unless $xsub == $dispatcher || $xsub == $firstCall;
        my $path = '.mxprobe' . $n++;
        my $w = bounded(10, "create $name", sub { $main->Create($name, $path) });
        push @types, $name if ref $w && alive($w);
        destroy_quietly($w);
    }
    $main->destroy;
    return @types;
}

# The options of a widget or item as [name, current value, kind, good
# value or undef, refusal of "bogus" or undef], from its configure list.
# configure(name, value) sets one option (dies when refused) and the specs
# are the configure list; a probe object is changed while the kinds are found.
sub options_of {
    my ($specs, $configure, $cget) = @_;
    my @options;
    for my $spec (@$specs) {
        next unless @$spec > 2;
        my ($name, $value) = ($spec->[0], $spec->[4]);
        my $refusal = eval { $configure->($name, BAD_VALUE); undef } // ($@ =~ s/ at \S+ line \d+\.?\n//r);
        my $kind = !defined $refusal ? 'text' : kind_of($refusal);
        $kind = 'callback' if (ref $value && ref $value eq 'Qv::Callback') || $name =~ /(command|cmd)$/;
        my $text = ref $value ? undef : $value;
        if ($kind eq 'callback') {   # any text is taken as a callback's method name
            eval { $configure->($name, defined $value ? $value : '') };
            push @options, [$name, $value, $kind, sub { }, undef];
            next;
        }
        my $good;
        my @hint = $name =~ /font/ ? ('10.Courier', '12.Helv') : ();   # a font, not a number taken as one
        for my $try (alternate($text), @hint, GOOD_VALUES) {
            next if defined $text && $try eq $text;
            next unless eval { $configure->($name, $try); 1 };
            $good = $try;
            last;
        }
        $good //= BAD_VALUE if !defined $refusal;
        $good //= $text if defined $text && $text ne '' && eval { $configure->($name, $text); 1 };   # taken again
        eval { $configure->($name, $value) } if defined $value && !ref $value;
        push @options, [$name, $value, $kind, $good, $refusal];
    }
    return @options;
}

# A number near a numeric value (so that a good value really changes it).
sub alternate {
    my ($value) = @_;
    return () unless defined $value && $value =~ /^-?\d+(\.\d+)?[cimp]?$/;
    (my $number = $value) =~ s/[cimp]$//;
    return ($number + 3, $number + 1);
}

# What a refusal of "bogus" says the option takes.
my @kinds = (
    [qr/isn't numeric|screen distance|expected (integer|.*number)|integer/ => 'number'],
    [qr/color|colour/ => 'colour'], [qr/font/i => 'font'], [qr/bitmap/ => 'bitmap'], [qr/image/ => 'image'],
    [qr/window|path name/ => 'window'], [qr/cursor/ => 'cursor'],
);
sub kind_of {
    my ($refusal) = @_;
    $refusal =~ $_->[0] and return $_->[1] for @kinds;
    return 'word';
}

# The options of a widget type, found on a scratch widget of the type.
my %optionsOf;
sub widget_options {
    my ($main, $type) = @_;
    return @{ $optionsOf{$type} } if $optionsOf{$type};
    my $w = $main->Create($type, '.mxscratch');
    my @options = options_of([$w->configure], sub { $w->configure(@_) });
    $w->destroy;
    $optionsOf{$type} = \@options;
    return @options;
}

# ---- methods ------------------------------------------------------------

# Argument lists a subcommand is tried with; most fail, which is the point.
my @argLists = ([], [0], ['end'], [0, 'end'], [1, 1], ['moveto', 0.5], ['scroll', 1, 'units'], [0, 'text'],
                ['all'], ['set', 0]);
# Subcommands left out of the walk: the module's boot, which registers the
# commands again.
my %waiting = (bootstrap => 1);

# The subcommands of a widget, as its command lists them when it refuses
# one it does not know (cget and configure are walked apart).
my %methodsOf;
sub methods_of {
    my ($w) = @_;
    my $class = ref $w;
    return @{ $methodsOf{$class} } if $methodsOf{$class};
    eval { $w->mxnosuchcommand };
    my ($list) = $@ =~ /must be (.*?)\.? at \S+ line/is;
    my @methods = grep { /^[a-z]\w*$/ && !$waiting{$_} && !/^(cget|configure)$/ } split /,\s*(?:or\s+)?|\s+or\s+/, $list // '';
    $methodsOf{$class} = \@methods;
    return @methods;
}

# Calls each subcommand of w (or of another object, with call) with
# argument lists: every list when $all, else one chosen by $seed.  Stops
# when w goes; errors are answers.
sub walk_methods {
    my ($w, $seed, $all, $call) = @_;
    $call //= sub { my ($m, @a) = @_; $w->$m(@a) };
    my $k = 0;
    for my $method (methods_of($w)) {
        my @lists = $all ? @argLists : ($argLists[($seed + $k++) % @argLists]);
        for my $args (@lists) {
            return unless alive($w);
            eval { $call->($method, @$args) };
        }
    }
}

# ---- item hosts ---------------------------------------------------------
#
# Item types live in a host widget.  Each host gives: the types it has,
# make(host, type) -> an item handle (or dies), and for a handle its
# configure list, configure(name, value), cget(name) and delete.

# The item types of a canvas, found by creating items from prefixes: an
# item type is matched by its unique prefix, and the item made tells its
# full type.
sub canvas_types {
    my ($c) = @_;
    my (%found, @prefixes);
    @prefixes = ('a' .. 'z');
    while (my $prefix = shift @prefixes) {
        my $error;
        for my $coords ([0, 0, 10, 10], [0, 0, 10, 0, 10, 10], [5, 5]) {
            my $id = eval { $c->create($prefix, @$coords) };
            if (defined $id) {
                $found{ $c->type($id) } = 1;
                $c->delete($id);
                undef $error;
                last;
            }
            $error = $@;
        }
        next unless defined $error && $error =~ /unknown or ambiguous item type/;
        push @prefixes, map { "$prefix$_" } 'a' .. 'z' if length $prefix < 3 && grep { /^$prefix/ } keys %found;
    }
    return sort keys %found;
}

# The hosts, by name.
sub item_hosts {
    my ($main) = @_;
    my @hosts;
    if (grep { $_ eq 'canvas' } widget_types()) {
        my $c = $main->Create('canvas', '.mxitems');
        my @types = canvas_types($c);
        $c->destroy;
        push @hosts, {
            name => 'canvas', types => \@types,
            host => sub { $_[0]->Create('canvas', $_[1], -width => 120, -height => 90) },
            make => sub {
                my ($c, $type) = @_;
                for my $coords ([5, 5, 40, 40], [5, 5, 40, 5, 40, 40], [20, 20]) {
                    my $id = eval { $c->create($type, @$coords) };
                    return $id if defined $id;
                }
                die "no $type item\n";
            },
            specs => sub { my ($c, $id) = @_; [$c->itemconfigure($id)] },
            configure => sub { my ($c, $id, @pairs) = @_; $c->itemconfigure($id, @pairs) },
            walk => sub {
                my ($c, $id, $seed) = @_;
                for my $call ([coords => $id], [move => $id, 3, 3], [scale => $id, 0, 0, 2, 2], [bbox => $id],
                              [insert => $id, 0, 'ab'], [dchars => $id, 0, 1], [raise => $id], [lower => $id],
                              [find => 'all'], [select => 'from', $id, 0], [icursor => $id, 1], [index => $id, 'end']) {
                    my ($m, @a) = @$call;
                    eval { $c->$m(@a) };
                }
            },
            delete => sub { my ($c, $id) = @_; $c->delete($id) },
        };
    }
    if (grep { $_ eq 'hlist' } widget_types()) {
        # Display item types have no list to ask: these are the Jux core's,
        # each kept when the item style command takes it.
        my @types = grep { my $t = $_; eval { Qv::itemstyle($main, $t); 1 } }
            qw(text imagetext window image);
        my $n = 0;
        push @hosts, {
            name => 'itemstyle', types => \@types,
            host => sub { $_[0]->Create('hlist', $_[1]) },
            make => sub {   # a style and an entry of the hlist shown in it
                my ($h, $type) = @_;
                my $style = bless Qv::itemstyle($h, $type, -refwindow => $h), 'QvMatrix::Style';
                $h->add('e' . ++$n, -itemtype => $type, -style => $style, $type =~ /text/ ? (-text => 'entry') : ());
                return [$style, 'e' . $n];
            },
            specs => sub { my ($h, $item) = @_; [Qv::configure($item->[0])] },
            configure => sub { my ($h, $item, @pairs) = @_; Qv::configure($item->[0], @pairs) },
            walk => sub {
                my ($h, $item) = @_;
                eval { $h->entryconfigure($item->[1], -style => $item->[0]) };
                eval { $h->see($item->[1]) };
            },
            delete => sub { my ($h, $item) = @_; eval { $h->delete('entry', $item->[1]) }; $item->[0]->delete },
        };
    }
    {   # a menu's entries, of the types its refusal of an unknown one names
        my $m = $main->Create('menu', '.mxitems');
        my ($list) = (eval { $m->add('mxnosuchtype') } // $@) =~ /must be (.*?) at \S+ line/s;
        $m->destroy;
        push @hosts, {
            name => 'menu', types => [grep { /^[a-z]+$/ } split /,\s*(?:or\s+)?|\s+or\s+/, $list // ''],
            host => sub { $_[0]->Create('menu', $_[1]) },
            make => sub {
                my ($m, $type) = @_;
                eval { $m->add($type, -label => 'entry'); 1 } or $m->add($type);   # a separator has no label
                $m->index('last');
            },
            specs => sub { my ($m, $i) = @_; [$m->entryconfigure($i)] },
            configure => sub { my ($m, $i, @pairs) = @_; $m->entryconfigure($i, @pairs) },
            walk => sub {
                my ($m, $i) = @_;
                eval { $m->$_($i) } for qw(activate invoke type yposition);
                eval { $m->post(5, 5) };
                QvTest::drain() if defined &QvTest::drain;
                eval { $m->unpost };
            },
            delete => sub { my ($m, $i) = @_; $m->delete($i) },
        };
    }
    if (grep { $_ eq 'text' } widget_types()) {
        my $n = 0;
        push @hosts, {   # the text's tags: "sel" and one of the script's own
            name => 'text', types => [qw(sel tag)],
            host => sub { my $t = $_[0]->Create('text', $_[1], -width => 20, -height => 4); $t->insert('end', "one two\nthree\n"); $t },
            make => sub {
                my ($t, $type) = @_;
                my $tag = $type eq 'sel' ? 'sel' : 'tag' . ++$n;
                $t->tag('add', $tag, '1.0', '1.5');
                return $tag;
            },
            specs => sub { my ($t, $tag) = @_; [$t->tag('configure', $tag)] },
            configure => sub { my ($t, $tag, @pairs) = @_; $t->tag('configure', $tag, @pairs) },
            walk => sub {
                my ($t, $tag) = @_;
                eval { $t->insert('1.2', 'ab', $tag) };
                eval { $t->tag('raise', $tag) };
                eval { my @r = $t->tag('ranges', $tag) };
                eval { $t->see('end') };
            },
            delete => sub { my ($t, $tag) = @_; $t->tag('delete', $tag) },
        };
    }
    my @imageTypes = sort(Qv::image($main, 'types'));
    push @hosts, {
        name => 'image', types => \@imageTypes,
        host => sub { $_[0]->Create('label', $_[1]) },
        make => sub {
            my ($l, $type) = @_;
            my $img;   # a type that needs data gets a 1 x 1 picture
            for my $data ([], [-data => "/* XPM */\nstatic char *p[] = {\n\"1 1 1 1\",\n\". c red\",\n\".\"};\n"]) {
                last if $img = eval { Qv::image($l, 'create', $type, @$data) };
            }
            die "no $type image\n" unless $img;
            bless $img, 'Qv' if ref $img eq 'HASH';
            $l->configure(-image => $img);
            return $img;
        },
        specs => sub { my ($l, $img) = @_; [Qv::configure($img)] },
        configure => sub { my ($l, $img, @pairs) = @_; Qv::configure($img, @pairs) },
        walk => sub {
            my ($l, $img, $seed) = @_;
            walk_methods($img, $seed, 0, sub { my ($m, @a) = @_; $img->$m(@a) }) if ref $img ne 'Qv';
            eval { Qv::image($img, $_) } for qw(width height type);
        },
        delete => sub { my ($l, $img) = @_; Qv::image($img, 'delete') },
    };
    return @hosts;
}

# The options of an item type, found on a scratch item.
my %itemOptions;
sub item_options {
    my ($main, $host, $type) = @_;
    my $key = "$host->{name} $type";
    return @{ $itemOptions{$key} } if $itemOptions{$key};
    my $h = $host->{host}->($main, '.mxitemscratch');
    my $item = $host->{make}->($h, $type);
    my @options = options_of($host->{specs}->($h, $item), sub { $host->{configure}->($h, $item, @_) });
    eval { $host->{delete}->($h, $item) };
    $h->destroy;
    $itemOptions{$key} = \@options;
    return @options;
}
push @EXPORT_OK, 'item_options';

# Item styles as objects whose subcommands are methods.
@QvMatrix::Style::ISA = ('Qv::Widget');

1;
