// A client made by gSOAP from the stand-in's WSDL documents: lists the
// objects, reads some of them, and writes then reads a module's settings.
//   gsoap_client INSTANCE SENDER PORT ID...
// Prints one line per value it got back; exits non-zero on any fault.
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "IIPSObjectManagerBinding.nsmap"
#include "soapIIPSObjectManagerBindingProxy.h"
#include "soapIIPSQuillfernBindingProxy.h"

namespace {

int fail(struct soap* soap) {
  soap_stream_fault(soap, std::cerr);
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::cerr << "usage: gsoap_client INSTANCE SENDER PORT ID...\n";
    return 2;
  }
  // Texts are UTF-8 in std::string, as the server's are.
  IIPSObjectManagerBindingProxy objects(SOAP_C_UTFSTRING);
  om__GetObjectListResponse list;
  if (objects.GetObjectList(list) != SOAP_OK || !list.return_) return fail(objects.soap);
  std::cout << "list";
  for (int i = 0; i < list.return_->__size; ++i) std::cout << ' ' << list.return_->__ptr[i];
  std::cout << '\n';

  std::vector<unsigned short> wanted;
  for (int i = 4; i < argc; ++i) wanted.push_back(static_cast<unsigned short>(std::atoi(argv[i])));
  TIPSIDs ids;
  ids.__ptr = wanted.data();
  ids.__size = static_cast<int>(wanted.size());
  om__GetObjectsResponse records;
  if (objects.GetObjects(&ids, records) != SOAP_OK || !records._return_) return fail(objects.soap);
  for (int i = 0; i < records._return_->__size; ++i) {
    const t__TIPSObject* o = records._return_->__ptr[i];
    std::cout << "object " << o->ObjectID << ' ' << o->ParentID << ' '
              << soap_t__TIPSObjectType2s(objects.soap, o->ObjectType) << ' ' << o->ObjectName
              << '\n';
  }

  IIPSQuillfernBindingProxy module(SOAP_C_UTFSTRING);
  m__TIDHeader header;
  header.ID = std::atoi(argv[1]);
  m__TQuillfernSettings settings;
  settings.Sender = argv[2];
  settings.SMTPHost = "mail.test";
  settings.SMTPPort = std::atoi(argv[3]);
  settings.User = "user";
  settings.Pass = "pass";
  settings.POP3Auth = true;
  settings.POP3Host = "pop.test";
  settings.PSScript = "7";
  settings.PSTime = 42;
  qf__SetSettingsResponse done;
  module.soap_header(&header);
  if (module.SetSettings(&settings, done) != SOAP_OK) return fail(module.soap);
  // GetSettings has no parameters: gSOAP names its result as it does for
  // GetObjectList's.
  qf__GetSettingsResponse read;
  module.soap_header(&header);
  if (module.GetSettings(read) != SOAP_OK || !read.return_) return fail(module.soap);
  const m__TQuillfernSettings& s = *read.return_;
  std::cout << "settings " << s.Sender << '|' << s.SMTPHost << '|' << s.SMTPPort << '|' << s.User
            << '|' << s.Pass << '|' << (s.POP3Auth ? "true" : "false") << '|' << s.POP3Host << '|'
            << s.PSScript << '|' << s.PSTime << '\n';
  return 0;
}
