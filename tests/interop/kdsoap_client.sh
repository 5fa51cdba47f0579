#!/usr/bin/env bash
# Makes classes with KDSoap's kdwsdl2cpp from the documents that
# `pelvane-cli wsdl --all` writes (never downloading anything: the encoding's
# schema lies beside them), builds kdsoap_client.cpp on them and runs it.
#   bash kdsoap_client.sh PELVANE_CLI CXX BASE_URL INSTANCE ID_A ID_B VARIABLE_ID MISSING_ID SETTINGS_JSON
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
cli=$1 cxx=$2
shift 2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

address=${1#http://}
"$cli" wsdl --all "$work" --host "${address%:*}" --port "${address##*:}" >/dev/null
sources=("$here/kdsoap_client.cpp")
for service in IIPSSimpleKernel IIPSObjectManager; do
  # Each in a C++ namespace of its own: each document declares its types.
  options=(-use-local-files-only -namespace "$service")
  kdwsdl2cpp "${options[@]}" -o "$work/kdwsdl_$service.h" "$work/$service.wsdl" >/dev/null
  kdwsdl2cpp "${options[@]}" -o "$work/$service.cpp" -impl "kdwsdl_$service.h" "$work/$service.wsdl" >/dev/null
  # It writes the default of an unsigned result as "unsigned int()", which
  # is no C++ expression.
  sed -i 's/return unsigned int();/return 0u;/' "$work/$service.cpp"
  /usr/lib/qt5/bin/moc "$work/kdwsdl_$service.h" -o "$work/moc_$service.cpp"
  sources+=("$work/$service.cpp" "$work/moc_$service.cpp")
done
# shellcheck disable=SC2046 # pkg-config prints several words
"$cxx" -std=c++17 -w -fPIC -I"$work" -I/usr/include/KDSoapClient \
  $(pkg-config --cflags Qt5Core Qt5Network Qt5Xml) "${sources[@]}" -o "$work/client" \
  -lkdsoap $(pkg-config --libs Qt5Core Qt5Network Qt5Xml)
"$work/client" "$@"
