# Tied values given to widgets: a tied variable whose STORE or FETCH
# destroys the widget that traces it.
use strict;
use warnings;
use Test::More;
use FindBin;
use lib "$FindBin::Bin/lib";
use QvTest qw(drain error_of);
use Qv;

# A tied scalar that keeps its value and runs a hook after STORE or FETCH.
{
    package Tied::Hooked;
    sub TIESCALAR { my ($class, $value, %hook) = @_; return bless {value => $value, %hook}, $class }
    sub FETCH { my $self = shift; $self->{fetch}->() if $self->{fetch}; return $self->{value} }
    sub STORE { my ($self, $value) = @_; $self->{value} = $value; $self->{store}->() if $self->{store} }
}

my $main = Qv::MainWindow->new(-width => 200, -height => 100);
drain();

# ---- a tied variable whose STORE or FETCH destroys the widget ----
# Each row: the widget, its variable option, what the script then does with
# the widget and its variable, and the hook (store or fetch) that destroys it.
my @destroying = (
    ['Label',       '-textvariable', sub { ${ $_[1] } = 'b' }, 'store', 'a label\'s text variable assigned'],
    ['Message',     '-textvariable', sub { ${ $_[1] } = 'b' }, 'store', 'a message\'s text variable assigned'],
    ['Radiobutton', '-variable',     sub { $_[0]->select },    'store', 'a radiobutton selected'],
    ['Checkbutton', '-variable',     sub { $_[0]->toggle },    'store', 'a checkbutton toggled'],
    ['Label',       '-textvariable', sub { my $read = ${ $_[1] } }, 'fetch', 'a label\'s text variable read'],
);
for my $row (@destroying) {
    my ($class, $option, $act, $hook, $name) = @$row;
    my ($widget, $armed);
    tie my $v, 'Tied::Hooked', 'a', $hook => sub { return unless $armed; $armed = 0; $widget->destroy };
    $widget = $main->$class($option => \$v, ($class eq 'Radiobutton' ? (-value => 'x') : ()));
    drain();
    $armed = 1;
    my $error = error_of(sub { $act->($widget, \$v) });
    drain();
    is_deeply([$error, $armed, eval { $widget->winfo('exists') } ? 1 : 0], [undef, 0, 0],
              "$name: the hook destroyed the widget");
    $v = 'later';
    is((tied $v)->{value}, 'later', "$name: the variable is assigned as before");
    untie $v;
}

done_testing();
