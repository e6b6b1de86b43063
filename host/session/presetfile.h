// .vstpreset files beyond what the instrument loads: the meta-info chunk that hosts'
// preset browsers read (name, category, description) and the component state inside.
// Main thread.
#pragma once

#include "pluginterfaces/base/funknown.h"

#include <cstdint>
#include <string>
#include <vector>

namespace zthost {

// What a preset browser shows of a preset; empty fields are left out of the XML.
struct PresetInfo
{
    std::string name;
    std::string category;    // our own grouping: "Pads", "Bass", ...
    std::string instrument;  // the media-bay style "Synth|Synth Pad"
    std::string description; // one line
    std::string character;   // "Drone" for sounds that ring on after the keys are let go
    std::string plugInName;
    std::string plugInCategory; // "Instrument|Synth"
};

// The meta-info XML of the VST 3 preset format, UTF-8. Written and read by the
// platform's XML library (tinyxml2 on Linux, the system's XmlLite on Windows).
std::string metaInfoXml(const PresetInfo& info);
// Reads what metaInfoXml writes (and what other hosts write: unknown attributes are
// skipped); throws Error when the text is not well-formed XML.
PresetInfo presetInfoFromXml(const std::string& xml);

// One <Attr> of the meta info, for the XML code of each platform.
struct MetaAttribute
{
    const char* id;
    std::string value;
    bool writeProtected;
};
// The attributes metaInfoXml writes, in order; empty fields are left out.
std::vector<MetaAttribute> metaAttributes(const PresetInfo& info);
// Files an attribute read from XML into info; unknown IDs are skipped.
void takeMetaAttribute(PresetInfo& info, const std::string& id, const std::string& value);

struct PresetContent
{
    Steinberg::FUID classId;
    std::vector<std::uint8_t> componentState;
    std::string metaInfo; // empty when the file has none
};

// Throws Error when the bytes are not a VST 3 preset with a component state.
PresetContent readPresetContent(const std::vector<std::uint8_t>& bytes);

// The preset's category: its meta info's, else the name of the folder it lies in
// (path and result in UTF-8).
std::string presetCategory(const std::string& path, const PresetInfo& info);

} // namespace zthost
