// A console reporter that also keeps each benchmark's time per iteration, so a
// benchmark program can print the ratios its goals are stated in.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace pelvane::bench {

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  struct Ratio {
    std::string numerator;
    std::string denominator;
    double goal;  // the ratio must not exceed this (0: report only)
  };

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs)
      if (run.run_type == Run::RT_Iteration && run.iterations > 0)
        seconds_[run.benchmark_name()] = run.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }

  // Prints each ratio; returns false when one misses its goal.
  bool printRatios(const std::vector<Ratio>& ratios) const {
    bool met = true;
    for (const Ratio& r : ratios) {
      auto n = seconds_.find(r.numerator), d = seconds_.find(r.denominator);
      if (n == seconds_.end() || d == seconds_.end() || d->second <= 0) continue;
      const double value = n->second / d->second;
      const bool ok = r.goal <= 0 || value <= r.goal;
      met = met && ok;
      std::printf("%-60s %6.2f  (goal <= %.2f) %s\n",
                  (r.numerator + " / " + r.denominator).c_str(), value, r.goal,
                  ok ? "met" : "MISSED");
    }
    return met;
  }

 private:
  std::map<std::string, double> seconds_;
};

// Runs the registered benchmarks and prints the ratios; exit code 1 when a
// goal is missed, so a script can tell.
inline int runWithRatios(int argc, char** argv, const std::vector<RatioReporter::Ratio>& ratios) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return reporter.printRatios(ratios) ? 0 : 1;
}

}  // namespace pelvane::bench
