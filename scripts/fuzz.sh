#!/usr/bin/env bash
# Fuzzes the readers of outside input (fuzz/), built with clang, libFuzzer,
# ASan and UBSan in build-fuzz/.
#   scripts/fuzz.sh TARGET [MINUTES]   one target for a while (default 10 minutes)
#   scripts/fuzz.sh --regression       every target over its corpus plus a fixed
#                                      number of new inputs, then the XML readers
#                                      once more with long inputs (what CI runs)
# New inputs go to build-fuzz/corpus/TARGET (the seeds in fuzz/corpus stay as
# they are), crashes to build-fuzz/crashes/TARGET/.
set -euo pipefail
cd "$(dirname "$0")/.."

targets=(ReadAnswerFuzz DiscoveryDatagramFuzz JsonArgumentFuzz RequestReaderFuzz)
declare -A dictionary=(
  [ReadAnswerFuzz]=xml [RequestReaderFuzz]=xml
  [DiscoveryDatagramFuzz]=datagram [JsonArgumentFuzz]=json
)

bash scripts/setup.sh fuzz "${targets[@]}"

# fuzz TARGET CORPUS LIBFUZZER-OPTIONS... [SEED-DIRS...]
# New inputs go to build-fuzz/CORPUS/TARGET.
fuzz() {
  local target=$1 corpus=build-fuzz/$2/$1
  shift 2
  mkdir -p "$corpus" "build-fuzz/crashes/$target"
  ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    "build-fuzz/fuzz/$target" -dict="fuzz/dict/${dictionary[$target]}.dict" \
    -artifact_prefix="build-fuzz/crashes/$target/" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 "$corpus" "$@" "fuzz/corpus/$target"
}

if [[ ${1:-} == --regression ]]; then
  for target in "${targets[@]}"; do
    echo "== $target"
    fuzz "$target" corpus -runs=20000 -seed=1
  done
  # Answers and requests of up to 300 KB grown from the seeds of hostile
  # shapes (fuzz/grow_seeds.py): items that share values by reference, which
  # a reader copying them without a budget would turn into gigabytes, far past
  # the memory limit of this pass; thousands of prefixed attributes and
  # declarations; a variant of 75,000 empty items. Each such input is read in
  # well under 0.1 s, so one that takes 2 s is a finding: what grows with
  # the square of its size.
  for target in ReadAnswerFuzz RequestReaderFuzz; do
    echo "== $target, long inputs"
    python3 fuzz/grow_seeds.py "fuzz/corpus/$target" "build-fuzz/seeds-long/$target"
    fuzz "$target" corpus-long -runs=2000 -seed=1 -max_len=307200 -rss_limit_mb=768 \
      -malloc_limit_mb=256 -timeout=2 "build-fuzz/seeds-long/$target"
  done
else
  target=${1:?usage: scripts/fuzz.sh TARGET [MINUTES] | --regression}
  [[ -v dictionary[$target] ]] || { echo "unknown target $target (${targets[*]})" >&2; exit 2; }
  fuzz "$target" corpus -max_total_time=$((${2:-10} * 60))
fi
