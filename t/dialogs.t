# The standard dialogs: the dialog commands hand their values to the Perl
# dialogs unchanged, and each dialog, answered by clicks injected through
# the window-system driver while it waits, returns what was chosen.
use strict;
use warnings;
use Test::More;
use File::Temp qw(tempdir);
use FindBin;
use lib "$FindBin::Bin/lib";
use QvTest qw(drain click_at fails_with);
use Qv;
use Qv::Probe;

my $main = Qv::MainWindow->new(-width => 100, -height => 60);
drain();

# Every widget under a window, depth first.
sub widgets { my ($w) = @_; map { ($_, widgets($_)) } $w->winfo('children') }
# The dialog's widget of a class with a -text, once it is up.
sub find {
    my ($class, $text) = @_;
    my ($w) = grep { $_->winfo('class') eq $class && (!defined $text || $_->cget('-text') eq $text) } widgets($main);
    return $w;
}
# Runs $answer (clicks and such) once the dialog is up, then calls the dialog.
sub answering {
    my ($answer, $dialog) = @_;
    Qv::after(100, $answer);
    return $dialog->();
}

subtest 'the commands forward their values unchanged' => sub {
    no warnings 'redefine';
    my @got;
    local *Qv::MessageBox = sub { @got = @_; 'forwarded' };
    is(Qv::qv_messageBox($main, -message => 'm', -type => 'ok'), 'forwarded', 'the Perl function\'s result comes back');
    is_deeply([map { ref $_ ? 'widget' : $_ } @got], ['qv_messageBox', 'widget', -message => 'm', -type => 'ok'],
              'the command word, the widget, the options');
    local *Qv::ColorDialog = sub { die "refused\n" };
    fails_with(sub { $main->chooseColor }, "refused\n", 'a Perl error is the command\'s error');
};

subtest 'message box' => sub {
    my $answer = answering(sub { click_at(find(Button => 'No'), 5, 5) },
                           sub { $main->messageBox(-message => 'Go on?', -type => 'yesno') });
    is($answer, 'no', 'the name of the button clicked');
    is(find(Label => 'Go on?'), undef, 'the dialog is gone');
    $answer = answering(sub { my ($l) = find(Label => 'Closed'); Qv::destroy('Qv', $l->winfo('toplevel')) },
                        sub { $main->messageBox(-message => 'Closed', -type => 'okcancel') });
    is($answer, '', 'a dialog closed without an answer gives ""');
    fails_with(sub { $main->messageBox(-type => 'maybe') },
               "bad -type value \"maybe\": must be abortretryignore, ok, okcancel, retrycancel, yesno, yesnocancel\n",
               'a bad type');
    fails_with(sub { $main->messageBox(-bogus => 1) },
               "bad option \"-bogus\": must be -default, -icon, -message, -parent, -title, -type\n", 'a bad option');
};

subtest 'file dialogs' => sub {
    my $dir = tempdir(CLEANUP => 1);
    for my $name ('one.txt', 'two.pl') { open my $fh, '>', "$dir/$name" or die $!; close $fh }
    mkdir "$dir/sub" or die $!;
    my @shown;
    my $path = answering(sub {
        my $list = find('Listbox');
        @shown = $list->get(0, 'end');
        $list->selection('set', 2);
        Qv::event($list, 'generate', '<ButtonRelease-1>');
        drain();
        click_at(find(Button => 'Ok'), 5, 5);
    }, sub { $main->getOpenFile(-initialdir => $dir) });
    is_deeply(\@shown, ['../', 'sub/', 'one.txt', 'two.pl'], 'directories first, then the files');
    is($path, "$dir/one.txt", 'the file clicked, with its directory');
    $path = answering(sub {
        find('Entry')->insert(0, 'new');
        click_at(find(Button => 'Ok'), 5, 5);
    }, sub { $main->getSaveFile(-initialdir => $dir, -defaultextension => '.txt') });
    is($path, "$dir/new.txt", 'a save dialog takes a new name, with the default extension');
    $path = answering(sub { click_at(find(Button => 'Cancel'), 5, 5) },
                      sub { $main->getOpenFile(-initialdir => $dir, -filetypes => [['Perl', ['*.pl']]]) });
    is($path, '', 'cancelled: ""');
};

subtest 'colour chooser' => sub {
    my $colour = answering(sub {
        my ($red) = grep { $_->winfo('class') eq 'Button' && $_->cget('-background') eq '#ff0000' } widgets($main);
        click_at($red, 3, 3);
        click_at(find(Button => 'Ok'), 5, 5);
    }, sub { $main->chooseColor(-initialcolor => '#123456') });
    is($colour, '#ff0000', 'the swatch clicked');
    $colour = answering(sub { click_at(find(Button => 'Ok'), 5, 5) }, sub { $main->chooseColor(-initialcolor => '#123456') });
    is($colour, '#123456', 'the initial colour');
};

done_testing();
