#!/usr/bin/env bash
# Builds the benchmarks (preset "bench": Release with symbols, in
# build-bench/), runs them and prints one table: measure, Pelvane, baseline,
# ratio, goal, held or missed ("info" for a row without a goal, shown for what
# it explains). Exits 1 when a goal judged on instruction counts is missed
# (wall-clock goals are shown, since two cores shared with others make them a
# matter of the moment).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh bench \
  codec_bench call_rate_bench cli_memory_bench close_latency_bench start_bench bare_window

# Keep freed memory in the process between rounds: otherwise every round of
# the large cases pays for fresh page faults, and the ratios measure the
# kernel rather than the code.
export GLIBC_TUNABLES=glibc.malloc.trim_threshold=1073741824:glibc.malloc.mmap_threshold=33554432

rows=$(mktemp)
trap 'rm -f "$rows"' EXIT
for program in codec_bench call_rate_bench cli_memory_bench close_latency_bench start_bench; do
  echo "running $program ..." >&2
  if ! build-bench/bench/$program | grep '^ROW|' >>"$rows"; then
    echo "ROW|$program|failed|-|-|-|MISSED|run" >>"$rows"
  fi
done

{
  echo "measure|Pelvane|baseline|ratio|goal|verdict|judged on"
  cut -d'|' -f2- "$rows"
} | column -t -s'|'
! grep -q '|MISSED|instructions$' "$rows"
