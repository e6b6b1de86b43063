// Playing a MIDI sequence through an instrument into a WAV file, block by block, the
// way a DAW's offline export drives a processor. Main thread.
#pragma once

#include "session/instrument.h"
#include "session/midifile.h"
#include "session/wavfile.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace zthost {

struct RenderSettings
{
    double sampleRate = 44100.0;
    Steinberg::int32 blockSize = 512;
    Steinberg::int32 sampleSize = Steinberg::Vst::kSample32;
    double tailSeconds = 2.0; // rendered after the sequence's last event
};

struct RenderReport
{
    std::int64_t frames = 0;
    double seconds = 0.0;        // of audio
    double processSeconds = 0.0; // wall-clock time spent in process calls
    int notesPlayed = 0;         // note-ons with a velocity, as sent
    int parameterChanges = 0;    // from MIDI controllers mapped by the instrument
    unsigned voiceLimit = 0;     // as the instrument reports it (output parameter)
    unsigned mostVoices = 0;     // most voices it reported sounding at once
    double peakLeft = 0.0;       // largest absolute sample
    double peakRight = 0.0;
    std::int64_t nonFiniteSamples = 0;
};

// The instrument must be started (Instrument::start) with the same rate, block size
// and sample size. initialSettings go out in the first block, as automation at the
// song's start. progress gets the fraction done now and then.
RenderReport render(Instrument& instrument, const MidiSequence& sequence,
                    const std::vector<ParameterSetting>& initialSettings,
                    const RenderSettings& settings, WavFile& output,
                    const std::function<void(double)>& progress);

} // namespace zthost
