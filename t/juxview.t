# The view commands of the three Jux hosts (the hierarchical list, the
# tabular list and the grid) made right after entries were added, while
# the layout that places them still waits for idle time: each request must
# land where the same request made after the layout lands, a run of them
# must cost nothing per entry, queries must answer for the entries held
# now, a request made after a "see" follows it, and a scroll command that
# a remembered request runs may destroy the widget.
use strict;
use warnings;
use Test::More;
use Time::HiRes qw(time);
use FindBin;
use lib "$FindBin::Bin/lib";
use QvTest qw(drain);
use Qv;
use Qv::HList;
use Qv::TList;
use Qv::JuxGrid;

my @bgerrors;
{ no warnings 'redefine'; *Qv::Error = sub { my ($w, $msg, @info) = @_; push @bgerrors, [$msg, @info] }; }

my $main = Qv::MainWindow->new(-width => 300, -height => 300);

# Each host: how to make one (placed and drawn, empty), how to add n
# entries, and what shows its view (compared as text).
my %hosts = (
    hlist => {
        make => sub { $main->HList(@_) },
        add  => sub { my ($w, $n) = @_; $w->add("e$_", -text => "e$_") for 0 .. $n - 1 },
        view => sub { my $w = shift; join ' ', $w->xview, $w->yview, $w->nearest(30) // '' },
    },
    tlist => {
        make => sub { $main->TList(-orient => 'horizontal', @_) },
        add  => sub { my ($w, $n) = @_; $w->insert('end', -text => "e$_") for 0 .. $n - 1 },
        view => sub { my $w = shift; join ' ', $w->xview, $w->yview, $w->nearest(5, 50) // '' },
    },
    grid => {
        make => sub { $main->JuxGrid(@_) },
        add  => sub { my ($w, $n) = @_; $w->set($_ % 4, int($_ / 4) * 4, -text => "c$_") for 0 .. $n - 1 },
        view => sub { my $w = shift; join ' ', $w->xview, $w->yview, $w->nearest(30, 50) },
    },
);

# The first and last fractions in what yview gives (the lists brace them).
sub fractions { join(' ', $_[0]->yview) =~ /(-?[\d.]+)\D+(-?[\d.]+)/ }

# A fresh widget of the host, 150 by 100, drawn once while empty.
sub fresh {
    my ($host, @options) = @_;
    my $w = $hosts{$host}{make}->(@options);
    $w->place(-x => 0, -y => 0, -width => 150, -height => 100);
    drain();
    return $w;
}

# The requests, each a list of view calls made one after the other.
my %requests = (
    'moveto 1'          => [[yview => moveto => 1]],
    'scroll 7 units'    => [[yview => scroll => 7, 'units']],
    'scroll 2 pages'    => [[yview => scroll => 2, 'pages']],
    'moveto 1, back 1'  => [[yview => moveto => 1], [yview => scroll => -1, 'units']],
    'moveto 0.5, x end' => [[yview => moveto => 0.5], [xview => moveto => 1]],
    'moveto 1, moveto 0.25' => [[yview => moveto => 1], [yview => moveto => 0.25]],
);
my %offsets = (hlist => [yview => 500], grid => [yview => 20]);    # the TList takes no offset

subtest 'a request right after adding lands where it lands after the layout' => sub {
    for my $host (sort keys %hosts) {
        my %cases = %requests;
        $cases{'an offset'} = [$offsets{$host}] if $offsets{$host};
        for my $name (sort keys %cases) {
            my @calls = @{ $cases{$name} };
            my $late = fresh($host);
            $hosts{$host}{add}->($late, 100);
            drain();
            for my $call (@calls) { my ($m, @a) = @$call; $late->$m(@a) }
            drain();
            my $want = $hosts{$host}{view}->($late);
            $late->destroy;
            my $early = fresh($host);
            $hosts{$host}{add}->($early, 100);
            for my $call (@calls) { my ($m, @a) = @$call; $early->$m(@a) }
            drain();
            is($hosts{$host}{view}->($early), $want, "$host: $name");
            $early->destroy;
        }
    }
};

subtest 'a query right after adding answers for the entries held now' => sub {
    my %queries = (
        yview        => sub { join ' ', $_[0]->yview },
        geometryinfo => sub { join ' ', $_[0]->geometryinfo },
        'moveto 1, then yview' => sub { $_[0]->yview(moveto => 1); join ' ', $_[0]->yview },
        'moveto 1, then nearest' => sub {
            my $w = shift;
            $w->yview(moveto => 1);
            ref($w) =~ /HList/ ? $w->nearest(30) : ref($w) =~ /TList/ ? $w->nearest(5, 50) : join ' ', $w->nearest(30, 50);
        },
    );
    my %bbox = (    # the box of the last entry, for the hosts that tell it
        hlist => sub { join ' ', $_[0]->info('bbox', 'e99') },
        grid  => sub { join ' ', $_[0]->info('bbox', 0, 96) },
    );
    for my $host (sort keys %hosts) {
        local $queries{'moveto 1, then info bbox'} = sub { $_[0]->yview(moveto => 1); $bbox{$host}->($_[0]) }
            if $bbox{$host};
        for my $name (sort keys %queries) {
            my $late = fresh($host);
            $hosts{$host}{add}->($late, 100);
            drain();
            my $want = $queries{$name}->($late);
            $late->destroy;
            my $early = fresh($host);
            $hosts{$host}{add}->($early, 100);
            is($queries{$name}->($early), $want, "$host: $name");
            $early->destroy;
        }
    }
};

subtest 'see after a remembered request, and a request for an entry' => sub {
    my $late = fresh('hlist');
    $hosts{hlist}{add}->($late, 100);
    drain();
    $late->yview(moveto => 1);
    $late->see('e10');
    drain();
    my $want = $late->yview;
    $late->destroy;
    my $h = fresh('hlist');
    $hosts{hlist}{add}->($h, 100);
    $h->yview(moveto => 1);
    $h->see('e10');
    drain();
    is($h->yview, $want, 'moveto 1 then see e10: the see starts from the end');
    $h->delete('all');
    drain();
    $hosts{hlist}{add}->($h, 100);
    $h->yview('e40');
    $h->delete('entry', 'e40');
    drain();
    is($h->yview, 0, 'a request for an entry deleted before the layout leaves the view');
    $h->delete('all');
    drain();
    $hosts{hlist}{add}->($h, 40);
    drain();
    $h->yview('e10');
    drain();
    $want = $h->yview;
    $h->delete('all');
    drain();
    $hosts{hlist}{add}->($h, 40);
    $h->yview('e10');
    drain();
    is($h->yview, $want, 'one named right after adding goes to the top');
    $h->destroy;
};

subtest 'a view request made after a see follows it' => sub {
    my %see = (hlist => ['e99', 'e50'], tlist => [99, 50]);
    # the calls after adding 100 entries; whether the view must end at the top
    my @cases = (
        [[[see => 0], [yview => moveto => 0]], 1, 'see, then yview moveto 0'],
        [[[see => 0], [yview => scroll => -1, 'units']], 0, 'see, then a scroll'],
        [[[see => 0], [yview => moveto => 0], [yview => scroll => 2, 'units']], 0, 'see, moveto 0, then a scroll'],
        [[[yview => moveto => 0], [see => 0]], 0, 'yview moveto 0, then see'],
        [[[see => 0], [xview => moveto => 0]], 0, 'see, then xview'],
        [[[see => 1], [see => 0], [yview => scroll => -2, 'units']], 0, 'two sees, then a scroll'],
    );
    # a see that waits for the layout with a request made after it: the list
    # finds it there by its path (the tabular list keeps only the last see)
    push @cases, [[[see => 0], [yview => scroll => -1, 'pages'], [see => 1]], 0, 'see, a scroll, then another see', 'hlist'];
    for my $host (sort keys %see) {
        for my $case (@cases) {
            my ($calls, $top, $name, $only) = @$case;
            next if $only && $only ne $host;
            my @views;
            for my $when ('after the layout', 'right after adding') {
                my $w = fresh($host);
                $hosts{$host}{add}->($w, 100);
                drain() if $when eq 'after the layout';
                for my $call (@$calls) {
                    my ($m, @a) = @$call;
                    $w->$m($m eq 'see' ? $see{$host}[$a[0]] : @a);
                }
                drain();
                push @views, $hosts{$host}{view}->($w);
                my $first = $host eq 'hlist' ? $w->yview : (fractions($w))[0];    # pixels, a fraction
                $top ? is($first + 0, 0, "$host: $name ($when): the view is at the top")
                     : cmp_ok($first, '>', 0, "$host: $name ($when): the view moved");
                $w->destroy;
            }
            is($views[1], $views[0], "$host: $name: right after adding as after the layout");
        }
    }
};

subtest 'errors are reported at once and change nothing' => sub {
    for my $host (sort keys %hosts) {
        my $w = fresh($host);
        $hosts{$host}{add}->($w, 100);
        ok(!eval { $w->yview(scroll => 1, 'lines'); 1 }, "$host: a bad scroll word fails at once");
        like($@, qr/bad argument "lines": must be units or pages/, "$host: ... with the scroll message");
        drain();
        is($host eq 'hlist' ? $w->yview : (fractions($w))[0] + 0, 0, "$host: ... and the view stays");
        $w->destroy;
    }
};

subtest 'inserting and scrolling to the end each time stays linear' => sub {
    for my $host (sort keys %hosts) {
        my $w = fresh($host);
        my $start = time;
        for my $i (0 .. 9999) {
            $host eq 'hlist' ? $w->add("e$i", -text => "e$i")
              : $host eq 'tlist' ? $w->insert('end', -text => "e$i")
              : $w->set(0, $i, -text => "c$i");
            $w->yview(moveto => 1);
        }
        my $took = time - $start;
        drain();
        cmp_ok($took, '<', 1.0, "$host: 10^4 inserts each followed by yview moveto 1 (${\ sprintf '%.2f', $took} s)");
        $host eq 'hlist' ? cmp_ok($w->yview, '>', 0, "$host: ... and the view is at the end")
                         : is((fractions($w))[1] + 0, 1, "$host: ... and the view is at the end");
        $w->destroy;
    }
};

subtest 'a scroll command run by a remembered request destroys the widget' => sub {
    for my $host (sort keys %hosts) {
        my $w = fresh($host);
        my $calls = 0;
        $w->configure(-yscrollcommand => sub { my ($first) = @_; $calls++; $w->destroy if $first > 0 });
        $hosts{$host}{add}->($w, 100);
        $w->yview(moveto => 1);
        $w->yview(scroll => -1, 'units');
        drain();
        ok(!$w->IsWidget, "$host: the widget went in its scroll command");
        ok($calls > 0, "$host: ... which ran");
    }
    is_deeply(\@bgerrors, [], 'no background errors');
};

done_testing();
