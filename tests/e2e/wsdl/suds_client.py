"""A client made by suds from the stand-in's WSDL documents.

    suds_client.py BASE_URL INSTANCE

Prints the kernel version and the module instance's settings as one JSON
object; exits non-zero on any fault.
"""
import json
import sys

from suds.client import Client
from suds.plugin import MessagePlugin


class HeaderNamespaces(MessagePlugin):
    """suds reads the namespace that a soap:header of the binding names, yet
    writes a header part that names a type unqualified, which SOAP does not
    allow for a header entry: this puts each entry in its namespace."""

    def __init__(self):
        self.namespaces = {}

    def read(self, client):
        for binding in client.wsdl.bindings.values():
            for operation in binding.operations.values():
                for header in operation.soap.input.headers:
                    self.namespaces[header.part.name] = header.namespace[1]

    def marshalled(self, context):
        header = context.envelope.getChild("Header")
        for entry in header.getChildren() if header is not None else []:
            if entry.name in self.namespaces:
                entry.setPrefix("h", self.namespaces[entry.name])


base, instance = sys.argv[1], int(sys.argv[2])
kernel = Client(base + "/wsdl/IIPSSimpleKernel", cache=None)
namespaces = HeaderNamespaces()
module = Client(base + "/wsdl/IIPSQuillfern", cache=None, plugins=[namespaces])
namespaces.read(module)
header = module.factory.create("{urn:UIPSModuleTypes}TIDHeader")
header.ID = instance
module.set_options(soapheaders=header)
settings = module.service.GetSettings()
print(json.dumps({
    "version": int(kernel.service.GetKernelVersion()),
    "settings": {key: value for key, value in settings},
}))
