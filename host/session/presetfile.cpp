/*
 * Maps preset info to and from meta-info attributes, and takes a preset file apart into class ID,
 * component state and XML text. The attribute list and the function that files attributes share
 * the IDs below, so what is written under an ID is read back into the same field. The XML itself
 * is passed on as text and not parsed here.
 */
#include "session/presetfile.h"

#include "core/errors.h"
#include "session/files.h"

#include "public.sdk/source/common/memorystream.h"
#include "public.sdk/source/vst/vstpresetfile.h"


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

} // namespace

// The order of the array is the order of the result; dropping empty values keeps it.
std::vector<MetaAttribute> metaAttributes(const PresetInfo& info)
{
    // What identifies the preset is fixed; what a user files it under may be changed.
    const MetaAttribute all[] = {
        {kMediaType, "VstPreset", true},
        {kPlugInName, info.plugInName, true},
        {kPlugInCategory, info.plugInCategory, true},
        {kName, info.name, true},
        {kMusicalCategory, info.category, false},
        {kMusicalInstrument, info.instrument, false},
        {kMusicalCharacter, info.character, false},
        {kComment, info.description, false},
    };
    std::vector<MetaAttribute> present;
    for (const MetaAttribute& attribute : all)
        if (!attribute.value.empty())
            present.push_back(attribute);
    return present;
}

// The media type has no field in the info, so it is skipped like an unknown ID. When an ID comes
// twice, the later value stays.
void takeMetaAttribute(PresetInfo& info, const std::string& id, const std::string& value)
{
    if (id == kName)
        info.name = value;
    else if (id == kMusicalCategory)
        info.category = value;
    else if (id == kMusicalInstrument)
        info.instrument = value;
    else if (id == kMusicalCharacter)
        info.character = value;
    else if (id == kComment)
        info.description = value;
    else if (id == kPlugInName)
        info.plugInName = value;
    else if (id == kPlugInCategory)
        info.plugInCategory = value;
}

PresetContent readPresetContent(const std::vector<std::uint8_t>& bytes)
{
    // The stream wants non-const memory and does not copy it, so this copy has to outlive both the
    // stream and the preset file reader.
    std::vector<std::uint8_t> copy = bytes;
    IPtr<MemoryStream> stream = owned(
        new MemoryStream(copy.empty() ? nullptr : copy.data(), static_cast<TSize>(copy.size())));
    PresetFile file(stream);
    if (!file.readChunkList())
        throw Error("not a VST 3 preset (no preset header or chunk list)");
    PresetContent content;
    content.classId = file.getClassID();

    const PresetFile::Entry* state = file.getEntry(kComponentState);
    // Finding the entry gives the size; the seek then puts the stream at the chunk's first byte,
    // where the read below starts.
    if (!state || !file.seekToComponentState())
        throw Error("the preset holds no component state");
    content.componentState.resize(static_cast<std::size_t>(state->size));
    int32 read = 0;
    // The chunk list may promise more bytes than the file has, so a successful read still has to
    // deliver the full count.
    if (stream->read(content.componentState.data(), static_cast<int32>(state->size), &read) !=
            kResultOk ||
        read != state->size)
        throw Error("the preset's component state is cut short");

    int32 size = 0;
    // Called without a buffer, this reports the size alone. A file without meta info is accepted
    // and leaves the text empty.
    if (file.readMetaInfo(nullptr, size) && size > 0)
    {
        content.metaInfo.resize(static_cast<std::size_t>(size));
        if (!file.readMetaInfo(content.metaInfo.data(), size))
            throw Error("the preset's meta info is cut short");
        // The second call sets size to the bytes it read, and the text is fitted to that.
        content.metaInfo.resize(static_cast<std::size_t>(size));
    }
    return content;
}

// Takes the nearest folder alone: "Presets/Pads/Glass.vstpreset" without a category gives "Pads".
std::string presetCategory(const std::string& path, const PresetInfo& info)
{
    if (!info.category.empty())
        return info.category;
    return utf8Path(filePath(path).parent_path().filename());
}

} // namespace zthost
