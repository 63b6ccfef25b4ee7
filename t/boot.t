# Loading the core module: the version check, the published tables, the
# registered names and the one exported symbol.
use strict;
use warnings;
use Test::More;
use Config;
use FindBin;
use Qv;
use Qv::Probe;

my $version = $Qv::VERSION;
my @inc = map {"-I$_"} @INC;

# Runs perl code in a child with the build on @INC; returns (exit ok, output).
sub child {
    my ($code) = @_;
    local $ENV{PERL5OPT};    # the child prints every warning, also those the test runs filter
    open my $fh, '-|', $^X, @inc, '-e', "open STDERR, '>&', \\*STDOUT; $code; print qq{LOADED\\n}" or die $!;
    my $out = do { local $/; <$fh> };
    close $fh;
    return ($out =~ /LOADED/ ? 1 : 0, $out);
}

my $load = 'require XSLoader; XSLoader::load';
my @cases = (
    ['bootstrap parameter equal', "$load('Qv', '$version')", 1, undef],
    ['bootstrap parameter longer', "$load('Qv', '${version}x')", 0,
     qr/^Qv object version \Q$version\E does not match bootstrap parameter \Q${version}x\E/],
    ['XS_VERSION undefined falls back to VERSION', "our \$XS_VERSION; our \$VERSION = '$version'; $load('Qv')", 1, undef],
    ['XS_VERSION differs', "our \$XS_VERSION = '0.5'; $load('Qv')", 0,
     qr/^Qv object version \Q$version\E does not match \$Qv::XS_VERSION 0\.5/],
    ['VERSION differs', "our \$VERSION = '2.0'; $load('Qv')", 0,
     qr/^Qv object version \Q$version\E does not match \$Qv::VERSION 2\.0/],
    ['VERSION exists but undefined', "our \$VERSION = undef; $load('Qv')", 0, qr/does not match \$Qv::VERSION/],
    ['no version variable at all', "$load('Qv')", 1, undef],
);
for my $c (@cases) {
    my ($name, $code, $ok, $message) = @$c;
    my ($loaded, $out) = child("package Qv; $code");
    is($loaded, $ok, "load: $name") or diag $out;
    like($out, $message, "message: $name") if $message;
}

# An extension loaded without the core finds no tables and refuses to boot.
my ($loaded, $out) = child("package Qv::Probe; our \$VERSION = '$version'; require XSLoader; XSLoader::load('Qv::Probe', '$version')");
ok(!$loaded, 'an extension without Qv refuses to boot');
like($out, qr/^QvoptionVtab is missing: load Qv first/m, '... naming the missing table');

my %counts = (QvVtab => 172, QvintVtab => 93, LangVtab => 186, QvglueVtab => 14, XlibVtab => 93,
              QvoptionVtab => 5, JuxVtab => 30, JuxintVtab => 44, JuximgxpmVtab => 7);
no strict 'refs';
my %before = map { $_ => ${"Qv::$_"} } keys %counts;
ok($before{$_}, "\$Qv::$_ holds an address") for sort keys %counts;
is_deeply([Qv::INIT()], [], 'Qv::INIT returns the empty list');
is_deeply({ map { $_ => ${"Qv::$_"} } keys %counts }, \%before, 'a second Qv::INIT publishes nothing new');
use strict 'refs';

# The publisher names every empty entry, and nothing else.
(undef, $out) = child('require Qv');
for my $table (sort keys %counts) {
    my @entries = Qv::Probe::table_entries($table, $counts{$table});
    my @empty = grep { !$entries[$_] } 0 .. $#entries;
    my @warned = $out =~ /^\Q$table\E slot (\d+) is NULL/mg;
    is_deeply(\@warned, \@empty, "$table: a warning for each empty entry");
}
is($out, "LOADED\n", 'every table is whole: loading Qv prints nothing');

# Every module loads without a word, and every table any of them
# publishes is whole: an entry for each line of its list, none empty, and
# no two the same, as entries sharing a placeholder would be.
(my $moduleDir = $INC{'Qv.pm'}) =~ s/\.pm$//;
my @modules = map { m{([^/]+)\.pm$} ? "Qv::$1" : () } glob "$moduleDir/*.pm";
ok(@modules >= 16, 'the modules beside Qv are found');
for my $module (@modules) {
    (undef, $out) = child("require Qv; require $module");
    is($out, "LOADED\n", "loading $module prints nothing");
}
require Qv::Photo;    # publishes the photo tables
for my $list (glob "$FindBin::Bin/../include/vtab/*.def") {
    my ($table) = $list =~ m{(\w+)\.def$};
    open my $fh, '<', $list or die "$list: $!";
    my $count = grep {/^QV_(?:FN|VAR)\(/} <$fh>;
    my @entries = Qv::Probe::table_entries($table, $count);
    my %first;
    my @shared = grep { defined $first{ $entries[$_] } || !($first{ $entries[$_] } = 1) } 0 .. $#entries;
    is_deeply([[grep { !$entries[$_] } 0 .. $#entries], \@shared], [[], []],
              "$table: all $count entries filled, each its own");
}

# Entry positions as an extension sees them.
is(Qv::Probe::intern('normal'), Qv::Probe::intern('normal'), 'QvVtab 103 interns: equal texts, equal uid');
isnt(Qv::Probe::intern('normal'), Qv::Probe::intern('active'), 'different texts, different uids');
my ($address, $proc) = Qv::Probe::option_command_var();
ok($address, 'LangVtab 0 is the address of the option command variable');

# Constant subs.
is(Qv::BLACK(), 'Black', 'BLACK');
is(Qv::INDICATOR(), '#b03060', 'INDICATOR');
is(Qv::ALL_EVENTS(), -3, 'ALL_EVENTS');
{
    use integer;
    is(Qv::ALL_EVENTS() | Qv::DONT_WAIT(), -1, 'ALL_EVENTS | DONT_WAIT');
}
is(prototype('Qv::TIMER_EVENTS'), '', 'constant subs have an empty prototype');
eval { &Qv::BLACK(1) };
like($@, qr/^Usage: Qv::BLACK\(\)/, 'a constant sub takes no argument');

# The module exports its boot function and nothing else.
my ($so) = grep {m{/Qv\.so$}} @DynaLoader::dl_shared_objects;
SKIP: {
    skip 'nm not available', 1 unless $so && `nm --version 2>/dev/null`;
    my @text = grep {/ T /} `nm -D --defined-only $so`;
    is_deeply([map { (split)[-1] } @text], ['boot_Qv'], 'only boot_Qv is exported');
}

# The window-system layer beside it exports its C interface only.
(my $pm = $so // '') =~ s{/Qv\.so$}{/libqvpm.so};
SKIP: {
    skip 'nm not available', 1 unless -e $pm && `nm --version 2>/dev/null`;
    my @names = map { (split)[-1] } grep {/ [TWDBV] /} `nm -D --defined-only $pm`;
    is_deeply([grep { !/^(?:Win|Gpi|Dev|Dos|Qvpm)[A-Z]/ } @names], [], 'libqvpm exports only its C calls');
}

done_testing;
