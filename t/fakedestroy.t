# A generated <Destroy> is no end: widgets and geometry managers that hear
# it keep their records, and the window's real destruction later finds them
# whole (the fuzzer found buttons and packed windows freed by one).
use strict;
use warnings;
use Test::More;
use FindBin;
use lib "$FindBin::Bin/lib";
use QvTest qw(drain);
use Qv;
use Qv::Listbox;
use Qv::Canvas;

my $main = Qv::MainWindow->new;
for my $case (['Button', 'pack'], ['Label', 'grid'], ['Checkbutton', 'place'], ['Listbox', 'pack'],
              ['Message', 'grid'], ['Frame', 'pack'], ['Canvas', 'pack']) {
    my ($class, $manager) = @$case;
    my $w = $main->$class();
    $manager eq 'place' ? $w->place(-x => 1, -y => 1) : $w->$manager();
    my $child = $w->Frame(-width => 4, -height => 4) if $class eq 'Frame';
    $child->pack if $child;
    drain();
    Qv::event($w, 'generate', '<Destroy>');
    drain();
    is($w->cget('-borderwidth') =~ /^\d+$/ ? 1 : 0, 1, "$class managed by $manager: still a widget after a generated <Destroy>");
    is($w->winfo('manager'), $manager, "$class: still managed by $manager");
    my $path = $w->PathName;
    $w->destroy;
    drain();
    is_deeply([grep { $_->PathName eq $path } $main->winfo('children')], [], "$class: destroyed for real afterwards");
}
done_testing();
