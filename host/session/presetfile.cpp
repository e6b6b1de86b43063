#include "session/presetfile.h"

#include "core/errors.h"

#include "public.sdk/source/common/memorystream.h"
#include "public.sdk/source/vst/vstpresetfile.h"

#include <tinyxml2.h>

#include <filesystem>

namespace zthost {

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {

// Attribute IDs of the VST 3 preset meta info, as hosts' media browsers read them.
constexpr const char* kMediaType = "MediaType";
constexpr const char* kPlugInName = "PlugInName";
constexpr const char* kPlugInCategory = "PlugInCategory";
constexpr const char* kName = "Name";
constexpr const char* kMusicalCategory = "MusicalCategory";
constexpr const char* kMusicalInstrument = "MusicalInstrument";
constexpr const char* kMusicalCharacter = "MusicalCharacter";
constexpr const char* kComment = "MediaComment";

void addAttribute(tinyxml2::XMLDocument& document, tinyxml2::XMLElement& parent, const char* id,
                  const std::string& value, bool writeProtected)
{
    if (value.empty())
        return;
    tinyxml2::XMLElement* attr = document.NewElement("Attr");
    attr->SetAttribute("id", id);
    attr->SetAttribute("value", value.c_str());
    attr->SetAttribute("type", "string");
    attr->SetAttribute("flags", writeProtected ? "writeProtected" : "");
    parent.InsertEndChild(attr);
}

} // namespace

std::string metaInfoXml(const PresetInfo& info)
{
    tinyxml2::XMLDocument document;
    document.InsertEndChild(document.NewDeclaration(R"(xml version="1.0" encoding="utf-8")"));
    tinyxml2::XMLElement* root = document.NewElement("MetaInfo");
    document.InsertEndChild(root);
    // What identifies the preset is fixed; what a user files it under may be changed.
    addAttribute(document, *root, kMediaType, "VstPreset", true);
    addAttribute(document, *root, kPlugInName, info.plugInName, true);
    addAttribute(document, *root, kPlugInCategory, info.plugInCategory, true);
    addAttribute(document, *root, kName, info.name, true);
    addAttribute(document, *root, kMusicalCategory, info.category, false);
    addAttribute(document, *root, kMusicalInstrument, info.instrument, false);
    addAttribute(document, *root, kMusicalCharacter, info.character, false);
    addAttribute(document, *root, kComment, info.description, false);
    tinyxml2::XMLPrinter printer;
    document.Print(&printer);
    return printer.CStr();
}

PresetInfo presetInfoFromXml(const std::string& xml)
{
    PresetInfo info;
    if (xml.empty())
        return info;
    tinyxml2::XMLDocument document;
    if (document.Parse(xml.data(), xml.size()) != tinyxml2::XML_SUCCESS)
        throw Error(std::string("the preset's meta info is not XML: ") + document.ErrorStr());
    const tinyxml2::XMLElement* root = document.FirstChildElement("MetaInfo");
    if (!root)
        return info;
    for (const auto* attr = root->FirstChildElement("Attr"); attr;
         attr = attr->NextSiblingElement("Attr"))
    {
        const char* id = attr->Attribute("id");
        const char* value = attr->Attribute("value");
        if (!id || !value)
            continue;
        const std::string key = id;
        if (key == kName)
            info.name = value;
        else if (key == kMusicalCategory)
            info.category = value;
        else if (key == kMusicalInstrument)
            info.instrument = value;
        else if (key == kMusicalCharacter)
            info.character = value;
        else if (key == kComment)
            info.description = value;
        else if (key == kPlugInName)
            info.plugInName = value;
        else if (key == kPlugInCategory)
            info.plugInCategory = value;
    }
    return info;
}

PresetContent readPresetContent(const std::vector<std::uint8_t>& bytes)
{
    std::vector<std::uint8_t> copy = bytes;
    IPtr<MemoryStream> stream = owned(
        new MemoryStream(copy.empty() ? nullptr : copy.data(), static_cast<TSize>(copy.size())));
    PresetFile file(stream);
    if (!file.readChunkList())
        throw Error("not a VST 3 preset (no preset header or chunk list)");
    PresetContent content;
    content.classId = file.getClassID();

    const PresetFile::Entry* state = file.getEntry(kComponentState);
    if (!state || !file.seekToComponentState())
        throw Error("the preset holds no component state");
    content.componentState.resize(static_cast<std::size_t>(state->size));
    int32 read = 0;
    if (stream->read(content.componentState.data(), static_cast<int32>(state->size), &read) !=
            kResultOk ||
        read != state->size)
        throw Error("the preset's component state is cut short");

    int32 size = 0;
    if (file.readMetaInfo(nullptr, size) && size > 0)
    {
        content.metaInfo.resize(static_cast<std::size_t>(size));
        if (!file.readMetaInfo(content.metaInfo.data(), size))
            throw Error("the preset's meta info is cut short");
        content.metaInfo.resize(static_cast<std::size_t>(size));
    }
    return content;
}

std::string presetCategory(const std::string& path, const PresetInfo& info)
{
    if (!info.category.empty())
        return info.category;
    return std::filesystem::path(path).parent_path().filename().string();
}

} // namespace zthost
