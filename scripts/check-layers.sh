#!/usr/bin/env bash
# Fails, naming file and line, when an include breaks the layering
#   api <- discovery <- console, cli, sim <- app
# (a folder includes only its own headers and those of the layers below it),
# when a quoted include does not name its folder from the repository root, or
# when the library layers (api, discovery, cli, sim) include Qt.
set -euo pipefail
cd "$(dirname "$0")/.."

declare -A allowed=(
  [api]="api"
  [discovery]="api discovery"
  [console]="api discovery console"
  [cli]="api discovery cli"
  [sim]="api discovery sim"
  [app]="api discovery console app"
)
# Headers written by the build or a test (uic, soapcpp2, kdwsdl2cpp, the
# library's version header) are found through their own paths.
generated='^(ui_[A-Za-z]+\.h|soap[A-Za-z]*\.h|[A-Za-z]+\.nsmap|kdwsdl_[A-Za-z]+\.h|api/Version\.h)$'

faults=()
while IFS= read -r -d '' file; do
  folder=${file%%/*}
  while IFS=: read -r line header; do
    if [[ $header =~ $generated ]]; then
      continue
    fi
    if [[ ! -f $header ]]; then
      faults+=("$file:$line: \"$header\" does not name its folder from the repository root")
      continue
    fi
    if [[ -v allowed[$folder] ]] && [[ " ${allowed[$folder]} " != *" ${header%%/*} "* ]]; then
      faults+=("$file:$line: $folder/ may not include \"$header\"")
    fi
  done < <(awk 'match($0, /^[ \t]*#[ \t]*include[ \t]*"[^"]*"/) {
                  split($0, part, "\""); print FNR ":" part[2] }' "$file")
  case $folder in
    api | discovery | cli | sim)
      while IFS=: read -r line _; do
        faults+=("$file:$line: $folder/ is built without Qt")
      done < <(grep -n -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*<Q' "$file" || true)
      ;;
  esac
done < <(git ls-files -z -- '*.cpp' '*.h' ':!third_party/')

if ((${#faults[@]})); then
  echo "Includes that break the folder layering:" >&2
  printf '  %s\n' "${faults[@]}" >&2
  exit 1
fi
echo "Every include names its folder and follows the layering api <- discovery <- console, cli, sim <- app."
