# The class bindings that let a person use the core widgets with the mouse
# and the keyboard: a button lights up under the pointer, sinks while
# pressed and runs its command when released over it; check and radio
# buttons invoke on a click; space invokes the widget that has the focus.
# They work only through the widgets' own subcommands.  A class's bindings
# are made once per application, when its first widget is created.
package Qv::ClassBindings;
use strict;
use warnings;

# Button state kept in the widget's hash while the pointer works on it.
sub inside { $_[0]{_QvInside_} }

sub enter {
    my ($w) = @_;
    $w->{_QvInside_} = 1;
    return if $w->cget('-state') eq 'disabled';
    $w->configure(-state => 'active');
    $w->configure(-relief => 'sunken') if $w->{_QvPressed_};
}

sub leave {
    my ($w) = @_;
    $w->{_QvInside_} = 0;
    $w->configure(-state => 'normal') if $w->cget('-state') eq 'active';
    $w->configure(-relief => $w->{_QvRelief_}) if $w->{_QvPressed_};
}

sub press {
    my ($w) = @_;
    return if $w->cget('-state') eq 'disabled';
    $w->{_QvPressed_} = 1;
    $w->{_QvRelief_} = $w->cget('-relief');
    $w->configure(-relief => 'sunken');
}

sub release {
    my ($w) = @_;
    return unless delete $w->{_QvPressed_};
    $w->configure(-relief => delete $w->{_QvRelief_});
    $w->invoke if inside($w) && $w->cget('-state') ne 'disabled';
}

sub click {
    my ($w) = @_;
    $w->invoke if inside($w) && $w->cget('-state') ne 'disabled';
}

sub key_invoke {
    my ($w) = @_;
    $w->invoke if $w->cget('-state') ne 'disabled';
}

my @pointer = ('<Enter>' => \&enter, '<Leave>' => \&leave);

# Each class's bindings: sequence => callback (the widget comes first).
our %bindings = (
    Button => [@pointer, '<ButtonPress-1>' => \&press, '<ButtonRelease-1>' => \&release,
               '<Key-space>' => \&key_invoke],
    Checkbutton => [@pointer, '<ButtonRelease-1>' => \&click, '<Key-space>' => \&key_invoke],
    Radiobutton => [@pointer, '<ButtonRelease-1>' => \&click, '<Key-space>' => \&key_invoke],
);

# Makes the class bindings of the widget's class in its application, once.
sub install {
    my ($widget) = @_;
    # objects of the test extension and others without a window of their own have no class here
    my $class = eval { $widget->winfo('class') } // return;
    my $rows = $bindings{$class} or return;
    my $main = $widget->MainWindow;
    return if $main->{_QvClassBindings_}{$class}++;
    my @pairs = @$rows;
    while (my ($sequence, $callback) = splice @pairs, 0, 2) {
        Qv::bind($main, $class, $sequence, $callback);
    }
}

1;
