#!/bin/bash
# Runs the keyring tests against a real Secret Service: gnome-keyring on a
# D-Bus session of their own, its keyring in a throwaway XDG_DATA_HOME,
# unlocked with a password on its standard input.
#   keyring_test.sh KEYRING_TESTS [ARGS...]
set -euo pipefail
if [[ ${1:-} != --inside ]]; then
  exec dbus-run-session -- bash "$0" --inside "$@"
fi
shift
program=$1
shift

home=$(mktemp -d)
daemon=
cleanup() {
  [[ -n $daemon ]] && kill "$daemon" 2>/dev/null && wait "$daemon" 2>/dev/null
  rm -rf "$home"
}
trap cleanup EXIT
export XDG_DATA_HOME=$home/data XDG_CONFIG_HOME=$home/config XDG_RUNTIME_DIR=$home/run
mkdir -m 700 "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR"

gnome-keyring-daemon --foreground --unlock --components=secrets <<<"keyring-of-the-test" \
  >"$home/daemon.log" 2>&1 &
daemon=$!
owned() {
  dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null | grep -q true
}
for _ in $(seq 100); do
  owned && break
  kill -0 "$daemon" 2>/dev/null || break
  sleep 0.1
done
if ! owned; then
  echo "gnome-keyring did not come up:" >&2
  cat "$home/daemon.log" >&2
  exit 1
fi

PELVANE_TEST_KEYRING=private QT_QPA_PLATFORM=offscreen "$program" "$@"
