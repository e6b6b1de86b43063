#!/usr/bin/env bash
# The whole job from a fresh machine: install the packages, build, install the bundle
# and its factory presets to ~/.vst3 (or PREFIX) and the LV2 bundle to ~/.lv2 (or
# PREFIX/lib/lv2), show what the installed modules and presets offer and render a demo.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh

prefix=${PREFIX:-$HOME/.vst3}
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j"$(nproc)"
cmake --install build --prefix "$prefix"

bundle="$prefix/ztSynth.vst3"
./build/host/zthost info "$bundle"
./build/host/zthost preset list "$prefix/presets"
./build/host/zthost render "$bundle" -o demo.wav

# The Windows module, cross-built beside the native build and played once under wine.
bash scripts/build-windows.sh build build-windows
build-windows/wine-run build-windows/host/zthost.exe info build-windows/ztSynth.vst3
build-windows/wine-run build-windows/host/zthost.exe render build-windows/ztSynth.vst3 \
    -o demo-windows.wav

lv2_dir="$HOME/.lv2"
if [ "$prefix" != "$HOME/.vst3" ]; then lv2_dir="$prefix/lib/lv2"; fi
LV2_PATH="$lv2_dir:/usr/lib/lv2" lv2info urn:ventrik:ztsynth
