#!/bin/bash
# `pelvane -h` prints what `pelvane --help` prints, and both answer without a
# display and without starting the wizard.
#   help_test.sh PELVANE
set -euo pipefail
pelvane=$1
long=$(env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=none "$pelvane" --help)
short=$(env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=none "$pelvane" -h)
if [[ $long != Usage:* ]]; then
  echo "--help printed no usage: $long" >&2
  exit 1
fi
if [[ $short != "$long" ]]; then
  echo "-h printed something else than --help:" >&2
  diff <(echo "$long") <(echo "$short") >&2 || true
  exit 1
fi
grep -q -- "-h, --help" <<<"$long" || { echo "the help does not name -h" >&2; exit 1; }
echo "1 passed, 0 failed"
