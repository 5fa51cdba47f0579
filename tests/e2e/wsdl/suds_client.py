"""A client made by suds from the stand-in's WSDL documents.

    suds_client.py BASE_URL INSTANCE

Prints the kernel version and the module instance's settings as one JSON
object; exits non-zero on any fault.
"""
import json
import sys

from suds.client import Client

base, instance = sys.argv[1], int(sys.argv[2])
kernel = Client(base + "/wsdl/IIPSSimpleKernel", cache=None)
module = Client(base + "/wsdl/IIPSQuillfern", cache=None)
header = module.factory.create("{urn:UIPSModuleTypes}TIDHeader")
header.ID = instance
module.set_options(soapheaders=header)
settings = module.service.GetSettings()
print(json.dumps({
    "version": int(kernel.service.GetKernelVersion()),
    "settings": {key: value for key, value in settings},
}))
