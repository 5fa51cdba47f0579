#!/usr/bin/env bash
# Takes the pictures of the tool windows ("Messages", "SOAP Messages") into
# docs/, headless, against a stand-in started here.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=build

bash scripts/setup.sh default pelvane-sim tool_window_screenshots

log=$(mktemp)
"$build_dir/sim/pelvane-sim" --port 0 --bind 127.0.0.1 --no-discovery --demo-messages >"$log" 2>&1 &
sim=$!
trap 'kill "$sim" 2>/dev/null; wait "$sim" 2>/dev/null; rm -f "$log"' EXIT

port=
for _ in $(seq 100); do
  port=$(sed -n 's/^pelvane-sim listening on .*:\([0-9][0-9]*\)$/\1/p' "$log")
  [[ -n $port ]] && break
  kill -0 "$sim" 2>/dev/null || break
  sleep 0.1
done
if [[ -z $port ]]; then
  echo "pelvane-sim did not start:" >&2
  cat "$log" >&2
  exit 1
fi

mkdir -p docs
QT_QPA_PLATFORM=offscreen "$build_dir/tests/console/tool_window_screenshots" "$port" docs
