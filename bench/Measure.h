// What the benchmark programs share: the clock, cases run interleaved with
// medians taken, instruction counts from callgrind, and the rows of the one
// table that bench/run.sh prints.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace pelvane::bench {

// CLOCK_MONOTONIC in seconds: the same clock in every process.
double Now();

double Median(std::vector<double> values);

// A measured piece of work, and what must happen before each run of it
// without being measured (such as a copy of the input that the run consumes).
struct Case {
  std::function<void()> prepare;
  std::function<void()> run;
};

// Seconds per run of each case, the median of `rounds` rounds. Each round
// runs every case once, in turn, so that a disturbance from outside touches
// all cases alike; one round before them warms caches and heap.
std::vector<double> InterleavedMedians(const std::vector<Case>& cases, int rounds);

// Instructions that `self --count NAME` executes in CountedRun, under
// callgrind; -1 when valgrind cannot be run.
double Instructions(const std::string& self, const std::string& name);

// For the --count mode: prepares the case, then runs it with callgrind
// collecting (a plain run outside valgrind).
void CountedRun(const Case& c);

// One line of the table. `ratio` is held against `goal` (at most); rows whose
// measure is an instruction count decide bench/run.sh's exit code. A row
// without a goal is shown for what it explains ("info"), and so is a row
// whose goal another row judges (`goalShownOnly`: a wall-clock time while
// the instruction count of the same measure holds its goal).
struct Row {
  std::string measure;
  std::string pelvane;
  std::string baseline;
  double ratio;
  std::optional<double> goal;
  std::string judgedOn;  // "instructions", "wall median", "peak RSS", ...
  bool goalShownOnly = false;
};

// Prints the row for bench/run.sh: "ROW|" and the fields split by '|'.
void Print(const Row& row);

std::string Format(const char* format, double value);

}  // namespace pelvane::bench
