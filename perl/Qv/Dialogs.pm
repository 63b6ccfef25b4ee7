# The standard dialogs, made of the toolkit's own widgets: a message box,
# open and save file dialogs over a directory listing, and a colour
# chooser.  The core's dialog commands (qv_messageBox, qv_getOpenFile,
# qv_getSaveFile, qv_chooseColor) call them with their values unchanged:
# the command word, the widget the command was called through, then the
# options.  Each dialog is a toplevel of that widget's application; it
# waits in the event loop until it is answered and returns the answer
# ("" when it was closed or cancelled).
package Qv::Dialogs;
use strict;
use warnings;

# The options of a dialog call as a hash, with the parent widget; unknown
# options are refused with the known ones named.
sub options {
    my ($known, $command, $widget, @pairs) = @_;
    die "odd number of options to $command\n" if @pairs % 2;
    my %o = @pairs;
    for my $name (keys %o) {
        next if grep { $_ eq $name } @$known;
        die "bad option \"$name\": must be " . join(', ', @$known) . "\n";
    }
    $o{-parent} //= $widget;
    return \%o;
}

# A toplevel for a dialog: $build makes its widgets and returns what turns
# the button chosen into the dialog's answer (read before the window goes).
# The dialog waits until a button is chosen; a window closed or destroyed
# some other way answers "".
sub run {
    my ($parent, $title, $build) = @_;
    my $top = $parent->MainWindow->Toplevel(-borderwidth => 4);
    $top->wm('title', $title) if defined $title && defined &Qv::wm;
    my $chosen;
    my $finish = $build->($top, \$chosen);
    my $gone;
    Qv::bind($top, '<Destroy>', sub { $gone = 1; $chosen //= '' });
    $top->qvwait('variable', \$chosen);
    my $answer = $gone ? '' : $finish->($chosen);
    $top->destroy unless $gone;
    return $answer;
}

# A row of buttons along the bottom, each answering with its name.
sub buttons {
    my ($top, $answer, $default, @names) = @_;
    my $row = $top->Frame;
    $row->pack(-side => 'bottom', -fill => 'x', -pady => 4);
    for my $name (@names) {
        my $b = $row->Button(-text => ucfirst $name, -width => 7, -command => sub { $$answer = $name },
                             -default => $name eq $default ? 'active' : 'normal');
        $b->pack(-side => 'left', -expand => 1, -padx => 4);
    }
    return $row;
}

my %messageButtons = (
    abortretryignore => [qw(abort retry ignore)], ok => ['ok'], okcancel => [qw(ok cancel)],
    retrycancel => [qw(retry cancel)], yesno => [qw(yes no)], yesnocancel => [qw(yes no cancel)],
);

# qv_messageBox: -message in a window with the buttons of -type; the name
# of the button chosen.
sub Qv::MessageBox {
    my $o = options([qw(-default -icon -message -parent -title -type)], @_);
    my $type = $o->{-type} // 'ok';
    my $names = $messageButtons{$type}
        or die "bad -type value \"$type\": must be " . join(', ', sort keys %messageButtons) . "\n";
    my $default = $o->{-default} // $names->[0];
    die "invalid default button \"$default\"\n" unless grep { $_ eq $default } @$names;
    return run($o->{-parent}, $o->{-title}, sub {
        my ($top, $answer) = @_;
        buttons($top, $answer, $default, @$names);
        my $text = $o->{-message} // '';
        $text = "[$o->{-icon}] $text" if $o->{-icon};
        $top->Label(-text => $text, -wraplength => 300, -justify => 'left', -padx => 10, -pady => 10)
            ->pack(-side => 'top', -fill => 'both', -expand => 1);
        return sub { $_[0] };
    });
}

# The entries of a directory: its subdirectories (with a slash) first, then
# the files that match the patterns.
sub listing {
    my ($dir, @patterns) = @_;
    opendir my $dh, $dir or return ();
    my @names = sort grep { $_ ne '.' } readdir $dh;
    closedir $dh;
    my @dirs = map {"$_/"} grep { -d "$dir/$_" } @names;
    my @res = map { my $p = quotemeta $_; $p =~ s/\\\*/.*/g; $p =~ s/\\\?/./g; qr/^$p$/ } @patterns ? @patterns : '*';
    my @files = grep { my $n = $_; !-d "$dir/$n" && grep { $n =~ $_ } @res } @names;
    return (@dirs, @files);
}

# qv_getOpenFile and qv_getSaveFile: a directory listing, a file name entry
# and OK/Cancel; the chosen file's full path ("" when cancelled).  A click
# on a file takes its name; a double click goes into a directory or
# chooses the file.  An open dialog answers only with a file that exists.
sub Qv::FDialog {
    my ($command) = @_;
    my $o = options([qw(-defaultextension -filetypes -initialdir -initialfile -parent -title)], @_);
    my $save = $command =~ /Save/;
    require Qv::Listbox;
    require Qv::Entry;
    my $dir = $o->{-initialdir} // '.';
    my @patterns = map { @{ $_->[1] } } grep { ref } @{ $o->{-filetypes} // [] };
    return run($o->{-parent}, $o->{-title} // ($save ? 'Save' : 'Open'), sub {
        my ($top, $chosen) = @_;
        buttons($top, $chosen, 'ok', 'ok', 'cancel');
        my $entry = $top->Entry(-width => 40);
        $entry->pack(-side => 'bottom', -fill => 'x', -padx => 4);
        $entry->insert(0, $o->{-initialfile}) if defined $o->{-initialfile};
        my $list = $top->Listbox(-width => 40, -height => 12);
        $list->pack(-side => 'top', -fill => 'both', -expand => 1, -padx => 4, -pady => 4);
        my $fill = sub { $list->delete(0, 'end'); $list->insert('end', listing($dir, @patterns)) };
        $fill->();
        my $picked = sub {
            my ($sel) = $list->curselection;
            return defined $sel ? $list->get($sel) : undef;
        };
        Qv::bind($list, '<ButtonRelease-1>', sub {
            my $name = $picked->() // return;
            return if $name =~ m{/$};
            $entry->delete(0, 'end');
            $entry->insert(0, $name);
        });
        Qv::bind($list, '<Double-ButtonRelease-1>', sub {
            my $name = $picked->() // return;
            if ($name =~ m{^(.*)/$}) { $dir = "$dir/$1"; $fill->() } else { $$chosen = 'ok' }
        });
        Qv::bind($entry, '<Key-Return>', sub { $$chosen = 'ok' });
        return sub {
            my ($button) = @_;
            my $name = $entry->get;
            return '' unless $button eq 'ok' && length $name;
            $name .= $o->{-defaultextension} if $save && defined $o->{-defaultextension} && $name !~ /\./;
            my $path = $name =~ m{^/} ? $name : "$dir/$name";
            return $save || -e $path ? $path : '';
        };
    });
}

*Qv::MotifFDialog = \&Qv::FDialog;

# The colours the chooser offers as swatches.
my @swatches = map {"#$_"} qw(000000 808080 c0c0c0 ffffff 800000 ff0000 808000 ffff00
                               008000 00ff00 008080 00ffff 000080 0000ff 800080 ff00ff);

# qv_chooseColor: swatches and an entry holding "#rrggbb"; the colour
# chosen, or "" when cancelled.
sub Qv::ColorDialog {
    my $o = options([qw(-initialcolor -parent -title)], @_);
    require Qv::Entry;
    return run($o->{-parent}, $o->{-title} // 'Colour', sub {
        my ($top, $chosen) = @_;
        buttons($top, $chosen, 'ok', 'ok', 'cancel');
        my $entry = $top->Entry(-width => 10);
        $entry->pack(-side => 'bottom', -pady => 4);
        $entry->insert(0, $o->{-initialcolor} // '#ffffff');
        my $grid = $top->Frame;
        $grid->pack(-side => 'top', -padx => 4, -pady => 4);
        for my $i (0 .. $#swatches) {
            my $colour = $swatches[$i];
            $grid->Button(-background => $colour, -activebackground => $colour, -width => 2, -text => '',
                          -command => sub { $entry->delete(0, 'end'); $entry->insert(0, $colour) })
                ->grid(-row => int($i / 8), -column => $i % 8, -padx => 1, -pady => 1);
        }
        return sub {
            my ($button) = @_;
            my $colour = lc $entry->get;
            return $button eq 'ok' && $colour =~ /^#[0-9a-f]{6}$/ ? $colour : '';
        };
    });
}

# The dialogs as methods, the way scripts call them.
sub Qv::Widget::messageBox { my ($w, @o) = @_; Qv::qv_messageBox($w, @o) }
sub Qv::Widget::getOpenFile { my ($w, @o) = @_; Qv::qv_getOpenFile($w, @o) }
sub Qv::Widget::getSaveFile { my ($w, @o) = @_; Qv::qv_getSaveFile($w, @o) }
sub Qv::Widget::chooseColor { my ($w, @o) = @_; Qv::qv_chooseColor($w, @o) }

1;

__END__

=head1 NAME

Qv::Dialogs - the standard dialogs: message box, file dialogs, colour chooser

=head1 SYNOPSIS

    use Qv;

    my $main = Qv::MainWindow->new;
    # Closed after a second here; a person would press a button.
    Qv::after(1000, sub { $_->destroy for grep { $_->winfo('class') eq 'Toplevel' } $main->winfo('children') });
    my $answer = $main->messageBox(-title => 'Note', -message => 'Saved.', -type => 'okcancel', -icon => 'info');
    print "answered '$answer'\n";
    my $file = $main->getOpenFile(-initialdir => '.', -title => 'Open') if 0;    # the file dialogs alike

=head1 DESCRIPTION

The core's dialog commands (C<qv_messageBox>, C<qv_getOpenFile>,
C<qv_getSaveFile>, C<qv_chooseColor>), each also a method of any widget, open a dialog
made of the toolkit's own widgets and wait in the event loop until it is
answered.  Each returns the answer, or the empty text when the dialog was
closed or cancelled.

=head1 METHODS

The commands:

=over 4

=item $w->messageBox(-message => text, -title, -type => ok|okcancel|yesno|yesnocancel|retrycancel|abortretryignore, -icon => info|warning|error|question, -default)

The name of the button chosen (C<ok>, C<yes> ...).

=item $w->getOpenFile(-initialdir, -initialfile, -filetypes, -defaultextension, -title), $w->getSaveFile(...)

The file chosen from a directory listing.

=item $w->chooseColor(-initialcolor, -title)

The colour chosen, as C<#rrggbb>.

=back

=head1 SEE ALSO

L<Qv>

=cut
