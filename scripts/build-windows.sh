#!/usr/bin/env bash
# Builds the Windows x64 module (ztSynth.vst3 with its DLL in Contents/x86_64-win),
# zthost.exe and the Windows tests with mingw-w64, beside a native build whose
# build-time outputs (the editor's bitmaps, the bundle folder's icon, moduleinfo.json, the
# factory presets) the cross build takes: the programs that make them run on this
# machine, not under wine.
#
#   scripts/build-windows.sh [NATIVE_DIR [WINDOWS_DIR [CMAKE ARGS...]]]
#
# Defaults: build and build-windows. Extra CMake arguments go to the Windows build, e.g.
# -DZT_EXACT_SINE=ON. The tests then run with: cd build-windows && ctest
set -euo pipefail
cd "$(dirname "$0")/.."

native=${1:-build}
windows=${2:-build-windows}
shift $(( $# < 2 ? $# : 2 ))
jobs=$(nproc)

cmake -S . -B "$native" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$native" -j"$jobs" --target zt_resources zt_folder_icon \
    ztSynth_moduleinfo ztSynth_presets zthost

cmake -S . -B "$windows" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
    -DZT_NATIVE_BUILD_DIR="$(realpath "$native")" "$@" >/dev/null
cmake --build "$windows" -j"$jobs"
echo "Windows bundle: $windows/ztSynth.vst3"
