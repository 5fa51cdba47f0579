#!/usr/bin/env bash
# The README's first command: builds everything, starts the stand-in server
# on this machine and opens the console on it. The stand-in stops when the
# console closes.
#   scripts/run-console.sh            the console on "/localhost"
#   scripts/run-console.sh --wizard   the first-run path: the connection wizard
#                                     finds the stand-in as 127.0.0.1:3774
#   scripts/run-console.sh --secure   the stand-in on https://localhost:3774 with
#                                     a throwaway self-signed certificate (the
#                                     console asks to trust it) and a password
#                                     made up for this run (printed here)
set -euo pipefail
cd "$(dirname "$0")/.."

# The port the console's "/localhost" means, read from its one home.
port=$(sed -n 's/.*kDefaultSoapPort = \([0-9]*\);.*/\1/p' api/Defaults.h)
[[ -n $port ]] || { echo "api/Defaults.h names no kDefaultSoapPort" >&2; exit 1; }
console_args=(/localhost)
secure=false
case "${1:-}" in
  "") ;;
  --wizard) console_args=() ;;
  --secure)
    secure=true
    console_args=(--server "https://localhost:$port")
    ;;
  *)
    echo "usage: $0 [--wizard | --secure]" >&2
    exit 2
    ;;
esac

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

work=$(mktemp -d)
log=$work/sim.log
sim=
trap '[[ -n $sim ]] && kill "$sim" 2>/dev/null && wait "$sim" 2>/dev/null; rm -rf "$work"' EXIT
# Demo messages give the console's message reader something to show.
sim_args=(--port "$port" --demo-messages)
if $secure; then
  # A certificate no authority signed, so that the console shows it to be
  # trusted; the trust is kept in this run's own settings folder, so the
  # next run, with another key, asks again instead of warning of a change.
  openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -days 2 \
    -subj /CN=localhost -addext "subjectAltName=DNS:localhost,IP:127.0.0.1" \
    -keyout "$work/key.pem" -out "$work/certificate.pem" 2>"$work/openssl.log" || {
    cat "$work/openssl.log" >&2
    exit 1
  }
  password=$(openssl rand -base64 12)
  (umask 077 && printf '%s\n' "$password" >"$work/password")
  sim_args+=(--tls-cert "$work/certificate.pem" --tls-key "$work/key.pem"
    --user admin --password-file "$work/password")
  export XDG_CONFIG_HOME=$work/config
fi
build/sim/pelvane-sim "${sim_args[@]}" >"$log" 2>&1 &
sim=$!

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
if $secure; then
  cat <<EOF_SECURE
pelvane-sim is serving on https://localhost:$port; opening the console.
Its certificate is signed by nobody: the console shows it and asks whether to
trust it. Then it asks for a user name and password; give
    user name: admin
    password:  $password
EOF_SECURE
else
  echo "pelvane-sim is serving on localhost:$port; opening the console."
fi

build/app/pelvane "${console_args[@]}"
