// Encoding and decoding of the biggest messages the console exchanges:
// GetObjects with every ID, and its answer of multi-reference TIPSObject
// records, set against a bare pugixml parse of the same bytes (the compact
// build the decoder uses) and, where gSOAP is installed, against its
// generated decoder.
//   codec_bench                the table rows
//   codec_bench --count CASE   one run of a case, for callgrind (run by the above)
//   codec_bench --rss RECORDS  peak memory of one ReadAnswer (run by the above)
#include <sys/resource.h>
#include <unistd.h>

#include <pugixml.hpp>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "api/UIPSObjectManager.h"
#include "api/soap/Decoder.h"
#include "api/soap/Encoder.h"
#include "api/soap/Registry.h"
#include "bench/Measure.h"
#include "bench/ObjectsAnswer.h"

#ifdef PELVANE_BENCH_GSOAP
#include "bench/GsoapObjects.h"
#endif

using namespace pelvane;
using namespace pelvane::bench;

namespace {

constexpr int kRounds = 7;
constexpr int kFew = 10000, kMany = 65535;
constexpr double kRecordRatio = double(kMany) / kFew;

const ServiceRegistration& objectManager() {
  return *Registry::instance().service(IIPSObjectManager::Service().guid);
}
const OperationInfo& getObjects() {
  return *IIPSObjectManager::Service().findOperation("GetObjects");
}

std::size_t readObjects(std::string answer) {
  TIPSObjects result;
  std::vector<std::unique_ptr<TSOAPHeader>> headers;
  ReadAnswer(std::move(answer), objectManager(), getObjects(), {}, &result, headers);
  return result.size();
}

void expectCount(std::size_t got, int wanted) {
  if (got != std::size_t(wanted)) {
    std::fprintf(stderr, "decoded %zu records, expected %d\n", got, wanted);
    std::exit(1);
  }
}

// A case by name: "Decoder/N", "pugixml/N", "Encoder/N", "gSOAP/N". The input
// is made here; each run does the measured work once.
Case makeCase(const std::string& name) {
  const std::string kind = name.substr(0, name.find('/'));
  const int n = std::atoi(name.c_str() + kind.size() + 1);
  if (kind == "Encoder") {
    auto ids = std::make_shared<TIPSIDs>();
    for (int i = 1; i <= n; ++i) ids->push_back(uint16_t(i));
    return {{}, [ids] {
              const ArgRef args[] = {argRef(*ids)};
              if (BuildRequest(objectManager(), getObjects(), args, {}).empty()) std::exit(1);
            }};
  }
  auto answer = std::make_shared<const std::string>(ObjectsAnswer(n));
  if (kind == "pugixml")
    return {{}, [answer] {
              pugi::xml_document doc;
              if (!doc.load_buffer(answer->data(), answer->size())) std::exit(1);
            }};
#ifdef PELVANE_BENCH_GSOAP
  if (kind == "gSOAP") return {{}, [answer, n] { expectCount(GsoapDecodeObjects(*answer), n); }};
#endif
  // The decoder takes the answer over, as from the transport.
  auto handed = std::make_shared<std::string>();
  return {[answer, handed] { *handed = *answer; },
          [handed, n] { expectCount(readObjects(std::move(*handed)), n); }};
}

// --count: the case once under callgrind; first a small answer, so that
// one-time set-up (the registry, caches) is not counted.
int countOnce(const std::string& name) {
  readObjects(ObjectsAnswer(2));
  CountedRun(makeCase(name));
  return 0;
}

long residentBytes() {
  long pages = 0, resident = 0;
  std::ifstream("/proc/self/statm") >> pages >> resident;
  return resident * sysconf(_SC_PAGESIZE);
}

// --rss: the answer's size and how far one ReadAnswer raises the peak
// resident memory above what the process held before it.
int measureRss(int records) {
  readObjects(ObjectsAnswer(2));
  std::string answer = ObjectsAnswer(records);
  const std::size_t size = answer.size();
  const long before = residentBytes();
  expectCount(readObjects(std::move(answer)), records);
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("%zu %ld\n", size, usage.ru_maxrss * 1024 - before);
  return 0;
}

struct Rss {
  double answerBytes = 0, peakBytes = -1;
};

Rss rssOf(const std::string& self, int records) {
  Rss r;
  const std::string command = "'" + self + "' --rss " + std::to_string(records);
  if (FILE* out = popen(command.c_str(), "r")) {
    if (std::fscanf(out, "%lf %lf", &r.answerBytes, &r.peakBytes) != 2) r.peakBytes = -1;
    pclose(out);
  }
  return r;
}

// a / b, or -1 (which holds no goal) when a measurement failed.
double quotient(double a, double b) {
  return a < 0 || b <= 0 ? -1 : a / b;
}

std::string millions(double instructions) {
  return Format("%.1f M instr", instructions / 1e6);
}
std::string ms(double seconds) {
  return Format("%.1f ms", seconds * 1e3);
}
std::string mib(double bytes) {
  return Format("%.1f MiB", bytes / (1 << 20));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--count") return countOnce(argv[2]);
  if (argc == 3 && std::string(argv[1]) == "--rss") return measureRss(std::atoi(argv[2]));
  // Spawned through a shell, which must not take /proc/self/exe for itself.
  const std::string self = std::filesystem::read_symlink("/proc/self/exe");
  const std::string few = "/" + std::to_string(kFew), many = "/" + std::to_string(kMany);

  std::vector<std::string> names = {"pugixml" + few, "Decoder" + few, "Decoder" + many,
                                    "Encoder" + few, "Encoder" + many};
#ifdef PELVANE_BENCH_GSOAP
  names.insert(names.end(), {"gSOAP" + few, "gSOAP" + many});
#endif
  std::vector<Case> cases;
  for (const auto& name : names) cases.push_back(makeCase(name));
  const std::vector<double> medians = InterleavedMedians(cases, kRounds);
  cases.clear();
  std::map<std::string, double> wall, instr;
  for (std::size_t i = 0; i < names.size(); ++i) wall[names[i]] = medians[i];
  for (const char* name : {"pugixml", "Decoder", "Encoder"})
    for (const auto& size : {few, many})
      if (name != std::string("pugixml") || size == few)
        instr[name + size] = Instructions(self, name + size);

  // The wall-clock rows repeat the instruction rows' measures: their goals
  // are shown, and judged only where the instruction count misses.
  std::map<std::string, bool> heldOnInstructions;
  const auto decodeRows = [&](std::map<std::string, double>& v, const std::string& judged,
                              std::string (*unit)(double)) {
    const bool wall = judged != "instructions";
    const auto print = [&](Row row) {
      if (wall)
        row.goalShownOnly = heldOnInstructions[row.measure];
      else
        heldOnInstructions[row.measure] = row.ratio >= 0 && row.ratio <= *row.goal;
      Print(row);
    };
    print({"ReadAnswer, 10,000 records, vs bare pugixml parse", unit(v["Decoder" + few]),
           unit(v["pugixml" + few]), quotient(v["Decoder" + few], v["pugixml" + few]), 2.0,
           judged});
    const double decode = quotient(v["Decoder" + many], v["Decoder" + few]);
    print({"ReadAnswer 65,535 / 10,000 records, vs record ratio", Format("x%.2f", decode),
           Format("x%.2f", kRecordRatio), quotient(decode, kRecordRatio), 1.05, judged});
    const double encode = quotient(v["Encoder" + many], v["Encoder" + few]);
    print({"BuildRequest 65,535 / 10,000 IDs, vs ID ratio", Format("x%.2f", encode),
           Format("x%.2f", kRecordRatio), quotient(encode, kRecordRatio), 1.05, judged});
  };
  decodeRows(instr, "instructions", millions);
  decodeRows(wall, "wall median", ms);
#ifdef PELVANE_BENCH_GSOAP
  for (const auto& size : {few, many})
    Print({"ReadAnswer vs gSOAP generated decoder, " + size.substr(1) + " records",
           ms(wall["Decoder" + size]), ms(wall["gSOAP" + size]),
           quotient(wall["Decoder" + size], wall["gSOAP" + size]), 0.33, "wall median"});
#else
  std::printf(
      "ROW|ReadAnswer vs gSOAP generated decoder|-|gSOAP not installed|-|<= 0.33|skipped|-\n");
#endif
  const Rss rss = rssOf(self, kMany);
  Print({"Peak RSS of ReadAnswer, 65,535 records, vs answer bytes", mib(rss.peakBytes),
         mib(rss.answerBytes), quotient(rss.peakBytes, rss.answerBytes), 2.5, "peak RSS"});
  // Records that make an answer just below the transport's 256 MiB cap.
  const double cap = double(std::size_t{256} << 20);
  const Rss capped = rssOf(self, int(cap / kBytesPerRecordAtMost));
  Print({"Peak RSS of ReadAnswer, " + mib(capped.answerBytes) + " answer, vs 256 MiB cap",
         mib(capped.peakBytes), mib(cap), quotient(capped.peakBytes, cap), 3.0, "peak RSS"});
  return 0;
}
