# Helpers shared by the Perl tests.
package QvTest;
use strict;
use warnings;
use Exporter 'import';
use File::Temp;
use POSIX ();
use Test::More;

our @EXPORT_OK = qw(snapshot image_pel panics_with error_of fails_with drain geometry requested frame_toplevel FRAME_LEFT FRAME_TOP pel
                    pointer_at click_at colour_box letter_rows letter_grid ends_in_time
                    bounded_turns scroll_command_settles);

# Every module load warns once for each function-table entry that is not
# built yet ("QvVtab slot 16 is NULL").  t/boot.t checks those warnings in
# child processes of its own; elsewhere they only bury what a run has to
# say, so a test that loads this module (tools/test.sh loads it into every
# test) does not print them.
my $warn = $SIG{__WARN__};
$SIG{__WARN__} = sub {
    return if $_[0] =~ /^\w+ slot \d+ is NULL at /;
    $warn ? $warn->(@_) : CORE::warn(@_);
};

# Runs the event loop until nothing is left to do without waiting.
sub drain { 1 while Qv::DoOneEvent(Qv::DONT_WAIT()) }

# Input and pixels of real widgets, through the probe's driver calls (a
# test that uses these loads Qv::Probe).  pel gives the colour at (x, y)
# of the widget's window, y counted down from its top, as 0xRRGGBB (the
# driver counts PM's way, up from the bottom).
sub pel {
    my ($widget, $x, $y) = @_;
    return Qv::Probe::pm_pel(Qv::Probe::widget_window($widget), $x, $widget->Height - 1 - $y);
}

# Moves the pointer to (x, y) inside the widget and lets the events run.
sub pointer_at {
    my ($widget, $x, $y) = @_;
    my ($rootX, $rootY) = $widget->GetRootCoords;
    my (undef, $screenHeight) = Qv::Probe::pm_screen();
    Qv::Probe::pm_pointer($rootX + $x, $screenHeight - 1 - ($rootY + $y));
    drain();
}

# Presses (and, unless $hold, releases) button 1 at (x, y) in the widget.
sub click_at {
    my ($widget, $x, $y, $hold) = @_;
    pointer_at($widget, $x, $y);
    Qv::Probe::pm_button(1, 1);
    drain();
    return if $hold;
    Qv::Probe::pm_button(1, 2);
    drain();
}

# Runs $code in a child process and says whether it ended normally
# within ten seconds; a child still running then is stopped.  For a loop
# that might never end, which would hang the test instead of failing it.
sub ends_in_time {
    my ($code) = @_;
    my $pid = fork // die "fork: $!";
    if ($pid == 0) {
        $code->();
        POSIX::_exit(0);
    }
    my $waited = 0;
    $waited++ while waitpid($pid, POSIX::WNOHANG()) == 0 && $waited < 100 && select(undef, undef, undef, 0.1) >= 0;
    my $hung = $waited >= 100;
    kill 'KILL', $pid if $hung;
    return !$hung && $? == 0;
}

# The message $code dies with, without the " at FILE line N." that Perl
# adds; undef when it does not die.
sub error_of {
    my ($code) = @_;
    eval { $code->(); 1 } and return undef;
    (my $error = $@) =~ s/ at \S+ line \d+\.\n\z//;
    return $error;
}

# Passes when $code dies with $want: the whole message (a text), or a
# pattern the message must match.
sub fails_with {
    my ($code, $want, $name) = @_;
    my $error = error_of($code);
    local $Test::Builder::Level = $Test::Builder::Level + 1;
    return fail("$name: no error") unless defined $error;
    return ref $want eq 'Regexp' ? like($error, $want, $name) : is($error, $want, $name);
}

# Where a sizable toplevel's client sits in its frame: inside the 4-pixel
# sizing border, below it and the 20-pixel title bar.
use constant { FRAME_LEFT => 4, FRAME_TOP => 24 };

# Frames a toplevel made through the probe at its first map: its client
# asks for width x height and the frame goes where the client's top-left
# corner lands on the screen at (x, y); the frame's notifications are
# dispatched before it returns.
sub frame_toplevel {
    my ($win, $x, $y, $width, $height) = @_;
    Qv::Probe::win_op($win, 'request', $width, $height);
    Qv::Probe::wm_op($win, 'move', $x - FRAME_LEFT, $y - FRAME_TOP);
    Qv::Probe::win_op($win, 'map');
    drain();
}

# A fatal inconsistency croaks "Zel_Panic" inside Perl and writes its text
# to standard error: passes when code does both.  $want is the text (a line
# of its own on stderr) or a pattern it must match.
sub panics_with {
    my ($code, $want, $name) = @_;
    my $file = File::Temp->new;
    open my $saved, '>&', \*STDERR or die "dup: $!";
    open STDERR, '>', $file->filename or die "redirect: $!";
    my $ok = eval { $code->(); 1 };
    my $error = $@;
    open STDERR, '>&', $saved or die "restore: $!";
    open my $fh, '<', $file->filename or die $!;
    my $said = do { local $/; <$fh> };
    my $matched = ref $want eq 'Regexp' ? $said =~ $want : index($said, "$want\n") >= 0;
    local $Test::Builder::Level = $Test::Builder::Level + 1;
    ok(!$ok && $error =~ /Zel_Panic/ && $matched, $name) or diag("croak: $error / stderr: $said");
}

# A window's x, y, width and height, and its requested width and height.
sub geometry { my ($w) = @_; [map { $w->winfo($_) } qw(x y width height)] }
sub requested { my ($w) = @_; [map { $w->winfo($_) } qw(reqwidth reqheight)] }

# A widget window's pixels read back through the driver: {w, h, p => [the
# pixels row by row from the top]}, and one of them.
sub snapshot {
    my ($w) = @_;
    my ($width, $height) = ($w->winfo('width'), $w->winfo('height'));
    my @p = Qv::Probe::pixels(Qv::Probe::info(Qv::Probe::widget_window($w))->{id}, 0, 0, $width, $height);
    return { w => $width, h => $height, p => \@p };
}
sub image_pel { my ($img, $x, $y) = @_; $img->{p}[$y * $img->{w} + $x] }

# The pixels of one colour in a snapshot: their count and their inclusive
# bounding box [left, top, right, bottom] (empty when there are none).
sub colour_box {
    my ($img, $colour) = @_;
    my ($count, @box) = (0);
    for my $i (grep { $img->{p}[$_] == $colour } 0 .. $#{ $img->{p} }) {
        my ($x, $y) = ($i % $img->{w}, int($i / $img->{w}));
        @box = ($x, $y, $x, $y) unless $count++;
        $box[0] = $x if $x < $box[0];
        $box[2] = $x if $x > $box[2];
        $box[3] = $y;
    }
    return ($count, \@box);
}

# Photo pixels as letters: rows of a grid separated by "|", "." black; a
# colour without a letter reads "?".
my %hex = (r => 'ff0000', g => '00ff00', b => '0000ff', y => 'ffff00', c => '00ffff', m => 'ff00ff',
           w => 'ffffff', '.' => '000000', k => '808080');
my %letter = reverse %hex;
# Letters to the rows of colours that put takes.
sub letter_rows { return [ map { [ map {"#$hex{$_}"} split //, $_ ] } split /\|/, $_[0] ] }
# A photo's pixels as letters.
sub letter_grid {
    my ($p) = @_;
    return join '|', map {
        my $y = $_;
        join '', map { $letter{ sprintf '%02x%02x%02x', $p->get($_, $y) } // '?' } 0 .. $p->width - 1
    } 0 .. $p->height - 1;
}

# Writes bytes to a file as they are; returns the path.
push @EXPORT_OK, 'write_file';
sub write_file {
    my ($path, $bytes) = @_;
    open my $fh, '>:raw', $path or die "$path: $!";
    print {$fh} $bytes;
    close $fh or die "$path: $!";
    return $path;
}

push @EXPORT_OK, 'released_under_unmap';
# A slave managed in a sibling of a new toplevel (put: the call that puts
# slave in master), whose toplevel's <Unmap> binding destroys it, let go
# by release: the message release gave (undef for none) and whether the
# toplevel lived on.  Letting go unmaps the slave, so the binding runs
# under the release.
sub released_under_unmap {
    my ($main, $put, $release) = @_;
    my $top = $main->Toplevel;
    my $master = $top->Frame(-width => 50, -height => 50);
    my $slave = $top->Frame(-width => 20, -height => 20);
    $put->($master, $slave);
    drain();
    $top->bind('<Unmap>', sub { $top->destroy if eval { $top->winfo('exists') } });
    my $error = error_of(sub { $release->($slave) });
    drain();
    return [$error, eval { $top->winfo('exists') } ? 1 : 0];
}

# Passes of the event loop until it empties, at most 200: a loop that
# never empties would hang drain.
sub bounded_turns {
    my $turns = 0;
    $turns++ while $turns < 200 && Qv::DoOneEvent(Qv::DONT_WAIT());
    return $turns;
}

# A scroll command that reconfigures its widget (@$reconfigure) queues
# another redraw: told the same view again it would do so for ever.
# Checks that the event loop empties after $make->($option, $command)
# makes and maps the widget and after each change ([name, code on the
# widget]), and that the command heard the view ($view->(widget)) once
# each time, also when it is set again.  Returns the widget.
sub scroll_command_settles {
    my ($label, $make, $option, $reconfigure, $view, $changes) = @_;
    local $Test::Builder::Level = $Test::Builder::Level + 1;
    my (@calls, $w);
    my $command = sub { push @calls, [@_]; $w->configure(@$reconfigure) };
    $w = $make->($option, $command);
    cmp_ok(bounded_turns(), '<', 200, "$label: the first map lets the event loop empty");
    is_deeply(\@calls, [[$view->($w)]], '... the command heard the view once');
    for my $change (@$changes) {
        my ($name, $code) = @$change;
        @calls = ();
        $code->($w);
        cmp_ok(bounded_turns(), '<', 200, "$label, $name: the event loop empties");
        is_deeply(\@calls, [[$view->($w)]], '... the command heard the new view once');
    }
    @calls = ();
    $w->configure($option => $command);
    bounded_turns();
    is_deeply(\@calls, [[$view->($w)]], "$label: a command set again hears the view it did not change");
    return $w;
}

1;
