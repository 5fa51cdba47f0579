#!/usr/bin/env bash
# Builds the default preset and makes the Debian packages from it: the
# programs' pelvane and the library's pelvane-dev; prints the path of
# pelvane_<version>_<arch>.deb and of pelvane-dev_<version>_<arch>.deb.
#   scripts/package.sh [OUTPUT_DIR]   (default: build/)
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh default
out=$(realpath -m "${1:-build}")
cpack --config build/CPackConfig.cmake -G DEB -B "$out" >&2
version=$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' build/CPackConfig.cmake)
for package in pelvane pelvane-dev; do
  deb=$out/${package}_${version}_$(dpkg --print-architecture).deb
  [[ -f $deb ]] || { echo "cpack made no $deb" >&2; exit 1; }
  echo "$deb"
done
