#!/usr/bin/env bash
# The editor in jalv.gtk3, a host that embeds X11 UIs through its toolkit, on a private X
# server and JACK server: the editor shows embedded at its size, a knob turned with the
# mouse reaches the sound, and the host ends cleanly with the editor open.
#   jalv-editor.sh <bundle directory> [<screenshot.png>]
# Exits 77 (skipped) only when no JACK server can be started here.
set -euo pipefail

screenshot=${2:-}
# shellcheck source=tests/lv2/jalv-session.sh
source "$(dirname "$0")/jalv-session.sh"

# A private X server; it prints its display number once it takes clients.
exec 3<> <(:)
background Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1
read -r -t 10 number <&3 || { echo "FAIL: Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$number"

background jalv.gtk3 -n zt-editor "$uri" >"$work/jalv.out" 2>&1
jalv=${pids[-1]}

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
background jack_midiseq zt-seq 12000 0 45 9000 >/dev/null 2>&1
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
