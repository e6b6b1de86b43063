#!/usr/bin/env bash
# The voice limit a bundle measures at real-time activation under three conditions:
# alone, beside two busy processes, and four instances activating at once.
#   bench/plugin/voice_limit_figures.sh VOICE_LIMIT_TOOL BUNDLE [ROUNDS]
# Prints min / median / max and every value per condition.
set -euo pipefail
tool=$1 bundle=$2 rounds=${3:-10}

summary() {
    tr ' ' '\n' | grep -v '^$' | sort -n | awk '{v[NR]=$1} END {
        printf "min %d, median %d, max %d (n=%d)", v[1], v[int((NR+1)/2)], v[NR], NR }'
}

echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "alone:              $("$tool" "$bundle" --rounds "$rounds" | summary)"
hogs=()
for _ in 1 2; do (while :; do :; done) & hogs+=($!); done
trap 'kill "${hogs[@]}" 2>/dev/null || true' EXIT
sleep 1
echo "beside two hogs:    $("$tool" "$bundle" --rounds "$rounds" | summary)"
kill "${hogs[@]}"; wait "${hogs[@]}" 2>/dev/null || true; trap - EXIT
echo "four at once:       $("$tool" "$bundle" --instances 4 --rounds "$rounds" | summary)"
