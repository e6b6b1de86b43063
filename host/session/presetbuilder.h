// Turning preset sources into the instrument's state and back, through the instrument's
// own controller and processor as a host drives them: a title names a parameter as the
// controller registers it, a text becomes a value through the controller's conversion,
// and the values reach the processor as one block of parameter changes. So a preset can
// only hold what the editor can show. Main thread.
#pragma once

#include "session/instrument.h"
#include "session/presetfile.h"
#include "session/presetsource.h"

#include "pluginterfaces/vst/vsttypes.h"

#include <cstdint>
#include <string>
#include <vector>

namespace zthost {

class PresetBuilder
{
public:
    // Takes a freshly created instrument: its state then is the starting sound every
    // source is written against. Building starts it (a DAW's activation).
    explicit PresetBuilder(Instrument& instrument);

    // The component state a source describes. Throws Error "FILE:LINE: ..." for an
    // unknown or read-only title, a text the controller cannot read, or a text that the
    // instrument would show differently (the source must say what the editor says).
    std::vector<std::uint8_t> componentState(const PresetSource& source);

    // A whole .vstpreset file: the state plus the meta info hosts' browsers read.
    std::vector<std::uint8_t> presetFile(const PresetSource& source);
    PresetInfo presetInfo(const PresetSource& source) const;

    // A preset file's bytes as a source: its meta info and every setting whose text
    // differs from the starting sound's. Throws Error for a preset of another class.
    PresetSource describe(const std::vector<std::uint8_t>& presetBytes);

private:
    struct Parameter
    {
        Steinberg::Vst::ParamID id;
        std::string title;
        Steinberg::int32 stepCount;
    };

    const Parameter& parameterNamed(const PresetSource& source, const SourceSetting& setting) const;
    double valueOf(const PresetSource& source, const SourceSetting& setting,
                   const Parameter& parameter) const;
    std::string shownText(const Parameter& parameter) const;
    void applyValues(const std::vector<std::pair<Steinberg::Vst::ParamID, double>>& values);

    Instrument& instrument;
    Steinberg::Vst::IEditController& controller;
    std::vector<Parameter> parameters; // writable ones, in the controller's order
    std::vector<std::uint8_t> startState;
    bool started = false;
};

// The file name a preset is stored under: its name with characters that file systems
// refuse replaced by "-".
std::string presetFileName(const std::string& name);

} // namespace zthost
