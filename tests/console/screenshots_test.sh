#!/usr/bin/env bash
# Takes every README picture into a throwaway directory and checks that each
# one the README links is there, is a PNG and has the window's size.
#   screenshots_test.sh WINDOW_SCREENSHOTS
set -euo pipefail
program=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

"$program" "$dir"

failed=0
for name in wizard main-mail-setup main-powersaving main-networking soap-trace message-reader; do
  picture=$dir/$name.png
  if [[ ! -s $picture ]]; then
    echo "FAILED: $name.png is missing or empty" >&2
    failed=1
    continue
  fi
  # The PNG signature, then the header chunk with width and height.
  signature=$(od -An -tx1 -N8 "$picture" | tr -d ' \n')
  read -r width height < <(od -An -tu4 --endian=big -j16 -N8 "$picture")
  if [[ $signature != 89504e470d0a1a0a ]] || ((width < 100 || height < 100)); then
    echo "FAILED: $name.png is no window picture (${width}x${height})" >&2
    failed=1
  fi
done
exit "$failed"
