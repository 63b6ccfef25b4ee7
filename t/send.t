# Application names, send and the property command: names unique among
# this process's applications, send between two applications of one
# process (under taint checks, as the receiving side requires), and the
# property command on a window system that keeps no properties.
use strict;
use warnings;
use Test::More;
use FindBin;
use lib "$FindBin::Bin/lib";
use QvTest qw(drain error_of fails_with);
use Qv;

subtest 'names are unique among the applications of the process' => sub {
    my $one = Qv::MainWindow::Create('Qv::MainWindow', 'x');
    my $two = Qv::MainWindow::Create('Qv::MainWindow', 'x');
    bless $_, Qv::WidgetClass('toplevel') for $one, $two;
    is_deeply([map { $_->winfo('name') } $one, $two], ['x', 'x #2'], 'the second gets " #2"');
    is_deeply([sort $one->winfo('interps', '-displayof')], ['x', 'x #2'], 'winfo interps lists both');
    is($two->qv('appname', 'x'), 'x #2', 'renaming to a taken name keeps it unique');
    is($two->qv('appname', 'y'), 'y', 'a free name is taken as it stands');
    $one->destroy;
    my $three = bless Qv::MainWindow::Create('Qv::MainWindow', 'x'), Qv::WidgetClass('toplevel');
    is($three->winfo('name'), 'x', 'a destroyed application\'s name is free again');
    $_->destroy for $two, $three;
};

subtest 'send' => sub {
    my $main = Qv::MainWindow->new;
    fails_with(sub { $main->send('nobody', 'hello') }, 'no application named "nobody"', 'an unknown name');
    fails_with(sub { $main->send('-bogus', 'a', 'b') }, 'bad option "-bogus": must be -async, -displayof, or --',
               'a bad option');
    fails_with(sub { $main->send('only') }, 'wrong # args: should be "send ?options? interpName arg ?arg ...?"',
               'too few words');
    my $name = $main->winfo('name');
    my @warned;
    local $SIG{__WARN__} = sub { push @warned, @_ };
    fails_with(sub { $main->send($name, 'hello') }, "send to non-secure perl/Qv application rejected\n",
               'without taint checks the receiver refuses');
    is_deeply(\@warned, ["Receive from Qv's 'send' ignored (no taint checking)\n"], '... and says so');
    $main->destroy;

    # Two applications of one child process under -T.
    my @inc = (map({"-I$_"} @INC), $INC{'QvTest.pm'} ? '-MQvTest' : ());
    my $code = <<'CODE';
use Qv;
my ($a, $b) = map { bless Qv::MainWindow::Create('Qv::MainWindow', $_), Qv::WidgetClass('toplevel') } 'sender', 'receiver';
my @heard;
sub Qv::Toplevel::Receive { my ($w, $script) = @_; push @heard, $w->winfo('name') . ": $script";
    die "refused\n" if $script =~ /fail/; "ran [$script]" }
print 'result=', $a->send('receiver', 'do', 'this'), "\n";
print 'async=', $a->send('-async', '--', 'receiver', 'later'), "\n";
eval { $a->send('receiver', 'fail now') };
print "error=$@";
print "heard=", join('|', @heard), "\n";
CODE
    open my $fh, '-|', $^X, '-T', @inc, '-e', $code or die $!;
    my $out = do { local $/; <$fh> };
    close $fh;
    like($out, qr/^result=ran \[do this\]$/m, 'the words run as one script in the other application, its result returned');
    like($out, qr/^async=ran \[later\]$/m, '-async and -- are taken as options');
    like($out, qr/^error=refused$/m, 'a failing script fails the send with its message');
    like($out, qr/^heard=receiver: do this\|receiver: later\|receiver: fail now$/m, 'each script reached the receiver');
};

subtest 'property' => sub {
    my $main = Qv::MainWindow->new;
    drain();
    is($main->property('exists', 'WM_NAME'), 0, 'exists: 0, the window system keeps no properties');
    $main->property('set', 'MINE', 'STRING', 8, 'value');
    like(error_of(sub { $main->property('get', 'MINE') }), qr/^Property MINE does not exist on 0x[0-9a-f]+$/,
         'get of a property that is not there');
    is_deeply([$main->property('list')], [], 'list: none');
    my @cases = (
        [['bogus'], 'bad option "bogus":  must be get, exists, list, delete or set'],
        [['get'], 'wrong # args: should be "property get window Atom ?xid?"'],
        [['set', 'A', 'B'], 'wrong # args: should be "property set window Atom type format value ?xid?"'],
        [['get', 'A', 'nonsense'], "Bad number 'nonsense'"],
        [['set', 'A', 'INTEGER', 32, 'x'], "'x' isn't numeric"],
        [['set', 'A', 'INTEGER', 12, '1'], 'No type for format 12'],
    );
    fails_with(sub { $main->property(@{ $_->[0] }) }, $_->[1], "property @{ $_->[0] }") for @cases;
    $main->destroy;
};

done_testing();
