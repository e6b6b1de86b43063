// A preset written as text for people: a small TOML file with the preset's name,
// category and description and, under [settings], each parameter that differs from the
// instrument's starting sound as its title and the text the editor shows for it:
//
//   name = "Glass Bells"
//   category = "Bells & FM"
//   instrument = "Chromatic Perc|Bell"
//   description = "FM bell with a long ring"
//
//   [settings]
//   "A: FM relative" = "On"
//   "A: Attack" = "2"
//   "A: Pan" = "L30"
//
// Main thread.
#pragma once

#include <string>
#include <vector>

namespace zthost {

struct SourceSetting
{
    std::string title; // the parameter's title, "A: Attack"
    std::string text;  // the text the editor shows, "120"
    unsigned line = 0; // where it stands in the file, for messages
};

struct PresetSource
{
    std::string path;
    std::string name;
    std::string category;
    std::string instrument; // optional
    std::string description;
    // True when the sound is meant to ring on long after its keys are let go.
    bool drone = false;
    std::vector<SourceSetting> settings; // in file order
};

// Throws Error as "FILE:LINE: what is wrong" for unreadable TOML, a missing name,
// category or description, an unknown key, or a setting that is not a text.
PresetSource readPresetSource(const std::string& path);

// The source as text, in the form readPresetSource reads.
std::string presetSourceText(const PresetSource& source);

// "FILE:LINE: message", the form compilers use, so editors and CI logs can jump there.
std::string sourceMessage(const std::string& path, unsigned line, const std::string& message);

} // namespace zthost
