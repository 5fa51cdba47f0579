#!/usr/bin/env bash
# Builds the benchmarks in a Release tree and runs them; each program prints
# the ratios its goals are stated in and exits 1 when one is missed.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh build-release Release codec_bench call_rate_bench close_latency_bench
# Keep freed memory in the process between iterations: otherwise every
# iteration of the large cases pays for fresh page faults, and the ratios
# measure the kernel rather than the code.
export GLIBC_TUNABLES=glibc.malloc.trim_threshold=1073741824:glibc.malloc.mmap_threshold=33554432
status=0
build-release/bench/codec_bench --benchmark_min_warmup_time=1 "$@" || status=1
build-release/bench/call_rate_bench "$@" || status=1
build-release/bench/close_latency_bench || status=1
exit $status
