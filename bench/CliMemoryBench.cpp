// pelvane-cli's memory for a large answer: GetObjects for 15,000 and 65,535
// records against pelvane-sim --objects 65535, the peak resident set of the
// whole program against the bytes of the answer it read. The median of a few
// runs, each a fresh process.
// Goal: at most 2.5 times the answer.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "api/UIPSKernel.h"
#include "api/UIPSObjectManager.h"
#include "api/soap/Encoder.h"
#include "api/soap/Registry.h"
#include "api/soap/Transport.h"
#include "bench/Measure.h"
#include "tests/support/CliProcess.h"
#include "tests/support/SimProcess.h"

using namespace pelvane;
using namespace pelvane::bench;

namespace {

constexpr int kRuns = 5;

const ServiceRegistration& objectManager() {
  return *Registry::instance().serviceByName("IIPSObjectManager");
}

// The bytes of the answer to GetObjects for `ids`, as the server sends it.
std::size_t answerBytes(const test::SimProcess& sim, const TIPSIDs& ids) {
  const OperationInfo& op = *objectManager().service->findOperation("GetObjects");
  const ArgRef args[] = {{&ids, nullptr}};
  THTTPTransport transport;
  transport.SetURL(sim.url("IIPSObjectManager"));
  return transport
      .PostRequest(Registry::soapAction(objectManager(), "GetObjects"),
                   BuildRequest(objectManager(), op, args, {}))
      .size();
}

std::string idsJson(const TIPSIDs& ids) {
  std::string json = "[";
  for (const uint16_t id : ids) {
    if (json.size() > 1) json += ',';
    json += std::to_string(id);
  }
  return json + "]";
}

}  // namespace

int main() {
  // run.sh keeps freed memory in its processes for the timed benchmarks; the
  // command line is measured as a user runs it.
  unsetenv("GLIBC_TUNABLES");
  const test::SimProcess sim({"--objects", "65535"});
  ServerHost = sim.host();
  ServerPort = sim.port();
  TIPSKernel kernel;
  const TIPSIDs all = kernel.GetObjectManager()->GetObjectList();
  bool failed = false;
  for (const std::size_t records : {std::size_t(15000), std::size_t(65535)}) {
    TIPSIDs ids;
    ids.assign(all.begin(), all.begin() + std::ptrdiff_t(std::min(records, all.size())));
    const double answer = double(answerBytes(sim, ids));
    const test::TempFile file;
    file.fill(idsJson(ids));
    std::vector<double> peaks;
    for (int i = 0; i < kRuns; ++i) {
      const test::CliRun run =
          test::runCli({"call", "IIPSObjectManager.GetObjects", "IDs=@" + file.path(), "--host",
                        sim.host(), "--port", std::to_string(sim.port())});
      failed = failed || run.exitCode != 0;
      peaks.push_back(double(run.peakRssKiB) * 1024);
    }
    const double peak = Median(peaks);
    Print({Format("pelvane-cli peak RSS, GetObjects %.0f records, vs answer bytes",
                  double(ids.size())),
           Format("%.1f MiB", peak / (1 << 20)), Format("%.1f MiB", answer / (1 << 20)),
           peak / answer, 2.5, "peak RSS"});
  }
  return failed;
}
