# The generic window-system commands from Perl: update (all events, or idle
# callbacks only), qvwait on a variable and on a window, destroy of windows
# and subtrees, raise and lower among siblings, the bell, binding tags read
# and replaced, qv appname and scaling, and winfo's subcommands with their
# values and messages.
use strict;
use warnings;
no warnings 'portable'; # window ids are as wide as pointers
use Test::More;
use FindBin;
use lib "$FindBin::Bin/lib";
use QvTest qw(drain error_of frame_toplevel);
use Qv;
use Qv::Probe;

sub op { Qv::Probe::win_op(@_) }
use Scalar::Util qw(refaddr);
my %path_of; # widget referent => path
sub path { my ($v) = @_; ref $v ? $path_of{refaddr $v} // "$v" : $v }
sub texts { [ map { path($_) } @_ ] }

our $never = 0;
use constant { StructureNotifyMask => 1 << 17, VisibilityNotify => 15, DestroyNotify => 17, ConfigureNotify => 22 };

# Before any window exists the loop has nothing to wait for.
subtest 'qvwait with nothing to wait for' => sub {
    my $lone = Qv::Probe::new_widget(Qv::Probe::new_interp(), '.lone');
    local $SIG{ALRM} = sub { die "hung\n" };
    alarm 5;
    like(error_of(sub { Qv::qvwait($lone, 'variable', 'main::never') }),
         qr/^can't wait for variable "main::never":  would wait forever/, 'fails at once');
    alarm 0;
};

my @log;
Qv::Probe::log_to(\@log);
my $interp = Qv::Probe::new_interp();
my $main = Qv::Probe::main_window($interp, undef, 'cmds');
op($main, 'class', 'Cmds');
sub direct { [Qv::Probe::call_cmd($main, @_)] } # status and result text
my %win; # path => window
my %w;   # path => widget
sub make {
    my ($path, $class, @geometry) = @_;
    my $win = Qv::Probe::create($interp, $main, $path);
    op($win, 'class', $class) if $class;
    op($win, 'moveresize', @geometry) if @geometry;
    $win{$path} = $win;
    $w{$path} = Qv::Probe::ev_widget($interp, $win, 'Test::C');
    $path_of{refaddr $w{$path}} = $path;
    return $w{$path};
}
my $top = Qv::Probe::ev_widget($interp, $main, 'Test::C');
$path_of{refaddr $top} = '.';
make('.a', 'Frame', 10, 20, 40, 30);
make('.b', 'Frame', 60, 20, 40, 30);
make('.a.x', 'Label', 5, 6, 7, 8);
frame_toplevel($main, 100, 50, 300, 200);
op($_, 'map') for @win{'.a', '.b'};
drain();

subtest 'update and update idletasks' => sub {
    my $c = make('.c', 'Frame', 0, 0, 10, 10);
    op($win{'.c'}, 'exist');
    Qv::Probe::handler_add($win{'.c'}, StructureNotifyMask, 'c');
    my $idle = 0;
    Qv::DoWhenIdle($top, sub { $idle++ });
    @log = ();
    Qv::Probe::event($win{'.c'}, {type => ConfigureNotify}, 0);
    Qv::update($top, 'idletasks');
    is($idle, 1, 'update idletasks runs idle callbacks');
    is(scalar(grep { $_->{type} == ConfigureNotify } @log), 0, '... and no window events');
    Qv::DoWhenIdle($top, sub { $idle++ });
    Qv::update($top, '');
    is($idle, 2, 'an empty word is idletasks too');
    Qv::update($top);
    is(scalar(grep { $_->{type} == ConfigureNotify } @log), 1, 'update handles the pending window event');
    my $fired = 0;
    Qv::after($top, 0, sub { $fired++; Qv::DoWhenIdle($top, sub { $fired++ }) });
    select(undef, undef, undef, 0.01);
    Qv::update($top);
    is($fired, 2, 'update runs due timers and the idle callbacks they add');
    my @cases = (
        [['idlex'], 'bad option "idlex": must be idletasks'],
        [['x'], 'bad option "x": must be idletasks'],
        [['idletasks', 'more'], 'wrong # args: should be "update ?idletasks?"'],
    );
    for my $case (@cases) {
        my ($args, $message) = @$case;
        like(error_of(sub { Qv::update($top, @$args) }), qr/^\Q$message\E/, "update @$args");
    }
    Qv::Probe::handler_delete('c');
    Qv::destroy($c);
};

subtest 'qvwait' => sub {
    my $done = 0;
    Qv::after($top, 5, sub { $done = 7 });
    is(error_of(sub { Qv::qvwait($top, 'variable', \$done) }), undef, 'qvwait variable returns');
    is($done, 7, '... after the callback set it');
    my ($set, $v) = (0, 0);
    Qv::after($top, 5, sub { $set = 1 });
    Qv::after($top, 20, sub { $v = 1 });
    Qv::qvwait($top, 'va', \$v);
    is($set, 1, 'the loop runs other callbacks while it waits');
    my $gone = make('.gone', 'Frame');
    Qv::after($top, 5, sub { op($win{'.gone'}, 'destroy') });
    is(error_of(sub { Qv::qvwait($top, 'window', $gone) }), undef, 'qvwait window returns when it is destroyed');
    is_deeply(direct('winfo', 'exists', '.gone'), [0, 0], '... and the window is gone');
    my $seen = make('.seen', 'Frame');
    op($win{'.seen'}, 'exist');
    Qv::after($top, 5, sub { Qv::Probe::event($win{'.seen'}, {type => VisibilityNotify}, 0) });
    is(error_of(sub { Qv::qvwait($top, 'visibility', $seen) }), undef, 'qvwait visibility returns on the change');
    is(Qv::winfo($seen, 'exists'), 1, '... with the window still there');
    Qv::destroy($seen);
    my $hidden = make('.hidden', 'Frame');
    Qv::after($top, 5, sub { op($win{'.hidden'}, 'destroy') });
    like(error_of(sub { Qv::qvwait($top, 'visibility', '.hidden') }),
         qr/^window "\.hidden" was deleted before its visibility changed/, 'visibility: deleted first');
    my $still = make('.still', 'Frame');
    my $tick = 0;
    Qv::after($top, 5, sub { $tick = 1 });
    Qv::after($top, 10, sub { op($win{'.still'}, 'destroy') });
    Qv::qvwait($top, 'w', '.still');
    is($tick, 1, 'an earlier timer runs during a window wait');
    my @cases = (
        [['x', 'y'], 'bad option "x": must be variable, visibility, or window'],
        [['v', \$v], 'bad option "v": must be variable, visibility, or window'],
        [['wx', '.a'], 'bad option "wx": must be variable, visibility, or window'],
        [['window'], 'wrong # args: should be "qvwait variable|visibility|window name"'],
        [['window', '.nowhere'], 'bad window path name ".nowhere"'],
    );
    for my $case (@cases) {
        my ($args, $message) = @$case;
        like(error_of(sub { Qv::qvwait($top, @$args) }), qr/^\Q$message\E/, "qvwait @$args");
    }
};

subtest 'destroy' => sub {
    my $p = make('.p', 'Frame');
    make('.p.q', 'Frame');
    make('.p.q.r', 'Frame');
    make('.s', 'Frame');
    Qv::Probe::handler_add($win{'.p.q.r'}, StructureNotifyMask, 'r');
    @log = ();
    is(error_of(sub { Qv::destroy('Qv', '.nowhere', $p, '.nowhere.either', '.s') }), undef,
       'unknown names are passed over');
    is_deeply([map { direct('winfo', 'exists', $_)->[1] } qw(.p .p.q .p.q.r .s)], [0, 0, 0, 0],
              'the subtree and the later name are destroyed');
    is(scalar(grep { $_->{type} == DestroyNotify } @log), 1, 'the grandchild heard its DestroyNotify');
    my @r = Qv::destroy(make('.tmp', 'Frame'), '.nowhere');
    is_deeply(\@r, [], 'the result is empty');
    is_deeply(direct('winfo', 'exists', '.tmp'), [0, 0], 'a widget given first is destroyed too');
    my $other = Qv::Probe::new_interp();
    my $main2 = Qv::Probe::main_window($other, undef, 'other');
    Qv::Probe::create($other, $main2, '.z');
    my $top2 = Qv::Probe::ev_widget($other, $main2, 'Test::C');
    Qv::destroy($top2, '.z');
    is(Qv::MainWindow::Count('x'), 1, 'destroying the main window ends the application and the list');
    my $third = Qv::Probe::new_interp();
    my $main3 = Qv::Probe::main_window($third, undef, 'third');
    my $top3 = Qv::Probe::ev_widget($third, $main3, 'Test::C');
    my @d = map { Qv::Probe::ev_widget($third, Qv::Probe::create($third, $main3, $_), 'Test::C') } '.d1', '.d2';
    my $heard = 0;
    Qv::bind($d[0], '<Destroy>', sub { $heard++; Qv::destroy($top3) });
    is(error_of(sub { Qv::destroy($d[0], '.d2') }), undef, 'a handler that destroys the main window ends the list');
    is($heard, 1, '... the handler ran');
    is(Qv::MainWindow::Count('x'), 1, '... and the application is gone');
};

subtest 'raise and lower' => sub {
    my @kids = map { make(".k$_", 'Frame') } 1 .. 3;
    my $order = sub { join ' ', grep { /^\.k/ } map { path($_) } Qv::winfo($top, 'children') };
    is($order->(), '.k1 .k2 .k3', 'children in creation order');
    Qv::raise($kids[0]);
    is($order->(), '.k2 .k3 .k1', 'raise: above all siblings');
    Qv::lower($kids[0]);
    is($order->(), '.k1 .k2 .k3', 'lower: below all siblings');
    Qv::raise($kids[0], $kids[1]);
    is($order->(), '.k2 .k1 .k3', 'raise above one sibling');
    Qv::lower($kids[2], '.k1');
    is($order->(), '.k2 .k3 .k1', 'lower below one sibling');
    my @cases = (
        [sub { Qv::raise($kids[0], '.') }, 'can\'t raise ".k1" above "."'],
        [sub { Qv::lower($kids[0], '.') }, 'can\'t lower ".k1" below "."'],
        [sub { Qv::raise($kids[0], '.k2', '.k3') }, 'wrong # args: should be "raise window ?aboveThis?"'],
        [sub { Qv::lower($kids[0], '.k2', '.k3') }, 'wrong # args: should be "lower window ?belowThis?"'],
        [sub { Qv::raise($kids[0], '.none') }, 'bad window path name ".none"'],
    );
    like(error_of($_->[0]), qr/^\Q$_->[1]\E/, $_->[1]) for @cases;
    Qv::destroy($_) for @kids;
};

subtest 'bell' => sub {
    my ($before) = Qv::Probe::pm_beeps();
    Qv::bell($w{'.a'});
    my ($after, $freq, $ms) = Qv::Probe::pm_beeps();
    is($after, $before + 1, 'one beep');
    is_deeply([$freq, $ms], [770, 300], 'the system tone');
    like(error_of(sub { Qv::bell($top, 'more') }),
         qr/^wrong # args: should be "bell \?-displayof window\?"/, 'too many words');
};

subtest 'bindtags' => sub {
    my $x = $w{'.a.x'};
    is_deeply(texts(Qv::bindtags($x)), ['Label', '.a.x', '.', 'all'], 'default: class, path, toplevel, all');
    is_deeply(texts(Qv::bindtags($top)), ['Cmds', '.', 'all'], 'a toplevel is not listed twice');
    Qv::bindtags($x, ['mine', '.later', 'all']);
    is_deeply(texts(Qv::bindtags($x)), ['mine', '.later', 'all'], 'explicit tags as set');
    my $text = 'one two';
    Qv::bindtags($x, $text);
    is_deeply(texts(Qv::bindtags($x)), ['one', 'two'], 'a list text is split');
    is(ref(\$text), 'SCALAR', "... and the caller's variable keeps its text");
    is($text, 'one two', '... unchanged');
    Qv::bindtags($x, '');
    is_deeply(texts(Qv::bindtags($x)), ['Label', '.a.x', '.', 'all'], 'an empty value restores the default');
    like(error_of(sub { Qv::bindtags($x, 'a', 'b') }), qr/^wrong # args: should be "bindtags window \?tags\?"/,
         'too many words');
};

subtest 'bindtags naming a window made later' => sub {
    my $x = $w{'.a.x'};
    my @fired;
    op($win{'.a.x'}, 'exist');
    Qv::bindtags($x, ['.future', 'all']);
    make('.future', 'Frame');
    Qv::bind($w{'.future'}, '<<Probe>>', sub { push @fired, 'future' });
    Qv::bind($x, '<<Probe>>', sub { push @fired, 'own' });
    Qv::event($x, 'generate', '<<Probe>>');
    drain();
    is_deeply(\@fired, ['future'], 'the tag runs the bindings of the window of that name only');
    Qv::bindtags($x, '');
    Qv::destroy($w{'.future'});
};

subtest 'qv appname and scaling' => sub {
    is(Qv::qv($top, 'appname'), 'cmds', 'the application name');
    is(Qv::qv($top, 'app', 'renamed'), 'renamed', 'renaming returns the new name');
    is(Qv::qv($top, 'appname'), 'renamed', '... which stays');
    # the emulated screen: 1024 pixels, 361 mm wide
    is_deeply([Qv::winfo($top, 'screenwidth'), Qv::winfo($top, 'screenmmwidth')], [1024, 361], 'the screen');
    my $scaling = Qv::qv($top, 'scaling');
    cmp_ok(abs($scaling - 1.000677), '<', 1e-6, 'pixels per point');
    Qv::qv($top, 'scaling', 2.0);
    cmp_ok(abs(Qv::qv($top, 'scaling', '-displayof', '.a') - 2.0), '<', 0.01, 'a factor set reads back');
    is(Qv::winfo($top, 'screenmmwidth'), 181, 'as millimetres of the screen');
    Qv::qv($top, 'scaling', 1e9);
    is(Qv::winfo($top, 'screenmmheight'), 1, 'at least one millimetre');
    for my $factor (1e-308, 0, -1, 'inf', '-inf') {
        Qv::qv($top, 'scaling', $factor);
        my $mm = Qv::winfo($top, 'screenmmwidth');
        ok($mm == 1 || $mm == 2**31 - 1, "a factor of $factor keeps the size within range ($mm)");
    }
    Qv::qv($top, 'scaling', $scaling);
    my @cases = (
        [[], 'wrong # args: should be "qv option ?arg?"'],
        [['bogus'], 'bad option "bogus": must be appname, or scaling'],
        [['appname', 'a', 'b'], 'wrong # args: should be "qv appname ?newName?"'],
        [['scaling', 1, 2], 'wrong # args: should be "qv scaling ?-displayof window? ?factor?"'],
        [['scaling', '-displayof'], 'value for "-displayof" missing'],
        [['scaling', 'big'], "'big' isn't numeric"],
        [['scaling', 'nan'], "'nan' isn't numeric"],
    );
    for my $case (@cases) {
        my ($args, $message) = @$case;
        like(error_of(sub { Qv::qv($top, @$args) }), qr/^\Q$message\E/, "qv @$args");
    }
};

subtest 'winfo of one window' => sub {
    my $a = $w{'.a'};
    my ($sw, $sh) = Qv::Probe::pm_screen();
    my $d = Qv::Probe::display_info($main);
    my @cases = (
        # [option, widget, expected]
        ['width', $a, 40], ['height', $a, 30], ['x', $a, 10], ['y', $a, 20],
        ['geometry', $a, '40x30+10+20'], ['class', $a, 'Frame'], ['name', $w{'.a.x'}, 'x'],
        ['ismapped', $a, 1], ['ismapped', $w{'.a.x'}, 0], ['viewable', $a, 1], ['viewable', $w{'.a.x'}, 0],
        ['depth', $a, 24], ['cells', $a, 256], ['screencells', $a, 256], ['screendepth', $a, 24],
        ['visual', $a, 'truecolor'], ['screenvisual', $a, 'truecolor'],
        ['screenwidth', $a, $sw], ['screenheight', $a, $sh], ['vrootwidth', $a, $sw], ['vrootheight', $a, $sh],
        ['vrootx', $a, 0], ['vrooty', $a, 0], ['screenmmwidth', $a, $d->{mwidth}],
        ['screen', $a, "$d->{name}.0"], ['manager', $a, ''], ['server', $a, 'OS/2 4.5'],
        ['rootx', $w{'.a.x'}, 100 + 10 + 5], ['rooty', $w{'.a.x'}, 50 + 20 + 6],
        ['reqwidth', $a, 1], ['reqheight', $a, 1], ['colormapfull', $a, 0],
        ['parent', $w{'.a.x'}, '.a'], ['parent', $top, undef], ['toplevel', $w{'.a.x'}, '.'],
    );
    for my $case (@cases) {
        my ($option, $widget, $expected) = @$case;
        my $got = Qv::winfo($widget, $option);
        $got = path($got);
        is($got, $expected, "winfo $option " . $widget);
    }
    is_deeply(texts(Qv::winfo($a, 'children')), ['.a.x'], 'children');
    is(ref(Qv::winfo($w{'.a.x'}, 'parent')), 'Test::C', 'parent is the widget value itself');
    like(Qv::winfo($a, 'visualid'), qr/^0x[0-9a-f]+$/, 'visualid in hex');
    my $id = Qv::winfo($a, 'id');
    like($id, qr/^0x[0-9a-f]+$/, 'id in hex');
    isnt(hex $id, 0, '... of a platform window made for it');
    my @xy = Qv::winfo($a, 'pointerxy');
    is(scalar(@xy), 2, 'pointerxy: two numbers');
    is_deeply([Qv::winfo($a, 'pointerx'), Qv::winfo($a, 'pointery')], \@xy, 'pointerx and pointery agree');
};

subtest 'winfo with words of its own' => sub {
    my $a = $w{'.a'};
    my $atom = Qv::winfo($a, 'atom', '-displayof', 'QV_COMMANDS_TEST');
    like($atom, qr/^\d+$/, 'atom: a number');
    is_deeply(direct('winfo', 'atom', 'QV_COMMANDS_TEST'), [0, $atom], 'the same atom without -displayof');
    is(Qv::winfo($a, 'atomname', '-displayof', $atom), 'QV_COMMANDS_TEST', 'atomname reads it back');
    is(Qv::winfo($a, 'exists'), 1, 'exists');
    is_deeply(direct('winfo', 'exists', '.nothing'), [0, 0], 'exists of an unknown name: 0, no error');
    is(Qv::winfo($a, 'pixels', '10'), 10, 'pixels');
    is(Qv::winfo($a, 'pixels', '1i'), 72, 'pixels of an inch');
    cmp_ok(abs(Qv::winfo($a, 'fpixels', '1i') - 72.04875), '<', 1e-5, 'fpixels of an inch');
    my @white = Qv::winfo($a, 'rgb', 'white');
    is(scalar(@white), 3, 'rgb of white: three numbers');
    cmp_ok($white[0], '>=', 0xff00, '... at full intensity');
    is_deeply(\@white, [($white[0]) x 3], '... all equal');
    is_deeply([Qv::winfo($a, 'rgb', 'red')], [$white[0], 0, 0], 'rgb of red');
    my @visuals = Qv::winfo($a, 'visualsavailable');
    ok(scalar(grep { $_ eq 'truecolor 24' } @visuals), 'visualsavailable lists truecolor 24');
    my @ids = Qv::winfo($a, 'visualsavailable', 'includeids');
    like($ids[0], qr/^\w+ \d+ 0x[0-9a-f]+$/, '... with ids when asked');
    is_deeply([Qv::winfo($a, 'interps', '-displayof')], ['renamed'], 'interps: the application names');
    my $containing = sub {
        my $found = Qv::winfo($a, 'containing', '-displayof', @_);
        defined $found ? path($found) : '';
    };
    is($containing->(100 + 10 + 5 + 10, 50 + 20 + 6 + 10), '.a', 'containing: the mapped window at the point');
    is($containing->(100 + 10 + 5 + 1, 50 + 20 + 6 + 1), '.a', '... an unmapped child does not count');
    is($containing->(100 + 70, 50 + 25), '.b', '... a sibling');
    is($containing->(100 + 1, 50 + 1), '.', '... the main window itself');
    is($containing->(0, 0), '', '... nothing outside');
    my $id = Qv::winfo($a, 'id');
    is(path(Qv::winfo($a, 'pathname', '-displayof', $id)), '.a', 'pathname of the id');
    is(path(Qv::winfo($a, 'pathname', '-displayof', hex $id)), '.a', '... in decimal too');
};

subtest 'winfo messages' => sub {
    my @cases = (
        [[], 'wrong # args: should be "winfo option ?arg?"'],
        [['width'], 'wrong # args: should be "winfo width window"'],
        [['width', '.a', '.b'], 'wrong # args: should be "winfo width window"'],
        [['bogus', '.a'], 'bad option "bogus": must be cells, children, class, colormapfull, depth, geometry'],
        [['s', '.a'], 'ambiguous option "s": must be cells'],
        [['width', '.none'], 'bad window path name ".none"'],
        [['atom'], 'wrong # args: should be "winfo atom ?-displayof window? name"'],
        [['atom', '-displayof'], 'value for "-displayof" missing'],
        [['atom', '-displayof', '.none', 'A'], 'bad window path name ".none"'],
        [['atomname', 999999], 'no atom exists with id "999999"'],
        [['atomname', 'x', 'y'], 'wrong # args: should be "winfo atomname ?-displayof window? id"'],
        [['containing', 1], 'wrong # args: should be "winfo containing ?-displayof window? rootX rootY"'],
        [['interps', 'x'], 'wrong # args: should be "winfo interps ?-displayof window?"'],
        [['pathname', 0x7ffff], 'window id "524287" doesn\'t exist in this application'],
        [['pathname', 'zz'], "'zz' isn't numeric"],
        [['exists'], 'wrong # args: should be "winfo exists window"'],
        [['pixels', '.a'], 'wrong # args: should be "winfo pixels window number"'],
        [['fpixels', '.a'], 'wrong # args: should be "winfo fpixels window number"'],
        [['rgb', '.a'], 'wrong # args: should be "winfo rgb window colorName"'],
        [['rgb', '.a', 'nocolour'], 'unknown color name "nocolour"'],
        [['visualsavailable'], 'wrong # args: should be "winfo visualsavailable window ?includeids?"'],
    );
    for my $case (@cases) {
        my ($args, $message) = @$case;
        my ($status, $text) = @{ direct('winfo', @$args) };
        is($status, 1, "winfo @$args fails");
        like($text, qr/^\Q$message\E/, "... with its message");
    }
    like(error_of(sub { Qv::winfo($w{'.a'}, 'width', 'extra') }), qr/^wrong # args: should be "winfo width window"/,
         'from Perl the failure is a die with the message');
    my ($status, $text) = @{ direct('winfo', 'bogus', '.a') };
    my $names = () = $text =~ /, /g;
    is($names + 1, 49, 'the bad-option message names all 49 options');
};

subtest 'the command left behind by a dead application' => sub {
    is_deeply(direct('deadapp', 'anything'),
              [1, 'can\'t invoke "deadapp" command:  application has been destroyed'], 'fails naming the command');
};

done_testing();
