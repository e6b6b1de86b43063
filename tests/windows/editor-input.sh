#!/usr/bin/env bash
# Mouse and keys into the editor of zthost.exe under wine, through X as a user's hands
# give them: a knob dragged, a switch clicked, a value typed, a wave picked from its
# list, a value pasted from the Windows clipboard, the window closed. Each must reach the
# controller as a DAW records it (zthost's --verbose lines), and the typed and pasted
# master volumes must reach the sound: zthost.exe render with those values, the peak
# level follows them. Runs inside `wine-gui-run --session`, on its display.
#
#   wine-gui-run --session editor-input.sh WINE_GUI_RUN ZTHOST.EXE BUNDLE GUI_HELPER.EXE OUT_DIR
set -euo pipefail
wine_gui_run=$1 zthost_exe=$2 bundle=$3 helper=$4 out=$5
[ -n "${ZT_WINE_DISPLAY:-}" ] || { echo "run me inside wine-gui-run --session" >&2; exit 2; }
export DISPLAY=$ZT_WINE_DISPLAY
title='ZT Analog Synthesizer'
mkdir -p "$out"
rm -f "$out"/editor-*.log "$out"/*.wav
log=$out/editor-$$.log
editor_pid=""

fail() {
    echo "FAILED: $*" >&2
    echo "--- zthost.exe editor's output:" >&2
    cat "$log" >&2
    exit 1
}
# A failed run leaves the editor open: closed, as the user would, before the session
# ends the rest.
cleanup() {
    [ -n "$editor_pid" ] || return 0
    "$wine_gui_run" "$helper" close "$title" >/dev/null 2>&1 || true
    for _ in $(seq 50); do
        kill -0 "$editor_pid" 2>/dev/null || return 0
        sleep 0.1
    done
    kill "$editor_pid" 2>/dev/null || true
}
trap cleanup EXIT

# What the editor printed so far, without the carriage returns of Windows' text mode.
output() { tr -d '\r' <"$log"; }

# Waits (up to 20 s) until the editor has printed `count` lines matching the extended
# regular expression `pattern` since line `from`.
wait_for() {
    local pattern=$1 from=${2:-0} count=${3:-1}
    for _ in $(seq 200); do
        [ "$(output | tail -n +$((from + 1)) | grep -cE "^($pattern)\$" || true)" -ge "$count" ] &&
            return 0
        kill -0 "$editor_pid" 2>/dev/null || fail "the editor ended while waiting for '$pattern'"
        sleep 0.1
    done
    fail "no '$pattern' within 20 s"
}
lines() { output | wc -l; }
# The edits printed since line `from`, one per line.
edits_since() { output | tail -n +$(($1 + 1)) | grep -E '^(begin|perform|end)Edit '; }
xdo() { timeout 20 xdotool "$@"; }

# Presence (1) at the middle and linear knobs, for a drag of known travel; layer B off,
# so that its switch turns it on.
ZT_WINE_TIMEOUT=100 "$wine_gui_run" "$zthost_exe" editor "$bundle" --verbose \
    --knob-mode linear --set 1=0.5 --set 3=0 --seconds 90 >"$log" 2>&1 &
editor_pid=$!
wait_for "editor open: 560 x 580, can resize: no, child windows: 1"
# A search fails now and then when a window it walks past goes away (wine's own come and
# go while the editor opens): tried again.
window=""
for _ in $(seq 40); do
    window=$(xdotool search --onlyvisible --name "^$title\$" 2>/dev/null | head -1) || true
    [ -n "$window" ] && break
    sleep 0.5
done
[ -n "$window" ] || fail "no window titled '$title'"
geometry=$(xdo getwindowgeometry "$window" | grep Geometry)
[[ $geometry == *"560x580" ]] || fail "the window's client area is not 560 x 580: $geometry"
# Keys go where the pointer clicked last: a click on the title label first, which the view
# takes focus with and which edits nothing.
xdo mousemove --window "$window" 300 10 click 1

# Clicks are never merged, moves are when the view is busy (its first drawing can take
# seconds under wine): the switch first, and the drag once the switch answered.
echo "switch: layer B on"
from=$(lines)
xdo mousemove --window "$window" 87 102 click 1
wait_for "endEdit 3" "$from"
got=$(edits_since "$from" | paste -sd';')
echo "  $got"
[ "$got" = "beginEdit 3;performEdit 3 1.000000;endEdit 3" ] || fail "the switch sent $got"

# Under wine the moves of the first drag after the editor opened come merged into one
# (the view is busy for a second or two as a knob is first grabbed): a first drag, down,
# then the one whose steps are counted, up.
echo "knob drag: Presence 20 px down, then 40 px up in four steps"
from=$(lines)
xdo mousemove --window "$window" 341 111 sleep 0.5 mousedown 1 sleep 0.5 \
    mousemove --window "$window" 341 121 sleep 0.5 mousemove --window "$window" 341 131 sleep 0.5 \
    mouseup 1
wait_for "endEdit 1" "$from"
start=$(edits_since "$from" | grep '^performEdit 1 ' | tail -1 | cut -d' ' -f3)
[ "$start" = "0.400000" ] || fail "20 px down from 0.5 gave $start"
from=$(lines)
xdo mousemove --window "$window" 341 111 sleep 0.5 mousedown 1 sleep 0.5 \
    mousemove --window "$window" 341 101 sleep 0.5 mousemove --window "$window" 341 91 sleep 0.5 \
    mousemove --window "$window" 341 81 sleep 0.5 mousemove --window "$window" 341 71 sleep 0.5 \
    mouseup 1
wait_for "endEdit 1" "$from"
gesture=$(edits_since "$from")
echo "$gesture" | sed 's/^/  /'
[ "$(echo "$gesture" | head -1)" = "beginEdit 1" ] || fail "the drag did not begin with beginEdit 1"
[ "$(echo "$gesture" | tail -1)" = "endEdit 1" ] || fail "the drag did not end with endEdit 1"
[ "$(echo "$gesture" | grep -c '^beginEdit')" -eq 1 ] || fail "more than one gesture"
performs=$(echo "$gesture" | grep -c '^performEdit 1 ' || true)
[ "$performs" -ge 2 ] || fail "a drag gave $performs performEdit"
[ "$(echo "$gesture" | grep -c '^performEdit' || true)" -eq "$performs" ] ||
    fail "the drag edited another parameter"
echo "$gesture" | grep '^performEdit' | cut -d' ' -f3 | sort -c -n ||
    fail "the knob went back and forth"
[ "$(echo "$gesture" | tail -2 | head -1)" = "performEdit 1 0.600000" ] ||
    fail "40 px of a linear drag did not end at 0.6"

cases=(
    # what | the gesture: xdotool commands, each run on its own (a key in the same run as a
    # "mousemove --window" would be sent to that window, where wine's top level gets it
    # instead of the view), %W the window | the expected edits. A field or list opens
    # once its click is handled, which under wine can take a second the first time: keys
    # and the next click wait for it.
    "typed value: 50 Return in the master field|mousemove --window %W 291 137 click 1;sleep 2;type 50;sleep 0.3;key Return|beginEdit 0;performEdit 0 0.500000;endEdit 0"
    "wave from the list: Triangle for A's AM|mousemove --window %W 160 407 click 1;sleep 2;mousemove --window %W 160 467 click 1|beginEdit 110;performEdit 110 0.750000;endEdit 110"
    "paste: 25 from the clipboard into the master field|CLIPBOARD 25 mousemove --window %W 291 137 click 1;sleep 2;key ctrl+a;sleep 0.3;key ctrl+v;sleep 0.3;key Return|beginEdit 0;performEdit 0 0.250000;endEdit 0"
)
for entry in "${cases[@]}"; do
    IFS='|' read -r what gesture expected <<<"$entry"
    echo "$what"
    if [[ $gesture == CLIPBOARD* ]]; then
        text=${gesture#CLIPBOARD }
        text=${text%% *}
        gesture=${gesture#CLIPBOARD "$text" }
        "$wine_gui_run" "$helper" clipboard "$text" || fail "could not put '$text' on the clipboard"
    fi
    from=$(lines)
    IFS=';' read -r -a commands <<<"${gesture//%W/$window}"
    for command in "${commands[@]}"; do
        # shellcheck disable=SC2086 # a command is a list of words
        xdo $command
    done
    last=${expected##*;}
    wait_for "$last" "$from"
    sleep 0.3
    got=$(edits_since "$from" | paste -sd';')
    echo "  $got"
    [ "$got" = "$expected" ] || fail "$what: expected $expected"
done

echo "closing the window"
"$wine_gui_run" "$helper" close "$title" || fail "could not close the window"
for _ in $(seq 100); do
    kill -0 "$editor_pid" 2>/dev/null || break
    sleep 0.1
done
kill -0 "$editor_pid" 2>/dev/null && fail "the editor was still running 10 s after WM_CLOSE"
status=0
wait "$editor_pid" || status=$?
editor_pid=""
[ "$status" -eq 0 ] || fail "zthost.exe editor exited with $status"
grep -q "Unhandled" "$log" && fail "zthost.exe crashed"
output | grep -qx "editor closed: child windows: 0, run-loop handlers left: 0" ||
    fail "the editor did not close cleanly"

echo "the sound of the typed and the pasted master volume"
peak() {
    "$wine_gui_run" "$zthost_exe" render "$bundle" -o "$out/master-$1.wav" --set "0=$1" --tail 0.5 |
        tr -d '\r' | sed -n 's/^  peak *\(-\{0,1\}[0-9.]*\) dBFS.*/\1/p'
}
typed=$(output | grep -m1 '^performEdit 0 ' | cut -d' ' -f3)
pasted=$(output | grep '^performEdit 0 ' | tail -1 | cut -d' ' -f3)
loud=$(peak "$typed")
quiet=$(peak "$pasted")
echo "  peak at $typed: $loud dBFS, at $pasted: $quiet dBFS"
[ -n "$loud" ] && [ -n "$quiet" ] || fail "no peak level in render's output"
awk -v a="$loud" -v b="$quiet" 'BEGIN { d = a - b; exit !(d > 5.5 && d < 6.5) }' ||
    fail "half the master volume should be about 6 dB quieter"
echo "all gestures reached the controller and the sound"
