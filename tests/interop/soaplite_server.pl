# A server made with SOAP::Lite's SOAP::Transport::HTTP::Daemon: answers the
# operations of the services from fixture.json, its answers typed by the WSDL
# documents that `pelvane-cli wsdl --all DIR` wrote.
#   perl soaplite_server.pl DIR
# Binds a free loopback port and names it in a line "listening on URL".
use strict;
use warnings;

use FindBin;
use lib $FindBin::Bin;

use JSON::PP;
use SOAP::Transport::HTTP;
use WsdlTypes;

my ($wsdlDir) = @ARGV;
my $types = WsdlTypes->new;
for my $file (glob "$wsdlDir/*.wsdl") {
    open my $in, '<:raw', $file or die "$file: $!\n";
    $types->add(do { local $/; <$in> });
}
my $fixture = do {
    open my $in, '<:raw', "$FindBin::Bin/fixture.json" or die "fixture.json: $!\n";
    decode_json(do { local $/; <$in> });
};
my %objects = map { ($_->{ObjectID} => $_) } @{ $fixture->{objects} };
my $settings = $fixture->{settings};

package Api {
    our @ISA = ('SOAP::Server::Parameters');

    my $t = '{urn:UIPSTypes}';

    sub answer { $types->data(@_, 'return') }

    sub fault {
        my ($code, $text) = @_;
        die SOAP::Fault->faultcode($code)->faultstring($text);
    }

    sub object {
        my $id = shift;
        return $objects{$id} // fault('Server', "Object #$id does not exist");
    }

    sub checkInstance {
        my $envelope = shift;
        my $header = $envelope->match('/Envelope/Header/TIDHeader')->dataof
            // fault('Client', 'TIDHeader missing');
        fault('Client', 'TIDHeader in another namespace') if $header->uri ne 'urn:UIPSModuleTypes';
        my $id = $envelope->valueof('/Envelope/Header/TIDHeader/ID');
        fault('Server', "Instance #$id does not exist") if $id != $fixture->{instance};
    }

    sub GetKernelVersion { answer('{http://www.w3.org/2001/XMLSchema}unsignedInt', $fixture->{kernelVersion}) }

    sub GetObjectList { answer("${t}TIPSIDs", [map { $_->{ObjectID} } @{ $fixture->{objects} }]) }

    sub GetObject { answer("${t}TIPSObject", object($_[1])) }

    # A repeated ID gives the same record again, which SOAP::Lite writes once
    # as a multi-reference value.
    sub GetObjects {
        my (undef, $ids) = @_;
        answer("${t}TIPSObjects", [map { object($_) } @$ids]);
    }

    sub GetVariable {
        my (undef, $id) = @_;
        fault('Server', "Object #$id is no variable") if $id != $fixture->{variable}{VariableID};
        answer("${t}TIPSVariable", $fixture->{variable});
    }

    sub GetSettings {
        checkInstance($_[-1]);
        answer('{urn:UIPSModuleTypes}TQuillfernSettings', $settings);
    }

    sub SetSettings {
        my (undef, $record, $envelope) = @_;
        checkInstance($envelope);
        $settings = $types->plain('{urn:UIPSModuleTypes}TQuillfernSettings', $record);
        return;
    }
}

my %services = map { ("urn:UIPSTypes-$_" => 'Api') } qw(IIPSSimpleKernel IIPSObjectManager IIPSVariableManager);
$services{'urn:UIPSModuleTypes-IIPSQuillfern'} = 'Api';
my $daemon = SOAP::Transport::HTTP::Daemon->new(LocalAddr => '127.0.0.1', LocalPort => 0)
    ->dispatch_with(\%services);
# By default SOAP::Lite moves a value it meets twice to the end of the Body
# and writes each of its fields there once more as a stray element; in place
# it writes the value once and refers to it from its later uses.
$daemon->serializer->multirefinplace(1);
$| = 1;
print "listening on ", $daemon->url, "\n";
$daemon->handle;
