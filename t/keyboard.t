# Keysyms, the PM keyboard and atoms: the core's keysym names in both
# directions, the key codes, keysyms and characters of the emulation's
# keyboard (also for keys struck through the platform driver), its modifier
# map, and the atoms of the display with the predefined ones.
use strict;
use warnings;
use Test::More;
use FindBin;
use lib "$FindBin::Bin/lib";
use QvTest qw(drain);
use Qv;
use Qv::Probe;


use constant {
    VK_NEWLINE => 8, VK_SHIFT => 9, VK_CTRL => 0x0a, VK_CAPSLOCK => 0x0e, VK_SPACE => 0x10, VK_DELETE => 0x1b,
    VK_BACKTAB => 7, VK_SCRLLOCK => 0x1c, VK_NUMLOCK => 0x1d, VK_ENTER => 0x1e, VK_SYSRQ => 0x1f, VK_F1 => 0x20,
    VK_F10 => 0x29, VK_F12 => 0x2b, VK_F24 => 0x37, VK_CLEAR => 0x39, VK_ALT => 0x0b, ShiftMask => 1,
};

my $interp = Qv::Probe::new_interp();
my $main = Qv::Probe::main_window($interp, undef, 'keys');
# Atoms first: only the main window's name registration has asked for new
# ones in this process (its communication window's three).
subtest 'atoms' => sub {
    is_deeply([map { Qv::Probe::atom($main, $_) } qw(Comm InterpRegistry QV_APPLICATION)], [69, 70, 71],
              'the first new names get 69 onwards');
    my $first = Qv::Probe::atom($main, 'QV_FIRST_NEW');
    is($first, 72, 'and the next one 72');
    for my $case ([1, 'PRIMARY'], [2, 'SECONDARY'], [3, 'ARC'], [4, 'ATOM'], [9, 'CUT_BUFFER0'], [31, 'STRING'],
                  [33, 'WINDOW'], [39, 'WM_NAME'], [43, 'MIN_SPACE'], [56, 'X_HEIGHT'], [66, 'CAP_HEIGHT'],
                  [67, 'WM_CLASS'], [68, 'WM_TRANSIENT_FOR']) {
        my ($atom, $name) = @$case;
        is(Qv::Probe::atom_name($main, $atom), $name, "atom $atom is $name");
        is(Qv::Probe::atom($main, $name), $atom, "$name interns as $atom");
    }
    my @names = map { Qv::Probe::atom_name($main, $_) } 1 .. 68;
    is(scalar(keys %{ { map { $_ => 1 } @names } }), 68, 'the 68 predefined names are distinct');
    is(Qv::Probe::atom($main, 'QV_FIRST_NEW'), $first, 'the same name again: the same atom');
    my $second = Qv::Probe::atom($main, 'QV_SECOND_NEW');
    is($second, $first + 1, 'the next name: the next number');
    is(Qv::Probe::atom_name($main, $second), 'QV_SECOND_NEW', 'a new atom has its name');
    my $unknown = $second + 1000;
    is(Qv::Probe::atom_name($main, $unknown), '?bad atom?', 'an unknown atom reads "?bad atom?"');
    is(Qv::Probe::atom_name($main, $unknown), '?bad atom?', 'and again');
    isnt(Qv::Probe::atom($main, '?bad atom?'), $unknown, '"?bad atom?" is no cached name of that number');
};

subtest 'keysym names' => sub {
    for my $case (['Return', 0xff0d], ['a', 0x61], ['A', 0x41], ['!', 0x21], ['exclam', 0x21], ['space', 0x20],
                  ['F1', 0xffbe], ['F12', 0xffc9], ['L1', 0xffc8], ['F35', 0xffe0], ['ISO_Left_Tab', 0xfe20],
                  ['Mode_switch', 0xff7e], ['Hebrew_switch', 0xff7e], ['Caps_Lock', 0xffe5], ['KP_Enter', 0xff8d],
                  ['eacute', 0xe9], ['ydiaeresis', 0xff], ['Lstroke', 0x1a3], ['abovedot', 0x1ff],
                  ['Cyrillic_a', 0x6c1],                  ['Cyrillic_YU', 0x6e0], ['Greek_alpha', 0x7e1], ['Greek_OMEGA', 0x7d9], ['Greek_sigma', 0x7f2],
                  ['Greek_finalsmallsigma', 0x7f3], ['Greek_LAMDA', 0x7cb], ['Delete', 0xffff], ['nosuchkey', 0], ['', 0],
                  ['return', 0]) {
        my ($name, $keysym) = @$case;
        is(Qv::Probe::keysym($name), $keysym, sprintf('"%s" is 0x%x', $name, $keysym));
    }
    for my $case ([0xffc8, 'L1'], [0xffd1, 'L10'], [0xffd2, 'R1'], [0xffdd, 'R12'], [0xffde, 'F33'],
                  [0xffdf, 'R14'], [0xffe0, 'R15'], [0xffc7, 'F10'], [0xff7e, 'Hebrew_switch'], [0x20, 'space'],
                  [0x61, 'a'], [0xff0d, 'Return'], [0x1b9, 'scaron'], [0x6df, 'Cyrillic_hardsign'],
                  [0x6ff, 'Cyrillic_HARDSIGN'], [0xffe9, 'Alt_L'], [0xfe20, 'ISO_Left_Tab'], [0x12345, undef],
                  [0, undef]) {
        my ($keysym, $name) = @$case;
        is(Qv::Probe::keysym_name($keysym), $name, sprintf('0x%x prints as %s', $keysym, $name // 'nothing'));
    }
    my @broken = grep { my $n = Qv::Probe::keysym_name($_); !defined $n || Qv::Probe::keysym($n) != $_ }
        0x20 .. 0x7e, 0xa0 .. 0xff, 0x6c0 .. 0x6ff, 0xff08 .. 0xff0b, 0xff0d, 0xff50 .. 0xff58, 0xffbe .. 0xffe0,
        0xffe1 .. 0xffee;
    is_deeply(\@broken, [], 'Latin-1, Cyrillic and the function keys name themselves both ways');
};

subtest 'key codes to keysyms' => sub {
    for my $case ([0x161, 0x61, 'the character a'], [0x141, 0x41, 'A'], [0x121, 0x21, 'the first character key'],
                  [0x1ff, 0xff, 'the last one'], [0x120, 0, 'space as a character key is below the range'],
                  [0x100, 0, 'character 0'], [0x200, 0, 'beyond the key codes'],
                  [VK_SPACE, 0x20, 'VK_SPACE'], [VK_F12, 0xffc9, 'F12'], [VK_F1, 0xffbe, 'F1'],
                  [VK_F24, 0xffd5, 'F24'], [VK_NEWLINE, 0xff0d, 'VK_NEWLINE'], [VK_ENTER, 0xff0d, 'VK_ENTER'],
                  [VK_DELETE, 0xffff, 'VK_DELETE'], [VK_CLEAR, 0xff0b, 'VK_CLEAR'], [VK_ALT, 0xffe9, 'VK_ALT'],
                  [0x0c, 0xffea, 'VK_ALTGRAF'], [0x04, 0xff69, 'VK_BREAK is Cancel'],
                  [VK_NUMLOCK, 0xff7f, 'VK_NUMLOCK'], [VK_SCRLLOCK, 0xff14, 'VK_SCRLLOCK'],
                  [VK_BACKTAB, 0, 'VK_BACKTAB has none'], [VK_SYSRQ, 0, 'VK_SYSRQ has none'],
                  [1, 0, 'a mouse-button key has none'], [0x38, 0, 'an editing key has none'], [0, 0, 'key code 0']) {
        my ($code, $keysym, $name) = @$case;
        is(Qv::Probe::keycode_keysym($main, $code, 0), $keysym, $name);
    }
    is(Qv::Probe::keycode_keysym($main, 0x161, 1), 0x61, 'the column is ignored');
};

subtest 'the modifier map' => sub {
    is_deeply([Qv::Probe::modifier_map($main)], [1, VK_SHIFT, VK_CAPSLOCK, VK_CTRL, VK_NUMLOCK, VK_F10, VK_SCRLLOCK,
                                               VK_ALT, 0], 'one key per modifier, Shift to Mod5');
};

subtest 'the characters of a key event' => sub {
    for my $case (['abc', 3, 1, 1, 1, 'a.....', 'a one-byte buffer takes one of three'],
                  ['abc', 3, 10, 1, 3, 'abc...', 'a large buffer takes all, without a terminating zero'],
                  ['abcd', 4, 4, 1, 4, 'abcd..', 'four characters'],
                  ['a', 0, 10, 1, 0, '......', 'a count of 0 copies nothing'],
                  ['a', -1, 10, 1, 0, '......', 'nor does a negative count'],
                  ['a', 1, 0, 1, 0, '......', 'nor a buffer of size 0'],
                  ['a', 1, 10, 0, 0, '......', 'without a buffer: 0']) {
        my ($chars, $count, $size, $buffer, $want, $bytes, $name) = @$case;
        my ($got, $copied, $keysym) = Qv::Probe::lookup_string($chars, $count, $size, $buffer);
        is_deeply([$got, $copied, $keysym], [$want, $bytes, 0], $name);
    }
};

subtest 'keys struck through the platform driver' => sub {
    my $win = Qv::Probe::create($interp, $main, '.k');
    Qv::Probe::win_op($main, 'moveresize', 100, 50, 200, 150);
    Qv::Probe::win_op($win, 'moveresize', 10, 20, 40, 30);
    Qv::Probe::win_op($_, 'map') for $main, $win;
    my $widget = Qv::Probe::ev_widget($interp, $win, 'Qv::Widget');
    my @seen;
    Qv::CreateGenericHandler($widget, sub {
        no warnings 'once';
        my $e = $Qv::event;
        push @seen, [map { $e->Info($_) } qw(T k A)] if $e->Info('T') =~ /^Key/;
        0;
    });
    drain();
    Qv::Probe::pm_focus($win);
    drain();
    my @cases = (
        # [keys as [vk, ch, down, repeat]...], key code, characters, keysym of the key code, shifted, name
        [[[0, ord 'a', 1, 1]], 0x161, 'a', 0x61, 0, 'the letter a'],
        [[[VK_SHIFT, 0, 1, 1], [0, ord 'A', 1, 1]], 0x141, 'A', 0x41, 1, 'Shift and a: PM delivers A'],
        [[[VK_SHIFT, 0, 0, 1], [VK_F12, 0, 1, 1]], VK_F12, '', 0xffc9, 0, 'F12'],
        [[[VK_SPACE, ord ' ', 1, 1]], VK_SPACE, ' ', 0x20, 0, 'the space bar'],
        [[[VK_NEWLINE, 13, 1, 1]], VK_NEWLINE, "\r", 0xff0d, 0, 'Return'],
        [[[0, ord 'z', 1, 3]], 0x17a, 'zzz', 0x7a, 0, 'a repeated key carries its characters'],
    );
    for my $case (@cases) {
        my ($keys, $code, $chars, $keysym, $shifted, $name) = @$case;
        @seen = ();
        Qv::Probe::pm_key(@$_) for @$keys;
        drain();
        my ($last) = grep { $_->[0] eq 'KeyPress' } reverse @seen;
        is_deeply($last, ['KeyPress', $code, $chars], "$name: key code and characters");
        is(Qv::Probe::keycode_keysym($main, $code, 0), $keysym, "$name: keysym");
        Qv::Probe::pm_key($_->[0], $_->[1], 0, 1) for grep { $_->[2] } @$keys;
        drain();
    }
};

done_testing();
