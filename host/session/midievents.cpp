/*
 * Turns single MIDI messages into VST 3 note events or normalized parameter values. A
 * ControllerMap asks the instrument's mapping about each channel and controller once, when it is
 * built; lookUp then decodes a message with controllerValue and reads the stored table, without a
 * call into the instrument.
 */
#include "session/midievents.h"

namespace zthost {

using namespace Steinberg;
using namespace Steinberg::Vst;

// Any message that is not a sounding note-on comes out as a note-off, so only note messages belong
// here.
Event noteEvent(const MidiMessage& m, int32 offset)
{
    Event e{};
    e.busIndex = 0;
    e.sampleOffset = offset;
    const bool on = m.kind() == 0x90 && m.data2 > 0; // note-on at velocity 0 is a note-off
    if (on)
    {
        e.type = Event::kNoteOnEvent;
        e.noteOn.channel = m.channel();
        e.noteOn.pitch = m.data1;
        e.noteOn.velocity = m.data2 / 127.0f;
        e.noteOn.noteId = -1;
    }
    else
    {
        e.type = Event::kNoteOffEvent;
        e.noteOff.channel = m.channel();
        e.noteOff.pitch = m.data1;
        e.noteOff.velocity = m.data2 / 127.0f;
        e.noteOff.noteId = -1;
    }
    return e;
}

bool controllerValue(const MidiMessage& m, CtrlNumber& number, double& value)
{
    switch (m.kind())
    {
    case 0xB0:
        if (m.data1 >= 120) // channel mode messages move no parameter
            return false;
        number = m.data1;
        value = m.data2 / 127.0;
        return true;
    case 0xD0:
        number = kAfterTouch;
        value = m.data1 / 127.0;
        return true;
    case 0xE0:
        number = kPitchBend;
        // Two 7-bit halves, high half in data2: 64 and 0 give 8192 / 16383, just above 0.5.
        value = ((m.data2 << 7) | m.data1) / 16383.0;
        return true;
    default: return false;
    }
}

ControllerMap::ControllerMap(IMidiMapping* mapping)
{
    // Filled before the null check, so without a mapping every lookUp answers false.
    assigned.fill(kUnassigned);
    if (!mapping)
        return;
    for (int channel = 0; channel < kChannels; ++channel)
        for (int number = 0; number < kControllers; ++number)
        {
            ParamID id = 0;
            if (mapping->getMidiControllerAssignment(0, int16(channel), CtrlNumber(number), id) ==
                kResultTrue)
                assigned[size_t(channel * kControllers + number)] = id;
        }
}

bool ControllerMap::lookUp(const MidiMessage& m, ParamID& id, double& value) const
{
    CtrlNumber number = 0;
    if (!controllerValue(m, number, value) || number < 0 || number >= kControllers)
        return false;
    // id is overwritten even when the answer is false, so use it only after true.
    id = assigned[size_t(m.channel() * kControllers + number)];
    return id != kUnassigned;
}

} // namespace zthost
