#!/usr/bin/perl
# Photo decoding against Gtk3's pixbuf loader: a 1024x768 P6 PPM and the
# 256-colour GIF netpbm makes of it (pnmquant, ppmtogif) read into a photo
# ($photo->blank; $photo->read(file)) and by GdkPixbuf's new_from_file, the
# loader behind Gtk3-Perl's Gtk3::Gdk::Pixbuf, reached here through
# Glib::Object::Introspection so that no display is needed.  Both run in
# this process, interleaved (ours, peer, ours, peer ...), REPS rounds
# (default 9): by time, the median of the round-by-round ratios ours/peer;
# by instructions, when valgrind is installed, callgrind's count of each
# decode (ours: the photo command's two calls; the peer: the call of
# new_from_file through libffi), the median of REPS decodes in one child
# each.  The peer's rows need
# Glib::Object::Introspection and GdkPixbuf's typelib (libgtk3-perl brings
# both); without them they are left out with a message.  Run against the
# build:
#   perl -Ibuild/blib/lib -Ibuild/blib/arch bench/script/photodecode.pl [REPS]
# Not part of the test suite.
use strict;
use warnings;
BEGIN { $SIG{__WARN__} = sub { warn @_ unless $_[0] =~ /slot \d+ is NULL/ } }
use File::Temp qw(tempdir);
use Time::HiRes qw(time);
use Qv;
use Qv::Photo;

my $REPS = ($ARGV[0] // '') =~ /^\d+$/ && $ARGV[0] >= 5 ? $ARGV[0] : 9;
my $dir = tempdir(CLEANUP => 1);
my ($W, $H) = (1024, 768);
my %goal = (PPM => 1.0, GIF => 0.82);

# The picture the peers' script decodes: gradients, bands, some noise.
sub make_files {
    open my $fh, '>:raw', "$dir/big.ppm" or die $!;
    print {$fh} "P6\n$W $H\n255\n";
    srand 5;
    for my $y (0 .. $H - 1) {
        print {$fh} pack 'C*', map { (($_ * 255 / $W) + ($y % 64 < 32 ? 40 : 0)) % 256, ($y * 255 / $H) % 256,
            (($_ ^ $y) & 0xf0) | int rand 16 } 0 .. $W - 1;
    }
    close $fh;
    my %files = (PPM => "$dir/big.ppm");
    if (system("pnmquant 256 $dir/big.ppm 2>/dev/null | ppmtogif > $dir/big.gif 2>/dev/null") == 0 && -s "$dir/big.gif") {
        $files{GIF} = "$dir/big.gif";
    } else {
        print "GIF rows left out: netpbm's pnmquant and ppmtogif make the GIF\n";
    }
    return \%files;
}

# The peer's loader, or undef with the reason printed.
sub load_peer {
    local $SIG{__WARN__} = sub { warn @_ unless $_[0] =~ /Too late to run INIT/ };
    my $ok = eval {
        require Glib::Object::Introspection;
        Glib::Object::Introspection->setup(basename => 'GdkPixbuf', version => '2.0', package => 'PeerPixbuf');
        1;
    };
    return sub { PeerPixbuf::Pixbuf->new_from_file($_[0]) } if $ok;
    print "peer rows left out: GdkPixbuf through Glib::Object::Introspection is not there (apt-get install libgtk3-perl)\n";
    return undef;
}

sub median { my @s = sort { $a <=> $b } @_; return @s % 2 ? $s[$#s / 2] : ($s[@s / 2 - 1] + $s[@s / 2]) / 2 }

# ---- a child under callgrind: one decode a round, counted ----
if (@ARGV && $ARGV[0] eq '--count') {
    my (undef, $who, $file, $rounds) = @ARGV;
    if ($who eq 'ours') {
        my $main = Qv::MainWindow->new(-width => 100, -height => 100);
        1 while Qv::DoOneEvent(Qv::DONT_WAIT());
        my $p = $main->Photo;
        for (0 .. $rounds) { $p->blank; $p->read($file) } # round 0 warms up
    } else {
        my $peer = load_peer() or exit 1;
        $peer->($file) for 0 .. $rounds;
    }
    exit 0;
}

# The instructions of each of REPS decodes (after one to warm up), from
# callgrind's dumps, or an empty list when valgrind cannot run.
sub count_instructions {
    my ($who, $file) = @_;
    my $out = "$dir/cg.$who." . ($file =~ s{.*/}{}r);
    # ours: blank and read are one photo command call each, a dump after
    # each; the peer: new_from_file is one call through libffi (which
    # callgrind sees enter, where the loader's own entry is a jump)
    my ($fn, $calls) = $who eq 'ours' ? ('PhotoCmd', 2) : ('ffi_call', 1);
    my @inc = map { "-I$_" } grep { !ref } @INC;
    system('valgrind', '--tool=callgrind', "--callgrind-out-file=$out", '--collect-atstart=no',
           "--toggle-collect=$fn", "--dump-after=$fn", $^X, @inc, $0, '--count', $who, $file, $REPS) == 0
        or do { print "callgrind ($who): exit status $?\n"; return () };
    my @dumps = sort { ($a =~ /\.(\d+)$/)[0] <=> ($b =~ /\.(\d+)$/)[0] } grep { /\.\d+$/ } glob("$out.*");
    my @ir;
    for my $dump (@dumps) {
        open my $fh, '<', $dump or next;
        while (<$fh>) { if (/^summary:\s+(\d+)/) { push @ir, $1 if $1 > 0; last } } # the last dump is empty
    }
    unlink glob("$out*");
    # the rounds' calls are the last ones (making the photo may call it too)
    splice @ir, 0, @ir - $calls * ($REPS + 1) if @ir > $calls * ($REPS + 1);
    my @decodes;
    while (my @call = splice @ir, 0, $calls) {
        my $sum = 0;
        $sum += $_ for @call;
        push @decodes, $sum;
    }
    shift @decodes;                                  # the warm-up round
    return @decodes >= 5 ? @decodes : ();
}

my $files = make_files();
my $peer = load_peer();
my $main = Qv::MainWindow->new(-width => 100, -height => 100);
1 while Qv::DoOneEvent(Qv::DONT_WAIT());
my $p = $main->Photo;
my $valgrind = system('valgrind --version >/dev/null 2>&1') == 0;
print "instruction rows left out: valgrind is not installed\n" unless $valgrind;

my @rows;
for my $format (grep { $files->{$_} } qw(PPM GIF)) {
    my $file = $files->{$format};
    my @cases = (['ours', sub { $p->blank; $p->read($file) }]);
    push @cases, ['pixbuf', sub { $peer->($file) }] if $peer;
    $_->[1]->() for @cases; # warm-up: the file cache, the loaders
    die "ours read " . $p->width . "x" . $p->height . "\n" unless $p->width == $W && $p->height == $H;
    my %t;
    for (1 .. $REPS) {
        for my $case (@cases) {
            my $t0 = time;
            $case->[1]->();
            push @{ $t{ $case->[0] } }, time - $t0;
        }
    }
    printf "%s %dx%d: ours median %.2f ms", $format, $W, $H, 1e3 * median(@{ $t{ours} });
    printf ", pixbuf median %.2f ms", 1e3 * median(@{ $t{pixbuf} }) if $peer;
    print " ($REPS rounds)\n";
    next unless $peer;
    my $ratio = median(map { $t{ours}[$_] / $t{pixbuf}[$_] } 0 .. $REPS - 1);
    push @rows, sprintf('| decode %dx%d %s vs the pixbuf loader, by time | %.2fx | <= %.2fx |', $W, $H, $format,
                        $ratio, $goal{$format});
    next unless $valgrind;
    my @ours = count_instructions('ours', $file);
    my @theirs = count_instructions('pixbuf', $file);
    if (!@ours || !@theirs) {
        print "$format instruction row left out: callgrind gave no counts\n";
        next;
    }
    printf "%s instructions a decode: ours median %.2fM, pixbuf median %.2fM\n", $format, median(@ours) / 1e6,
        median(@theirs) / 1e6;
    print "  (ours includes the blank, whose clearing of 3 MB callgrind counts as an instruction a byte)\n";
    push @rows, sprintf('| decode %dx%d %s vs the pixbuf loader, by instructions | %.2fx | <= %.2fx |', $W, $H,
                        $format, median(@ours) / median(@theirs), $goal{$format});
}
if (@rows) {
    print "\n| path | ratio | goal |\n|---|---|---|\n";
    print "$_\n" for @rows;
}
