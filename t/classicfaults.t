# The classic widgets (listbox, entry, scale, scrollbar, menubutton) when
# Perl that their creation, configure or subcommands reach destroys them,
# their parent or the application: a tied option value or subcommand word,
# a tied variable read or written, a geometry manager written in Perl
# hearing the size request (also one an image change makes), the previous
# owner of the selection losing it.  Nothing may read the freed window or
# record, a command that lost its window fails with a message, and the
# next widget made works.
use strict;
use warnings;
use Test::More;
use FindBin;
use lib "$FindBin::Bin/lib";
use QvTest qw(drain error_of);
use Qv;
use Qv::Listbox;
use Qv::Entry;
use Qv::Scale;
use Qv::Scrollbar;
use Qv::Menubutton;
use Qv::Photo;

my $destroyed = 'the window was destroyed while it was configured';

# A scalar whose FETCH or STORE (as its 'on' says) destroys the widget in
# $Doom::victim, once.
package Doom {
    our $victim;
    sub TIESCALAR { my ($class, $value, $on) = @_; return bless { value => $value, on => $on }, $class }
    sub strike {
        my ($self, $when) = @_;
        return unless $self->{on} eq $when;
        my $doomed = $victim;
        $victim = undef;
        $doomed->destroy if $doomed;
    }
    sub FETCH { my ($self) = @_; $self->strike('FETCH'); return $self->{value} }
    sub STORE { my ($self, $value) = @_; $self->strike('STORE'); $self->{value} = $value }
}

# A geometry manager in Perl: its request hook runs $onRequest.
my $onRequest;
package ScriptManager {
    our @ISA = ('Qv::Frame');
    sub SlaveGeometryRequest { my ($master, $slave) = @_; $onRequest->($slave) if $onRequest }
    sub LostSlave { }
}

# A main window with a frame .f to put the widget under.
sub world {
    my $app = Qv::MainWindow->new(-width => 100, -height => 80);
    drain();
    return ($app, $app->Create('frame', '.f'));
}

# After the case: the application goes, and a new widget of the type works.
sub after_case {
    my ($app, $type, $what) = @_;
    eval { $app->destroy };
    drain();
    my $next = Qv::MainWindow->new;
    my $w = $next->Create($type, '.w');
    $w->pack;
    drain();
    ok($w->IsWidget, "$what: a new $type is made and shown after");
    $next->destroy;
    drain();
}

# type; option; the tied text
my @values = (
    ['listbox', -font => 'Helvetica 12'], ['listbox', -background => 'red'],
    ['entry', -font => 'Helvetica 12'], ['entry', -state => 'disabled'],
    ['scale', -from => 3], ['scale', -label => 'x'],
    ['scrollbar', -width => 10], ['scrollbar', -orient => 'horizontal'],
    ['menubutton', -text => 'x'], ['menubutton', -width => 5], ['menubutton', -image => ''],
);

subtest 'a tied option value destroys the parent or the application in the middle of creation' => sub {
    for my $case (@values) {
        my ($type, $option, $text) = @$case;
        for my $victim (qw(parent application)) {
            my $what = "$type $option, $victim";
            my ($app, $frame) = world();
            tie my $value, 'Doom', $text, 'FETCH';
            local $Doom::victim = $victim eq 'parent' ? $frame : $app;
            no strict 'refs';
            is(error_of(sub { &{"Qv::$type"}($app, '.f.w', $option => $value) }), $destroyed, "$what: refused");
            ok(!eval { Qv::winfo($frame, 'exists') }, "$what: the parent is gone");
            is(!!eval { Qv::winfo($app, 'exists') }, $victim eq 'parent', "$what: the application lives on or not");
            after_case($app, $type, $what);
        }
    }
};

subtest 'a tied option value destroys the widget or the application in the middle of a configure' => sub {
    for my $case (@values) {
        my ($type, $option, $text) = @$case;
        for my $victim (qw(widget application)) {
            my $what = "$type $option, $victim";
            my ($app, $frame) = world();
            my $w = $frame->Create($type, '.f.w');
            $w->pack;
            drain();
            tie my $value, 'Doom', $text, 'FETCH';
            local $Doom::victim = $victim eq 'widget' ? $w : $app;
            is(error_of(sub { $w->configure($option => $value) }), $destroyed, "$what: refused");
            ok(!$w->IsWidget, "$what: the widget is gone");
            after_case($app, $type, $what);
        }
    }
};

subtest 'a tied variable read or written destroys the widget, its parent or the application' => sub {
    # type, its variable option; when; the value the variable starts with
    my @cases;
    for my $row (['entry', '-textvariable'], ['scale', '-variable'], ['menubutton', '-textvariable']) {
        for my $on (qw(FETCH STORE)) {
            push @cases, [@$row, $on, $_] for 'text', '5';
        }
    }
    for my $case (@cases) {
        my ($type, $option, $on, $start) = @$case;
        for my $victim (qw(parent application)) {
            my $what = "$type $option, $on of '$start', $victim, at creation";
            my ($app, $frame) = world();
            my $var = tie my $value, 'Doom', $start, $on;
            local $Doom::victim = $victim eq 'parent' ? $frame : $app;
            no strict 'refs';
            my $error = error_of(sub { &{"Qv::$type"}($app, '.f.w', $option => \$value) });
            my $struck = !defined $Doom::victim;
            is($error, $struck ? $destroyed : undef, "$what: refused once the widget went");
            ok(!eval { Qv::winfo('Qv', 'exists', '.f.w') }, "$what: no widget is left") if $struck;
            after_case($app, $type, $what);
        }
        for my $victim (qw(widget application)) {
            my $what = "$type $option, $on of '$start', $victim, in a configure";
            my ($app, $frame) = world();
            my $w = $frame->Create($type, '.f.w');
            $w->pack;
            drain();
            my $var = tie my $value, 'Doom', $start, $on;
            local $Doom::victim = $victim eq 'widget' ? $w : $app;
            eval { $w->configure($option => \$value) };
            eval { $value = 7 };
            drain();
            ok(!defined $Doom::victim || $w->IsWidget, "$what: the widget went or lives");
            after_case($app, $type, $what);
        }
    }
};

subtest 'a configure that moves the value writes the variable, whose STORE destroys the scale' => sub {
    for my $options ([-from => 50, -to => 60], [-from => 20], [-to => -5]) {
        for my $victim (qw(widget application)) {
            my $what = "@$options, $victim";
            my ($app) = world();
            tie my $value, 'Doom', '10', '';
            my $s = $app->Create('scale', '.s', -variable => \$value);
            $s->pack;
            drain();
            (tied $value)->{on} = 'STORE';
            local $Doom::victim = $victim eq 'widget' ? $s : $app;
            is(error_of(sub { $s->configure(@$options) }), $destroyed, "$what: refused with the message");
            ok(!$s->IsWidget, "$what: the scale is gone");
            after_case($app, 'scale', $what);
        }
    }
};

subtest 'a tied argument of a subcommand destroys the widget or the application' => sub {
    # type; the subcommand and its words (each in turn the tied one)
    my @calls = (
        ['listbox', 'insert', 'end', 'a', 'b'], ['listbox', 'delete', 0, 1], ['listbox', 'selection', 'set', 0, 1],
        ['listbox', 'see', 1], ['listbox', 'yview', 'scroll', 1, 'units'], ['listbox', 'scan', 'dragto', 5, 50],
        ['entry', 'insert', 0, 'abc'], ['entry', 'delete', 0, 1], ['entry', 'selection', 'range', 0, 2],
        ['entry', 'icursor', 1], ['entry', 'xview', 'moveto', 0.5], ['scale', 'set', 5], ['scale', 'coords', 5],
        ['scrollbar', 'set', 100, 10, 5, 15], ['scrollbar', 'fraction', 5, 5], ['scrollbar', 'activate', 'slider'],
    );
    for my $call (@calls) {
        my ($type, $sub, @words) = @$call;
        for my $at (0 .. $#words) {
            for my $victim (qw(widget application)) {
                my $what = "$type $sub @words, word $at, $victim";
                my ($app) = world();
                my $w = $app->Create($type, '.w');
                $w->pack;
                $w->insert('end', qw(one two three four)) if $type eq 'listbox';
                $w->insert(0, 'some text') if $type eq 'entry';
                drain();
                tie my $value, 'Doom', $words[$at], 'FETCH';
                local $Doom::victim = $victim eq 'widget' ? $w : $app;
                my @before = @words[0 .. $at - 1];
                my @after = @words[$at + 1 .. $#words];
                is(error_of(sub { $w->$sub(@before, $value, @after) }), 'window destroyed while its command ran',
                   "$what: refused");
                after_case($app, $type, $what);
            }
        }
    }
};

subtest 'a geometry manager in Perl destroys the widget from its size request' => sub {
    # type; the options that change the size asked for
    my @cases = (['listbox', -borderwidth => 7, -height => 3], ['entry', -borderwidth => 7, -width => 3],
                 ['scale', -borderwidth => 7, -length => 50], ['scrollbar', -borderwidth => 7, -width => 30],
                 ['menubutton', -borderwidth => 7, -text => 'longer']);
    for my $case (@cases) {
        my ($type, @options) = @$case;
        my ($app, $frame) = world();
        bless $frame, 'ScriptManager';
        my $w = $frame->Create($type, '.f.w');
        $frame->ManageGeometry($w);
        drain();
        $onRequest = sub { $_[0]->destroy };
        ok(!defined error_of(sub { $w->configure(@options); drain() }), "$type: configure returns");
        $onRequest = undef;
        ok(!$w->IsWidget, "$type: the widget is gone");
        after_case($app, $type, "$type under a manager in Perl");
    }
};

subtest 'a geometry manager in Perl destroys a menubutton from the request its image change makes' => sub {
    for my $victim (qw(menubutton application)) {
        my ($app, $frame) = world();
        bless $frame, 'ScriptManager';
        my $photo = $app->Photo(-width => 10, -height => 10);
        my $mb = $frame->Create('menubutton', '.f.mb', -image => $photo);
        $frame->ManageGeometry($mb);
        drain();
        $onRequest = sub { ($victim eq 'menubutton' ? $_[0] : $app)->destroy };
        ok(!defined error_of(sub { $photo->configure(-width => 40, -height => 30); drain() }), "$victim: the photo grows");
        $onRequest = undef;
        ok(!$mb->IsWidget, "$victim: the menubutton is gone");
        after_case($app, 'menubutton', "a menubutton whose image grew, $victim");
    }
};

subtest 'the previous owner of the selection destroys the widget that takes it' => sub {
    for my $type (qw(listbox entry)) {
        for my $victim (qw(widget application)) {
            my ($app) = world();
            my $w = $app->Create($type, '.w', -exportselection => 0);
            $w->pack;
            $w->insert('end', 'abc');
            $w->insert('end', 'def');
            $type eq 'listbox' ? $w->selection('set', 0, 1) : $w->selection('range', 0, 2);
            my $owner = $app->Create('entry', '.e');
            $owner->SelectionOwn(-command => sub { ($victim eq 'widget' ? $w : $app)->destroy });
            ok(!defined error_of(sub { $w->configure(-exportselection => 1) }), "$type, $victim: configure returns");
            ok(!$w->IsWidget, "$type, $victim: the widget is gone");
            after_case($app, $type, "$type whose claim destroys the $victim");
        }
    }
};

done_testing();
