#!/usr/bin/env bash
# The README's test command: set up, build and run every test.
# The same tests built with ASan and UBSan (PELVANE_SANITIZE) and the fuzz
# targets (PELVANE_FUZZ, scripts/fuzz.sh) build from their own options.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cd build
QT_QPA_PLATFORM=offscreen ctest --output-on-failure --timeout 600 "$@"
