#!/usr/bin/env bash
# Makes the Debian packages from a built tree, unpacks them into a throwaway
# root and checks them as an installed system would see them: every file in
# place and nothing else, the dependencies found from the linked libraries,
# the programs running, the man pages rendering, the desktop entry and the
# metainfo file valid; pelvane-dev with the library's headers, archive, CMake
# and pkg-config files and the -dev packages the archive needs; lintian
# finding no error in either.
#   check-package.sh BUILD_DIR VERSION
set -euo pipefail
build=$1
version=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

failed=0
fail() {
  echo "FAILED: $*" >&2
  failed=1
}

arch=$(dpkg --print-architecture)
if ! cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/out" >"$work/cpack.log" 2>&1; then
  cat "$work/cpack.log" >&2
  fail "cpack"
  exit 1
fi
deb=$work/out/pelvane_${version}_$arch.deb
[[ -f $deb ]] || { fail "no pelvane_${version}_$arch.deb:" "$(ls "$work/out")"; exit 1; }

# The control fields; Depends comes from dpkg-shlibdeps.
[[ $(dpkg-deb -f "$deb" Package) == pelvane ]] || fail "Package is not pelvane"
[[ $(dpkg-deb -f "$deb" Version) == "$version" ]] || fail "Version is not $version"
depends=$(dpkg-deb -f "$deb" Depends)
for library in libc6 libqt6widgets6 libcurl3-gnutls; do
  tr ',|' '\n\n' <<<"$depends" | sed 's/^ *//; s/[ (].*//' | grep -qx "$library" ||
    fail "Depends lacks $library: $depends"
done

# Exactly these files, nothing more.
expected=(
  usr/bin/pelvane usr/bin/pelvane-cli usr/bin/pelvane-sim
  usr/share/applications/pelvane.desktop
  usr/share/metainfo/org.pelvane.pelvane.metainfo.xml
  usr/share/icons/hicolor/scalable/apps/pelvane.svg
  usr/share/man/man1/pelvane.1.gz usr/share/man/man1/pelvane-cli.1.gz
  usr/share/man/man1/pelvane-sim.1.gz
  usr/share/doc/pelvane/README.md usr/share/doc/pelvane/copyright
  usr/share/doc/pelvane/changelog.gz
)
sizes=(16 22 24 32 48 64 128 256)
for size in "${sizes[@]}"; do
  expected+=("usr/share/icons/hicolor/${size}x$size/apps/pelvane.png")
done
root=$work/root
dpkg -x "$deb" "$root"
diff <(printf '%s\n' "${expected[@]}" | sort) <(cd "$root" && find . -type f -printf '%P\n' | sort) ||
  fail "the package's files differ from the list (< missing, > unexpected)"

for program in pelvane pelvane-cli pelvane-sim; do
  [[ -x $root/usr/bin/$program ]] || { fail "$program is not executable"; continue; }
  [[ $("$root/usr/bin/$program" --version) == "$program $version" ]] ||
    fail "$program --version does not print '$program $version'"
done

# Each icon is a PNG of its size.
for size in "${sizes[@]}"; do
  png=$root/usr/share/icons/hicolor/${size}x$size/apps/pelvane.png
  [[ -f $png ]] || continue
  read -r width height < <(od -An -tu4 --endian=big -j16 -N8 "$png")
  [[ $(od -An -tx1 -N4 "$png" | tr -d ' \n') == 89504e47 && $width == "$size" &&
    $height == "$size" ]] || fail "the ${size}x$size icon is ${width}x$height"
done

# The man pages render without warnings, under their program's name, and
# tell its options.
declare -A option=([pelvane]=/localhost [pelvane-cli]=--instance [pelvane-sim]=--discovery-port)
for program in pelvane pelvane-cli pelvane-sim; do
  page=$root/usr/share/man/man1/$program.1.gz
  [[ -f $page ]] || continue
  text=$(MANWIDTH=80 man --warnings -l "$page" 2>"$work/man.err") ||
    fail "man $program does not render: $(cat "$work/man.err")"
  [[ ! -s $work/man.err ]] || fail "man $program warns: $(cat "$work/man.err")"
  grep -q "^NAME" <<<"$text" && grep -Eq "^ *$program +- " <<<"$text" ||
    fail "man $program has no NAME section naming it"
  grep -qe "${option[$program]}" <<<"$text" || fail "man $program does not tell ${option[$program]}"
done

# desktop-file-validate prints its errors, warnings and hints; none may show.
desktop=$root/usr/share/applications/pelvane.desktop
if [[ -f $desktop ]]; then
  report=$(desktop-file-validate "$desktop" 2>&1) && [[ -z $report ]] ||
    fail "desktop-file-validate: $report"
  # Every command of the entry and its actions is a program of the package.
  while read -r command; do
    [[ -x $root/usr/bin/$command ]] || fail "the desktop entry runs $command, not in the package"
  done < <(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$desktop")
  grep -qx "Exec=pelvane /localhost" "$desktop" || fail "no action runs pelvane /localhost"
fi

metainfo=$root/usr/share/metainfo/org.pelvane.pelvane.metainfo.xml
if [[ -f $metainfo ]]; then
  appstreamcli validate --no-net "$metainfo" >"$work/appstream.log" 2>&1 ||
    fail "appstreamcli validate: $(cat "$work/appstream.log")"
  grep -q "<release version=\"$version\"" "$metainfo" || fail "the metainfo lists no release $version"
fi

# pelvane-dev: the library for programs of one's own.
dev=$work/out/pelvane-dev_${version}_$arch.deb
[[ -f $dev ]] || { fail "no pelvane-dev_${version}_$arch.deb:" "$(ls "$work/out")"; exit 1; }
[[ $(dpkg-deb -f "$dev" Package) == pelvane-dev ]] || fail "Package is not pelvane-dev"
[[ $(dpkg-deb -f "$dev" Version) == "$version" ]] || fail "pelvane-dev's Version is not $version"
dev_depends=$(dpkg-deb -f "$dev" Depends)
for package in libcurl4-gnutls-dev libgnutls28-dev; do
  tr ',|' '\n\n' <<<"$dev_depends" | sed 's/^ *//; s/[ (].*//' | grep -qx "$package" ||
    fail "pelvane-dev's Depends lacks $package: $dev_depends"
done
dev_files=$(dpkg-deb -c "$dev" | awk '{ print $NF }' | sed 's|^\./||')
for file in usr/include/pelvane/api/Connection.h usr/include/pelvane/api/UIPSKernel.h \
  usr/include/pelvane/api/Version.h usr/include/pelvane/api/soap/Errors.h \
  usr/lib/libpelvane_api.a usr/lib/cmake/Pelvane/PelvaneConfig.cmake \
  usr/lib/cmake/Pelvane/PelvaneConfigVersion.cmake usr/lib/cmake/Pelvane/PelvaneTargets.cmake \
  usr/lib/pkgconfig/pelvane.pc usr/share/doc/pelvane-dev/copyright \
  usr/share/doc/pelvane-dev/changelog.gz; do
  grep -qx "$file" <<<"$dev_files" || fail "pelvane-dev lacks $file"
done
grep -q '^usr/include/pelvane/api/soap/Decoder.h$' <<<"$dev_files" &&
  fail "pelvane-dev holds the decoder's header, which is the library's own"

# lintian: errors fail the check; its warnings and notes are printed.
if command -v lintian >/dev/null; then
  for package in "$deb" "$dev"; do
    report=$(lintian --tag-display-limit 0 "$package" 2>&1) || true
    [[ -z $report ]] || echo "lintian ${package##*/}:"$'\n'"$report"
    grep -q '^E: ' <<<"$report" && fail "lintian finds errors in ${package##*/}"
  done
else
  fail "lintian is not installed (scripts/setup.sh installs it)"
fi

exit "$failed"
