#!/usr/bin/env bash
# Pelvane as a part of another project's build (tests/library/subproject):
# with the tests, console, pelvane-cli and the stand-in off it configures
# while GoogleTest, CLI11, Qt, QtKeychain, nlohmann/json and OpenSSL cannot be
# found and pkg-config knows no cpp-httplib; the example's program is a
# target of that build, and no program of Pelvane's is.
#   subproject_test.sh SOURCE_DIR
set -euo pipefail
source=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Every module pkg-config knows, but cpp-httplib.
mkdir "$work/pkgconfig"
IFS=: read -ra dirs <<<"$(pkg-config --variable pc_path pkg-config)"
for dir in "${dirs[@]}"; do
  for pc in "$dir"/*.pc; do
    name=${pc##*/}
    [[ -e $pc && $name != cpp-httplib.pc && ! -e $work/pkgconfig/$name ]] || continue
    ln -s "$pc" "$work/pkgconfig/$name"
  done
done
export PKG_CONFIG_LIBDIR=$work/pkgconfig
if pkg-config --exists cpp-httplib; then
  echo "FAILED: cpp-httplib is still found" >&2
  exit 1
fi

hidden=()
for package in GTest CLI11 Qt6 Qt6Keychain nlohmann_json OpenSSL; do
  hidden+=("-DCMAKE_DISABLE_FIND_PACKAGE_$package=ON")
done
if ! cmake -S "$source/tests/library/subproject" -B "$work/build" -G Ninja \
  -DPELVANE_SOURCE="$source" "${hidden[@]}" >"$work/configure.log" 2>&1; then
  cat "$work/configure.log" >&2
  echo "FAILED: the configure needs more than the library's own dependencies" >&2
  exit 1
fi

targets=$(ninja -C "$work/build" -t targets all)
grep -q '^consumer: ' <<<"$targets" || {
  echo "FAILED: the example is no target of the build" >&2
  exit 1
}
if programs=$(grep -E '^(pelvane|pelvane-cli|pelvane-sim|pelvane_console|list-declarations): ' \
  <<<"$targets"); then
  echo "FAILED: parts that were switched off are built: $programs" >&2
  exit 1
fi
echo "Configured with the library alone; the example is a target."
