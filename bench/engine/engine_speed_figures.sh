#!/usr/bin/env bash
# engine_speed of a Linux build and of the Windows build under wine, taking turns on the
# same machine (Linux, wine, Linux, wine, ...), so that both see the same moments of it.
#   bench/engine/engine_speed_figures.sh LINUX_ENGINE_SPEED WINDOWS_ENGINE_SPEED_EXE WINE_RUN [PAIRS]
# WINE_RUN is a Windows build's wine-run script. Prints each run with the load average
# before it.
set -euo pipefail
linux=$1 windows=$2 wine_run=$3 pairs=${4:-3}
for ((pair = 1; pair <= pairs; ++pair)); do
    echo "### Linux, pair $pair, load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
    "$linux"
    echo "### wine, pair $pair, load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
    "$wine_run" "$windows"
done
