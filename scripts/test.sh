#!/usr/bin/env bash
# Builds and runs every test from a fresh machine: the plain build, then the same
# tests under AddressSanitizer + UndefinedBehaviorSanitizer, then the tests where
# threads meet under ThreadSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh

jobs=$(nproc)

# suite BUILD_DIR "CTEST ARGS" "BUILD TARGETS (empty: all)" [CMAKE ARGS...]
suite() {
    local dir=$1 ctest_args=$2 targets=$3
    shift 3
    cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release "$@" >/dev/null
    local target_args=()
    for t in $targets; do target_args+=(--target "$t"); done
    cmake --build "$dir" -j"$jobs" "${target_args[@]}"
    # shellcheck disable=SC2086
    (cd "$dir" && ctest --output-on-failure -j"$jobs" $ctest_args)
}

echo "== tests"
suite build "" ""
echo "== tests under address and undefined-behaviour sanitizers"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    suite build-asan "" "" -DZT_SANITIZE=address,undefined -DZT_BUILD_BENCH=OFF
echo "== tests where threads meet, under thread sanitizer"
suite build-tsan "-L tsan" "processor_threads" -DZT_SANITIZE=thread -DZT_BUILD_BENCH=OFF
echo "== Windows: the module cross-built, its tests under wine"
windows_started=$SECONDS
bash scripts/build-windows.sh build build-windows
# The tests run under wine in the build's own prefixes (made on first use by wine-run and
# wine-gui-run); their servers end with the stage, and the GUI prefix's display with its.
trap 'for p in wine-prefix wine-prefix-gui; do
          WINEPREFIX=$PWD/build-windows/$p wineserver -k 2>/dev/null || true
      done' EXIT
(cd build-windows && ctest --output-on-failure -j"$jobs")
# The exact build (every oscillator's sine from the C library) builds for Windows too.
bash scripts/build-windows.sh build build-windows-exact -DZT_EXACT_SINE=ON \
    -DZT_BUILD_TESTS=OFF -DZT_BUILD_BENCH=OFF
echo "Windows stage: $((SECONDS - windows_started)) s"
