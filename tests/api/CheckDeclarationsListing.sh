#!/bin/sh
# Fails, showing the difference and the command that updates the file, when
# the checked-in listing of declared signatures no longer matches what the
# declarations produce.
#   CheckDeclarationsListing.sh PROGRAM LISTING
set -u
program=$1
listing=$2
actual=$(mktemp) || exit 1
trap 'rm -f "$actual"' EXIT
if ! "$program" >"$actual"; then
  echo "$program failed" >&2
  exit 1
fi
if ! diff -u "$listing" "$actual"; then
  echo "$listing differs from the declarations; update it with:" >&2
  echo "  $program > $listing" >&2
  exit 1
fi
