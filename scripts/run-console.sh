#!/usr/bin/env bash
# The README's first command: builds everything, starts the stand-in server
# on this machine and opens the console on it. The stand-in stops when the
# console closes.
#   scripts/run-console.sh            the console on "/localhost"
#   scripts/run-console.sh --wizard   the first-run path: the connection wizard
#                                     finds the stand-in as 127.0.0.1:3774
set -euo pipefail
cd "$(dirname "$0")/.."

console_args=(/localhost)
case "${1:-}" in
  "") ;;
  --wizard) console_args=() ;;
  *)
    echo "usage: $0 [--wizard]" >&2
    exit 2
    ;;
esac

port=3774

if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" && -z "${QT_QPA_PLATFORM:-}" ]]; then
  cat >&2 <<'EOF_HELP'
There is no display to open the console on ($DISPLAY and $WAYLAND_DISPLAY are empty).
Run it in a virtual X server:
    xvfb-run -a bash scripts/run-console.sh
or without any window system (nothing is visible; stop it with Ctrl+C):
    QT_QPA_PLATFORM=offscreen bash scripts/run-console.sh
EOF_HELP
  exit 1
fi

# The console's "/localhost" always means this port.
port_taken() { (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; }
if port_taken; then
  echo "Port $port on this machine is taken, most likely by a pelvane-sim that is still" >&2
  echo "running. Stop it (or whatever else listens there) and try again." >&2
  exit 1
fi

bash scripts/setup.sh

log=$(mktemp)
# Demo messages give the console's message reader something to show.
build/sim/pelvane-sim --port "$port" --demo-messages >"$log" 2>&1 &
sim=$!
trap 'kill "$sim" 2>/dev/null; wait "$sim" 2>/dev/null; rm -f "$log"' EXIT

for _ in $(seq 100); do
  grep -q "listening on" "$log" && break
  if ! kill -0 "$sim" 2>/dev/null; then
    echo "pelvane-sim did not start:" >&2
    cat "$log" >&2
    exit 1
  fi
  sleep 0.1
done
grep -q "listening on" "$log" || { echo "pelvane-sim did not come up in time" >&2; exit 1; }
echo "pelvane-sim is serving on localhost:$port; opening the console."

build/app/pelvane "${console_args[@]}"
