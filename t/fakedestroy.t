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
use Qv::HList;
use Qv::TList;
use Qv::JuxGrid;
use Qv::Text;

my $main = Qv::MainWindow->new;
for my $case (['Button', 'pack'], ['Label', 'grid'], ['Checkbutton', 'place'], ['Listbox', 'pack'],
              ['Message', 'grid'], ['Frame', 'pack'], ['Canvas', 'pack'],
              ['HList', 'pack'], ['TList', 'grid'], ['JuxGrid', 'place'], ['Text', 'pack']) {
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

# a window embedded in a text stays embedded through a generated <Destroy>,
# and leaves the text when it really goes
my $text = $main->Text;
$text->pack;
my $inner = $text->Frame(-width => 5, -height => 5);
$text->window('create', 'end', -window => $inner);
drain();
Qv::event($inner, 'generate', '<Destroy>');
drain();
is_deeply([map { ref $_ ? $_->PathName : $_ } $text->window('names')], [$inner->PathName], 'an embedded window: still embedded');
$inner->destroy;
drain();
is_deeply([$text->window('names')], [], 'and gone from the text when destroyed');
$text->destroy;

# a text whose creation fails on its first option leaves nothing behind
ok(!eval { $main->Text(-bogus => 1); 1 }, 'a text creation failing on its first option fails');
is_deeply([grep { $_->class eq 'Text' } $main->winfo('children')], [], '... and leaves no text');
done_testing();
