# The types that WSDL documents of `pelvane-cli wsdl` declare, read with
# XML::Parser, and values converted by them for SOAP::Lite, which reads no
# schema itself: to SOAP::Data typed as the schema says, and from what
# SOAP::Lite decoded to JSON values. Types are named "{namespace}local".
package WsdlTypes;

use strict;
use warnings;

use JSON::PP ();
use Scalar::Util qw(looks_like_number refaddr);
use SOAP::Lite;
use XML::Parser;

use constant XSD => 'http://www.w3.org/2001/XMLSchema';

sub new {
    return bless { records => {}, lists => {}, enums => {} }, shift;
}

# Adds the types of one document.
sub add {
    my ($self, $xml) = @_;
    my (%prefixes, $schema, $type);
    my $resolve = sub {
        my ($prefix, $local) = $_[0] =~ /^(?:([^:]+):)?(.+)$/;
        my $ns = $prefixes{ $prefix // '' } // die "undeclared prefix in '$_[0]'\n";
        return "{$ns}$local";
    };
    my $start = sub {
        my (undef, $element, %attrs) = @_;
        $element =~ s/^.*://;
        # The generator declares every prefix on the root element.
        while (my ($name, $value) = each %attrs) {
            $prefixes{$1} = $value if $name =~ /^xmlns:(.+)$/;
        }
        if ($element eq 'schema') {
            $schema = $attrs{targetNamespace};
        } elsif ($element eq 'complexType') {
            $type = "{$schema}$attrs{name}";
        } elsif ($element eq 'simpleType') {
            $self->{enums}{"{$schema}$attrs{name}"} = 1;
        } elsif ($element eq 'element' && defined $type) {
            push @{ $self->{records}{$type} }, [$attrs{name}, $resolve->($attrs{type})];
        } elsif ($element eq 'attribute' && defined $type) {
            my ($arrayType) = grep {/(^|:)arrayType$/} keys %attrs;
            ($self->{lists}{$type} = $attrs{$arrayType}) =~ s/\[\]$//;
            $self->{lists}{$type} = $resolve->($self->{lists}{$type});
        }
    };
    my $end = sub { undef $type if $_[1] =~ /(^|:)complexType$/ };
    XML::Parser->new(Handlers => { Start => $start, End => $end })->parse($xml);
    return $self;
}

sub isEnum { $_[0]{enums}{ $_[1] } }

# The record and list types by their local names.
sub composites {
    my $self = shift;
    return map { /^\{.*\}(.+)$/ ? ($1 => $_) : () } keys %{ $self->{records} }, keys %{ $self->{lists} };
}

my $prefix = 0;

sub qualified {
    my ($data, $type) = @_;
    my ($ns, $local) = $type =~ /^\{(.*)\}(.+)$/;
    return $data->type($local) if $ns eq XSD;
    my $p = 't' . ++$prefix;
    return $data->attr({ 'xsi:type' => "$p:$local", "xmlns:$p" => $ns });
}

# `value` (JSON-like) as SOAP::Data named `name`, typed by `type`. The same
# record (by reference) gives the same SOAP::Data, which SOAP::Lite writes
# once as a multi-reference value.
sub data {
    my ($self, $type, $value, $name, $seen) = @_;
    $seen //= {};
    return $seen->{ refaddr $value} if ref $value && $seen->{ refaddr $value};
    my $data = SOAP::Data->name($name);
    if (my $fields = $self->{records}{$type}) {
        $data->value(defined $value
            ? \SOAP::Data->value(map { $self->data($_->[1], $value->{ $_->[0] }, $_->[0], $seen) } @$fields)
            : undef);
        $seen->{ refaddr $value} = $data if defined $value;
        return qualified($data, $type);
    }
    if (my $element = $self->{lists}{$type}) {
        return $data->value([map { $self->data($element, $_, 'item', $seen) } @$value]);
    }
    return qualified($data->value($value), $type) if $self->isEnum($type);
    return $data->value($value)->type(variantType($value)) if $type eq '{' . XSD . '}anyType';
    $value = $value ? 'true' : 'false' if $type eq '{' . XSD . '}boolean';
    return qualified($data->value($value), $type);
}

sub variantType {
    my $value = shift;
    return 'boolean' if JSON::PP::is_bool($value);
    return 'string' unless looks_like_number($value) && !ref $value;
    return $value =~ /^-?\d+$/ ? 'int' : 'double';
}

# What SOAP::Lite decoded as a value of `type`, for JSON: records as objects,
# lists as arrays, numbers and booleans as such. Dies on anything that is
# not of the type.
sub plain {
    my ($self, $type, $value) = @_;
    my $simple = $type =~ /^\{\Q${\XSD}\E\}(.+)$/ ? $1 : '';
    if (my $fields = $self->{records}{$type}) {
        return undef unless defined $value;
        die "not a record of $type\n" unless ref $value eq 'HASH' || UNIVERSAL::isa($value, 'HASH');
        return { map { ($_->[0] => $self->plain($_->[1], $value->{ $_->[0] })) } @$fields };
    }
    if (my $element = $self->{lists}{$type}) {
        die "not a list of $type\n" unless ref $value eq 'ARRAY' || UNIVERSAL::isa($value, 'ARRAY');
        return [map { $self->plain($element, $_) } @$value];
    }
    return undef if !defined $value && ($simple eq 'anyType' || $simple eq 'dateTime');
    die "no value of $type\n" unless defined $value;
    if ($simple eq 'boolean') {
        die "not a boolean: '$value'\n" unless $value =~ /^(0|1|true|false)$/;
        return $value =~ /^(1|true)$/ ? JSON::PP::true : JSON::PP::false;
    }
    if ($simple =~ /^(int|unsignedShort|unsignedInt|short|long|byte|unsignedByte)$/) {
        die "not an integer: '$value'\n" unless $value =~ /^-?\d+$/;
        return 0 + $value;
    }
    if ($simple eq 'double' || $simple eq 'float') {
        die "not a number: '$value'\n" unless looks_like_number($value);
        return 0 + $value;
    }
    # SOAP::Lite keeps no type of an anyType value: a number's text is taken
    # as the number.
    return 0 + $value if $simple eq 'anyType' && looks_like_number($value);
    return "$value";
}

1;
