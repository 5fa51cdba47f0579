#!/usr/bin/env bash
# Installs the Debian packages the build needs (only when some are missing),
# then configures and builds. Used by both README commands and the benchmarks.
#   scripts/setup.sh [PRESET [TARGET...]]   (default: the preset "default", all targets)
# The presets (CMakePresets.json) name the build directories: default → build/,
# release, asan, bench and fuzz → build-<preset>/.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev qt6-base-dev-tools libgl-dev
  libcurl4-gnutls-dev libgnutls28-dev libcpp-httplib-dev libssl-dev
  # The tests make their certificates with the openssl command line.
  openssl
  # Remembered passwords live in the desktop keyring; its tests run a real
  # Secret Service (gnome-keyring) on a private D-Bus.
  qtkeychain-qt6-dev gnome-keyring libsecret-tools dbus
  libcli11-dev nlohmann-json3-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth iproute2 valgrind fonts-dejavu-core
  # A decoder test reads numbers while the C locale is German (decimal comma).
  locales
  clang-14 libclang-rt-14-dev clang-format
  # The Debian package: its dependencies, man pages and icons, and its checks.
  dpkg-dev help2man librsvg2-bin man-db desktop-file-utils appstream lintian
  # Used only by the interoperability tests (other SOAP toolkits read the
  # WSDL, PHP's and SOAP::Lite's clients and servers talk to ours, and so do
  # clients of Mono, zeep, node soap and KDSoap) and by the benchmarks
  # (gSOAP's decoder is the peer of ours).
  gsoap libgsoap-dev python3-suds libxml2-utils php-cli php-soap libsoap-lite-perl
  mono-devel python3-zeep libkdsoap-dev
)
# node and npm for node soap, from Debian unless the machine has its own.
command -v npm >/dev/null || packages+=(nodejs npm)

sudo_cmd=()
[[ $(id -u) -eq 0 ]] || sudo_cmd=(sudo)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
if ! locale -a | grep -qx 'de_DE.utf8'; then
  echo "Generating the locale de_DE.UTF-8"
  "${sudo_cmd[@]}" localedef -i de_DE -f UTF-8 de_DE.UTF-8
fi

preset=${1:-default}
shift $(($# > 0 ? 1 : 0))
build_dir=build
[[ $preset == default ]] || build_dir=build-$preset
# Configured every time (a few seconds): a build directory made before a
# preset changed takes the preset's current options.
cmake --preset "$preset" >/dev/null
# node soap, an interoperability peer, from npm into the build tree at the
# version tests/interop/node pins (only when that one is not there yet).
node_dir=$build_dir/interop-node
if ! cmp -s tests/interop/node/package-lock.json "$node_dir/package-lock.json" ||
  [[ ! -d $node_dir/node_modules/soap ]]; then
  echo "Installing node soap into $node_dir"
  mkdir -p "$node_dir"
  cp tests/interop/node/package.json tests/interop/node/package-lock.json "$node_dir/"
  npm ci --prefix "$node_dir" --no-audit --no-fund --loglevel=error
fi
cmake --build --preset "$preset" ${1:+--target "$@"}
