#!/usr/bin/env bash
# Takes the README's pictures into docs/, headless, against a stand-in the
# program starts: the connection wizard, the main window's pages ("Mail
# Setup", "Powersaving", "Networking") and the tool windows ("Messages",
# "SOAP Messages"). Fails when a window does not come up. CI runs the same
# program into a throwaway directory (the test window_screenshots).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh default window_screenshots
mkdir -p docs
QT_QPA_PLATFORM=offscreen build/tests/console/window_screenshots docs
