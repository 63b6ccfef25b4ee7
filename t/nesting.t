# A window never goes inside one of its own descendants: the geometry
# managers and the widgets that embed windows refuse a window that holds
# the master, and destroying the master or the window afterwards is clean.
# (A text that took its own parent destroyed that parent with itself and
# read freed records while doing so.)
use strict;
use warnings;
use Test::More;
use Qv;
use Qv::Text;
use Qv::Canvas;

# Refusals made while the event loop runs become background errors.
my @bgerrors;
{ no warnings 'redefine'; *Qv::Error = sub { push @bgerrors, $_[1] }; }

sub turn { my $n = 0; $n++ while $n < 200 && Qv::DoOneEvent(Qv::DONT_WAIT()) }

# Each case: how the outer frame .o is asked to go inside its child .o.w
# (the code gets the child, then the frame),
# the message, and how the pair is then destroyed.
my @cases = (
    [text => sub { $_[0]->window('create', '1.0', -window => '.o') }, qr/^can't embed \.o in \.o\.w /],
    [text => sub { @bgerrors = (); $_[0]->window('create', 'end', -create => sub { '.o' }); turn();
                   die "@bgerrors" if @bgerrors }, qr/^can't embed \.o relative to \.o\.w/],
    [canvas => sub { $_[0]->create('window', 5, 5, -window => '.o') }, qr/^can't use \.o in a window item of this canvas /],
    [frame => sub { $_[1]->place(-in => $_[0]) }, qr/^can't place \.o relative to \.o\.w /],
    [frame => sub { $_[1]->pack(-in => $_[0]) }, qr/^can't pack \.o inside \.o\.w /],
    [frame => sub { $_[1]->grid(-in => $_[0]) }, qr/^can't put \.o inside \.o\.w /],
);
for my $case (@cases) {
    my ($type, $ask, $message) = @$case;
    for my $which (qw(inner outer)) {
        my $main = Qv::MainWindow->new;
        my $outer = $main->Create('frame', '.o', -width => 80, -height => 80);
        $outer->pack;
        my $inner = $outer->Create($type, '.o.w');
        $inner->pack;
        turn();
        eval { $ask->($inner, $outer) };
        like($@, $message, "$type: refused ($which)");
        turn();
        ($which eq 'inner' ? $inner : $outer)->destroy;
        turn();
        ok($main->winfo('exists'), "$type: destroying the $which window is clean");
        $main->destroy;
    }
}

done_testing;
