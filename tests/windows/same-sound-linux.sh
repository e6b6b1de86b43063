#!/usr/bin/env bash
# The Linux half of the same-sound comparison: renders each case through the native
# module with the native zthost, and lists the cases for the Windows half
# (SameSoundT.cpp), which renders them again through the Windows module and compares.
#   same-sound-linux.sh <native zthost> <native bundle> <factory presets folder> <out dir>
set -euo pipefail
zthost=$1
bundle=$2
presets=$3
out=$4

rm -rf "$out"
mkdir -p "$out"

# A tune with controller changes on the way (presence, layer A's AM and FM depth, master
# volume), written by another program: the notes and the parameter changes both count.
cat > "$out/changes.abc" <<'ABC'
X:1
T:Same sound on both systems
M:4/4
L:1/8
Q:1/4=132
K:D
%%MIDI control 11 30
%%MIDI control 70 80
%%MIDI control 74 60
A,2 D2 F2 A2 | [DFA]4 [CEA]4 |
%%MIDI control 11 100
%%MIDI control 74 127
%%MIDI control 7 90
d2 c2 B2 A2 | [G,B,DG]8 |
ABC
abc2midi "$out/changes.abc" -o "$out/changes.mid" >/dev/null

# sed reads the whole list: head would leave sort writing into a closed pipe once the
# list outgrows one pipe buffer write (long build paths), and pipefail would end the
# script without a word.
preset=$(find "$presets" -name '*.vstpreset' | sort | sed -n 1p)
[ -n "$preset" ] || { echo "no factory preset in $presets" >&2; exit 1; }

# name, then zthost render's arguments after the bundle. Phrases that keep within the 16
# voices: once a note must steal a voice, the one released earliest by the millisecond
# clock goes, and an offline render's clock readings differ from run to run.
{
    printf 'tune\t%s\t--rate\t48000\n' "$out/changes.mid"
    printf 'tune-64bit\t%s\t--rate\t44100\t--precision\t64\n' "$out/changes.mid"
    printf 'tune-96k-odd-blocks\t%s\t--rate\t96000\t--block\t100\n' "$out/changes.mid"
    printf 'preset\t--rate\t48000\t--preset\t%s\n' "$preset"
} > "$out/cases.tsv"

while IFS=$'\t' read -r -a fields; do
    name=${fields[0]}
    "$zthost" render "$bundle" "${fields[@]:1}" -o "$out/linux-$name.wav" >/dev/null
done < "$out/cases.tsv"
echo "rendered $(wc -l < "$out/cases.tsv") cases into $out"
