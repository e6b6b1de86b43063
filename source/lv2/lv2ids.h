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
// The editor: its own module, so that hosts running UIs in another process load no DSP.
constexpr const char* kUiUri = "urn:ventrik:ztsynth#ui";
constexpr const char* kUiBinary = "ztSynth_ui.so";
constexpr const char* kUiResourceFolder = "resources"; // layout and bitmaps, in the bundle
constexpr const char* kPluginTurtle = "ztSynth.ttl";
constexpr const char* kOutputGroupSymbol = "out";

} // namespace zt::lv2
