#!/usr/bin/env bash
# The README's test command: sets up, builds and runs every test; checks that
# every C++ file is formatted with the root .clang-format and that includes
# follow the folder layering; then the same tests built with ASan and UBSan
# (all but the valgrind one, which cannot run beside ASan); the console's,
# stand-in's and message sessions' tests under ThreadSanitizer; then each
# fuzz target briefly over its corpus.
#   scripts/test.sh [CTEST-ARGS...]   arguments go to the first, plain run
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh default
ctest --preset default "$@"
bash scripts/check-format.sh
bash scripts/check-layers.sh

bash scripts/setup.sh asan
ctest --preset asan

# The programs with threads of their own (console, stand-in, message
# sessions) and their tests, under ThreadSanitizer.
bash scripts/setup.sh tsan console_tests sim_tests api_session_tests
ctest --preset tsan

bash scripts/fuzz.sh --regression
