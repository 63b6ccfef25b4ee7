# The wm command: every subcommand's setting read back, every message, the
# prefixes, and what reaches the PM frame as the driver sees it (title and
# task-list title, size and position, track limits, frame flags, states,
# the close request reaching a protocol handler); the window manager's
# window methods.
#
# The substitute's system values: a 1024 x 768 screen, 4-pixel sizing
# borders, a 20-pixel title bar (so a sizable frame is 8 wider and 28
# taller than its client).
use strict;
use warnings;
use utf8;
use Encode qw(encode_utf8);
use Test::More;
use Qv;
use Qv::Probe;
use FindBin;
use lib "$FindBin::Bin/lib";
use QvTest qw(error_of fails_with);

my $DONT_WAIT = Qv::DONT_WAIT();
sub drain { 1 while Qv::DoOneEvent($DONT_WAIT) || Qv::Probe::pm_pending() }
sub win_of { Qv::Probe::widget_window($_[0]) }
sub frame_of { Qv::Probe::pm_frame(win_of($_[0])) }
sub wm_of { Qv::Probe::wm_info(win_of($_[0])) }
sub act { my ($widget, @action) = @_; Qv::Probe::pm_frame_action(win_of($widget), @action); drain() }
sub wm { my @r = Qv::wm(@_); wantarray ? @r : join ' ', @r }

use constant { SW => 1024, SH => 768, DW => 8, DH => 28, MAPPED => 1 };

my $main = Qv::MainWindow->new(-width => 120, -height => 80);
drain();

subtest 'settings read back' => sub {
    my $top = $main->Create('toplevel', '.rt');
    drain();
    my @cases = (
        # subcommand, words to set, the query's answer
        [aspect => [1, 2, 3, 4], '1 2 3 4'],
        [aspect => ['', '', '', ''], ''],
        [client => ['host.example'], 'host.example'],
        [client => [''], ''],
        [command => ['prog -x 1'], 'prog -x 1'],
        [focusmodel => ['act'], 'active'],
        [focusmodel => ['p'], 'passive'],
        [grid => [10, 5, 8, 12], '10 5 8 12'],
        [grid => ['', '', '', ''], ''],
        [group => ['.'], '.'],
        [group => [''], ''],
        [iconbitmap => ['gray50'], 'gray50'],
        [iconbitmap => [''], ''],
        [iconmask => ['question'], 'question'],
        [iconname => ['an icon'], 'an icon'],
        [iconposition => [5, 6], '5 6'],
        [iconposition => ['', ''], ''],
        [maxsize => [400, 300], '400 300'],
        [minsize => [20, 10], '20 10'],
        [overrideredirect => [1], 1],
        [overrideredirect => [0], 0],
        [positionfrom => ['u'], 'user'],
        [positionfrom => ['program'], 'program'],
        [positionfrom => [''], ''],
        [sizefrom => ['user'], 'user'],
        [sizefrom => ['p'], 'program'],
        [resizable => [0, 1], '0 1'],
        [resizable => [1, 1], '1 1'],
        [saveunder => ['yes'], 1],
        [title => ['A title'], 'A title'],
        [transient => ['.'], '.'],
        [transient => [''], ''],
    );
    for my $case (@cases) {
        my ($sub, $words, $want) = @$case;
        is(error_of(sub { Qv::wm($top, $sub, @$words) }), undef, "$sub @$words: accepted");
        is(wm($top, $sub), $want, "... $sub answers '$want'");
    }
    is_deeply([map { scalar wm($top, $_) } qw(res tran s)], ['1 1', '', 1],
              'prefixes: res is resizable, tran transient, s saveunder');
    my $rec = wm_of($top);
    is_deeply([@$rec{qw(minWidth minHeight maxWidth maxHeight)}], [20, 10, 400, 300], 'the sizes are in the record');
    Qv::wm($top, 'command', undef);
    is(wm($top, 'command'), '', 'an undefined command clears it');
    is(wm($main, 'tracing'), 'off', 'tracing: off at first');
    Qv::wm($main, 'tracing', 'on');
    is(wm($main, 'tra'), 'on', '... and on once set');
    Qv::wm($main, 'tracing', 0);
    Qv::destroy($top);
    drain();
};

subtest 'messages' => sub {
    my $top = $main->Create('toplevel', '.msg');
    my $child = $top->Create('frame', '.msg.child');
    drain();
    my $usage = 'wrong # arguments: must be "wm';
    my @cases = (
        [['bogus'], 'unknown or ambiguous option "bogus": must be aspect, client, command, deiconify, focusmodel, '
            . 'frame, geometry, grid, group, iconbitmap, iconify, iconmask, iconname, iconposition, iconwindow, '
            . 'maxsize, minsize, overrideredirect, positionfrom, protocol, resizable, sizefrom, state, title, '
            . 'tracing, transient, or withdraw'],
        [['co'], qr/^unknown or ambiguous option "co"/],
        [['f'], qr/^unknown or ambiguous option "f"/],
        [['gr'], qr/^unknown or ambiguous option "gr"/],
        [['icon'], qr/^unknown or ambiguous option "icon"/],
        [['c'], 'capture option not supported'],
        [['aspect', 1, 2], "$usage aspect window ?minNumer minDenom maxNumer maxDenom?\""],
        [['aspect', 1, 0, 1, 1], 'aspect number can\'t be <= 0'],
        [['cl', 1, 2], "$usage client window ?name?\""],
        [['colormapwindows', 1, 2], "$usage colormapwindows window ?windowList?\""],
        [['command', 1, 2], "$usage command window ?value?\""],
        [['deiconify', 1], "$usage deiconify window\""],
        [['focusmodel', 'lazy'], 'bad argument "lazy": must be active or passive'],
        [['focusmodel', 1, 2], "$usage focusmodel window ?active|passive?\""],
        [['frame', 1], "$usage frame window\""],
        [['geometry', '=abc'], 'bad geometry specifier "=abc"'],
        [['geometry', '10x'], 'bad geometry specifier "10x"'],
        [['geometry', 1, 2], "$usage geometry window ?newGeometry?\""],
        [['grid', -1, 0, 1, 1], 'baseWidth can\'t be < 0'],
        [['grid', 0, -1, 1, 1], 'baseHeight can\'t be < 0'],
        [['grid', 0, 0, -1, 1], 'widthInc can\'t be < 0'],
        [['grid', 0, 0, 1, -1], 'heightInc can\'t be < 0'],
        [['grid', 0, 0, 0, 1], 'widthInc can\'t be 0'],
        [['grid', 0, 0, 1, 0], 'heightInc can\'t be 0'],
        [['grid', 1], "$usage grid window ?baseWidth baseHeight widthInc heightInc?\""],
        [['group', '.nowhere'], qr/^bad window path name "\.nowhere"/],
        [['group', 1, 2], "$usage group window ?pathName?\""],
        [['iconbitmap', 'no-such-bitmap'], qr/no-such-bitmap/],
        [['iconbitmap', 1, 2], "$usage iconbitmap window ?bitmap?\""],
        [['iconify', 1], "$usage iconify window\""],
        [['iconmask', 1, 2], "$usage iconmask window ?bitmap?\""],
        [['iconname', 1, 2], "$usage iconname window ?newName?\""],
        [['iconposition', 1], "$usage iconposition window ?x y?\""],
        [['iconposition', 'a', 1], qr/'a' isn't numeric/],
        [['iconwindow', 1, 2], "$usage iconwindow window ?pathName?\""],
        [['iconwindow', '.msg.child'], 'can\'t use .msg.child as icon window: not at top level'],
        [['maxsize', 1], "$usage maxsize window ?width height?\""],
        [['minsize', 1], "$usage minsize window ?width height?\""],
        [['overrideredirect', 1, 2], "$usage overrideredirect window ?boolean?\""],
        [['positionfrom', 'nobody'], 'bad argument "nobody": must be program or user'],
        [['positionfrom', 1, 2], "$usage positionfrom window ?user/program?\""],
        [['protocol', 1, 2, 3], "$usage protocol window ?name? ?command?\""],
        [['r'], 'Window ".msg" is already a toplevel'],
        [['re'], 'Window ".msg" is already a toplevel'],
        [['resizable', 1], "$usage resizable window ?width height?\""],
        [['saveunder', 1, 2], "$usage saveunder window ?boolean?\""],
        [['sizefrom', 'x'], 'bad argument "x": must be program or user'],
        [['sizefrom', 1, 2], "$usage sizefrom window ?user|program?\""],
        [['state', 1], "$usage state window\""],
        [['title', 1, 2], "$usage title window ?newTitle?\""],
        [['transient', 1, 2], "$usage transient window ?master?\""],
        [['withdraw', 1], "$usage withdraw window\""],
    );
    for my $case (@cases) {
        my ($words, $want) = @$case;
        fails_with(sub { Qv::wm($top, @$words) }, $want, "wm @$words");
    }
    fails_with(sub { Qv::wm($main, 'tracing', 1, 2) }, "$usage tracing ?boolean?\"", 'wm tracing with two words');
    fails_with(sub { Qv::wm($top) }, 'wrong # args: should be "wm option window ?arg ...?"',
               'wm with a window and no subcommand: the words are counted first');
    is(Qv::wm($main, 'tracing'), 'off', 'wm tracing alone still needs no window');
    is_deeply([scalar wm($top, 'aspect'), wm_of($top)->{sizeHintsFlags} & 0x80], ['', 0],
              'a refused setting leaves the record as it was');
    for my $sub (qw(aspect client colormapwindows command deiconify focusmodel frame geometry grid group iconbitmap
                    iconify iconmask iconname iconposition iconwindow maxsize minsize overrideredirect positionfrom
                    protocol resizable saveunder sizefrom state title transient withdraw capture)) {
        fails_with(sub { Qv::wm($child, $sub) }, 'window ".msg.child" isn\'t a top-level window',
                   "$sub on a child");
    }
    Qv::Probe::win_op(win_of($child), 'exist');
    fails_with(sub { Qv::wm($child, 'release') }, 'can\'t release ".msg.child": its window exists already',
               'release of a child whose window exists is an error, not the end of the program');
    Qv::destroy($top);
    drain();
};

subtest 'the title reaches the frame and the task list' => sub {
    my $top = $main->Create('toplevel', '.titled');
    drain();
    my $long = join '', map { chr(ord('a') + $_ % 26) } 0 .. 99;
    Qv::wm($top, 'title', $long);
    is(frame_of($top)->{text}, $long, 'the frame shows all 100 characters');
    is(frame_of($top)->{task_title}, substr($long, 0, 63), 'the task list the first 63');
    my $wide = ('é' x 40);  # two bytes each: the 63rd byte would split the 32nd character
    Qv::wm($top, 'title', $wide);
    is(frame_of($top)->{task_title}, encode_utf8('é' x 31), 'a cut never splits a character');
    is(wm($top, 'title'), encode_utf8($wide), 'the query answers the whole title');

    my $late = $main->Create('toplevel', '.late');
    Qv::wm($late, 'title', $long);
    drain();
    is_deeply([@{ frame_of($late) }{qw(text task_title)}], [$long, substr($long, 0, 63)],
              'a title set before the first map: the same');
    Qv::wm($late, 'title', $wide);
    Qv::destroy($late);
    my $fresh = $main->Create('toplevel', '.fresh');
    Qv::wm($fresh, 'title', $wide);
    drain();
    is(frame_of($fresh)->{task_title}, encode_utf8('é' x 31), '... also cut at a character boundary');
    is(wm($fresh, 'ti'), encode_utf8($wide), 'ti is title');
    Qv::destroy($_) for $top, $fresh;
    drain();
};

subtest 'geometry both ways' => sub {
    my $top = $main->Create('toplevel', '.geo', -width => 50, -height => 40);
    drain();
    Qv::wm($top, 'geometry', '200x100-0-0');
    drain();
    my $f = frame_of($top);
    is_deeply([@$f{qw(cx cy)}], [200 + DW, 100 + DH], 'the frame takes the size plus decorations');
    is_deeply([$f->{x} + $f->{cx}, $f->{y}], [SW, 0], 'its right and bottom edges at the screen\'s');
    is(wm($top, 'geometry'), '200x100-0-0', 'the query answers what was set');
    Qv::wm($top, 'geometry', '=150x90+10+20');
    drain();
    is_deeply([@{ frame_of($top) }{qw(x y cx cy)}], [10, SH - 20 - 90 - DH, 150 + DW, 90 + DH],
              '=WxH+X+Y: the frame\'s outer top-left corner at X, Y');
    is(wm($top, 'geometry'), '150x90+10+20', '... and read back');
    Qv::wm($top, 'geometry', '+30+40');
    drain();
    is(wm($top, 'ge'), '150x90+30+40', 'a position alone keeps the size');
    is(wm($top, 'positionfrom'), 'user', 'a position given makes it the user\'s');
    act($top, 'resize', 300 + DW, 120 + DH);
    is(wm($top, 'geometry'), '300x120+30+40', 'a resize by the user reads back');
    Qv::wm($top, 'geometry', '');
    drain();
    is_deeply([@{ frame_of($top) }{qw(cx cy)}], [50 + DW, 40 + DH], 'an empty geometry: back to the requested size');

    Qv::wm($top, 'grid', 4, 2, 10, 20);
    Qv::wm($top, 'geometry', '6x3');
    drain();
    is_deeply([@{ frame_of($top) }{qw(cx cy)}], [50 + 2 * 10 + DW, 40 + 1 * 20 + DH],
              'gridded: the size counts increments above the base');
    is(wm($top, 'geometry') =~ s/[-+].*//r, '6x3', '... and reads back in grid units');
    Qv::wm($top, 'grid', '', '', '', '');
    drain();
    is_deeply([@{ wm_of($top) }{qw(widthInc heightInc width height)}], [1, 1, 70, 60],
              'ungridded: the requested size is in pixels again');
    Qv::destroy($top);
    drain();
};

subtest 'sizes and resizability limit the frame' => sub {
    my $top = $main->Create('toplevel', '.lim', -width => 100, -height => 60);
    drain();
    my $w = win_of($top);
    Qv::wm($top, 'minsize', 80, 50);
    Qv::wm($top, 'maxsize', 300, 200);
    is_deeply([Qv::Probe::pm_track_limits($w)], [80 + DW, 50 + DH, 300 + DW, 200 + DH],
              'minsize and maxsize: the track limits');
    act($top, 'resize', 1000, 10);
    is_deeply([Qv::winfo($top, 'width'), Qv::winfo($top, 'height')], [300, 50], 'the user\'s resize stops there');
    Qv::wm($top, 'resizable', 0, 0);
    is_deeply([Qv::Probe::pm_track_limits($w)], [300 + DW, 50 + DH, 300 + DW, 50 + DH],
              'not resizable: only the current size');
    act($top, 'resize', 200, 200);
    is_deeply([Qv::winfo($top, 'width'), Qv::winfo($top, 'height')], [300, 50], '... which the frame keeps');
    Qv::destroy($top);
    drain();
};

subtest 'states: iconify, deiconify, withdraw' => sub {
    my $top = $main->Create('toplevel', '.st');
    drain();
    my @seen;
    Qv::bind($top, "<$_>", [sub { push @seen, $_[1] }, $_]) for qw(Map Unmap);
    is(wm($top, 'state'), 'normal', 'a mapped toplevel is normal');
    Qv::wm($top, 'iconify');
    drain();
    is_deeply(\@seen, ['Unmap'], 'iconify: the toplevel is unmapped');
    ok(frame_of($top)->{minimized}, '... its frame minimised');
    is(wm($top, 'state'), 'iconic', '... and the state iconic');
    @seen = ();
    Qv::wm($top, 'deiconify');
    drain();
    is_deeply(\@seen, ['Map'], 'deiconify: mapped again');
    is_deeply([@{ frame_of($top) }{qw(minimized visible)}, wm($top, 'state')], [0, 1, 'normal'], '... and shown');
    @seen = ();
    Qv::wm($top, 'withdraw');
    drain();
    is_deeply([@{ frame_of($top) }{qw(visible task_visibility)}], [0, 1], 'withdraw: frame and task entry hidden');
    is(wm($top, 'state'), 'withdrawn', '... the state withdrawn');
    Qv::wm($top, 'deiconify');
    drain();
    is_deeply([frame_of($top)->{visible}, wm($top, 'state')], [1, 'normal'], 'deiconify brings it back');
    Qv::bind($top, "<$_>", '') for qw(Map Unmap);
    # a place still to be given to the frame: deiconify moves the minimised
    # frame there before restoring it, and that move is no minimising
    Qv::wm($top, 'geometry', '+5+6');
    Qv::wm($top, 'iconify');
    Qv::wm($top, 'deiconify');
    is(wm($top, 'state'), 'normal', 'a pending geometry: deiconify still gives the normal state');
    drain();
    is_deeply([wm($top, 'state'), frame_of($top)->{minimized}, Qv::winfo($top, 'rootx') > 0],
              ['normal', 0, 1], '... restored, at the place asked for');
    is(wm($top, 'geometry'), '200x200+5+6', '... which the geometry reports');

    my $never = $main->Create('toplevel', '.never');
    Qv::wm($never, 'withdraw');
    drain();
    ok(!defined frame_of($never) || !frame_of($never)->{visible}, 'withdrawn before the first map: never shown');
    is(wm($never, 'state'), 'withdrawn', '... and withdrawn');
    Qv::wm($never, 'iconify');
    Qv::wm($never, 'deiconify');
    drain();
    is_deeply([frame_of($never)->{visible}, wm($never, 'state')], [1, 'normal'], 'deiconified: shown at last');
    Qv::destroy($_) for $top, $never;
    drain();
};

subtest 'transient and override-redirect decide the frame at the first map' => sub {
    my ($tr, $ov) = map { $main->Create('toplevel', ".$_") } qw(tr ov);
    Qv::wm($tr, 'transient', $main);
    Qv::wm($ov, 'overrideredirect', 1);
    drain();
    is(wm_of($tr)->{frameFlags}, 0x1a03, 'a transient: title bar and thin border, no sizing');
    is_deeply([@{ frame_of($ov) }{qw(titlebar sysmenu minmax)}], [0, 0, 0], 'override-redirect: no decorations');
    fails_with(sub { Qv::wm($tr, 'iconify') }, 'can\'t iconify ".tr": it is a transient', 'a transient');
    fails_with(sub { Qv::wm($ov, 'iconify') }, 'can\'t iconify ".ov": override-redirect flag is set',
               'an override-redirect toplevel');
    Qv::destroy($_) for $tr, $ov;
    drain();
};

subtest 'icon windows' => sub {
    my ($top, $icon, $other) = map { $main->Create('toplevel', ".$_") } qw(owner icon other);
    Qv::wm($_, 'withdraw') for $icon, $other;
    drain();
    Qv::wm($top, 'iconwindow', $icon);
    is(wm($top, 'iconwindow'), '.icon', 'the icon window is named');
    is(wm($icon, 'state'), 'icon', 'and is in state icon');
    for my $case (['deiconify', 'can\'t deiconify .icon: it is an icon for .owner'],
                  ['iconify', 'can\'t iconify .icon: it is an icon for .owner'],
                  ['withdraw', 'can\'t withdraw .icon: it is an icon for .owner']) {
        fails_with(sub { Qv::wm($icon, $case->[0]) }, $case->[1], "$case->[0] of an icon window");
    }
    fails_with(sub { Qv::wm($other, 'iconwindow', $icon) }, '.icon is already an icon for .owner',
               'a second owner');
    Qv::wm($top, 'iconwindow', '');
    is_deeply([scalar wm($top, 'iconwindow'), wm($icon, 'state')], ['', 'withdrawn'], 'released: withdrawn');
    fails_with(sub { Qv::wm($other, 'iconwindow', $top) }, 'couldn\'t send withdraw message to window manager',
               'a mapped icon window cannot be withdrawn here');
    Qv::destroy($_) for $top, $icon, $other;
    drain();
};

subtest 'protocols and the close request' => sub {
    my $top = $main->Create('toplevel', '.prot');
    drain();
    my @ran;
    Qv::wm($top, 'protocol', 'WM_DELETE_WINDOW', sub { push @ran, 'close' });
    Qv::wm($top, 'protocol', 'WM_TAKE_FOCUS', sub { push @ran, 'focus' });
    is_deeply([sort(wm($top, 'protocol'))], ['WM_DELETE_WINDOW', 'WM_TAKE_FOCUS'], 'the protocols are listed');
    isa_ok(scalar Qv::wm($top, 'protocol', 'WM_DELETE_WINDOW'), 'Qv::Callback', 'one protocol\'s command');
    act($top, 'close');
    is_deeply(\@ran, ['close'], 'closing the frame runs the WM_DELETE_WINDOW handler');
    ok(Qv::Probe::pm_is_window(wm_of($top)->{frame}), 'and the toplevel stays');
    Qv::wm($top, 'protocol', 'WM_DELETE_WINDOW', '');
    is_deeply([wm($top, 'protocol')], ['WM_TAKE_FOCUS'], 'an empty command removes the handler');
    is(wm($top, 'protocol', 'WM_DELETE_WINDOW'), '', '... which answers nothing');
    act($top, 'close');
    is(Qv::Probe::call_cmd(win_of($main), 'winfo', 'exists', '.prot') . '', '0',
       'without a handler the close destroys the toplevel');
    drain();
};

subtest 'frame ids, colormap windows, group and command' => sub {
    my $top = $main->Create('toplevel', '.ids');
    my $own = $top->Create('frame', '.ids.own', -width => 10, -height => 10);
    is(wm($top, 'frame'), Qv::winfo($top, 'id'), 'before the first map: the window\'s own id');
    drain();
    my $id = wm($top, 'frame');
    like($id, qr/^0x[0-9a-f]+$/, 'the frame\'s id in hexadecimal');
    isnt($id, Qv::winfo($top, 'id'), '... the frame\'s, not the window\'s');
    cmp_ok(length($id) - 2, '>', 8, '... all of it, wider than 32 bits');
    Qv::wm($top, 'colormapwindows', [$own]);
    is_deeply([wm($top, 'colormapwindows')], ['.ids.own'], 'colormap windows: the toplevel added is not listed');
    is(wm_of($top)->{cmapCount}, 2, '... but is in the list');
    Qv::wm($top, 'colormapwindows', ['.ids', '.ids.own']);
    is_deeply([wm($top, 'colormapwindows')], ['.ids', '.ids.own'], 'named explicitly: it is listed');
    fails_with(sub { Qv::wm($top, 'colormapwindows', ['.nowhere']) }, qr/^bad window path name/, 'a bad name');
    fails_with(sub { Qv::wm($top, 'colormapwindows', ['.ids.own', '.']) },
               'can\'t use . as colormap window: it isn\'t inside .ids', 'a window of another toplevel');
    is(wm_of($top)->{cmapCount}, 2, '... leave the list');
    Qv::destroy($own);
    is_deeply([wm($top, 'colormapwindows')], ['.ids'], 'a listed window that dies leaves the list');
    Qv::wm($top, 'command', ['prog', '-x']);
    is_deeply([Qv::wm($top, 'command')], [['prog', '-x']], 'the command value as given');
    Qv::destroy($top);
    drain();
};

subtest 'a binding run while the command makes a window destroys one' => sub {
    # The window the command names is made on its behalf, and its owed
    # <Configure> runs then; a binding that destroys it, or the toplevel,
    # makes the command fail without touching either again.
    my $lost = 'the window was destroyed while it was made';
    my @cases = (
        # subcommand, the window it makes (made under $main or the toplevel), the window the binding destroys
        ['group',           ['frame', '.wx'],       'other'],
        ['group',           ['frame', '.wx'],       'top'],
        ['transient',       ['frame', '.wx'],       'other'],
        ['iconwindow',      ['toplevel', '.wi'],    'other'],
        ['iconwindow',      ['toplevel', '.wi'],    'top'],
        ['colormapwindows', ['frame', '.wt.x'],     'other'],
        ['colormapwindows', ['frame', '.wt.x'],     'top'],
        ['frame',           undef,                  'top'],
    );
    for my $c (@cases) {
        my ($sub, $make, $victim) = @$c;
        my $top = $main->Create('toplevel', '.wt');
        my $other = $make ? $main->Create($make->[0], $make->[1], -width => 20, -height => 20) : $top;
        $other->ResizeWindow(30, 25);    # a <Configure> is owed until the window is made
        my $doomed = $victim eq 'top' ? $top : $other;
        Qv::bind($other, '<Configure>', sub { Qv::destroy($doomed) });
        my @args = $sub eq 'frame' ? () : $sub eq 'colormapwindows' ? ([$other]) : ($other);
        is(error_of(sub { Qv::wm($top, $sub, @args) }), $lost, "$sub, the binding destroys the $victim");
        ok(!eval { Qv::winfo($doomed, 'exists') }, '... which is gone');
        for my $w ($other, $top) { Qv::destroy($w) if eval { Qv::winfo($w, 'exists') } }
        drain();
    }
    # a later window of the list destroys an earlier one, which the command holds
    my $top = $main->Create('toplevel', '.wt');
    my ($first, $second) = map { $top->Create('frame', ".wt.$_", -width => 5, -height => 5) } qw(a b);
    $second->ResizeWindow(30, 25);
    Qv::bind($second, '<Configure>', sub { Qv::destroy($first) });
    is(error_of(sub { Qv::wm($top, 'colormapwindows', [$first, $second]) }), $lost,
       'colormapwindows, making a later window destroys an earlier one');
    is_deeply([wm($top, 'colormapwindows')], [], '... and the list is unchanged');
    Qv::destroy($top);
    drain();
};

subtest 'wm release of a window not yet on the screen' => sub {
    my $holder = $main->Create('frame', '.holder');
    my $loose = $holder->Create('frame', '.holder.loose', -width => 30, -height => 20);
    Qv::wm($loose, 'release');
    ok(Qv::Probe::info(win_of($loose))->{flags} & 2, 'it is a toplevel now');
    drain();
    ok(frame_of($loose)->{visible}, 'and is framed and shown at idle');
    is(wm($loose, 'state'), 'normal', '... in state normal');
    my $gone = $holder->Create('frame', '.holder.gone');
    Qv::wm($gone, 'release');
    Qv::destroy($gone);
    drain();
    ok(!(grep { $_ eq 'gone' } Qv::Probe::pm_tasks()), 'one destroyed before its map is never framed');
    # a window inside that gridded the toplevel above grids the released one
    my $gridded = $holder->Create('frame', '.holder.grids');
    my $inner = $gridded->Create('frame', '.holder.grids.in');
    $inner->SetGrid(2, 3, 5, 6);
    is_deeply([wm($main, 'grid')], [2, 3, 5, 6], 'a window inside grids the main window');
    Qv::wm($gridded, 'release');
    is_deeply([[wm($gridded, 'grid')], [wm($main, 'grid')]], [[2, 3, 5, 6], []],
              'released, its toplevel is the one gridded, the main window no more');
    Qv::destroy($inner);
    is_deeply([wm($gridded, 'grid')], [], 'the window that grids it ends that as it dies');
    is(error_of(sub { Qv::wm($main, 'grid', '', '', '', '') }), undef, 'and ending the main window\'s gridding finds no window');
    Qv::destroy($gridded);
    Qv::destroy($holder);
    drain();
};

subtest 'window methods of the window manager' => sub {
    my $top = $main->Create('toplevel', '.meth', -width => 40, -height => 30);
    my $child = $top->Create('frame', '.meth.c');
    drain();
    $top->MoveToplevelWindow(100, 120);
    is_deeply([@{ frame_of($top) }{qw(x y)}], [100, SH - 120 - 30 - DH], 'MoveToplevelWindow moves the frame');
    fails_with(sub { $child->MoveToplevelWindow(1, 1) }, 'window ".meth.c" isn\'t a top-level window',
               'on a child it croaks instead of ending the program');
    $child->SetGrid(2, 3, 5, 6);
    is_deeply([wm($top, 'grid')], [2, 3, 5, 6], 'SetGrid grids the toplevel');
    fails_with(sub { $child->SetGrid(2, 3, 0, 6) }, 'grid increments must be at least 1',
               'an increment of 0 croaks: sizes are divided by it');
    $child->UnsetGrid;
    is(wm($top, 'grid'), '', 'UnsetGrid ends it');
    # a window that grids its toplevel ends the gridding as it dies: the
    # toplevel's record must not name it after (wm grid {} reads it)
    my $dying = $top->Create('frame', '.meth.d');
    $dying->SetGrid(2, 3, 5, 6);
    $dying->destroy;
    $top->Create('frame', ".meth.f$_") for 1 .. 10;   # the freed record used again
    is(wm($top, 'grid'), '', 'a gridding window that dies ends the gridding');
    Qv::wm($top, 'grid', '', '', '', '');
    $child->SetGrid(1, 1, 4, 4);
    is_deeply([wm($top, 'grid')], [1, 1, 4, 4], 'and another window may grid the toplevel then');
    $child->UnsetGrid;
    my @usage = (
        [sub { $top->MoveToplevelWindow(1) }, 'Usage: Qv::Widget::MoveToplevelWindow(win,x,y)'],
        [sub { $top->SetGrid(1) }, 'Usage: Qv::Widget::SetGrid(win,reqWidth,reqHeight,gridWidth,gridHeight)'],
        [sub { Qv::Widget::UnsetGrid($top, 1) }, 'Usage: Qv::Widget::UnsetGrid(win)'],
    );
    fails_with($_->[0], $_->[1], $_->[1]) for @usage;
    Qv::destroy($top);
    drain();
};

done_testing();
