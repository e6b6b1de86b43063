#!/usr/bin/env bash
# voice_limit of the Windows build, run under wine in that build's own prefix; takes the
# same arguments as the Linux tool, so voice_limit_figures.sh can drive it:
#   bench/plugin/voice_limit_figures.sh bench/plugin/voice_limit_wine.sh build-windows/ztSynth.vst3 10
# ZT_WINDOWS_BUILD names the cross build's folder (default: build-windows in this tree).
set -euo pipefail
build=${ZT_WINDOWS_BUILD:-$(dirname "$0")/../../build-windows}
bundle=$(realpath "$1")
shift
# wine shows the Linux root as drive Z:. The Windows C runtime ends lines with CR LF; the
# CR would count as one more value (a zero) in the figures.
"$build/wine-run" "$build/bench/plugin/voice_limit.exe" "Z:${bundle//\//\\}" "$@" | tr -d '\r'
