# Helpers shared by the Perl tests.
package QvTest;
use strict;
use warnings;
use Exporter 'import';
use File::Temp;
use Test::More;

our @EXPORT_OK = qw(panics_with);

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

1;
