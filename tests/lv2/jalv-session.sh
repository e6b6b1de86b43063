# shellcheck shell=bash
# What the jalv tests share, sourced after `set -euo pipefail` with $1 the bundle: a work
# folder, background processes ended in reverse order at exit (clients before their
# servers), a private JACK server with the dummy driver, and an LV2 path holding only
# our bundle and the vocabularies installed with the LV2 headers.
# Exits 77 (skipped) when no JACK server can be started here.
#   background COMMAND...   runs COMMAND in the background and remembers it
#   fail MESSAGE            reports, shows jalv's output ($work/jalv.out), exits 1

bundle=$(realpath "$1")
# shellcheck disable=SC2034 # read by the sourcing script
uri=urn:ventrik:ztsynth
work=$(mktemp -d)
pids=()
cleanup() {
    local status=$?
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
        kill "${pids[i]}" 2>/dev/null || true
        wait "${pids[i]}" 2>/dev/null || true
    done
    rm -rf "$work"
    exit "$status"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*" >&2
    echo "--- jalv's output:" >&2
    grep -v " = " "$work/jalv.out" >&2 || true
    exit 1
}
background() {
    "$@" &
    pids+=($!)
}

# Private server; no client may start one of its own behind our back.
export JACK_DEFAULT_SERVER="zt-lv2-test-$$" JACK_NO_START_SERVER=1
background jackd --no-realtime -n "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p 256 \
    >"$work/jackd.log" 2>&1
if ! timeout 10 jack_wait -w >/dev/null 2>&1 || ! kill -0 "${pids[0]}" 2>/dev/null; then
    echo "SKIP: jackd does not start here:" >&2
    cat "$work/jackd.log" >&2
    exit 77
fi

mkdir "$work/lv2"
ln -s "$bundle" "$work/lv2/"
export LV2_PATH="$work/lv2:/usr/lib/lv2"
