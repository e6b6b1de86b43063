// The factory presets' identities as LV2 hosts see them: a preset's URI comes from its
// name, a bank's from its category, so renaming a preset makes it a new one to hosts.
#pragma once

#include <string>

namespace zt::lv2 {

// The bundle's file with every factory preset, listed in manifest.ttl.
constexpr const char* kPresetTurtle = "presets.ttl";

// Lower-case letters and digits, every other run of characters one "-" ("Bells & FM"
// -> "bells-fm"). Any thread.
std::string presetSlug(const std::string& name);

// <plugin URI>#preset-<slug of the name>, <plugin URI>#bank-<slug of the category>.
std::string presetUri(const std::string& name);
std::string bankUri(const std::string& category);

} // namespace zt::lv2
