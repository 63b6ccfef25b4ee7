# Tied values given to widgets: a tied variable whose STORE or FETCH
# destroys the widget that traces it, tied arrays read as lists through
# their magic, and tied values given where an option accepts none or read
# from a widget's variable.
use strict;
use warnings;
use Test::More;
use FindBin;
use lib "$FindBin::Bin/lib";
use QvTest qw(drain error_of);
use Qv;
use Qv::Canvas;
use Qv::Probe;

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

# ---- tied arrays read as lists ----
# A tied array that keeps its elements in an array of its own and counts
# the FETCHes.
{
    package Tied::Array;
    our $fetches = 0;
    sub TIEARRAY { my ($class, @elements) = @_; return bless [@elements], $class }
    sub FETCHSIZE { scalar @{ $_[0] } }
    sub FETCH { $fetches++; $_[0][$_[1]] }
    sub STORE { $_[0][$_[1]] = $_[2] }
    sub STORESIZE { $#{ $_[0] } = $_[1] - 1 }
    sub CLEAR { @{ $_[0] } = () }
    sub PUSH { my $self = shift; push @$self, @_ }
    sub EXTEND { }
}
my @tiedLists = (
    # name, op, args, outputs after (status, result), FETCHes, elements after
    ['elements', 'elements', [], [0, '', 'a', 'b c', 'd'], 3],
    ['vector', 'vector', [], [0, '', 3, 0, 0, 'a', 'b c', 'd'], 3],
    ['length', 'length', [], [0, '', 3], 0],
    ['index', 'index', [1], [0, '', 'b c'], 1],
    ['append', 'append', ['e'], [0, ''], 0, ['a', 'b c', 'd', 'e']],
    ['replace', 'replace', [1, 1, 'X', 'Y'], [0, ''], 3, ['a', 'X', 'Y', 'd']],
);
for my $row (@tiedLists) {
    my ($name, $op, $args, $want, $fetches, $after) = @$row;
    tie my @list, 'Tied::Array', 'a', 'b c', 'd';
    local $Tied::Array::fetches = 0;
    is_deeply([Qv::Probe::list_op($op, \@list, @$args)], $want, "a tied array's $name");
    is($Tied::Array::fetches, $fetches, "a tied array's $name: each element read once");
    is_deeply([@{ tied @list }], $after, "a tied array's $name: the elements after") if $after;
}
{
    tie my @list, 'Tied::Array', 'a', 'b c', 'd';
    my $ref = \@list;
    is((Qv::Probe::get_string($ref))[0], 'a {b c} d', 'the text of a tied array: its elements, braced');
    tie my @region, 'Tied::Array', 0, 0, 40, 30;
    my $canvas = $main->Canvas(-scrollregion => \@region);
    is_deeply($canvas->cget('-scrollregion'), [0, 0, 40, 30], 'a tied array as an option\'s list');
    $canvas->destroy;
}

# ---- tied values looked at before they are converted ----
# Each row: the widget, the option, the value the tied scalar holds, the
# FETCHes a plain conversion takes (undef: not counted), and the name.
my @tiedOptions = (
    ['Label',  '-bitmap', 'error', 1, 'an option that accepts none'],
    ['Label',  '-cursor', 'watch', undef, 'a cursor, which accepts none'],
    ['Label',  '-text',   'hi',    1, 'a text'],
    ['Canvas', '-scrollregion', [0, 0, 40, 30], undef, 'a list'],
);
for my $row (@tiedOptions) {
    my ($class, $option, $value, $once, $name) = @$row;
    my $fetches = 0;
    tie my $t, 'Tied::Hooked', $value, fetch => sub { $fetches++ };
    my $widget = $main->$class;
    $widget->configure($option => $t);
    is_deeply(scalar $widget->cget($option), $value, "a tied value for $name is the option's value");
    is($fetches, $once, "a tied value for $name is read once, asked whether it is undefined or not") if $once;
    $widget->destroy;
}
{
    tie my $none, 'Tied::Hooked', undef;
    my $label = $main->Label(-bitmap => 'error');
    $label->configure(-bitmap => $none);
    is($label->cget('-bitmap'), undef, 'a tied undefined value still gives none');
    $label->destroy;
}
# A widget's tied variable that holds a value is not taken for undefined
# (which would have the widget store its own initial value in it).
for my $class (qw(Label Message Checkbutton Radiobutton)) {
    my $stores = 0;
    tie my $v, 'Tied::Hooked', 'on', store => sub { $stores++ };
    my $option = $class =~ /button/ ? '-variable' : '-textvariable';
    my $widget = $main->$class($option => \$v, $class eq 'Radiobutton' ? (-value => 'on') : ());
    is_deeply([(tied $v)->{value}, $stores], ['on', 0], "$class: a tied variable holding a value keeps it");
    $widget->destroy;
}
# The first look at a tied item option, before the canvas applies it, may
# destroy the canvas: the command reports it instead of configuring.
for my $row (['create', 'canvas destroyed while configuring an item'],
             ['itemconfigure', 'item deleted while it was configured']) {
    my ($how, $message) = @$row;
    my $canvas = $main->Canvas;
    my $id = $canvas->create('rectangle', 0, 0, 10, 10);
    my $armed = 1;
    tie my $width, 'Tied::Hooked', 2, fetch => sub { return unless $armed; $armed = 0; $canvas->destroy };
    my $error = error_of(sub { $how eq 'create' ? $canvas->create('rectangle', 0, 0, 10, 10, -width => $width)
                                                : $canvas->itemconfigure($id, -width => $width) });
    is_deeply([$error, $armed], [$message, 0],
              "$how with a value whose first FETCH destroys the canvas");
}

done_testing();
