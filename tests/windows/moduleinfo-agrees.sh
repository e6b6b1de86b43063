#!/usr/bin/env bash
# The bundle's moduleinfo.json (written on the build machine from the native module)
# says exactly what zthost.exe reads from the Windows DLL itself: hosts that scan the
# file instead of loading the module must find the classes they would load.
#   moduleinfo-agrees.sh <wine-run> <zthost.exe> <bundle> <class version> <work dir>
set -euo pipefail
wine_run=$1 zthost=$2 bundle=$3 version=$4 work=$5
mkdir -p "$work"
"$wine_run" "$zthost" moduleinfo "$bundle" --version "$version" --output "$work/moduleinfo.json" >/dev/null
if ! cmp "$work/moduleinfo.json" "$bundle/Contents/Resources/moduleinfo.json"; then
    diff "$work/moduleinfo.json" "$bundle/Contents/Resources/moduleinfo.json" >&2 || true
    exit 1
fi
echo "moduleinfo.json agrees with the loaded module"
