// GetKernelVersion calls through one proxy against pelvane-sim on loopback,
// beside the same request posted by a bare libcurl loop. Both keep one TCP
// connection alive; the two run interleaved, a batch of calls at a time.
// Goal: the proxy reaches at least 70 % of the bare loop's rate.
#include <curl/curl.h>

#include <cstdio>
#include <memory>
#include <string>

#include "api/UIPSKernel.h"
#include "api/soap/Encoder.h"
#include "bench/Measure.h"
#include "tests/support/SimProcess.h"

using namespace pelvane;
using namespace pelvane::bench;

namespace {

constexpr int kCallsPerBatch = 200;
constexpr int kRounds = 7;

std::size_t keep(char* data, std::size_t size, std::size_t count, void* out) {
  static_cast<std::string*>(out)->append(data, size * count);
  return size * count;
}

// The request the proxy sends, posted with libcurl alone.
class BareCall {
 public:
  explicit BareCall(const test::SimProcess& sim)
      : request_(BuildRequest(*Registry::instance().service(IIPSSimpleKernel::Service().guid),
                              *IIPSSimpleKernel::Service().findOperation("GetKernelVersion"), {},
                              {})),
        url_(sim.url("IIPSSimpleKernel")) {
    headers_ = curl_slist_append(headers_,
                                 "SOAPAction: \"urn:UIPSTypes-IIPSSimpleKernel#GetKernelVersion\"");
    headers_ = curl_slist_append(headers_, "Content-Type: text/xml");
    headers_ = curl_slist_append(headers_, "Expect:");
    curl_easy_setopt(curl_, CURLOPT_URL, url_.c_str());
    curl_easy_setopt(curl_, CURLOPT_HTTPHEADER, headers_);
    curl_easy_setopt(curl_, CURLOPT_POSTFIELDS, request_.data());
    curl_easy_setopt(curl_, CURLOPT_POSTFIELDSIZE, long(request_.size()));
    curl_easy_setopt(curl_, CURLOPT_WRITEFUNCTION, &keep);
    curl_easy_setopt(curl_, CURLOPT_WRITEDATA, &answer_);
  }
  ~BareCall() {
    curl_slist_free_all(headers_);
    curl_easy_cleanup(curl_);
  }
  BareCall(const BareCall&) = delete;
  BareCall& operator=(const BareCall&) = delete;

  void operator()() {
    answer_.clear();
    if (curl_easy_perform(curl_) != CURLE_OK || answer_.empty()) {
      std::fprintf(stderr, "bare post failed\n");
      std::exit(1);
    }
  }

 private:
  const std::string request_;
  const std::string url_;
  CURL* curl_ = curl_easy_init();
  curl_slist* headers_ = nullptr;
  std::string answer_;
};

}  // namespace

int main() {
  const test::SimProcess sim;
  ServerHost = sim.host();
  ServerPort = sim.port();
  TIPSKernel kernel;
  auto simpleKernel = kernel.GetSimpleKernel();
  BareCall bare(sim);
  volatile uint16_t version = 0;  // keeps the calls' results alive
  const Case proxy{{}, [&] {
                     for (int i = 0; i < kCallsPerBatch; ++i)
                       version = simpleKernel->GetKernelVersion();
                   }};
  const Case direct{{}, [&] {
                      for (int i = 0; i < kCallsPerBatch; ++i) bare();
                    }};
  const std::vector<double> s = InterleavedMedians({proxy, direct}, kRounds);
  const auto perCall = [](double batch) {
    return Format("%.0f us/call", batch / kCallsPerBatch * 1e6);
  };
  // Time per call may be at most 1/0.7 of the bare loop's.
  Print({"GetKernelVersion through the proxy vs bare libcurl", perCall(s[0]), perCall(s[1]),
         s[0] / s[1], 1.0 / 0.7, "wall median"});
  return version == 0;
}
