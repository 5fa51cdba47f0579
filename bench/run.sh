#!/usr/bin/env bash
# Builds the benchmarks in a Release tree and runs them; each program prints
# the ratios its goals are stated in and exits 1 when one is missed.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh build-release Release codec_bench call_rate_bench
status=0
build-release/bench/codec_bench "$@" || status=1
build-release/bench/call_rate_bench "$@" || status=1
exit $status
