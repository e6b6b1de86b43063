// The engine front as a plug-in shell sees it: one object per activation, built for
// the host's sample size, that plays blocks and takes the parameter record.
#pragma once

#include "core/synthparameters.h"
#include "engine/NoteEvents.h"

#include <cstdint>

namespace zt {

// How many voices an engine front may use: the measured limit (a real-time budget), or
// all of them (offline rendering, where the only cost is time). The measurement runs in
// both cases, so the sound starts from the same state.
enum class VoiceLimit
{
    Measured,
    AllVoices,
};

class SynthVoiceBase
{
public:
    // Largest absolute left / right output sample of the last renderBlock (0 for an
    // empty block). Read by the processor after renderBlock, on the audio thread.
    double leftPeakLevel = 0.0;
    double rightPeakLevel = 0.0;

    // Main thread (activation) or audio thread, never both at once.
    virtual ~SynthVoiceBase() = default;

    // Handles the block's note events at their frame offsets and writes `frames` stereo
    // frames. Missing channels (a null pointer) render nothing and take no event. False,
    // with nothing done, for buffers of the sample type the engine was not built for.
    // Audio thread.
    virtual bool renderBlock(NoteEventSource& events, float* left, float* right,
                             std::int32_t frames) = 0;
    virtual bool renderBlock(NoteEventSource& events, double* left, double* right,
                             std::int32_t frames) = 0;

    // Applies the whole record to every voice. Audio thread (or activation).
    virtual void updateParameters(const SynthParameters& parameters) = 0;

    // The voice limit 1..16 fixed at activation. Any thread that owns the engine.
    virtual unsigned getMaxVoices() = 0;

    // Voices now sounding, 0..16. Audio thread.
    virtual unsigned getActiveVoices() = 0;

    // Ends every sound at once; settings stay. Audio thread, or the thread that owns the
    // engine while no block runs.
    virtual void silenceAll() = 0;
};

} // namespace zt
