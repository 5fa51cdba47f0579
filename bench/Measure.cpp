/*
 * Times and counts benchmark cases and prints their table rows. InterleavedMedians times the cases
 * round by round with the monotonic clock and reduces each case's samples with Median.
 * Instructions starts this same program under callgrind with --count, where CountedRun runs the
 * case, and reads the count back from valgrind's output.
 */
#include "bench/Measure.h"

#include <valgrind/callgrind.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace pelvane::bench {

double Now() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  // An even count averages the two middle values: {4, 1, 3, 2} gives (2 + 3) / 2 = 2.5, and no
  // values give 0.
  return n == 0 ? 0 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

std::vector<double> InterleavedMedians(const std::vector<Case>& cases, int rounds) {
  std::vector<std::vector<double>> seconds(cases.size());
  // Round -1 is a warm-up whose times are dropped, so each case keeps exactly `rounds` samples.
  for (int r = -1; r < rounds; ++r)
    for (std::size_t i = 0; i < cases.size(); ++i) {
      if (cases[i].prepare) cases[i].prepare();
      // The clock starts after prepare, so prepare stays out of the time.
      const double start = Now();
      cases[i].run();
      if (r >= 0) seconds[i].push_back(Now() - start);
    }
  std::vector<double> medians;
  for (auto& s : seconds) medians.push_back(Median(std::move(s)));
  return medians;
}

double Instructions(const std::string& self, const std::string& name) {
  // Instrumentation starts in CountedRun, so building the input runs at
  // full speed; "Collected" is the count of what ran while collecting.
  const std::string command =
      "valgrind --tool=callgrind --instr-atstart=no --collect-atstart=no "
      "--callgrind-out-file=/dev/null '" +
      self + "' --count '" + name + "' 2>&1";
  FILE* out = popen(command.c_str(), "r");
  if (!out) return -1;
  double collected = -1;
  char line[512];
  // The last line holding "Collected : " and a number sets the count; a failed popen or a nonzero
  // exit of the command gives -1.
  while (std::fgets(line, sizeof line, out)) {
    unsigned long long n = 0;
    if (const char* at = std::strstr(line, "Collected : ");
        at && std::sscanf(at, "Collected : %llu", &n) == 1)
      collected = double(n);
  }
  return pclose(out) == 0 ? collected : -1;
}

void CountedRun(const Case& c) {
  if (c.prepare) c.prepare();
  // Collection covers only run, matching the atstart=no flags, so prepare and earlier set-up go
  // uncounted.
  CALLGRIND_START_INSTRUMENTATION;
  CALLGRIND_TOGGLE_COLLECT;
  c.run();
  CALLGRIND_TOGGLE_COLLECT;
  CALLGRIND_STOP_INSTRUMENTATION;
}

void Print(const Row& row) {
  // A ratio of measurements that failed (negative) holds nothing.
  const bool held = row.goal && row.ratio >= 0 && row.ratio <= *row.goal;
  const std::string goal = row.goal ? Format("<= %.2f", *row.goal) : "-";
  // A row without a goal, or with goalShownOnly set, reads info whatever its ratio.
  const char* verdict = !row.goal || row.goalShownOnly ? "info" : held ? "held" : "MISSED";
  std::printf("ROW|%s|%s|%s|%.2f|%s|%s|%s\n", row.measure.c_str(), row.pelvane.c_str(),
              row.baseline.c_str(), row.ratio, goal.c_str(), verdict, row.judgedOn.c_str());
  std::fflush(stdout);
}

std::string Format(const char* format, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

}  // namespace pelvane::bench
