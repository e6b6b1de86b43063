// Identity of the module's two classes. The class IDs never change: hosts store them
// in their projects.
#pragma once

#include "pluginterfaces/base/funknown.h"
#include "ztversion.h"

namespace zt {

// "ZT Analog Synthesizer" audio processor.
inline const Steinberg::FUID kProcessorUID(0x07F47C72, 0x46444D33, 0xAB2B474E, 0xE91CD4A1);
// Its edit controller.
inline const Steinberg::FUID kControllerUID(0x45F2EBBD, 0xC494472E, 0xABFA0D63, 0x89FE591A);

constexpr const char* kVendor = "Ventrik";
constexpr const char* kVendorUrl = "https://ventrik.example.org";
constexpr const char* kVendorEmail = "mailto:support@ventrik.example.org";
constexpr const char* kPluginName = "ZT Analog Synthesizer";
// The classes are as new as the project: hosts compare it to notice an update.
constexpr const char* kPluginVersion = kClassVersion;
constexpr const char* kSubCategories = "Instrument|Synth";

} // namespace zt
