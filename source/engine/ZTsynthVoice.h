// The engine front for one sample type: plays the host's blocks and carries the
// processor's parameter record into every voice.
#pragma once

#include "core/synthparameters.h"
#include "engine/EngineShared.h"
#include "engine/MidiSynthesizer.h"
#include "engine/NoteEvents.h"
#include "engine/SynthVoiceBase.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <type_traits>

namespace zt {
inline namespace ZT_SINE_VARIANT {

// T: the host's sample type, float (32-bit processing) or double (64-bit).
template <typename T>
class ZTsynthVoice final : public SynthVoiceBase
{
    static_assert(std::is_same_v<T, float> || std::is_same_v<T, double>,
                  "the host processes float or double samples");

public:
    static constexpr unsigned kLayers = kLayerCount;
    static constexpr unsigned kSubOscillators = 2;
    static constexpr unsigned kVoices = 16;

    MidiSynthesizer<T, kLayers, kSubOscillators, kVoices> synth;

    // Sets up the default sound and measures the voice limit by rendering a second of a
    // test chord; with VoiceLimit::AllVoices the limit is then lifted to every voice.
    // Activation (main) thread.
    explicit ZTsynthVoice(unsigned sampleRate, VoiceLimit voiceLimit = VoiceLimit::Measured)
    {
        synth.init(T(1.0), sampleRate);
        synth.measureMaxVoices();
        if (voiceLimit == VoiceLimit::AllVoices)
            synth.maxVoices = kVoices;
    }

    // Note events are handled in list order at the first frame at or after their
    // offset; an event beyond the block is never handled. Audio thread.
    bool renderBlock(NoteEventSource& events, float* left, float* right,
                     std::int32_t frames) override
    {
        return renderIfOwnType(events, left, right, frames);
    }
    bool renderBlock(NoteEventSource& events, double* left, double* right,
                     std::int32_t frames) override
    {
        return renderIfOwnType(events, left, right, frames);
    }

    // Volumes, pan, pitch factors and presence are applied on every call; phases,
    // sub-oscillators, modulators and envelopes only when their records changed, so a
    // repeated record never moves an oscillator. Voice 0 stands for all voices, which
    // always carry identical settings. Audio thread (or main thread after a state load).
    void updateParameters(const SynthParameters& parameters) override
    {
        synth.amplitude = parameters.masterVolume;
        synth.setPresenceExponent(2.0 - parameters.presence * 4.0);
        for (unsigned i = 0; i < kLayers; ++i)
        {
            const LayerParameters& settings = parameters.layers[i];
            for (auto& voice : synth.voices)
                voice.layers[i].setEnabled(settings.enabled);
            for (auto& voice : synth.voices)
                voice.layers[i].setVolume(settings.volume);
            for (auto& voice : synth.voices)
                voice.setLayerPan(i, settings.pan * 2 - 1);
            // Before FM below, so that a relative FM rate follows the new pitch.
            synth.setLayerPitchFactor(i, pitchFactor(settings.pitch));

            const auto& reference = synth.voices[0].layers[i];
            const double phase = settings.phase * 2 * kPi;
            if (!detail::sameBits(phase, reference.mainOscillator.phase))
                for (auto& voice : synth.voices)
                    voice.layers[i].mainOscillator.setPhase(phase);
            for (unsigned k = 0; k < kSubOscillators; ++k)
                if (!sameBits(settings.subOscillators[k], reference.subSettings[k]))
                    for (auto& voice : synth.voices)
                        voice.layers[i].setSubOscillator(k, settings.subOscillators[k]);
            if (!sameBits(settings.am, reference.amSettings))
                for (auto& voice : synth.voices)
                    voice.layers[i].setAmplitudeModulation(settings.am);
            if (!sameBits(settings.fm, reference.fmSettings))
                for (auto& voice : synth.voices)
                    voice.layers[i].setFrequencyModulation(settings.fm);
            if (!sameBits(settings.envelope, reference.envelope.settings))
                for (auto& voice : synth.voices)
                    voice.layers[i].setEnvelope(settings.envelope);
        }
    }

    // Any thread that owns the engine.
    unsigned getMaxVoices() override { return synth.maxVoices; }

    // Audio thread.
    unsigned getActiveVoices() override { return synth.countActiveVoices(); }

    // Audio thread, or the owning thread while no block runs.
    void silenceAll() override { synth.silenceAll(); }

    // r^pitch by square-and-multiply: exact powers of the one shared ratio, no pow.
    // Any thread.
    static double pitchFactor(int semitones)
    {
        unsigned bitsLeft = static_cast<unsigned>(std::abs(semitones));
        double result = 1.0;
        double power = kSemitoneRatio;
        for (; bitsLeft != 0; bitsLeft >>= 1)
        {
            if (bitsLeft & 1u)
                result = result * power;
            power = power * power;
        }
        return semitones < 0 ? 1.0 / result : result;
    }

private:
    template <typename Sample>
    bool renderIfOwnType(NoteEventSource& events, Sample* left, Sample* right, std::int32_t frames)
    {
        if constexpr (std::is_same_v<Sample, T>)
        {
            render(events, left, right, frames);
            return true;
        }
        else
            return false;
    }

    void render(NoteEventSource& events, T* left, T* right, std::int32_t frames)
    {
        leftPeakLevel = 0.0;
        rightPeakLevel = 0.0;
        if (left == nullptr || right == nullptr)
            return;

        NoteEvent event;
        bool pending = events.next(event);
        // The frames between one event's offset and the next render as one run.
        for (std::int32_t j = 0; j < frames;)
        {
            while (pending && event.frame <= j)
            {
                handleEvent(event);
                pending = events.next(event);
            }
            const std::int32_t end = pending ? std::min(event.frame, frames) : frames;
            synth.renderFrames(left + j, right + j, static_cast<unsigned>(end - j));
            j = end;
        }
        for (std::int32_t j = 0; j < frames; ++j)
        {
            leftPeakLevel = std::max(leftPeakLevel, std::fabs(double(left[j])));
            rightPeakLevel = std::max(rightPeakLevel, std::fabs(double(right[j])));
        }
    }

    void handleEvent(const NoteEvent& event)
    {
        if (event.type == NoteEvent::NoteOn)
        {
            // Product in single precision as the host's velocity is; 1.0 -> 127, 0.5 -> 64.
            const float scaled = event.velocity * 127;
            synth.noteOn(static_cast<unsigned>(event.pitch) & 0xFF, truncateToU32(scaled + 0.5));
        }
        else if (event.type == NoteEvent::NoteOff)
            synth.noteOff(static_cast<unsigned>(event.pitch));
    }
};

} // namespace ZT_SINE_VARIANT
} // namespace zt
