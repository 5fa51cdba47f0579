// The HTTP transport of one proxy: posts a request to the endpoint and returns
// the answer body, keeping the connection open between calls.
#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace pelvane {

class TCallDeadline;
class TServerAccess;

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

  // The certificate trust and credentials of the server the URL names,
  // read again whenever they change. Without one, certificates are checked
  // against the system's store and no credentials are sent.
  void SetAccess(std::shared_ptr<const TServerAccess> access);

  // Posts `request` with the given SOAP action; returns the answer body for a
  // status below 300 or exactly 500. Throws ESOAPHTTPException (with its
  // kinds EAuthenticationRequired for 401 and 407, ECertificateError for a
  // certificate not trusted or not the pinned one), or EAbort when the
  // TCallAbort that governs this thread aborts the call.
  std::string PostRequest(const std::string& soapAction, std::string_view request);
  // The call time-out as a deadline from now, worded as PostRequest words
  // its own, so that reading the answer is bound by it too. None (a
  // deadline that never passes) when the call time-out is off.
  TCallDeadline CallDeadline(const std::string& soapAction) const;

  // The HTTP status of the last call's answer; 0 when no status line came.
  long LastStatus() const { return lastStatus_; }

  // Limits that keep a dead or misbehaving server from blocking the caller
  // forever or exhausting memory. A call fails when connecting takes longer
  // than the connect time-out, when nothing moves for the receive time-out
  // (noticed up to five seconds late), when the whole call, connecting
  // included, takes longer than the call time-out (a server that trickles
  // its answer), or when the answer body grows beyond the largest answer.
  // A receive or call time-out of 0 turns that check off. The time-outs
  // start at those of api/Defaults.h.
  static constexpr std::size_t kDefaultMaxAnswerSize = std::size_t{256} << 20;
  void SetConnectTimeout(std::chrono::milliseconds timeout);
  void SetReceiveTimeout(std::chrono::seconds timeout);
  void SetCallTimeout(std::chrono::milliseconds timeout);
  void SetMaxAnswerSize(std::size_t bytes);

 private:
  struct State;
  std::unique_ptr<State> state_;
  long lastStatus_ = 0;
};

}  // namespace pelvane
