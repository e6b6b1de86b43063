// The Windows module driven through its exports alone, as a Windows DAW drives it:
// LoadLibraryW, InitDll, GetPluginFactory, a processor playing a note, ExitDll,
// FreeLibrary. Main thread of the test, or any thread that owns the driver.
#pragma once

#include "ModuleLibrary.h"

#include "pluginterfaces/base/ipluginbase.h"

#include <string>

namespace test {

// The module's file inside a bundle folder (UTF-8).
std::string moduleFileOf(const std::string& bundleFolder);

// Loads the module at `library`, enters it, plays note 45 through a new processor for a
// few blocks at 48 kHz and returns the output's peak; unloads everything again. Any
// failure is returned as a negative peak with the reason in *why.
float playOneNote(const std::string& library, std::string* why = nullptr);

// The processor's peak for a factory the caller holds.
float peakOfOneNote(Steinberg::IPluginFactory& factory, std::string* why);

} // namespace test
