#!/usr/bin/env bash
# The editor in jalv.gtk3, a host that embeds X11 UIs through its toolkit, on a private X
# server and JACK server: the editor shows embedded at its size, a knob turned with the
# mouse reaches the sound, and the host ends cleanly with the editor open.
#   jalv-editor.sh <bundle directory> [<screenshot.png>]
# Exits 77 (skipped) only when no JACK server can be started here.
set -euo pipefail

bundle=$(realpath "$1")
screenshot=${2:-}
uri=urn:ventrik:ztsynth
work=$(mktemp -d)
server="zt-lv2-editor-$$"
pids=()
cleanup() {
    local status=$?
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do # clients first, servers last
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

# A private X server; it prints its display number once it takes clients.
exec 3<> <(:)
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
read -r -t 10 number <&3 || { echo "FAIL: Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$number"

export JACK_DEFAULT_SERVER="$server" JACK_NO_START_SERVER=1
jackd --no-realtime -n "$server" -d dummy -r 48000 -p 256 >"$work/jackd.log" 2>&1 &
pids+=($!)
if ! timeout 10 jack_wait -w >/dev/null 2>&1; then
    echo "SKIP: jackd does not start here:" >&2
    cat "$work/jackd.log" >&2
    exit 77
fi

mkdir "$work/lv2"
ln -s "$bundle" "$work/lv2/"
export LV2_PATH="$work/lv2:/usr/lib/lv2"

jalv.gtk3 -n zt-editor "$uri" >"$work/jalv.out" 2>&1 &
jalv=$!
pids+=($jalv)

# The editor: one 560 x 580 window inside the host's top-level window.
editor=""
for _ in $(seq 100); do
    editor=$(xwininfo -root -tree 2>/dev/null | awk '/ 560x580\+0\+0 / && /has no name/ { print $1; exit }')
    [ -n "$editor" ] && break
    kill -0 "$jalv" 2>/dev/null || fail "jalv.gtk3 ended"
    sleep 0.1
done
[ -n "$editor" ] || fail "no editor window in jalv.gtk3's window"
sleep 1 # drawn
[ -z "$screenshot" ] || xwd -id "$editor" -silent | xwdtopnm 2>/dev/null | pnmtopng >"$screenshot"

# Notes all along, the output recorded before and after the Master knob is turned down.
jack_midiseq zt-seq 12000 0 45 9000 >/dev/null 2>&1 &
pids+=($!)
sleep 0.5
jack_connect zt-seq:out zt-editor:midi_in || fail "cannot connect the sequencer"
record() { jack_rec -f "$work/$1.wav" -d 1 -b 16 zt-editor:left_out >/dev/null 2>&1; }
sleep 0.5
record before
# Master, centre (291, 111): from its top edge a quarter turn to the left (about 17 %).
xdotool mousemove --window "$editor" 291 90 mousedown 1 sleep 0.2 \
    mousemove --window "$editor" 270 96 sleep 0.2 \
    mousemove --window "$editor" 261 111 sleep 0.2 mouseup 1
sleep 0.5
record after
peak() { sox "$work/$1.wav" -n stat 2>&1 | awk '/Maximum amplitude/ { print $3 }'; }
before=$(peak before)
after=$(peak after)
awk -v b="$before" -v a="$after" 'BEGIN { exit !(b > 0.05 && a > 0 && a < 0.4 * b) }' ||
    fail "the knob did not reach the sound: peak $before before, $after after"

# Interrupted, jalv.gtk3 closes its window with the editor inside and ends cleanly.
kill -INT "$jalv"
for _ in $(seq 50); do kill -0 "$jalv" 2>/dev/null || break; sleep 0.1; done
! kill -0 "$jalv" 2>/dev/null || fail "jalv.gtk3 did not end"
wait "$jalv" || fail "jalv.gtk3 ended with status $?"
! grep -qi "error\|fail\|assert" "$work/jalv.out" || fail "errors reported"
echo "the editor showed embedded in jalv.gtk3; Master turned down: peak $before -> $after"
