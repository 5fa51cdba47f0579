// GetKernelVersion calls per second through one proxy against pelvane-sim on
// loopback, beside the same request posted by a bare libcurl loop. Both keep
// one TCP connection alive.
#include <curl/curl.h>

#include <memory>
#include <string>

#include "RatioReporter.h"
#include "SimProcess.h"
#include "UIPSKernel.h"
#include "soap/Encoder.h"

using namespace pelvane;

namespace {

test::SimProcess& sim() {
  static test::SimProcess process;
  return process;
}

void ProxyGetKernelVersion(benchmark::State& state) {
  ServerHost = sim().host();
  ServerPort = sim().port();
  TIPSKernel kernel;
  auto simpleKernel = kernel.GetSimpleKernel();
  for (auto _ : state) benchmark::DoNotOptimize(simpleKernel->GetKernelVersion());
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(ProxyGetKernelVersion)->UseRealTime()->MinTime(2.0);

std::size_t keep(char* data, std::size_t size, std::size_t count, void* out) {
  static_cast<std::string*>(out)->append(data, size * count);
  return size * count;
}

void BareCurlGetKernelVersion(benchmark::State& state) {
  const ServiceRegistration& service = *Registry::instance().service(IIPSSimpleKernel::Service().guid);
  const std::string request = BuildRequest(
      service, *IIPSSimpleKernel::Service().findOperation("GetKernelVersion"), {}, {});
  CURL* curl = curl_easy_init();
  curl_slist* headers = nullptr;
  headers = curl_slist_append(headers, "SOAPAction: \"urn:UIPSTypes-IIPSSimpleKernel#GetKernelVersion\"");
  headers = curl_slist_append(headers, "Content-Type: text/xml");
  headers = curl_slist_append(headers, "Expect:");
  const std::string url = sim().url("IIPSSimpleKernel");
  std::string answer;
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.data());
  curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, long(request.size()));
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &keep);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &answer);
  for (auto _ : state) {
    answer.clear();
    if (curl_easy_perform(curl) != CURLE_OK) state.SkipWithError("post failed");
    benchmark::DoNotOptimize(answer.data());
  }
  state.SetItemsProcessed(state.iterations());
  curl_slist_free_all(headers);
  curl_easy_cleanup(curl);
}
BENCHMARK(BareCurlGetKernelVersion)->UseRealTime()->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) {
  // The proxy must reach at least 70 % of the bare loop's rate: its time per
  // call may be at most 1/0.7 of the bare loop's.
  return pelvane::bench::runWithRatios(
      argc, argv, {{"ProxyGetKernelVersion/min_time:2.000/real_time",
                    "BareCurlGetKernelVersion/min_time:2.000/real_time", 1.0 / 0.7}});
}
