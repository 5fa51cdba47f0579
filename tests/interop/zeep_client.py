"""A client that zeep makes from the stand-in's WSDL documents.

    zeep_client.py BASE_URL INSTANCE ID_A ID_B VARIABLE_ID MISSING_ID SETTINGS_JSON

Prints what it read as one JSON object; a fault other than the one asked for
ends it with an error. Its transport refuses every host but loopback, so a
document that sends zeep to the internet fails here as it would offline.
"""
import ipaddress
import json
import sys
from urllib.parse import urlparse

from lxml import etree
from zeep import Client, Settings
from zeep.exceptions import Fault
from zeep.helpers import serialize_object
from zeep.transports import Transport


class LoopbackTransport(Transport):
    @staticmethod
    def check(url):
        host = urlparse(url).hostname
        try:
            local = host == "localhost" or ipaddress.ip_address(host).is_loopback
        except ValueError:
            local = False
        if not local:
            raise RuntimeError("zeep asked for " + url + ", which is not on this machine")

    def load(self, url):
        if "://" in url:
            self.check(url)
        return super().load(url)

    def post(self, address, message, headers):
        self.check(address)
        return super().post(address, message, headers)


def client(service):
    return Client(base + "/wsdl/" + service, transport=LoopbackTransport(cache=None),
                  settings=Settings(strict=False))


XSD = "http://www.w3.org/2001/XMLSchema"
XSI = "http://www.w3.org/2001/XMLSchema-instance"


def plain(value):
    """What zeep read, as JSON: zeep reads an empty text as None."""
    value = serialize_object(value, dict)
    if isinstance(value, dict):
        return {k: "" if v is None else plain(v) for k, v in value.items()}
    if isinstance(value, list):
        return [plain(v) for v in value]
    return value


def ids(*values):
    """A list of object IDs: zeep makes a SOAP array's items of elements only."""
    items = []
    for value in values:
        item = etree.Element("item", nsmap={"xsd": XSD, "xsi": XSI})
        item.set("{%s}type" % XSI, "xsd:unsignedShort")
        item.text = str(value)
        items.append(item)
    return objects.get_type("{urn:UIPSTypes}TIPSIDs")(items)


base, instance, a, b, variable, missing, settings = sys.argv[1:]
kernel = client("IIPSSimpleKernel")
objects = client("IIPSObjectManager")
module = client("IIPSQuillfern")
# The header value from the schema's global element, as zeep builds headers.
header = module.get_element("{urn:UIPSModuleTypes}TIDHeader")(ID=int(instance))

module.service.SetSettings(json.loads(settings), _soapheaders=[header])
try:
    objects.service.GetObject(int(missing))
    fault = None
except Fault as f:
    fault = {"code": f.code, "string": f.message}
print(json.dumps({
    "version": kernel.service.GetKernelVersion(),
    "list": plain(objects.service.GetObjectList()),
    "object": plain(objects.service.GetObject(int(a))),
    "objects": plain(objects.service.GetObjects(ids(a, b, a))),
    "settings": plain(module.service.GetSettings(_soapheaders=[header])),
    "fault": fault,
}, ensure_ascii=False))
