#include "bench/GsoapObjects.h"

#include <istream>
#include <streambuf>

#include "ObjectManager.nsmap"
#include "soapH.h"

namespace pelvane::bench {

namespace {

// The answer as an input stream without a copy of it.
struct Bytes : std::streambuf {
  explicit Bytes(const std::string& s) {
    char* p = const_cast<char*>(s.data());
    setg(p, p, p + s.size());
  }
};

}  // namespace

std::size_t GsoapDecodeObjects(const std::string& answer) {
  Bytes bytes(answer);
  std::istream in(&bytes);
  soap* s = soap_new();
  s->is = &in;
  ns2__TIPSObjects result;
  const std::size_t n = soap_recv_ns1__GetObjects(s, &result) == SOAP_OK ? result.__size : 0;
  soap_destroy(s);
  soap_end(s);
  soap_free(s);
  return n;
}

}  // namespace pelvane::bench
