// One instance of the instrument as an LV2 host drives it: plain port values into the
// parameter record, MIDI from the atom input, stereo audio and four meters out.
#pragma once

#include "midievents.h"
#include "porttable.h"

#include "core/instrumentcore.h"

#include <lv2/core/lv2.h>

#include <cstdint>
#include <memory>

namespace zt::lv2 {

class SynthInstance
{
public:
    // The longest run the engine renders in one call; longer runs go in pieces, and the
    // scratch buffers for unconnected outputs have this length.
    static constexpr std::uint32_t kMaxChunk = 8192;

    // A ready instance, its voice limit measured (about a second of rendering), or
    // nullptr, the reason logged through log:log (or stderr): no urid:map, a sample rate
    // below 1 Hz, not finite or too large, or no memory. Instantiation thread.
    static SynthInstance* create(double sampleRate, const LV2_Feature* const* features);

    // Stores a port's buffer (nullptr: disconnected). Audio thread class.
    void connect(std::uint32_t port, void* data);

    // Silences every voice; settings stay. Instantiation thread class, real-time safe
    // (hosts call it from their process callback).
    void reset();

    // Renders `frames` frames (any number, 0 included), writing every connected output.
    // Audio thread; no allocation, lock, wait or I/O.
    void run(std::uint32_t frames);

private:
    SynthInstance(LV2_URID sequenceType, LV2_URID midiEventType);

    void readControlInputs();
    void applyControllersUpTo(MidiCursor& controllers, std::int64_t frame);
    void renderChunk(MidiCursor& notes, std::uint32_t start, std::uint32_t end);
    void writeControlOutputs();

    const PortTable& ports;
    const LV2_URID sequenceType;
    const LV2_URID midiEventType;
    InstrumentCore core;
    std::unique_ptr<float[]> scratch; // left then right, kMaxChunk each

    const float* controlInputs[kControlInputCount] = {};
    float lastSeen[kControlInputCount]; // NaN until a port's first value
    float* controlOutputs[kControlOutputCount] = {};
    const LV2_Atom_Sequence* midiInput = nullptr;
    float* left = nullptr;
    float* right = nullptr;
};

} // namespace zt::lv2
