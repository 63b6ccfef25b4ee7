# event generate of a widget and a description with nothing more: the
# command frame dispatches it itself once the description has been parsed
# by an earlier generate.  Each case compares that call with the same
# event generated with an option (which always goes through the event
# command): what the binding sees, what the call returns, and what happens
# when the binding destroys the widget or its application, dies, or
# changes the description it was given; a tied description and a deleted
# widget go the general way with its messages.
use strict;
use warnings;
use Test::More;
use FindBin;
use lib "$FindBin::Bin/lib";
use QvTest qw(drain error_of);
use Scalar::Util qw(refaddr);
use Qv;

my @bgerrors;
{ no warnings 'redefine'; *Qv::Error = sub { push @bgerrors, [@_] }; }

my $main = Qv::MainWindow->new(-width => 100, -height => 80);
my $frame = $main->Frame(-width => 40, -height => 30);
$frame->pack;
drain();

# The fields a binding sees, with its first argument and $Qv::widget.
my @fields = qw(T W E s x y b k t K);
sub seen {
    no warnings 'once'; # the binding's call sets $Qv::widget
    return [refaddr($_[0]), refaddr($Qv::widget), map { scalar $Qv::event->Info($_) } @fields];
}

subtest 'the binding sees the same event either way' => sub {
    # [description, the option that sends the same event the general way]
    my @cases = (
        ['<<Quick>>', [-when => 'now']],
        ['<Control-Button-2>', [-when => 'now']],
        ['<Shift-ButtonRelease-3>', [-when => 'now']],
        ['<Motion>', [-when => 'now']],
    );
    for my $case (@cases) {
        my ($event, $options) = @$case;
        my @got;
        $frame->bind($event, sub { push @got, seen(@_) });
        Qv::event($frame, 'generate', $event, @$options);
        Qv::event($frame, 'generate', $event) for 1 .. 2;
        Qv::event($frame, 'generate', $event, @$options);
        is(scalar @got, 4, "$event: each call runs the binding once");
        is_deeply([@got[1 .. 3]], [($got[0]) x 3], "$event: the widget, type, window, state, position and detail are the same");
        $frame->bind($event, '');
    }
};

subtest 'what the call returns' => sub {
    $frame->bind('<<Back>>', sub { 'ignored' });
    Qv::event($frame, 'generate', '<<Back>>');
    for my $round (1, 2) {
        my @list = Qv::event($frame, 'generate', '<<Back>>');
        my $scalar = Qv::event($frame, 'generate', '<<Back>>');
        my @method = $frame->event('generate', '<<Back>>');
        is_deeply([\@list, $scalar, \@method], [[], undef, []], "round $round: nothing in a list, undef alone");
    }
    $frame->bind('<<Back>>', '');
};

subtest 'a binding that dies is a background error, and the call goes on' => sub {
    $frame->bind('<<Dies>>', sub { die "broke here\n" });
    for my $options ([-when => 'now'], []) {
        @bgerrors = ();
        my $error = error_of(sub { Qv::event($frame, 'generate', '<<Dies>>', @$options) });
        drain();
        is($error, undef, "@$options: the call itself does not fail");
        is(scalar @bgerrors, 1, "@$options: one background error");
        like($bgerrors[0][1] // '', qr/^broke here/, "@$options: with the binding's text");
    }
    $frame->bind('<<Dies>>', '');
};

subtest 'a binding that changes the description it was sent' => sub {
    my $text = '<<Changes>>';
    my @ran;
    $frame->bind('<<Changes>>', sub { push @ran, 'changes'; $text = '<<Other>>' . ('x' x 200) });
    $frame->bind('<<Other>>', sub { push @ran, 'other' });
    Qv::event($frame, 'generate', '<<Changes>>');
    $text = '<<Changes>>';
    Qv::event($frame, 'generate', $text);
    is_deeply(\@ran, ['changes', 'changes'], 'the event sent is the one named when the call began');
    like(error_of(sub { Qv::event($frame, 'generate', $text) }), qr/^only one event specification allowed/,
         'the changed text is parsed as any new one');
    $frame->bind($_, '') for '<<Changes>>', '<<Other>>';
};

{
    package Tied::Text;
    sub TIESCALAR { my ($class, $value) = @_; bless { value => $value, reads => 0 }, $class }
    sub FETCH { my $self = shift; $self->{reads}++; $self->{value} }
    sub STORE { $_[0]{value} = $_[1] }
}

subtest 'a tied description is read once, by the general way' => sub {
    my @ran;
    $frame->bind('<<TiedA>>', sub { push @ran, 'a' });
    $frame->bind('<<TiedB>>', sub { push @ran, 'b' });
    Qv::event($frame, 'generate', '<<TiedA>>');
    my $tied = tie my $text, 'Tied::Text', '<<TiedA>>';
    # the scalar keeps what it fetched: a read of that would send <<TiedA>>
    { no warnings 'void'; "$text" }
    $tied->{value} = '<<TiedB>>';
    $tied->{reads} = 0;
    @ran = ();
    Qv::event($frame, 'generate', $text);
    is_deeply([\@ran, $tied->{reads} > 0 ? 1 : 0], [['b'], 1], 'the value fetched is the one sent');
    untie $text;
    $frame->bind($_, '') for '<<TiedA>>', '<<TiedB>>';
};

subtest 'a binding that destroys its widget or its application' => sub {
    for my $what ('the widget', 'the application') {
        my $app = Qv::MainWindow->new(-width => 40, -height => 30);
        my $child = $app->Frame(-width => 10, -height => 10);
        $child->pack;
        drain();
        my $runs = 0;
        my $end = $what eq 'the widget' ? $child : $app;
        $child->bind('<<Ends>>', sub { $runs++ });
        Qv::event($child, 'generate', '<<Ends>>');
        $child->bind('<<Ends>>', sub { $runs++; $end->destroy });
        my $error = error_of(sub { Qv::event($child, 'generate', '<<Ends>>') });
        is_deeply([$error, $runs], [undef, 2], "$what: the call ends without an error");
        like(error_of(sub { Qv::event($child, 'generate', '<<Ends>>') }), qr/has been deleted|is not a Qv/,
             "$what: a later call finds the widget deleted");
        drain();
        ok(Qv::winfo($main, 'exists'), "$what: the other application goes on");
    }
};

subtest 'the general way\'s messages stand' => sub {
    Qv::event($frame, 'generate', '<<Known>>');
    my @cases = (
        ['<<Known', qr/^missing ">" in virtual binding/],
        ['<<Known>> <<Known>>', qr/^only one event specification allowed/],
        ['<Double-1>', qr/^Double or Triple modifier not allowed/],
        ['', qr/./],
    );
    for my $case (@cases) {
        my ($event, $message) = @$case;
        like(error_of(sub { Qv::event($frame, 'generate', $event) }) // '', $message, "'$event'");
    }
};

done_testing;
