# The configuration engine through a probe widget whose table has a row of
# every option type: defaults, database values and arguments in that
# order of strength; configure and cget round trips; the five-item
# descriptions and two-item synonyms; names by unique prefix with the
# exact messages; "-class"; the depth filter and need bits; continuation
# rows; no rollback after an error; the rows marked as named; reference
# counts kept right when a value is applied again; and freeing.
use strict;
use warnings;
use File::Temp qw(tempdir);
use Scalar::Util qw(refaddr);
use Test::More;
use FindBin;
use lib "$FindBin::Bin/lib";
use QvTest qw(fails_with);

BEGIN { $ENV{HOME} = tempdir(CLEANUP => 1) } # the real ~/.Xdefaults is never read
use Qv;
use Qv::Probe;

my $interp = Qv::Probe::new_interp();
my $main = Qv::Probe::main_window($interp, undef, 'cfgapp');
my $mainWidget = Qv::Probe::font_widget($interp, $main);
my $serial = 0;

# A probe widget on a new child of class Probe, with the named table.
sub probe {
    my (%o) = @_;
    my $win = Qv::Probe::create($interp, $main, '.p' . ++$serial);
    Qv::Probe::win_op($win, 'class', 'Probe');
    Qv::Probe::win_op($win, 'visual', 1, Qv::Probe::info($win)->{colormap}) if $o{mono};
    my $w = Qv::Probe::config_widget($interp, $win, $o{table} // 'all', $o{kind} // 0);
    return wantarray ? ($w, $win) : $w;
}
sub created { my $w = probe(); $w->create(@_); $w }
# The error-information line the engine added for the last error (the
# call adds its own line after it).
sub context_line { (Qv::Probe::error_info($interp))[-2] }

subtest 'defaults fill every option' => sub {
    my $w = created();
    # option => default as cget prints it
    my @cases = (['-background', '#c0c0c0'], ['-bitmap', undef], ['-borderwidth', 2], ['-foreground', 'black'],
                 ['-yesno', 0], ['-integer', 7], ['-real', 1.5], ['-string', undef], ['-uid', 'hello'],
                 ['-troughcolor', '#808080'], ['-relief', 'raised'], ['-cursor', undef], ['-justify', 'left'],
                 ['-anchor', 'center'], ['-capstyle', 'butt'], ['-joinstyle', 'miter'], ['-millimetres', 10],
                 ['-window', undef], ['-percent', '50%'], ['-command', undef], ['-data', undef],
                 ['-variable', undef], ['-object', undef], ['-kindonly', 3], ['-nodefault', 0]);
    is(scalar Qv::cget($w, $_->[0]), $_->[1], "$_->[0]") for @cases;
    my $font = Qv::cget($w, '-font');
    is(ref $font, 'Qv::Font', 'a font prints as a font object');
    is($$font, '10.Courier', 'of its description');
    is($w->fields->{font_name}, '10.Courier', 'the continuation row after -font got the same text');
};

# The record's last fields are ints: describing and printing them must load
# no more than an int from them (no pointer-sized, misaligned read past the
# record), which the sanitizer build of the suite checks.
subtest 'int fields ending the record print by their type' => sub {
    my $w = created(-kindonly => 4, -nodefault => 6);
    is_deeply([map { scalar Qv::cget($w, $_) } qw(-kindonly -nodefault)], [4, 6], 'cget');
    my %value = map { $_->[0] => $_->[4] } grep { @$_ == 5 } Qv::configure($w);
    is_deeply([@value{qw(-kindonly -nodefault)}], [4, 6], 'configure describing every row');
};

subtest 'configure and cget round trips for every type' => sub {
    my $w = created();
    my $x = 1;
    my (%h, @a);
    my $cb = sub { 1 };
    my $data = [1, 2];
    # option, value, what cget gives back
    my @cases = (
        ['-background', 'red', 'red'], ['-bg', 'blue', 'blue'], ['-bitmap', 'gray50', 'gray50'],
        ['-borderwidth', '5', 5], ['-bd', '9', 9], ['-fg', 'green', 'green'], ['-yesno', 'yes', 1],
        ['-yesno', 'off', 0], ['-integer', '42', 42], ['-real', '2.25', 2.25], ['-real', 'inf', 'Inf'], ['-real', -1e308, -1e308],
        ['-string', 'some text', 'some text'], ['-uid', 'u1', 'u1'], ['-troughcolor', 'white', 'white'],
        ['-relief', 'sunken', 'sunken'], ['-relief', 'gr', 'groove'], ['-cursor', 'watch', 'watch'],
        ['-justify', 'right', 'right'], ['-anchor', 'ne', 'ne'], ['-capstyle', 'round', 'round'],
        ['-joinstyle', 'bevel', 'bevel'], ['-millimetres', '2c', 20], ['-percent', '75%', '75%'],
        ['-string', undef, undef], ['-cursor', undef, undef], ['-bitmap', '', undef],
        ['-integer', 2147483647, 2147483647], ['-integer', -2147483648, -2147483648], ['-integer', '7.9', 7],
        ['-borderwidth', 2147483647, 2147483647], ['-borderwidth', '-2147483648', -2147483648],
    );
    for my $case (@cases) {
        my ($option, $value, $want) = @$case;
        Qv::configure($w, $option, $value);
        is(scalar Qv::cget($w, $option), $want, "$option " . ($value // 'undef'));
    }
    Qv::configure($w, -font => '12.Helv');
    is(${ Qv::cget($w, '-font') }, '12.Helv', '-font');
    is($w->fields->{font_name}, '12.Helv', 'and its continuation row');
    Qv::configure($w, -window => '.');
    is(refaddr(Qv::cget($w, '-window')), refaddr($mainWidget), '-window gives the widget of the window');
    Qv::configure($w, -object => '.');
    is(refaddr(Qv::cget($w, '-object')), refaddr($mainWidget), '-object gives the object of the name');
    Qv::configure($w, -data => $data);
    is(Qv::cget($w, '-data')->[1], 2, '-data keeps the value');
    Qv::configure($w, -command => $cb);
    isa_ok(Qv::cget($w, '-command'), 'Qv::Callback', '-command');
    Qv::configure($w, -variable => \$x, -hashvariable => \%h, -listvariable => \@a);
    is(refaddr(Qv::cget($w, '-variable')), refaddr(\$x), '-variable refers to the variable');
    is(refaddr(Qv::cget($w, '-hashvariable')), refaddr(\%h), '-hashvariable');
    is(refaddr(Qv::cget($w, '-listvariable')), refaddr(\@a), '-listvariable');
    # option, bad value, message
    my @bad = (
        ['-integer', 'ten', "'ten' isn't numeric"],
        ['-relief', 'bumpy', 'bad relief type "bumpy": must be flat, groove, raised, ridge, solid, or sunken'],
        ['-justify', 'middle', 'bad justification "middle": must be left, right, or center'],
        ['-background', 'nosuchcolour', 'unknown color name "nosuchcolour"'],
        ['-window', '.nosuch', 'bad window path name ".nosuch"'],
        ['-percent', 'half', 'bad percentage "half"'],
        ['-integer', 2**31, 'integer "2147483648" is out of range'],
        ['-integer', -2**31 - 1, 'integer "-2147483649" is out of range'],
        ['-integer', 1e308, 'integer "1e+308" is out of range'],
        ['-integer', 'nan', 'integer "nan" is out of range'],
        ['-real', 'nan', "'nan' isn't numeric"], ['-real', '-NaN', "'-NaN' isn't numeric"],
        ['-real', 'half', "'half' isn't numeric"],
        ['-borderwidth', '4e9', 'screen distance "4e9" is out of range'],
        ['-borderwidth', 2**31, 'screen distance "2147483648" is out of range'],
        ['-borderwidth', '-1e308', 'screen distance "-1e308" is out of range'],
        ['-borderwidth', '1e300c', 'screen distance "1e300c" is out of range'],
        ['-millimetres', '1e308c', 'screen distance "1e308c" is out of range'],
    );
    for my $case (@bad) {
        my ($option, $value, $message) = @$case;
        my $before = Qv::cget($w, $option);
        eval { Qv::configure($w, $option, $value) };
        like($@, qr/^\Q$message\E/, "$option $value is refused");
        is(Qv::cget($w, $option), $before, "$option keeps its value");
    }
};

subtest 'descriptions' => sub {
    my $w = created();
    my @all = Qv::configure($w);
    my %by = map { $_->[0] => $_ } @all;
    is(scalar(grep { $_->[0] eq '-background' } @all), 1, 'one -background row fits the depth');
    is_deeply($by{'-bg'}, ['-bg', 'background'], 'a synonym is two items');
    is_deeply($by{'-integer'}, ['-integer', 'integer', 'Integer', 7, 7], 'a row is five items');
    is_deeply($by{'-string'}, ['-string', 'string', 'String', undef, undef], 'an empty default is undefined');
    is_deeply($by{'-foreground'}, ['-foreground', undef, undef, 'black', 'black'], 'no database name');
    is_deeply([map { $_->[0] } @all[0 .. 4]], ['-background', '-bd', '-bg', '-bitmap', '-borderwidth'],
              'in table order');
    is_deeply([Qv::configure($w, '-bg')], ['-background', 'background', 'Background', '#c0c0c0', '#c0c0c0'],
              'a synonym describes the row it stands for');
    is_deeply([Qv::configure($w, '-fg')], ['-foreground', undef, undef, 'black', 'black'],
              'a synonym of a row without database name resolves by option name');
};

subtest 'names by unique prefix' => sub {
    my $w = created();
    # name => the row it stands for, or the message of cget
    my @cases = (
        ['-backg', '-background'], ['background', '-background'], ['-bg', '-background'], ['bd', '-borderwidth'],
        ['-int', '-integer'], ['i', '-integer'], ['-justify', '-justify'],
        ['-bo', '-borderwidth'], ['-b', 'ambiguous option "-b"'], ['-c', 'ambiguous option "-c"'],
        ['-nosuch', 'unknown option "-nosuch"'], ['-', 'unknown option "-"'], ['', 'unknown option ""'],
        ['--integer', 'unknown option "--integer"'], ['-integerx', 'unknown option "-integerx"'],
    );
    for my $case (@cases) {
        my ($name, $want) = @$case;
        if ($want =~ /^-/) {
            is((Qv::configure($w, $name))[0], $want, "\"$name\" is $want");
            is(scalar Qv::cget($w, $name), scalar Qv::cget($w, $want), "\"$name\": cget");
        } else {
            fails_with(sub { Qv::cget($w, $name) }, $want, "cget \"$name\"");
            fails_with(sub { Qv::configure($w, $name, 1) }, "Bad option `$name'", "configure \"$name\"");
        }
    }
    fails_with(sub { Qv::configure($w, '%s%n', 1) }, "Bad option `%s%n'", 'a name is never a format');
    fails_with(sub { $w->create('-integer') }, 'value for "-integer" missing', 'a missing value');
    fails_with(sub { Qv::configure($w, -integer => 1, '-real') }, 'value for "-real" missing', 'a missing second value');
    is(Qv::cget($w, '-integer'), 1, 'the pair before it was applied');
};

subtest '-class' => sub {
    my ($w, $win) = probe();
    $w->create(-class => 'First');
    is(Qv::Probe::info($win)->{class}, 'First', '-class sets the class at creation');
    $w->create(-cl => 'Second');
    is(Qv::Probe::info($win)->{class}, 'Second', 'by prefix');
    fails_with(sub { $w->create(-c => 'Third') }, "Bad option `-c'", '"-c", ambiguous among the rows, is refused');
    is(Qv::Probe::info($win)->{class}, 'Second', '... and is not taken as -class');
    fails_with(sub { $w->create('-class') }, 'value for "-class" missing', 'a trailing -class without value');
    fails_with(sub { Qv::configure($w, -class => 'Fourth') }, "Bad option `-class'", 'not when applying arguments only');
    is(Qv::Probe::info($win)->{class}, 'Second', 'the class stays');
};

subtest 'database values and defaults' => sub {
    Qv::option($mainWidget, 'add', '*Probe.integer', '99');
    Qv::option($mainWidget, 'add', '*Probe.Relief', 'ridge');
    Qv::option($mainWidget, 'add', '*Probe.troughColor', '');
    Qv::option($mainWidget, 'add', '*Probe.noDefault', '11');
    my $w = created(-relief => 'flat');
    is(Qv::cget($w, '-integer'), 99, 'a database value beats the default');
    is(Qv::cget($w, '-relief'), 'flat', 'an argument beats the database');
    is(Qv::cget($w, '-troughcolor'), undef, 'an empty database text gives none for a row that allows it');
    is(Qv::cget($w, '-nodefault'), 11, 'a row without default still takes the database');
    Qv::option($mainWidget, 'clear');
    my $v = created();
    is(Qv::cget($v, '-relief'), 'raised', 'without the database, the default');
    is($v->fields->{no_default}, 0, 'and a row without default keeps its field');
    Qv::configure($v, -integer => 5);
    is(Qv::cget($v, '-relief'), 'raised', 'configure applies only its arguments');
    Qv::option($mainWidget, 'add', '*Probe.relief', 'bumpy');
    my ($bad, $badWin) = probe();
    fails_with(sub { $bad->create }, 'bad relief type "bumpy": must be flat, groove, raised, ridge, solid, or sunken',
               'a bad database value');
    my $path = Qv::Probe::info($badWin)->{path};
    is(context_line(), qq{(database entry for "relief" in widget "$path")}, 'names the database entry');
    Qv::option($mainWidget, 'clear');
    my ($d, $dWin) = probe(table => 'bad_default');
    fails_with(sub { $d->create }, 'bad relief type "bumpy": must be flat, groove, raised, ridge, solid, or sunken',
               'a bad default');
    $path = Qv::Probe::info($dWin)->{path};
    is(context_line(), qq{(default value for "relief" in widget "$path")}, 'names the default');
    is($d->fields->{integer}, 7, 'the rows before it were filled');
};

subtest 'an error keeps what was applied before it' => sub {
    my $w = created();
    fails_with(sub { Qv::configure($w, -integer => 1, -real => 2, -relief => 'bumpy', -string => 'later') },
               'bad relief type "bumpy": must be flat, groove, raised, ridge, solid, or sunken', 'the third pair fails');
    is(context_line(), '(processing "-relief" option)', 'with the option in the error information');
    is_deeply([map { scalar Qv::cget($w, $_) } qw(-integer -real -relief -string)], [1, 2, 'raised', undef],
              'the pairs before stay applied, the failing and later ones are not');
    fails_with(sub { Qv::configure($w, -bg => 'nosuchcolour') }, 'unknown color name "nosuchcolour"', 'a synonym fails');
    is(context_line(), '(processing "-background" option)', 'reported under the option it stands for');
};

subtest 'the rows named by the last call' => sub {
    my $w = created(-bg => 'red', -int => 3);
    is_deeply([sort $w->specified], ['-background', '-integer'], 'marked at creation, synonyms at their rows');
    Qv::configure($w, -relief => 'flat');
    is_deeply([$w->specified], ['-relief'], 'every call starts afresh');
};

subtest 'a conversion that configures another widget of the same table' => sub {
    my ($outer, $inner) = (created(), created());
    my $file = "$ENV{HOME}/two.xbm";
    open(my $fh, '>', $file) or die "$file: $!";
    print $fh "#define two_width 2\n#define two_height 2\nstatic char two_bits[] = { 0x01, 0x02 };\n";
    close $fh;
    {
        no warnings 'redefine';
        local *Qv::TranslateFileName = sub { Qv::configure($inner, -relief => 'flat'); return $_[0] };
        $outer->create(-integer => 4, -bitmap => "\@$file");
    }
    is(Qv::cget($inner, '-relief'), 'flat', 'the inner call ran');
    is(Qv::cget($outer, '-integer'), 4, 'the outer call still knows what it was given');
    is_deeply([sort $outer->specified], ['-bitmap', '-integer'], 'and marks its own rows at the end');
};

subtest 'the depth filter and the need bits' => sub {
    my $m = probe(mono => 1);
    $m->create;
    is(Qv::cget($m, '-background'), 'white', 'a depth-1 window takes the monochrome row');
    is(scalar(grep { $_->[0] eq '-background' } Qv::configure($m)), 1, 'and lists only that row');
    my $k = probe(kind => 0x100);
    $k->create;
    is_deeply([map { $_->[0] } Qv::configure($k)], ['-kindonly'], 'need bits select the rows that carry them');
    fails_with(sub { Qv::cget($k, '-integer') }, 'unknown option "-integer"', 'other rows are unknown');
    is($k->fields->{integer}, 0, 'and get no defaults');
    # one table, one name, looked up in turn under each filter: every
    # lookup answers for its own window
    my $c = created(-background => 'red');
    for (1 .. 3) {
        is(Qv::cget($m, '-background'), 'white', "monochrome row again ($_)");
        is(Qv::cget($c, '-background'), 'red', "colour row again ($_)");
        fails_with(sub { Qv::cget($k, '-integer') }, 'unknown option "-integer"', "still unknown by need bits ($_)");
        is(Qv::cget($c, '-integer'), 7, "known without them ($_)");
    }
};

subtest 'references are kept right and fields are freed' => sub {
    my $w = created();
    my $x = 1;
    Qv::configure($w, -background => 'red', -font => '12.Helv', -troughcolor => 'red', -variable => \$x);
    my $before = $w->fields;
    Qv::configure($w, -background => 'red', -font => '12.Helv', -troughcolor => 'red', -variable => \$x);
    my $after = $w->fields;
    is($after->{$_}, $before->{$_}, "$_ unchanged when the value is applied again")
        for qw(background_refs font_refs border_refs scalar_refs);
    Qv::configure($w, -activecursor => 'watch');
    my $f = $w->fields;
    ok($f->{active_cursor}, 'an active cursor');
    is($f->{window_cursor}, $f->{active_cursor}, 'is installed on the window');
    Qv::configure($w, -activecursor => undef);
    is($w->fields->{window_cursor}, 0, 'and none removes it');
    Qv::configure($w, -command => sub { 1 }, -data => [1], -hashvariable => {}, -object => '.', -bitmap => 'gray25',
                  -cursor => 'arrow', -string => 'text');
    $w->free;
    my $freed = $w->fields;
    is($freed->{$_}, 0, "$_ is none after free")
        for qw(background font border command data scalar hash object bitmap cursor);
    is($freed->{string}, undef, 'the string is freed');
    is($freed->{font_name}, undef, 'so is the continuation row');
};

subtest 'a bad table' => sub {
    my $w = probe(table => 'unknown_type');
    fails_with(sub { $w->create(-weird => 1) }, 'bad config table: unknown type 99', 'conversion of an unknown type');
    is(Qv::cget($w, '-weird'), '?? unknown type ??', 'printing one');
};

done_testing();
