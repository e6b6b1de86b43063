// The MIDI messages a render plays: read from a Standard MIDI File, or the built-in
// demo phrases (demophrases.h). Main thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zthost {

// One channel message at its time from the start, in seconds.
struct MidiMessage
{
    double seconds;
    std::uint8_t status; // with the channel in the low nibble
    std::uint8_t data1;
    std::uint8_t data2;

    std::uint8_t kind() const { return status & 0xF0; }
    std::uint8_t channel() const { return status & 0x0F; }
};

struct MidiSequence
{
    std::vector<MidiMessage> messages; // in time order
    double lengthSeconds = 0.0;        // time of the last event of the file, meta events too
    int noteOns = 0;                   // note-ons with a velocity above 0 that the source holds
};

// Every channel message of every track of a format 0 or 1 file, merged in time order,
// at the times the file's tempo map (or time-code division) gives. Throws Error with
// the file and the reason when the file is missing, not a Standard MIDI File, or of
// format 2.
MidiSequence readMidiFile(const std::string& path);

// A parameter value as the host sends it: ID and normalized value.
struct ParameterSetting
{
    std::uint32_t id;
    double value;
};

// "ID=VALUE" as typed after --set: a parameter ID and a normalized value from 0 to 1.
// Throws UsageError naming the text otherwise.
ParameterSetting parseParameterSetting(const std::string& text);

// The sound the demo phrase is played with when no state is given: two layers with
// envelopes, sub-oscillators and a slow tremolo.
std::vector<ParameterSetting> demoPatch();

} // namespace zthost
