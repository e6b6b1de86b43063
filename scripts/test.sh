#!/usr/bin/env bash
# Builds and runs every test from a fresh machine: the plain build, then the same
# tests under AddressSanitizer + UndefinedBehaviorSanitizer, then the tests where
# threads meet under ThreadSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh

jobs=$(nproc)
run_suite() {
    local dir=$1 label_args=$2
    shift 2
    cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release "$@" >/dev/null
    cmake --build "$dir" -j"$jobs"
    # shellcheck disable=SC2086
    (cd "$dir" && ctest --output-on-failure -j"$jobs" $label_args)
}

echo "== tests"
run_suite build ""
echo "== tests under address and undefined-behaviour sanitizers"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    run_suite build-asan "" -DZT_SANITIZE=address,undefined -DZT_BUILD_BENCH=OFF
echo "== tests under thread sanitizer"
run_suite build-tsan "-L tsan" -DZT_SANITIZE=thread -DZT_BUILD_BENCH=OFF
