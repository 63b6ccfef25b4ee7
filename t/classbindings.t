# The class bindings of the button family, driven by clicks and keys
# injected through the window-system driver: a button lights up under the
# pointer, sinks while pressed, invokes on a release over it and not after
# the pointer left; check and radio buttons invoke on a click; disabled
# widgets ignore it all; space invokes the focused widget.
use strict;
use warnings;
use Test::More;
use FindBin;
use lib "$FindBin::Bin/lib";
use QvTest qw(drain);
use Qv;
use Qv::Probe;

use constant { PRESS => 1, RELEASE => 2, VK_SPACE => 0x10 };

my $main = Qv::MainWindow->new(-width => 300, -height => 120);
my %ran;
my $button = $main->Button(-text => 'OK', -command => sub { $ran{button}++ });
my $check = $main->Checkbutton(-text => 'check', -variable => \my $checked);
my $radio = $main->Radiobutton(-text => 'radio', -variable => \my $choice, -value => 'r');
$button->place(-x => 10, -y => 10);
$check->place(-x => 10, -y => 50);
$radio->place(-x => 150, -y => 50);
drain();

# Moves the pointer to a point inside a widget (the driver's y runs upwards).
sub point_at {
    my ($w, $dx, $dy) = @_;
    Qv::Probe::pm_pointer($w->winfo('rootx') + $dx, $w->winfo('screenheight') - 1 - ($w->winfo('rooty') + $dy));
    drain();
}
sub click { Qv::Probe::pm_button(1, PRESS); drain(); Qv::Probe::pm_button(1, RELEASE); drain() }

point_at($button, 5, 5);
is($button->cget('-state'), 'active', 'the pointer over a button makes it active');
Qv::Probe::pm_button(1, PRESS);
drain();
is($button->cget('-relief'), 'sunken', 'pressed, it sinks');
Qv::Probe::pm_button(1, RELEASE);
drain();
is_deeply([$button->cget('-relief'), $ran{button}], ['raised', 1], 'released over it: raised again, invoked once');

Qv::Probe::pm_button(1, PRESS);
drain();
point_at($main, 250, 100);
is($button->cget('-relief'), 'raised', 'the pointer leaving a pressed button raises it');
Qv::Probe::pm_button(1, RELEASE);
drain();
is($ran{button}, 1, 'and releasing elsewhere invokes nothing');
is($button->cget('-state'), 'normal', 'the button is no longer active');

point_at($check, 5, 5);
click();
is($checked, 1, 'a click selects the checkbutton');
click();
is($checked, 0, 'another deselects it');
point_at($radio, 5, 5);
click();
is($choice, 'r', 'a click selects the radiobutton');

$button->configure(-state => 'disabled');
point_at($button, 5, 5);
click();
is_deeply([$button->cget('-state'), $button->cget('-relief'), $ran{button}], ['disabled', 'raised', 1],
          'a disabled button ignores the pointer');
$button->configure(-state => 'normal');

Qv::Probe::pm_focus(Qv::Probe::widget_window($main));
$button->focus;
drain();
Qv::Probe::pm_key(VK_SPACE, ord ' ', 1, 1);
Qv::Probe::pm_key(VK_SPACE, ord ' ', 0, 1);
drain();
is($ran{button}, 2, 'space invokes the focused button');

done_testing();
