// One request to the stand-in through libcurl, as an https client with
// certificate checks, key pins and HTTP authentication makes it: for the
// tests of the stand-in's TLS and credentials, apart from Pelvane's client.
#pragma once

#include <string>
#include <vector>

#include "tests/support/SimProcess.h"

namespace pelvane::test {

struct CurlRequest {
  std::string url;
  std::string body;                  // POSTed as text/xml when not empty; otherwise a GET
  std::vector<std::string> headers;  // "Name: value" lines added to the request
  std::string caFile;                // the CA to check the server against
  std::string pin;                   // "sha256//..." the server's key must match
  unsigned long auth = 0;            // CURLAUTH_BASIC, CURLAUTH_DIGEST, ...; 0: none
  std::string user;
  std::string password;
};

struct CurlAnswer {
  int code = 0;  // CURLcode: 0 when an answer came
  std::string error;
  long status = 0;
  // The header lines of the last answer, without their line ends.
  std::vector<std::string> headers;
  std::string body;

  // The values of every header `name` (any case), in order.
  std::vector<std::string> header(const std::string& name) const;
};

CurlAnswer CurlCall(const CurlRequest& request);

// GetKernelVersion posted to the stand-in: a call that needs nothing else.
CurlRequest KernelVersionCall(const SimProcess& sim);

}  // namespace pelvane::test
