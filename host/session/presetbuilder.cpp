/*
 * Turns a preset source into component state and a preset file, and a preset file back into a
 * source. Building resolves titles and texts to normalized values, sends them to the processor in
 * one block, saves the state, then reloads it and compares the shown texts with the written ones.
 * Building and describing both go back to the state captured in the constructor, so a result does
 * not depend on the calls before it. Both change the one instrument they share and leave it
 * holding the last sound loaded.
 */
#include "session/presetbuilder.h"

#include "core/errors.h"
#include "core/text.h"
#include "session/processblock.h"

#include "public.sdk/source/common/memorystream.h"
#include "public.sdk/source/vst/vstpresetfile.h"

#include <algorithm>

namespace zthost {

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {

// Presets hold no audio: the rate only has to be one every instrument accepts.
constexpr double kSampleRate = 48000.0;
// Given to both the instrument's start and the block's preparation, which have to agree on the
// size.
constexpr int32 kBlockSize = 64;

// Marks a sound that rings on after its keys are let go, in the meta info's character.
constexpr const char* kDroneCharacter = "Drone";

// A conversion the controller refuses gives an empty text, not an error; callers compare it like
// any other text.
std::string textOf(IEditController& controller, ParamID id, ParamValue value)
{
    String128 text{};
    if (controller.getParamStringByValue(id, value, text) != kResultOk)
        return std::string();
    return toUtf8(text);
}

// Copies the bytes out, because the stream's own buffer goes away with the stream.
std::vector<std::uint8_t> streamBytes(MemoryStream& stream)
{
    const auto* data = reinterpret_cast<const std::uint8_t*>(stream.getData());
    return std::vector<std::uint8_t>(data, data + stream.getSize());
}

} // namespace

// The controller is held as a reference, which cannot be null, so its presence has to be checked
// while the reference is being bound, ahead of the constructor's body.
PresetBuilder::PresetBuilder(Instrument& instrument)
    : instrument(instrument), controller([&instrument]() -> IEditController& {
          if (!instrument.controller())
              throw Error("the instrument has no edit controller to read texts with");
          return *instrument.controller();
      }())
{
    // Captured before this class loads or changes anything; both directions return to it.
    startState = instrument.saveState();
    for (int32 i = 0; i < controller.getParameterCount(); ++i)
    {
        // Read-only parameters are not listed, so a source that names one gets the same error as
        // for an unknown title.
        ParameterInfo info{};
        if (controller.getParameterInfo(i, info) != kResultOk ||
            (info.flags & ParameterInfo::kIsReadOnly))
            continue;
        parameters.push_back({info.id, toUtf8(info.title), info.stepCount});
    }
}

// Titles must match exactly, and the first of several equal titles wins. The reference points into
// the list filled by the constructor and not changed afterwards, which lets componentState keep
// pointers to its elements.
const PresetBuilder::Parameter& PresetBuilder::parameterNamed(const PresetSource& source,
                                                              const SourceSetting& setting) const
{
    const auto it = std::find_if(parameters.begin(), parameters.end(),
                                 [&](const Parameter& p) { return p.title == setting.title; });
    if (it == parameters.end())
        throw Error(sourceMessage(source.path, setting.line,
                                  "no parameter is titled '" + setting.title + "'"));
    return *it;
}

// Tries the texts of the steps first and the controller's own conversion second. The first step
// with a matching text wins.
double PresetBuilder::valueOf(const PresetSource& source, const SourceSetting& setting,
                              const Parameter& parameter) const
{
    // A stepped parameter is written as one of the texts it shows ("On", "Triangle"),
    // even where the controller's own reading takes only numbers.
    std::string choices;
    // Steps are spread evenly over 0 to 1: a stepCount of 3 gives the four values 0, 1/3, 2/3 and
    // 1. A stepCount of 0 means a continuous parameter; the second condition then skips the loop
    // and with it a division by zero.
    for (int32 step = 0; step <= parameter.stepCount && parameter.stepCount > 0; ++step)
    {
        const double value = static_cast<double>(step) / parameter.stepCount;
        const std::string shown = textOf(controller, parameter.id, value);
        if (shown == setting.text)
            return value;
        choices += (step == 0 ? "" : ", ") + shown;
    }
    // A local copy, because the SDK call takes a pointer to non-const characters.
    std::u16string typed = fromUtf8(setting.text);
    ParamValue value = 0.0;
    if (controller.getParamValueByString(parameter.id, reinterpret_cast<TChar*>(typed.data()),
                                         value) == kResultOk)
        return value;
    std::string message = "'" + setting.text + "' is no value of '" + setting.title + "'";
    // The list is added for up to 8 steps, so at most nine texts; a continuous parameter has none
    // to offer.
    if (!choices.empty() && parameter.stepCount <= 8)
        message += " (one of: " + choices + ")";
    throw Error(sourceMessage(source.path, setting.line, message));
}

// Reads the controller's present value, so the result depends on the state loaded or the value set
// last.
std::string PresetBuilder::shownText(const Parameter& parameter) const
{
    return textOf(controller, parameter.id, controller.getParamNormalized(parameter.id));
}

void PresetBuilder::applyValues(const std::vector<std::pair<ParamID, double>>& values)
{
    // Only building needs the processor running; showing a preset reads texts alone.
    if (!started)
    {
        instrument.start(kSampleRate, kBlockSize, kSample32);
        // Set after start has returned, so a start that throws is tried again on the next build.
        started = true;
    }
    // One block without frames: the processor takes the changes as from automation.
    ProcessBlock block(1, static_cast<int32>(values.size()) + 1);
    // The extra one keeps the capacity above 0 for a source without settings: three settings ask
    // for 4, none for 1.
    block.prepare(instrument, kBlockSize, kSample32, kOffline);
    for (const auto& [id, value] : values)
    {
        // Processor and controller hold their values separately, so each is told: the processor
        // through the block's queue, the controller directly.
        addChange(*block.inputChanges, id, 0, value);
        controller.setParamNormalized(id, value);
    }
    block.data.numSamples = 0;
    const tresult result = instrument.audioProcessor().process(block.data);
    if (result != kResultOk)
        throw Error("process failed while applying a preset: " + resultName(result));
}

std::vector<std::uint8_t> PresetBuilder::componentState(const PresetSource& source)
{
    // Clears what an earlier build or description left behind; parameters the source does not name
    // keep their starting value.
    instrument.loadState(startState);
    std::vector<std::pair<ParamID, double>> values;
    std::vector<const Parameter*> written;
    for (const SourceSetting& setting : source.settings)
    {
        const Parameter& parameter = parameterNamed(source, setting);
        // All texts are converted before any value is applied, so a bad setting throws while the
        // instrument still holds the starting sound.
        values.emplace_back(parameter.id, valueOf(source, setting, parameter));
        written.push_back(&parameter);
    }
    applyValues(values);
    std::vector<std::uint8_t> state = instrument.saveState();

    // Read back as a host reloads it: what the editor then shows must be what was written.
    instrument.loadState(state);
    // The loop above adds one pointer per setting, so index i means the same setting in both
    // lists.
    for (std::size_t i = 0; i < written.size(); ++i)
    {
        const std::string shown = shownText(*written[i]);
        const SourceSetting& setting = source.settings[i];
        // The comparison is exact. If the controller reads "2.0" but shows "2", the source is
        // refused with a message that names "2" as the text to write.
        if (shown != setting.text)
            throw Error(sourceMessage(source.path, setting.line,
                                      "'" + setting.title + "' = '" + setting.text +
                                          "' is shown as '" + shown + "': write that"));
    }
    return state;
}

// The drone flag travels as the character text; describe turns it back into a flag. Without it the
// text is empty and the attribute is left out of the XML.
PresetInfo PresetBuilder::presetInfo(const PresetSource& source) const
{
    PresetInfo info;
    info.name = source.name;
    info.category = source.category;
    info.instrument = source.instrument;
    info.description = source.description;
    info.character = source.drone ? kDroneCharacter : "";
    info.plugInName = instrument.processorClass().name();
    info.plugInCategory = instrument.processorClass().subCategoriesString();
    return info;
}

std::vector<std::uint8_t> PresetBuilder::presetFile(const PresetSource& source)
{
    std::vector<std::uint8_t> state = componentState(source);
    const std::string xml = metaInfoXml(presetInfo(source));
    // This stream works on the vector's memory without copying it, so the state has to stay alive
    // and unchanged until the preset is saved.
    IPtr<MemoryStream> stateStream =
        owned(new MemoryStream(state.data(), static_cast<TSize>(state.size())));
    IPtr<MemoryStream> out = owned(new MemoryStream);
    const FUID classId = FUID::fromTUID(instrument.processorClass().ID().data());
    // The null argument stands for the controller's own state, which is not stored; the file holds
    // component state and meta info.
    if (!PresetFile::savePreset(out, classId, stateStream, nullptr, xml.c_str(),
                                static_cast<int32>(xml.size())))
        throw Error("writing the preset '" + source.name + "' failed");
    return streamBytes(*out);
}

// The bytes are parsed before the instrument is touched, so malformed ones throw with its state
// unchanged.
PresetSource PresetBuilder::describe(const std::vector<std::uint8_t>& presetBytes)
{
    const PresetContent content = readPresetContent(presetBytes);
    const PresetInfo info = presetInfoFromXml(content.metaInfo);

    instrument.loadState(startState);
    // The starting texts have to be gathered before the preset is loaded, since both readings come
    // from the same controller.
    std::vector<std::string> startTexts;
    for (const Parameter& p : parameters)
        startTexts.push_back(shownText(p));
    instrument.loadPreset(presetBytes);

    PresetSource source;
    source.name = info.name;
    source.category = info.category;
    source.instrument = info.instrument;
    source.description = info.description;
    source.drone = info.character == kDroneCharacter;
    for (std::size_t i = 0; i < parameters.size(); ++i)
    {
        std::string text = shownText(parameters[i]);
        // Texts are compared, not values: a difference too small to change the shown text is left
        // out. The line is 0 because the setting comes from no source file.
        if (text != startTexts[i])
            source.settings.push_back({parameters[i].title, std::move(text), 0});
    }
    return source;
}

// Replaces byte by byte, so the length stays the same: "Bells/FM" becomes "Bells-FM". Different
// names can meet in one file name, as "A/B" and "A:B" do. The cast keeps UTF-8 bytes above 0x7F,
// negative where char is signed, from passing as control characters.
std::string presetFileName(const std::string& name)
{
    std::string file = name;
    for (char& c : file)
        if (c == '/' || c == '\\' || c == ':' || c == '*' || c == '?' || c == '"' || c == '<' ||
            c == '>' || c == '|' || static_cast<unsigned char>(c) < 0x20)
            c = '-';
    return file;
}

} // namespace zthost
