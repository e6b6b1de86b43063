#!/usr/bin/env bash
# A DAW session with the instrument on a MIDI track, saved and opened again, headless:
# every control port is stored by its symbol, and the values set come back.
# ardour-session.sh <bundle directory>
set -euo pipefail
bundle=$(cd "$1" && pwd)
command -v ardour7-lua >/dev/null || { echo "ardour7-lua is missing: run scripts/setup.sh"; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# A private home: the host finds plug-ins in ~/.lv2 and keeps its settings there too.
export HOME=$work/home
mkdir -p "$HOME/.lv2"
ln -s "$bundle" "$HOME/.lv2/ztSynth.lv2"
session=$work/session

# Parameter index -> value: master volume, A: pan, A: AM LFO type (an enumeration).
cat >"$work/save.lua" <<LUA
local s = create_session("$session", "zt", 48000)
assert(s, "no session")
local tracks = s:new_midi_track(ARDOUR.ChanCount(ARDOUR.DataType("midi"), 1),
    ARDOUR.ChanCount(ARDOUR.DataType("audio"), 2), true, ARDOUR.PluginInfo(), nil, nil, 1,
    "Synth", ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true)
local p = ARDOUR.LuaAPI.new_plugin(s, "urn:ventrik:ztsynth", ARDOUR.PluginType.LV2, "")
assert(not p:isnil(), "the host did not find urn:ventrik:ztsynth")
tracks:front():add_processor_by_index(p, 0, nil, true)
ARDOUR.LuaAPI.set_processor_param(p, 0, 42)
ARDOUR.LuaAPI.set_processor_param(p, 7, -25)
ARDOUR.LuaAPI.set_processor_param(p, 16, 3)
s:save_state("", false, false, false, false, false)
close_session()
LUA
cat >"$work/load.lua" <<LUA
local s = load_session("$session", "zt")
assert(s, "the session did not open")
local p = s:route_by_name("Synth"):nth_plugin(0)
assert(not p:isnil(), "the plug-in is gone")
for _, i in ipairs({0, 7, 16}) do
  print("param " .. i .. " = " .. ARDOUR.LuaAPI.get_processor_param(p, i, true))
end
close_session()
LUA

timeout 120 ardour7-lua "$work/save.lua" >"$work/save.log" 2>&1 || { cat "$work/save.log"; exit 1; }
stored=$(grep -c '<Port symbol=' "$session/zt.ardour" || true)
[ "$stored" -eq 106 ] || { echo "the session stores $stored ports, not 106"; exit 1; }
for expected in 'master_volume" value="42"' 'a_pan" value="-25"' 'a_am_lfo_type" value="3"'; do
    grep -q "<Port symbol=\"$expected" "$session/zt.ardour" ||
        { echo "the session lacks $expected"; exit 1; }
done

timeout 120 ardour7-lua "$work/load.lua" >"$work/load.log" 2>&1 || { cat "$work/load.log"; exit 1; }
for expected in "param 0 = 42.0" "param 7 = -25.0" "param 16 = 3.0"; do
    grep -q "^$expected\$" "$work/load.log" || { echo "after reopening: no '$expected'"; cat "$work/load.log"; exit 1; }
done
echo "session saved with 106 ports by symbol and reopened with the values set"
