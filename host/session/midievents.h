// MIDI channel messages as a VST 3 host hands them to an instrument: notes become note
// events at their frame, controllers become parameter changes through the instrument's
// own assignment. No allocation: usable on an audio thread.
#pragma once

#include "session/midifile.h"

#include "pluginterfaces/vst/ivstevents.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "pluginterfaces/vst/ivstmidicontrollers.h"

#include <array>
#include <cstdint>

namespace zthost {

// A note-on (velocity above 0) or note-off event at a frame offset. Any thread.
Steinberg::Vst::Event noteEvent(const MidiMessage& m, Steinberg::int32 offset);

// The controller number and normalized value a controller, channel pressure or pitch
// bend message carries; false for any other message. Any thread.
bool controllerValue(const MidiMessage& m, Steinberg::Vst::CtrlNumber& number, double& value);

// The instrument's controller assignments of event bus 0, read once on the main
// thread (IMidiMapping is a main-thread interface) so that the audio thread can look
// them up without calling into the controller.
class ControllerMap
{
public:
    static constexpr Steinberg::Vst::ParamID kUnassigned = 0xFFFFFFFF;

    ControllerMap() { assigned.fill(kUnassigned); }
    // Main thread.
    explicit ControllerMap(Steinberg::Vst::IMidiMapping* mapping);

    // The parameter and value a message moves; false when it moves none. Any thread.
    bool lookUp(const MidiMessage& m, Steinberg::Vst::ParamID& id, double& value) const;

private:
    static constexpr int kChannels = 16;
    static constexpr int kControllers = Steinberg::Vst::kCountCtrlNumber;
    std::array<Steinberg::Vst::ParamID, kChannels * kControllers> assigned;
};

} // namespace zthost
