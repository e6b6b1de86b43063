// The plug-in's identity as LV2 hosts see it. A changed URI is a different plug-in to
// every saved session; versions follow LV2's rules (odd minor = development).
#pragma once

#include "ztversion.h"

namespace zt::lv2 {

constexpr const char* kPluginUri = "urn:ventrik:ztsynth";
constexpr const char* kPluginName = "ZT Analog Synthesizer";
constexpr const char* kMaintainer = "Ventrik";
// LV2 has no major version (the URI is one) and reads an odd minor or micro version as a
// development build: the project's major and minor versions become one minor version,
// and both it and the patch version are doubled, so that every release is even and a
// later release is always the larger number. 1.0.0 is 200.0, 1.2.3 is 204.6.
static_assert(zt::kVersionMinor < 100, "the minor version must stay below 100");
constexpr int kMinorVersion = 2 * (100 * zt::kVersionMajor + zt::kVersionMinor);
constexpr int kMicroVersion = 2 * zt::kVersionPatch;
constexpr const char* kDspBinary = "ztSynth_dsp.so";
// The editor: its own module, so that hosts running UIs in another process load no DSP.
constexpr const char* kUiUri = "urn:ventrik:ztsynth#ui";
constexpr const char* kUiBinary = "ztSynth_ui.so";
constexpr const char* kUiResourceFolder = "resources"; // layout and bitmaps, in the bundle
constexpr const char* kPluginTurtle = "ztSynth.ttl";
constexpr const char* kOutputGroupSymbol = "out";

} // namespace zt::lv2
