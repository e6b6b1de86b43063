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
    // always carry identical settings. A record with the same bits as the last one is
    // applied only to the voices that have sounded or started a note since: the others
    // hold what it would set (hosts hand over the record with every block, changed or
    // not, and a silent instance should cost nothing). Audio thread (or main thread
    // after a state load).
    void updateParameters(const SynthParameters& parameters) override
    {
        const bool repeated = recordApplied && sameBits(parameters, appliedRecord);
        synth.amplitude = parameters.masterVolume;
        const double exponent = 2.0 - parameters.presence * 4.0;
        const Changes changes = repeated ? Changes{} : changesFrom(parameters);
        for (unsigned v = 0; v < kVoices; ++v)
            if (!repeated || synth.moved[v])
                applyToVoice(synth.voices[v], parameters, exponent, changes);
        synth.settleVoices();
        if (!repeated)
            synth.settingsChanged();
        appliedRecord = parameters;
        recordApplied = true;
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
    using Voice = typename decltype(synth)::Voice;

    // Which of a layer's settings beyond volume, pan and pitch a record changes (against
    // voice 0, which stands for all).
    struct Changes
    {
        bool phase[kLayers] = {};
        bool subOscillator[kLayers][kSubOscillators] = {};
        bool am[kLayers] = {};
        bool fm[kLayers] = {};
        bool envelope[kLayers] = {};
    };

    SynthParameters appliedRecord{};
    bool recordApplied = false; // appliedRecord holds the last record

    Changes changesFrom(const SynthParameters& parameters) const
    {
        Changes changes;
        for (unsigned i = 0; i < kLayers; ++i)
        {
            const LayerParameters& settings = parameters.layers[i];
            const auto& reference = synth.voices[0].layers[i];
            changes.phase[i] =
                !detail::sameBits(settings.phase * 2 * kPi, reference.mainOscillator.phase);
            for (unsigned k = 0; k < kSubOscillators; ++k)
                changes.subOscillator[i][k] =
                    !sameBits(settings.subOscillators[k], reference.subSettings[k]);
            changes.am[i] = !sameBits(settings.am, reference.amSettings);
            changes.fm[i] = !sameBits(settings.fm, reference.fmSettings);
            changes.envelope[i] = !sameBits(settings.envelope, reference.envelope.settings);
        }
        return changes;
    }

    // The record into one voice, in the order every voice takes it: presence, then layer by
    // layer its switch, volume, pan and pitch (before FM, so that a relative FM rate
    // follows the new pitch), and what changed of the rest.
    static void applyToVoice(Voice& voice, const SynthParameters& parameters, double exponent,
                             const Changes& changes)
    {
        voice.setLoudnessExponent(exponent);
        for (unsigned i = 0; i < kLayers; ++i)
        {
            const LayerParameters& settings = parameters.layers[i];
            auto& layer = voice.layers[i];
            layer.setEnabled(settings.enabled);
            layer.setVolume(settings.volume);
            voice.setLayerPan(i, settings.pan * 2 - 1);
            voice.setLayerPitchFactor(i, pitchFactor(settings.pitch));
            if (changes.phase[i])
                layer.mainOscillator.setPhase(settings.phase * 2 * kPi);
            for (unsigned k = 0; k < kSubOscillators; ++k)
                if (changes.subOscillator[i][k])
                    layer.setSubOscillator(k, settings.subOscillators[k]);
            if (changes.am[i])
                layer.setAmplitudeModulation(settings.am);
            if (changes.fm[i])
                layer.setFrequencyModulation(settings.fm);
            if (changes.envelope[i])
                layer.setEnvelope(settings.envelope);
        }
    }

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
        bool sounded = false;
        // The frames between one event's offset and the next render as one run.
        for (std::int32_t j = 0; j < frames;)
        {
            while (pending && event.frame <= j)
            {
                handleEvent(event);
                pending = events.next(event);
            }
            const std::int32_t end = pending ? std::min(event.frame, frames) : frames;
            sounded =
                synth.renderFrames(left + j, right + j, static_cast<unsigned>(end - j)) || sounded;
            j = end;
        }
        if (!sounded)
            return; // all 0
        leftPeakLevel = peakOf(left, frames);
        rightPeakLevel = peakOf(right, frames);
    }

    // The largest absolute sample (a NaN passed over), as one running std::max gives it:
    // the maximum is exact, so eight running side by side give the same, without one long
    // chain of comparisons.
    static double peakOf(const T* samples, std::int32_t frames)
    {
        constexpr std::int32_t kRunning = 8;
        T running[kRunning] = {};
        std::int32_t j = 0;
        for (; j + kRunning <= frames; j += kRunning)
            for (std::int32_t k = 0; k < kRunning; ++k)
                running[k] = std::max(running[k], std::fabs(samples[j + k]));
        for (; j < frames; ++j)
            running[0] = std::max(running[0], std::fabs(samples[j]));
        T peak = T(0);
        for (const T r : running)
            peak = std::max(peak, r);
        return double(peak);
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
