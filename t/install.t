# Installation: cmake --install lays the build out under a prefix in the
# shape of Perl's site directories, and a script run with plain perl (the
# prefix's directories on PERL5LIB standing in for the site directories)
# loads the installed modules, not the build's, and lays out a window.
# The manual pages go into the site man3 directory and perldoc reads the
# installed modules' own pages.
use strict;
use warnings;
use Test::More;
use Config;
use File::Spec;
use File::Temp qw(tempdir);
use FindBin;
use lib "$FindBin::Bin/lib";
use QvTest;
use Qv;

(my $build = File::Spec->rel2abs($INC{'Qv.pm'})) =~ s{/blib/lib/Qv\.pm\z}{};
plan skip_all => 'not run against a build tree' unless -f "$build/CMakeCache.txt";
# the cmake that configured the build
my ($cmake) = do { open my $cache, '<', "$build/CMakeCache.txt" or die $!; map { /^CMAKE_COMMAND:\w+=(.*)/ ? $1 : () } <$cache> };
plan skip_all => 'no cmake' unless $cmake && -x $cmake;

my $prefix = tempdir(CLEANUP => 1);
my $log = `$cmake --install $build --prefix $prefix 2>&1`;
is($?, 0, 'cmake --install succeeds') or diag($log);

# The site directories relative to Perl's site prefix, under the new prefix.
my %dir = map { $_ => File::Spec->abs2rel($Config{"install$_"}, $Config{siteprefixexp}) } qw(sitelib sitearch);
ok(-f "$prefix/$dir{sitelib}/Qv.pm", 'the Perl library is in the site library');
ok(-f "$prefix/$dir{sitearch}/auto/Qv/Qv.so", 'the core module in the site architecture directory');
ok(-f "$prefix/$dir{sitearch}/auto/Qv/Bitmap/Bitmap.so", 'and the extension modules beside it');
ok(!-e "$prefix/$dir{sitearch}/auto/Qv/Probe", 'but no test-only module');

# The manuals: a man3 page for each module, and perldoc finding the POD
# of the installed modules.
my $man3 = File::Spec->abs2rel($Config{installsiteman3dir}, $Config{siteprefixexp});
ok(-s "$prefix/$man3/$_.$Config{man3ext}", "the manual $_ in the man3 directory") for qw(Qv Qv::Canvas Qv::Dialogs);
{
    local $ENV{PERL5LIB} = join ':', "$prefix/$dir{sitelib}", "$prefix/$dir{sitearch}";
    # (-U: run as root, perldoc would read the private temporary prefix as nobody)
    my $perldoc = qq{$^X -MPod::Perldoc -e 'exit(Pod::Perldoc->run())' -- -U};
    chomp(my $found = `$perldoc -l Qv::Canvas 2>&1`);
    is($found, "$prefix/$dir{sitelib}/Qv/Canvas.pm", 'perldoc finds the installed module');
    my $page = `$perldoc -T -otext Qv::Canvas 2>&1`;
    like($page, qr/^NAME\n\s+Qv::Canvas - a drawing surface of items/m, 'and shows its page');
}

my $script = "$prefix/script.pl";
open my $fh, '>', $script or die "$script: $!";
print $fh <<'PERL';
BEGIN { $SIG{__WARN__} = sub { warn @_ unless $_[0] =~ /slot \d+ is NULL/ } }
use Qv;
my $main = Qv::MainWindow->new(-width => 100, -height => 100);
my $m = $main->Create('frame', '.m');
$m->place(-x => 0, -y => 0);
$main->Create('frame', ".m.$_", -width => 10 * $_, -height => 5)->pack(-side => 'left') for 1 .. 2;
1 while Qv::DoOneEvent(Qv::DONT_WAIT());
print join(' ', $INC{'Qv.pm'}, $m->winfo('reqwidth'), $m->winfo('reqheight')), "\n";
PERL
close $fh;
local $ENV{PERL5LIB} = join ':', "$prefix/$dir{sitelib}", "$prefix/$dir{sitearch}";
chomp(my $said = `$^X $script 2>&1`);
is($said, "$prefix/$dir{sitelib}/Qv.pm 30 5", 'an installed script runs from the installed modules');

done_testing();
