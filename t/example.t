# The sample script of the README's main job runs headless: it lays out its
# window, reports every widget's place, invokes its button and leaves a
# picture of the screen where QV_PM_SNAPSHOT says.
use strict;
use warnings;
use Test::More;
use File::Temp qw(tempdir);
use FindBin;

my $png = tempdir(CLEANUP => 1) . '/screen.png';
my @inc = map {"-I$_"} @INC;
local $ENV{QV_PM_SNAPSHOT} = $png;
local $ENV{PERL5OPT};
open my $fh, '-|', $^X, @inc, "$FindBin::Bin/../examples/hello.pl" or die $!;
my $out = do { local $/; <$fh> };
close $fh;
is($?, 0, 'the script ends well');
like($out, qr/^Main window "hello" of class Toplevel, \d+x\d+ at \(\d+, \d+\) on a 1024x768 screen$/m,
     'it reports the framed main window');
like($out, qr/^\s+Radiobutton \.f\.r2\s+\d+x\d+\+\d+\+\d+$/m, 'and the gridded radio buttons');
like($out, qr/^\s+Button\s+\.f2\.b\s+\d+x\d+\+\d+\+\d+$/m, 'and the packed buttons');
like($out, qr/^Status line: Applied: medium, bold$/m, 'its button ran its command');
open my $img, '<:raw', $png or die "no picture: $!";
read $img, my $head, 8;
is($head, "\x89PNG\r\n\x1a\n", 'the screen was saved as a PNG');
done_testing();
