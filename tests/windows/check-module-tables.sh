#!/usr/bin/env bash
# The Windows module's export and import tables, as a host's loader sees them:
# exactly GetPluginFactory, InitDll and ExitDll exported, and only DLLs that every
# Windows has imported (the C and C++ runtimes and winpthreads are linked in).
#   check-module-tables.sh <objdump> <module.dll>
set -euo pipefail
objdump=$1
module=$2

table=$("$objdump" -p "$module")

exports=$(echo "$table" | awk '/\[Ordinal\/Name Pointer\] Table/ {on=1; next} on && /^[ \t]*\[/ {print $NF; next} on {on=0}' | sort | tr '\n' ' ')
expected="ExitDll GetPluginFactory InitDll "
if [ "$exports" != "$expected" ]; then
    echo "exports: '$exports', expected '$expected'" >&2
    exit 1
fi

# Windows' own DLLs: the kernel, the C runtime every Windows ships (msvcrt), what the
# SDK uses (COM for GUIDs, USER32's case mapping for its strings), and the editor's:
# windows (USER32), Direct2D, DirectWrite, XmlLite with SHLWAPI's memory stream (WIC
# comes through COM).
allowed=" KERNEL32.dll msvcrt.dll ole32.dll USER32.dll d2d1.dll DWrite.dll xmllite.dll SHLWAPI.dll "
imports=$(echo "$table" | awk '/DLL Name:/ {print $3}')
for dll in $imports; do
    if [[ "$allowed" != *" $dll "* ]]; then
        echo "imports $dll, which is not one of Windows' own DLLs:$allowed" >&2
        exit 1
    fi
done
echo "exports: $exports"
echo "imports: $(echo $imports)"
echo "size: $(stat -c %s "$module") bytes"
