// The HTTP transport of one proxy: posts a request to the endpoint and returns
// the answer body, keeping the connection open between calls.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace pelvane {

class THTTPTransport {
 public:
  THTTPTransport();
  ~THTTPTransport();
  THTTPTransport(const THTTPTransport&) = delete;
  THTTPTransport& operator=(const THTTPTransport&) = delete;

  // Splits the URL and drops any open connection. Throws ESOAPHTTPException
  // for a URL that cannot be split or whose scheme is not http or https.
  void SetURL(const std::string& url);
  const std::string& URL() const;

  // Posts `request` with the given SOAP action; returns the answer body for a
  // status below 300 or exactly 500. Throws ESOAPHTTPException or EAbort.
  std::string PostRequest(const std::string& soapAction, std::string_view request);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace pelvane
