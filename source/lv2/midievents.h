// The MIDI messages of the plug-in's atom input, read in place: no copy, no allocation.
#pragma once

#include <lv2/atom/atom.h>
#include <lv2/urid/urid.h>

#include <cstdint>

namespace zt::lv2 {

struct MidiMessage
{
    enum Kind : std::uint8_t
    {
        NoteOn,
        NoteOff, // also a note-on of velocity 0
        Controller,
    };

    std::int64_t frame = 0; // offset in the run, brought into [0, last frame]
    Kind kind = NoteOn;
    std::uint8_t channel = 0; // 0..15
    std::uint8_t data1 = 0;   // pitch or controller number
    std::uint8_t data2 = 0;   // velocity or controller value
};

// Reads one complete MIDI message of `size` bytes; false for anything the plug-in does
// not play (other message types, short or malformed messages). Any thread.
bool parseMidiMessage(const std::uint8_t* bytes, std::uint32_t size, MidiMessage& message);

// Walks the sequence of one run and stops at the messages of one kind group (notes or
// controllers), skipping every other atom: two cursors over the same sequence let
// controllers split the rendering while notes go to the engine. Ends early, as if the
// sequence ended, at an event that would reach past the sequence's declared size.
// Audio thread.
class MidiCursor
{
public:
    enum class Wanted
    {
        Notes,
        Controllers,
    };

    // sequence may be null (no port connected); lastFrame clamps late events.
    MidiCursor(const LV2_Atom_Sequence* sequence, LV2_URID sequenceType, LV2_URID midiEventType,
               Wanted wanted, std::int64_t lastFrame);

    // The next wanted message, without consuming it; false at the end.
    bool peek(MidiMessage& message) const;
    void advance();

private:
    void settle(); // moves to the first wanted message at or after the current event

    const std::uint8_t* position = nullptr;
    const std::uint8_t* end = nullptr;
    LV2_URID midiEvent;
    Wanted wanted;
    std::int64_t lastFrame;
    MidiMessage current;
    bool haveCurrent = false;
};

} // namespace zt::lv2
