# The live view: with QV_PM_VIEW naming an X display the screen shows in a
# window there and a person uses it.  Under Xvfb (on a display it picks
# itself) a script shows a framed window with a button; XTEST clicks it and
# types keys, the view shows exactly what the substitute's own picture of
# the screen holds, and the view's close button ends the script.
use strict;
use warnings;
use Test::More;
use File::Temp qw(tempdir);
use File::Basename qw(dirname);
use Fcntl qw(F_GETFD F_SETFD FD_CLOEXEC);
use IO::Select;
use Time::HiRes qw(time);
BEGIN { $SIG{__WARN__} = sub { warn @_ unless $_[0] =~ /slot \d+ is NULL/ } }
use Qv;

sub have { my ($tool) = @_; grep { -x "$_/$tool" } split /:/, $ENV{PATH} }
my $helper = dirname(dirname(dirname($INC{'Qv.pm'}))) . '/tests/xview/qvxtest';
plan skip_all => 'needs Xvfb' unless have('Xvfb');
plan skip_all => 'needs xwd, xwdtopnm and pngtopnm' unless have('xwd') && have('xwdtopnm') && have('pngtopnm');
plan skip_all => 'needs the XTEST helper (libxcb-xtest)' unless -x $helper;

my $dir = tempdir(CLEANUP => 1);
my $title = 'Qv screen';
my @inc = map {"-I$_"} @INC;

# An Xvfb on a display it picks itself (it writes the number to a pipe);
# returns the display name, or undef.
my @servers;
END { for (@servers) { kill 'TERM', $_; waitpid $_, 0 } }
sub start_xvfb {
    my @extra = @_;
    pipe(my $numRead, my $numWrite) or die $!;
    fcntl($numWrite, F_SETFD, fcntl($numWrite, F_GETFD, 0) & ~FD_CLOEXEC);
    my $pid = fork // die $!;
    if (!$pid) {
        open STDERR, '>', '/dev/null';
        exec 'Xvfb', '-displayfd', fileno($numWrite), '-screen', '0', '640x480x24', '-nolisten', 'tcp', @extra;
        exit 127;
    }
    push @servers, $pid;
    close $numWrite;
    my $number = IO::Select->new($numRead)->can_read(10) ? <$numRead> : undef;
    return defined $number && $number =~ /^(\d+)/ ? ":$1" : undef;
}
my $display = start_xvfb();
plan skip_all => 'Xvfb did not start' unless $display;

# Reads the script's lines until one matches, for at most ten seconds
# (sysread: lines buffered by readline would hide from select).
my %pending;
sub wait_line {
    my ($fh, $re) = @_;
    my $sel = IO::Select->new($fh);
    my $end = time + 10;
    $pending{$fh} //= '';
    while (1) {
        while ($pending{$fh} =~ s/\A([^\n]*\n)//) {
            my $line = $1;
            return $line if $line =~ $re;
        }
        last if time >= $end || !$sel->can_read($end - time);
        last unless sysread($fh, $pending{$fh}, 4096, length $pending{$fh});
    }
    return undef;
}
sub helper { system($helper, $display, $title, @_) == 0 }
sub ppm_pixels {
    my ($cmd) = @_;
    my $ppm = `$cmd`;
    $ppm =~ s/\AP6\s+(\d+)\s+(\d+)\s+255\s//s or return (undef, 0, 0);
    return ($ppm, $1, $2);
}

sub use_the_view {
    my $png = "$dir/screen.png";
    open my $script, '>', "$dir/press.pl" or die $!;
    print $script <<'EOS';
BEGIN { $SIG{__WARN__} = sub { warn @_ unless $_[0] =~ /slot \d+ is NULL/ } }
use Qv;
use Qv::Probe;
$| = 1;
my $main = Qv::MainWindow->new;
my $button = $main->Button(-text => 'Press me', -command => sub {
    print "pressed\n";
    Qv::after(100, sub { Qv::Probe::pm_write_png($ARGV[0]); print "saved\n" });
});
$button->pack(-padx => 20, -pady => 20);
Qv::bind($main, '<KeyPress>', sub { print "key <", $Qv::event->Info('A'), ">\n" });
Qv::bind($main, $_, [sub { print "$_[1]\n" }, $_]) for '<FocusIn>', '<FocusOut>';
Qv::after(200, sub { printf "button %d %d %d %d\n", map { $button->winfo($_) } qw(rootx rooty width height) });
Qv::MainLoop();
print "done\n";
EOS
    close $script;
    local $ENV{QV_PM_VIEW} = $display;
    local $ENV{QV_PM_SCREEN} = '400x300';
    local $ENV{QV_PM_SNAPSHOT};
    local $ENV{PERL5OPT};
    my $pid = open my $out, '-|', $^X, @inc, "$dir/press.pl", $png or die $!;
    my $place = wait_line($out, qr/^button/);
    ok($place, 'the script shows its window') or return kill 'KILL', $pid;
    my ($x, $y, $w, $h) = $place =~ /(\d+) (\d+) (\d+) (\d+)/;
    chomp(my $win = `$helper $display '$title' find`);
    like($win, qr/^0x[0-9a-f]+$/, 'the view is a window on the X server');

    ok(helper('click', $x + int($w / 2), $y + int($h / 2)), 'XTEST clicks the button');
    ok(wait_line($out, qr/^pressed/), "and the button's command runs");
    ok(wait_line($out, qr/^saved/), 'the substitute saves its picture of the screen');
    my ($shown, $sw, $sh) = ppm_pixels("xwd -display $display -id $win -silent | xwdtopnm 2>/dev/null");
    my ($saved, $pw, $ph) = ppm_pixels("pngtopnm $png 2>/dev/null");
    is("${sw}x$sh", '400x300', 'the view has the size of the screen');
    ok(defined $shown && defined $saved && $shown eq $saved, 'and shows the picture pixel for pixel')
        or diag(defined $shown && defined $saved
                 ? scalar(grep { substr($shown, $_ * 3, 3) ne substr($saved, $_ * 3, 3) } 0 .. $pw * $ph - 1)
                   . ' pixels differ'
                 : 'no picture');

    ok(helper('type', 'hI'), 'XTEST types h and a shifted I');
    my @keys = map { (wait_line($out, qr/^key <[^>]/) // '<?>') =~ /<(.)>/ } 1 .. 2;
    is_deeply(\@keys, ['h', 'I'], 'the keys arrive with their characters and Shift');

    ok(helper('focus'), 'the view has the keyboard focus');
    ok(helper('unfocus'), 'and loses it');
    ok(wait_line($out, qr/^<FocusOut>/), 'which takes the focus from the script');
    ok(helper('type', 'x') && helper('focus'), 'a key struck elsewhere, then the focus comes back');
    ok(wait_line($out, qr/^<FocusIn>/), 'and the script has the focus again');
    ok(helper('type', 'y'), 'a key struck now');
    is((wait_line($out, qr/^key </) // '') =~ s/\s+\z//r, 'key <y>', 'reaches it, the one struck away did not');

    ok(helper('close'), "the view's close button is pressed");
    ok(wait_line($out, qr/^done/), 'and the toplevel closes, which ends the script');
    close $out;
    is($?, 0, 'the script ends well');
}

subtest 'a person clicks, types, looks and closes' => \&use_the_view;
# A server without shared memory (one on another machine) gets plain puts.
$display = start_xvfb('-extension', 'MIT-SHM');
subtest 'the same without shared memory' => \&use_the_view if $display;

subtest 'a display that cannot be reached leaves the substitute headless' => sub {
    local $ENV{QV_PM_VIEW} = ':999';
    local $ENV{QV_PM_SNAPSHOT};
    local $ENV{PERL5OPT};
    my $code = 'BEGIN { $SIG{__WARN__} = sub {} } use Qv; my $m = Qv::MainWindow->new; '
             . 'Qv::DoOneEvent(Qv::DONT_WAIT()) for 1 .. 3; $m->destroy; print "ran\n"';
    my $got = `$^X @inc -e '$code' 2>&1`;
    is($?, 0, 'the script runs');
    my @said = $got =~ /^QV_PM_VIEW: (.*)$/mg;
    is_deeply(\@said, ['cannot connect to the X display :999'], 'and the view says once why it is not there');
    like($got, qr/^ran$/m, 'to the end');
};

done_testing();
