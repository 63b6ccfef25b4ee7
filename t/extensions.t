# The extension modules' start-up: the version check (in child perls, one
# extension standing for all, since every one compiles the same start-up),
# the one symbol each library exports, the libraries each needs, and the
# creation command each widget module registers.
use strict;
use warnings;
use Test::More;
use Qv;

my $version = $Qv::VERSION;
my @inc = map {"-I$_"} @INC;

# Runs code in package Qv::Scrollbar of a child perl that has loaded Qv;
# returns (whether it got to the end, what it printed).
sub child {
    my ($code) = @_;
    local $ENV{PERL5OPT};
    my $script = "BEGIN { \$SIG{__WARN__} = sub {} } use Qv; open STDERR, '>&', \\*STDOUT; "
        . "package Qv::Scrollbar; require XSLoader; $code; print qq{LOADED\\n}";
    open my $fh, '-|', $^X, @inc, '-e', $script or die $!;
    my $out = do { local $/; <$fh> };
    close $fh;
    return ($out =~ /LOADED/ ? 1 : 0, $out);
}

my $load = 'XSLoader::load';
my $mismatch = "Qv::Scrollbar object version $version does not match";
my @cases = (
    ['a matching bootstrap parameter', "$load('Qv::Scrollbar', '$version')", undef],
    ['a bootstrap parameter with an extra 0', "$load('Qv::Scrollbar', '${version}0')",
     "$mismatch bootstrap parameter ${version}0"],
    ['XS_VERSION before VERSION', "our \$XS_VERSION = '$version'; our \$VERSION = '0.1'; $load('Qv::Scrollbar')", undef],
    ['XS_VERSION that differs', "our \$XS_VERSION = '0.5'; $load('Qv::Scrollbar')",
     "$mismatch \$Qv::Scrollbar::XS_VERSION 0.5"],
    ['an undefined XS_VERSION falls back to VERSION', "our \$XS_VERSION; our \$VERSION = '2.0'; $load('Qv::Scrollbar')",
     "$mismatch \$Qv::Scrollbar::VERSION 2.0"],
    ['VERSION that exists but is undefined', "our \$VERSION = undef; $load('Qv::Scrollbar')",
     "$mismatch \$Qv::Scrollbar::VERSION "],
    ['no version variable at all', "$load('Qv::Scrollbar')", undef],
);
for my $case (@cases) {
    my ($name, $code, $message) = @$case;
    my ($loaded, $out) = child($code);
    is($loaded, defined $message ? 0 : 1, "load: $name") or diag $out;
    next unless defined $message;
    my ($line) = $out =~ /^(.*?) at \S+ line \d+\.$/m;
    is($line, $message, "the croak: $name");
    (undef, my $after) = child("eval { $code }; print defined &Qv::scrollbar ? 'registered' : 'not registered'");
    like($after, qr/^not registered/m, "nothing registered: $name");
}

my ($loaded, $out) = child("$load('Qv::Scrollbar'); print defined &Qv::scrollbar ? 'registered' : 'missing'");
like($out, qr/^registered/, 'a loaded module has registered its creation command');

# Every extension library exports its boot function only and needs no
# other library of the toolkit: it reaches the core through the tables.
my ($core) = grep {m{/Qv\.so$}} @DynaLoader::dl_shared_objects;
(my $auto = $core // '') =~ s{/Qv\.so$}{};
my @modules = qw(Bitmap Entry Listbox Scrollbar);
SKIP: {
    skip 'nm and readelf are not available', 3 * @modules
        unless -d $auto && `nm --version 2>/dev/null` && `readelf --version 2>/dev/null`;
    for my $module (@modules) {
        my $so = "$auto/$module/$module.so";
        ok(-e $so, "$module: the library is built");
        my @defined = map { (split)[-1] } grep {/ [TWDBV] /} `nm -D --defined-only $so`;
        is_deeply(\@defined, ["boot_Qv__$module"], "$module exports its boot function only");
        my @needed = map { /\[(.*)\]/ ? $1 : () } grep {/NEEDED/} `readelf -d $so`;
        # the system's runtimes (the sanitizers' too, in the sanitizer build) are no toolkit libraries
        is_deeply([grep { !/^lib(?:c|m|gcc_s|stdc\+\+|pthread|asan|ubsan)\.so\b/ } @needed], [],
                  "$module needs no library of the toolkit") or diag "@needed";
    }
}

# The widget modules: each registers its creation command, and the
# creation method of H's table then makes widgets of its class.
require Qv::Listbox;
require Qv::Entry;
require Qv::Scrollbar;
my $main = Qv::MainWindow->new;
for my $row ([listbox => 'Listbox'], [entry => 'Entry'], [scrollbar => 'Scrollbar']) {
    my ($command, $class) = @$row;
    no strict 'refs';
    ok(defined &{"Qv::$command"}, "Qv::$command is registered");
    my $w = $main->$class;
    isa_ok($w, "Qv::$class", "\$main->$class");
    is($w->Class, $class, "its window's class is $class");
}

done_testing;
