#!/usr/bin/env bash
# Fuzzes the readers of outside input (fuzz/), built with clang, libFuzzer,
# ASan and UBSan in build-fuzz/.
#   scripts/fuzz.sh TARGET [MINUTES]   one target for a while (default 10 minutes)
#   scripts/fuzz.sh --regression       every target over its corpus plus a fixed
#                                      number of new inputs (what CI runs)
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

# fuzz TARGET LIBFUZZER-OPTIONS...
fuzz() {
  local target=$1
  shift
  mkdir -p "build-fuzz/corpus/$target" "build-fuzz/crashes/$target"
  ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    "build-fuzz/fuzz/$target" -dict="fuzz/dict/${dictionary[$target]}.dict" \
    -artifact_prefix="build-fuzz/crashes/$target/" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 "$@" "build-fuzz/corpus/$target" "fuzz/corpus/$target"
}

if [[ ${1:-} == --regression ]]; then
  for target in "${targets[@]}"; do
    echo "== $target"
    fuzz "$target" -runs=20000 -seed=1
  done
else
  target=${1:?usage: scripts/fuzz.sh TARGET [MINUTES] | --regression}
  [[ -v dictionary[$target] ]] || { echo "unknown target $target (${targets[*]})" >&2; exit 2; }
  fuzz "$target" -max_total_time=$((${2:-10} * 60))
fi
