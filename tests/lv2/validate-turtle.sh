#!/usr/bin/env bash
# Checks a bundle's Turtle against the LV2 schemas: validate-turtle.sh <bundle directory>
set -euo pipefail
schemas=()
for ext in schemas core atom event midi ui state urid options buf-size port-groups port-props \
    units presets resize-port parameters patch time worker log instance-access data-access; do
    while IFS= read -r f; do schemas+=("$f"); done < <(find "/usr/lib/lv2/$ext.lv2" -name '*.ttl')
done
sord_validate "${schemas[@]}" "$1"/*.ttl
