#!/usr/bin/env bash
# The bundle played by jalv's console on a private JACK server with the dummy driver:
# it loads, lists every control input by its symbol, takes a value set by symbol, plays
# a note from a JACK MIDI sequencer and exits cleanly at the end of its input.
#   jalv-smoke.sh <bundle directory>
# Exits 77 (skipped) only when no JACK server can be started here.
set -euo pipefail

# shellcheck source=tests/lv2/jalv-session.sh
source "$(dirname "$0")/jalv-session.sh"

# A 0.25 s note at the start of every half second, on the first channel.
background jack_midiseq zt-seq 24000 0 45 12000 >/dev/null 2>&1

# Commands with pauses, so that the plug-in runs between them (jalv reads stdin at once).
{
    sleep 0.5
    printf 'controls\n'
    printf 'master_volume = 50\n'
    jack_connect zt-seq:out zt-smoke:midi_in >"$work/connect.log" 2>&1 || touch "$work/unconnected"
    sleep 1.2
    printf 'controls\n'
    # The meters show the last block's level, and the note sounds for half of each half
    # second: readings across one whole cycle, so that one falls while it sounds.
    for _ in 1 2 3 4 5 6; do
        printf 'monitors\n'
        sleep 0.1
    done
    sleep 0.1
} | timeout 30 stdbuf -oL jalv -x -n zt-smoke "$uri" >"$work/jalv.out" 2>&1 ||
    fail "jalv exited with $?"

out="$work/jalv.out"
grep -q "^Plugin: *$uri" "$out" || fail "the plug-in did not load"
grep -q "^Exiting" "$out" || fail "jalv did not exit at the end of its input"
! grep -qi "error\|fail" "$out" || fail "errors reported"

# Every control input the Turtle publishes, listed by symbol.
symbols=$(awk '/a lv2:InputPort, lv2:ControlPort/ { input = 1 }
               input && /lv2:symbol/ { gsub(/[";]/, "", $2); print $2; input = 0 }' \
    "$bundle/ztSynth.ttl")
[ "$(wc -w <<<"$symbols")" -gt 100 ] || fail "too few control inputs in the Turtle"
for s in $symbols; do
    grep -Eq "^(> )*$s = " "$out" || fail "control $s not listed"
done

# The value set by symbol, and the plug-in running: a voice limit, and the note.
value() { grep -E "^(> )*$1 = " "$out" | tail -1 | sed 's/.* = //'; }
[ "$(value master_volume)" = "50.000000" ] || fail "master_volume is $(value master_volume)"
awk -v v="$(value max_voices)" 'BEGIN { exit !(v >= 1 && v <= 16) }' ||
    fail "max_voices is $(value max_voices)"
[ ! -e "$work/unconnected" ] || fail "the sequencer could not be connected: $(cat "$work/connect.log")"
loudest=$(grep -E "^(> )*level_left = " "$out" | sed 's/.* = //' | sort -g | tail -1)
awk -v v="$loudest" 'BEGIN { exit !(v > 0) }' || fail "no level after notes: level_left at most $loudest"
echo "jalv loaded $uri, listed $(wc -w <<<"$symbols") controls and played (level up to $loudest)"
