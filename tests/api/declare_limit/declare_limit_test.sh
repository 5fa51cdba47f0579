#!/usr/bin/env bash
# An operation's parameter list and a record's list of owned references are
# taken up to PELVANE_FOR_EACH_MAX (41) items; one item more fails to compile
# with a message that names the list and the limit, instead of a list that
# stops expanding part way.
#   declare_limit_test.sh COMPILER SOURCE_DIR
set -euo pipefail
compiler=$1
source=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

failed=0
compile() {
  "$compiler" -std=c++20 -fsyntax-only -I"$source" "$@" "$source/tests/api/declare_limit/LongList.cpp" \
    >"$work/out" 2>&1
}
for list in PARAMETERS OWNED; do
  compile -DLENGTH=41 -D$list || { cat "$work/out" >&2; echo "FAILED: 41 items of $list refused" >&2; failed=1; }
  if compile -DLENGTH=42 -D$list; then
    echo "FAILED: 42 items of $list compiled" >&2
    failed=1
  elif ! grep -q "has more items than PELVANE_FOR_EACH can take (41)" "$work/out"; then
    cat "$work/out" >&2
    echo "FAILED: 42 items of $list refused without saying why" >&2
    failed=1
  fi
done
exit "$failed"
