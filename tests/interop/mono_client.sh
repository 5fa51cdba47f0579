#!/usr/bin/env bash
# Makes proxies with Mono's wsdl tool from the stand-in's documents, builds
# mono_client.cs on them with mcs and runs it; the arguments go to the client.
#   bash mono_client.sh BASE_URL INSTANCE ID_A ID_B VARIABLE_ID MISSING_ID SETTINGS_JSON
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# One C# namespace per document: each declares the types it uses.
for pair in Kernel:IIPSSimpleKernel Objects:IIPSObjectManager Module:IIPSQuillfern; do
  wsdl -nologo -n:"${pair%%:*}" -out:"$work/${pair%%:*}.cs" "$1/wsdl/${pair#*:}" >&2
done
mcs -nologo -out:"$work/client.exe" -r:System.Web.Services -r:System.Web.Extensions \
  "$here/mono_client.cs" "$work"/Kernel.cs "$work"/Objects.cs "$work"/Module.cs >&2
mono "$work/client.exe" "$@"
