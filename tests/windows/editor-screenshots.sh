#!/usr/bin/env bash
# The editor as zthost.exe shows it under wine (Direct2D, DirectWrite) against the editor
# as the native zthost shows it (cairo, Pango), for the same parameter values and layer,
# at scale 1 and 2: the same size, the same pixels outside text views and meters, and
# text where Linux shows text (compare_editor_shots.cpp says how). Runs inside `wine-gui-run --session`: both editors open on
# its display, one after the other.
#
#   wine-gui-run --session editor-screenshots.sh WINE_GUI_RUN ZTHOST.EXE BUNDLE \
#       NATIVE_ZTHOST NATIVE_BUNDLE LAYOUT COMPARE OUT_DIR
set -euo pipefail
wine_gui_run=$1 zthost_exe=$2 bundle=$3 native_zthost=$4 native_bundle=$5 layout=$6 compare=$7
out=$8
[ -n "${ZT_WINE_DISPLAY:-}" ] || { echo "run me inside wine-gui-run --session" >&2; exit 2; }
mkdir -p "$out"
rm -f "$out"/*.png

# Knobs of the master section and of layer B away from their defaults, B's AM wave, and
# layer B selected (which switches it on).
values=(--set 0=0.3 --set 1=0.9 --set 201=0.2 --set 202=0.75 --set 204=0.6 --set 210=0.5
        --select B)
# At scale 1 the bitmaps are drawn as they are: not a level of difference is allowed.
# At 2 both smooth them bilinearly, Direct2D and cairo rounding apart by a level or two.
tolerance=([1]=0 [2]=2)
status=0
for scale in 1 2; do
    linux_png=$out/linux-$scale.png windows_png=$out/windows-$scale.png
    DISPLAY=$ZT_WINE_DISPLAY ASAN_OPTIONS=detect_leaks=0 timeout 60 "$native_zthost" editor \
        "$native_bundle" "${values[@]}" --scale "$scale" --screenshot "$linux_png" >/dev/null
    started=$(date +%s%N)
    ZT_WINE_TIMEOUT=60 "$wine_gui_run" "$zthost_exe" editor "$bundle" "${values[@]}" \
        --scale "$scale" --screenshot "$windows_png" >"$out/windows-$scale.log" 2>&1 || {
        cat "$out/windows-$scale.log"; exit 1; }
    if grep -q "Unhandled" "$out/windows-$scale.log"; then
        cat "$out/windows-$scale.log"
        exit 1
    fi
    echo "scale $scale (zthost.exe ran $((($(date +%s%N) - started) / 1000000)) ms):"
    "$compare" "$linux_png" "$windows_png" "$layout" "$scale" "${tolerance[$scale]}" || status=1
done
exit "$status"
