#!/usr/bin/env bash
# Live-play figures: a private JACK server (dummy driver, 48 kHz, 256-frame periods),
# zthost play on it, a chord held for a while; prints the DSP load and the xruns the
# player counted.
#   bench/plugin/live_play_figures.sh BUILD_DIR [STATE_FILE] [NOTES] [SECONDS]
set -euo pipefail
build=$1 state=${2:-} notes=${3:-16} seconds=${4:-10}
export JACK_DEFAULT_SERVER=zt-bench-$$
jackd -n "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p 256 >/dev/null 2>&1 &
server=$!
trap 'kill $server 2>/dev/null || true' EXIT
sleep 1
args=(play "$build/ztSynth.vst3" --no-editor --name ztplay)
[ -n "$state" ] && args+=(--state "$state")
out=$(mktemp)
"$build/host/zthost" "${args[@]}" >"$out" 2>&1 &
player=$!
"$build/bench/plugin/live_play_keyboard" --notes "$notes" --seconds "$seconds"
kill -INT $player
wait $player || true
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
grep -E "periods|xruns" "$out"
rm -f "$out"
