# The Perl-level creation methods ($parent->Frame(...)): the child paths
# they choose, the class they bless into, the options they pass on, the
# croak for a creation command that is not registered; widget subcommands
# reached as methods; and Qv::MainLoop, which ends when the last main
# window is destroyed.
use strict;
use warnings;
use Test::More;
use FindBin;
use lib "$FindBin::Bin/lib";
use QvTest qw(fails_with);
use Qv;
use Qv::Probe;

alarm 30;    # a main loop that never ends fails the test instead of hanging it

my $main = Qv::MainWindow->new;

# ---- names, classes, options ----
my $f = $main->Frame(-width => 20, -background => '#123456');
isa_ok($f, 'Qv::Frame', 'Frame');
isa_ok($f, 'Qv::Widget', 'a Qv::Frame');
is($f->PathName, '.f', 'the first frame under "." is ".f"');
is_deeply([$f->cget('-width'), $f->cget('-background')], [20, '#123456'], 'the options reach the command');
is($main->Frame->PathName, '.f2', 'the second ".f2"');
is($f->Frame->PathName, '.f.f', 'under ".f": ".f.f"');
$main->Create('frame', '.f3');
is($main->Frame->PathName, '.f4', 'a path a script took itself is passed over');
my $t = $main->Toplevel(-width => 30);
isa_ok($t, 'Qv::Toplevel', 'Toplevel');
is_deeply([$t->PathName, $t->IsTopLevel, $t->cget('-width')], ['.t', 2, 30], 'a toplevel ".t" with its option');
is($t->Frame->PathName, '.t.f', 'children of a toplevel');
$f->destroy;
is($main->Frame->PathName, '.f5', 'a destroyed child\'s name is not handed out again at once');

fails_with(sub { $main->Frame(-bogus => 1) }, qr/^Bad option `-bogus'/, 'a creation error croaks');
for my $case ([sub { $main->Toplevel(-bogus => 1) }, __LINE__],
              [sub { $main->Create('frame', '.made', -bogus => 1) }, __LINE__],
              [sub { $main->gridRowconfigure(50000000, -minsize => 1) }, __LINE__]) {
    my ($make, $line) = @$case;
    eval { $make->() };
    like($@, qr/ at \Q$0\E line $line\.$/, '... told at the line of the script');
}
fails_with(sub { Qv::Widget::Frame('nothing') }, 'nothing is not a Qv object', 'the parent must be a widget');

# The core's creation commands: a method each, working once its command is
# built and croaking until then.
for my $row ([button => 'Button'], [checkbutton => 'Checkbutton'], [label => 'Label'],
             [radiobutton => 'Radiobutton'], [message => 'Message'], [menu => 'Menu']) {
    my ($command, $class) = @$row;
    no strict 'refs';
    if (defined &{"Qv::$command"}) {
        my $w = $main->$class;
        isa_ok($w, "Qv::$class", $class);
        like($w->PathName, qr/^\.\Q${\ substr($command, 0, 1)}\E\d*$/, "$class: a path of its letter");
    } else {
        fails_with(sub { $main->$class(-text => 'OK') }, "The command \"$command\" is not built into this Qv",
           "$class croaks while not built");
    }
}
fails_with(sub { $main->Listbox }, 'The command "listbox" comes with Qv::Listbox: load it first',
   'an extension\'s creation method before its module is loaded');
fails_with(sub { $main->Create('listbox', '.l') }, 'The command "listbox" comes with Qv::Listbox: load it first',
   '... and Create with its command');
ok(Qv::Widget->can($_), "$_ is a creation method") for qw(Entry Scale Scrollbar Menubutton Canvas Text HList TList);

# ---- subcommands and commands as methods ----
my $interp = Qv::Probe::new_interp();
my $probe = Qv::Probe::new_widget($interp, '.w');
ok(!Qv::Probe::Object->can('subcommand'), 'no method of that name yet');
is_deeply([$probe->subcommand('a', 'b')], [qw(.w subcommand a b)], 'an unknown lower-case method is a subcommand');
ok(Qv::Probe::Object->can('subcommand'), '... made a method of the class');
fails_with(sub { $main->flubber }, 'bad option "flubber": must be cget or configure',
   'the widget command answers for a subcommand it does not have');
fails_with(sub { $main->Flubber }, qr/^Can't locate object method "Flubber" via package "Qv::Toplevel"/,
     'other unknown methods are unknown');
SKIP: {
    no strict 'refs';
    my ($missing) = grep { !defined &{"Qv::$_"} } qw(pack grid form wm selection clipboard property send);
    skip 'every listed command is built', 1 unless $missing;
    fails_with(sub { $main->$missing }, "The command \"$missing\" is not built into this Qv",
       "a core command not built yet ($missing) is not taken as a subcommand");
}
is($f->can('winfo') && $main->Frame->winfo('class'), 'Frame', 'the core commands are methods');
is_deeply([$probe->tagConfigure('x', -a => 1)], [qw(.w tag configure x -a 1)],
          'a compound name is its first word with the rest as a subcommand');
ok(Qv::Probe::Object->can('tagConfigure'), '... made a method of the class');
is($main->fontMeasure('10.Courier', 'abc'), $main->font('measure', '10.Courier', 'abc'),
   'a compound name reaches a core command and its subcommand');
my $generated = 0;
$main->bind('<<Compound>>', sub { $generated++ });
$main->eventGenerate('<<Compound>>');
is($generated, 1, '... with the widget where the command puts it');
fails_with(sub { $main->wmFlubber }, qr/^unknown or ambiguous option "flubber": must be aspect, /, 'an unknown second word is the command\'s error');

# ---- the main loop ----
my $second = Qv::MainWindow->new;
my @seen;
$main->after(30, sub { push @seen, Qv::MainWindow->Count; $main->destroy });
$second->after(80, sub { push @seen, Qv::MainWindow->Count; $second->destroy });
Qv::MainLoop();
is_deeply(\@seen, [2, 1], 'the loop runs on after the first main window goes');
is(Qv::MainWindow->Count, 0, 'and ends when the last one is destroyed');
Qv::MainLoop();
pass('without main windows it returns at once');
{
    local $SIG{ALRM} = sub { die "hung\n" };
    alarm 10;
    is(Qv::DoOneEvent(0), 0, 'with no window, timer or file left, a wait for events returns at once');
    my $third = Qv::MainWindow->new;
    my $never = 0;
    $third->after(10, sub { $third->destroy });
    eval { $third->qvwait('variable', \$never) };
    like($@, qr/^can't wait for variable "SCALAR\(0x[0-9a-f]+\)":  would wait forever/,
         'a wait for a variable fails once the last window is gone');
    alarm 0;
}

done_testing;
