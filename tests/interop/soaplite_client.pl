# A client that SOAP::Lite makes from the stand-in's WSDL documents.
#   perl soaplite_client.pl BASE_URL INSTANCE ID_A ID_B VARIABLE_ID MISSING_ID SETTINGS_JSON
# Prints what it read as one JSON object; a fault other than the one asked
# for ends it with an error.
use strict;
use warnings;

use FindBin;
use lib $FindBin::Bin;

use JSON::PP;
use SOAP::Lite;
use WsdlTypes;

my ($base, $instance, $a, $b, $variable, $missing, $settings) = @ARGV;
my $types = WsdlTypes->new;

# SOAP::Lite's stubs serialize a parameter with as_<its type>, and its
# serializer knows none of the schema's types: a list or record parameter
# would travel as nil. These methods type it as the schema says.
package SchemaSerializer {
    our @ISA = ('SOAP::Serializer');
}

# SOAP::Lite's deserializer refuses a value of a type it does not know, such
# as the schema's enumerations; their values are texts.
package SchemaDeserializer {
    our @ISA = ('SOAP::Deserializer');

    sub typecast {
        my ($self, $value, $name, $attrs, $children, $type) = @_;
        return defined $type && $types->isEnum($type) ? $value : undef;
    }
}

sub client {
    my $service = shift;
    my $schema = SOAP::Schema->new(schema_url => "$base/wsdl/$service");
    $types->add($schema->access);
    $schema->parse;
    my ($package) = keys %{ $schema->load->services };
    my $client = $package->new;
    $client->want_som(1);
    $client->serializer(SchemaSerializer->new);
    $client->deserializer(SchemaDeserializer->new);
    return $client;
}

my $kernel = client('IIPSSimpleKernel');
my $objects = client('IIPSObjectManager');
my $variables = client('IIPSVariableManager');
my $module = client('IIPSQuillfern');

{
    my %composite = $types->composites;
    no strict 'refs';
    while (my ($local, $type) = each %composite) {
        *{"SchemaSerializer::as_$local"} = sub {
            my (undef, $value, $name) = @_;
            return [$name, {}, $types->data($type, $value, $name)->value];
        };
    }
}

# The result of a call as JSON value of `type`; a fault ends the client.
sub result {
    my ($type, $som) = @_;
    die 'fault: ', $som->faultstring, "\n" if $som->fault;
    return $types->plain($type, $som->result);
}

# SOAP::Lite reads no soap:header: the instance header goes as a SOAP::Header
# among a call's arguments.
my $header = SOAP::Header->name('m:TIDHeader')
    ->attr({ 'xmlns:m' => 'urn:UIPSModuleTypes' })
    ->value(\SOAP::Data->name(ID => $instance)->type('int'));

my $t = '{urn:UIPSTypes}';
my $x = '{http://www.w3.org/2001/XMLSchema}';
my $set = $module->SetSettings(decode_json($settings), $header);
die 'fault: ', $set->faultstring, "\n" if $set->fault;
my $fault = $objects->GetObject($missing);
print JSON::PP->new->utf8->pretty->canonical->encode({
    version => result("${x}unsignedInt", $kernel->GetKernelVersion),
    list => result("${t}TIPSIDs", $objects->GetObjectList),
    object => result("${t}TIPSObject", $objects->GetObject($a)),
    objects => result("${t}TIPSObjects", $objects->GetObjects([$a, $b, $a])),
    variable => result("${t}TIPSVariable", $variables->GetVariable($variable)),
    settings => result('{urn:UIPSModuleTypes}TQuillfernSettings', $module->GetSettings($header)),
    fault => $fault->fault ? { code => $fault->faultcode, string => $fault->faultstring } : undef,
});
