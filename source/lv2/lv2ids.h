// The plug-in's identity as LV2 hosts see it. A changed URI is a different plug-in to
// every saved session; versions follow LV2's rules (odd minor = development).
#pragma once

namespace zt::lv2 {

constexpr const char* kPluginUri = "urn:ventrik:ztsynth";
constexpr const char* kPluginName = "ZT Analog Synthesizer";
constexpr const char* kMaintainer = "Ventrik";
constexpr int kMinorVersion = 2;
constexpr int kMicroVersion = 0;
constexpr const char* kDspBinary = "ztSynth_dsp.so";
constexpr const char* kPluginTurtle = "ztSynth.ttl";
constexpr const char* kOutputGroupSymbol = "out";

} // namespace zt::lv2
