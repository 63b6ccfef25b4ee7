# The manuals: podchecker passes on every file of the Perl library, every
# module users load has a page with a synopsis and its options or methods,
# and each synopsis runs as a script (its MainLoop returning once nothing
# is left to do, instead of waiting for a person).
use strict;
use warnings;
use Test::More;
use FindBin;
use File::Temp qw(tempdir);

my $source = "$FindBin::Bin/../perl";
my @files = (glob("$source/*.pm.in"), glob("$source/Qv/*.pm"), glob("$source/Qv/*.pm.in"));
my $podchecker = `sh -c 'command -v podchecker' 2>/dev/null`;
chomp $podchecker;
SKIP: {
    skip 'podchecker is not installed', scalar @files unless $podchecker;
    for my $file (@files) {
        my $said = `$podchecker $file 2>&1`;
        # 2: the file holds no POD (an inner file that is no module of its own)
        ok($? >> 8 == 0 || ($? >> 8 == 2 && $file =~ /ClassBindings/), "podchecker: $file") or diag($said);
    }
}

# The pages: the module's name, a synopsis, and what it offers.
my %page = map { ("Qv::$_" => "$source/Qv/$_.pm.in") }
    qw(Canvas Text Listbox Entry Scrollbar Scale Menubutton Photo Pixmap Bitmap Image HList TList JuxGrid NBFrame Xlib IO);
$page{Qv} = "$source/Qv.pm.in";
$page{'Qv::Dialogs'} = "$source/Qv/Dialogs.pm";
my @inc = map {"-I$_"} @INC;
my $dir = tempdir(CLEANUP => 1);
for my $module (sort keys %page) {
    my $pod = do { local $/; open my $fh, '<', $page{$module} or die "$page{$module}: $!"; <$fh> };
    like($pod, qr/^=head1 NAME\n\n\Q$module\E - \S/m, "$module: a page named after it");
    like($pod, qr/^=head1 (OPTIONS|METHODS|THE EVENT LOOP)$/m, "$module: what it offers");
    my ($synopsis) = $pod =~ /^=head1 SYNOPSIS\n\n(.*?)^=head1/ms;
    ok($synopsis, "$module: a synopsis") or next;
    $synopsis =~ s/^    //mg;
    my $script = "$dir/synopsis.pl";
    open my $fh, '>', $script or die $!;
    print $fh "BEGIN { \$SIG{__WARN__} = sub { warn \@_ unless \$_[0] =~ /slot \\d+ is NULL/ } }\n",
              "BEGIN { require Qv; no warnings 'redefine'; *Qv::MainLoop = sub { 1 while Qv::DoOneEvent(Qv::DONT_WAIT()) } }\n",
              "alarm 20;\n", $synopsis;
    close $fh;
    local $ENV{PERL5OPT};
    my $said = `$^X @inc $script 2>&1 </dev/null`;
    is($?, 0, "$module: the synopsis runs") or diag($said);
    unlike($said, qr/error|line \d+/i, "$module: and says nothing wrong") or diag($said);
}
done_testing();
