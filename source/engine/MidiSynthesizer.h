// The polyphonic instrument: voice allocation and stealing, the mix of all voices
// through a peak limiter and the master volume, and the voice-limit measurement.
#pragma once

#include "engine/BaseProducer.h"
#include "engine/EngineShared.h"
#include "engine/OutputStage.h"
#include "engine/PendingLevels.h"
#include "engine/RenderLanes.h"
#include "engine/StereoSynthesizer.h"
#include "engine/ThreadTimer.h"
#include "core/synthparameters.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <iterator>

namespace zt {
inline namespace ZT_SINE_VARIANT {

// T: the sample type, float or double. LayerCount and SubCount: layers per voice and
// sub-oscillators per layer, passed on to StereoSynthesizer. VoiceCount: the voices
// (16). The inherited amplitude is the master volume.
template <typename T, unsigned LayerCount, unsigned SubCount, unsigned VoiceCount>
class MidiSynthesizer final : public BaseProducer
{
public:
    using Voice = StereoSynthesizer<T, LayerCount, SubCount>;

    Voice voices[VoiceCount];
    std::int32_t releaseTime[VoiceCount] = {}; // clock at the last note-off; 0 while held
    T clipLevel = T(0);
    double limiterGain = 1.0;
    double limiterStep = 0.0;
    unsigned maxVoices = VoiceCount;
    // Whether the voice has sounded or started a note since settleVoices(): one that has
    // not holds the state the last settings left it in. Whatever renders a voice marks it.
    bool moved[VoiceCount] = {};
    double noteFrequency[128];
    // Runs of at least this many frames go through the lane kernel (renderFrames); a
    // shorter run may cost less frame by frame than it costs to fill the lanes (runs of
    // eight frames, a note every eight frames: 1.2 times faster in lanes with AVX2, 1.5
    // with AVX-512, see docs/performance.md). Where the processor has no vector copy of
    // the kernel, frame by frame is faster throughout. Tests set it to compare the two
    // ways, which give the same bits.
    static constexpr unsigned kDefaultLaneMinimumFrames = 8;
    static constexpr unsigned kNoLanes = ~0u;
    unsigned laneMinimumFrames = renderLanesPays() ? kDefaultLaneMinimumFrames : kNoLanes;

    // What the test chord changes, to be put back afterwards: every voice as it was (the
    // chord sounds in some and replaces layer 0's settings in all) and the master volume.
    struct TestChordBackup
    {
        double masterVolume;
        Voice voices[VoiceCount];
    };

    // Builds the note table from note 45 = 440 Hz by repeated multiplication and
    // division, so every note has the bits the design was tuned with. Any thread.
    MidiSynthesizer()
    {
        noteFrequency[45] = 440.0;
        for (int n = 46; n < 128; ++n)
            noteFrequency[n] = noteFrequency[n - 1] * kSemitoneRatio;
        for (int n = 44; n >= 0; --n)
            noteFrequency[n] = noteFrequency[n + 1] / kSemitoneRatio;
    }

    using BaseProducer::init;

    // One-time set-up with the default sound: layer A on, plain sines, no modulation,
    // envelopes off. A second call does nothing. Activation thread.
    void init(T maxLevel, unsigned rate)
    {
        if (sampleRate != 0)
            return;
        BaseProducer::init(rate);
        clipLevel = maxLevel;
        amplitude = 1.0;
        for (unsigned v = 0; v < VoiceCount; ++v)
        {
            voices[v].init(maxLevel, rate);
            releaseTime[v] = 0;
        }
        for (auto& voice : voices)
            for (unsigned i = 0; i < LayerCount; ++i)
            {
                voice.layers[i].setVolume(1.0);
                if (i != 0)
                    voice.layers[i].setEnabled(false);
            }
        const SubOscillatorParameters sub{0.0, 0.0, 0.0};
        const AmParameters am{Sine, 0.0, 1.0, 1.0};
        const FmParameters fm{Sine, 0.0, false, 0.0};
        const EnvelopeParameters envelope{false, 0, 0.0, 0, 0, 1.0, 65535, 0};
        for (unsigned i = 0; i < LayerCount; ++i)
            for (auto& voice : voices)
            {
                for (unsigned k = 0; k < SubCount; ++k)
                    voice.layers[i].setSubOscillator(k, sub);
                voice.layers[i].setAmplitudeModulation(am);
                voice.layers[i].setFrequencyModulation(fm);
                voice.layers[i].setEnvelope(envelope);
            }
    }

    // Renders one second of a four-note test chord and sets maxVoices to half the
    // real-time factor (1..16). Returns the elapsed milliseconds of this thread's CPU
    // time, so a busy machine does not cost voices for the whole session. Activation
    // thread.
    int measureMaxVoices()
    {
        const TestChordBackup backup = playTestChord();
        // The second is timed in slices and a typical slice stands for all of them (see
        // ThreadTimer): a moment in which the processor served something else must not
        // cost a whole session its voices. The chord's cost is the same in every slice.
        // A slice's work (a fraction of a millisecond) is shorter than the time a busy
        // system's scheduler gives a thread at once, so that where only wall time can be
        // had, some slices run undisturbed even when other programs keep every core busy.
        constexpr unsigned kSlices = ThreadTimer::kMaxSlices;
        constexpr unsigned kChunk = 256; // frames per renderFrames, as a host's block
        ThreadTimer timer;
        unsigned frame = 0;
        for (unsigned slice = 0; slice < kSlices; ++slice)
        {
            const auto end = unsigned(std::uint64_t(sampleRate) * (slice + 1) / kSlices);
            timer.begin();
            for (; frame < end; frame += kChunk)
            {
                T left[kChunk], right[kChunk];
                renderFrames(left, right, std::min(kChunk, end - frame));
            }
            frame = end;
            timer.end();
        }
        const auto elapsed = std::int32_t(timer.typicalSliceNanoseconds() * kSlices / 1000000);
        if (elapsed == 0)
            maxVoices = VoiceCount;
        else
        {
            const double limit = 1000.0 / elapsed * 0.5;
            maxVoices = limit < 1.0 ? 1u : limit > VoiceCount ? VoiceCount : unsigned(limit);
        }
        endTestChord(backup);
        return elapsed;
    }

    // The measurement's sound, without the timing: silences everything, gives layer 0
    // of every voice two sub-oscillators, AM, FM and an envelope, and starts notes 36,
    // 48, 52 and 55. Activation thread (and benchmarks).
    TestChordBackup playTestChord()
    {
        silenceAll();
        TestChordBackup backup;
        backup.masterVolume = amplitude;
        std::copy(std::begin(voices), std::end(voices), std::begin(backup.voices));

        SubOscillatorParameters subs[SubCount];
        for (auto& sub : subs)
            sub = {0.0, 0.5, 1.0}; // phase, volume, pitch
        const AmParameters am{Sine, 1.0, 0.0, 1.0};
        const FmParameters fm{Sine, 1.0, false, 1.0};
        const EnvelopeParameters envelope{true, 0, 0.0, 100, 100, 0.5, 300, 500};
        for (auto& voice : voices)
        {
            auto& layer = voice.layers[0];
            for (unsigned k = 0; k < SubCount; ++k)
                layer.setSubOscillator(k, subs[k]);
            layer.setAmplitudeModulation(am);
            layer.setFrequencyModulation(fm);
            layer.setEnvelope(envelope);
        }
        for (unsigned note : {36u, 48u, 52u, 55u})
            noteOn(note, 127);
        return backup;
    }

    // Ends the test chord: the voices and the master volume as they were before it, and
    // the limiter idle, so that the first note played sounds at its level rather than
    // swelling back from the chord's peaks. Activation thread.
    void endTestChord(const TestChordBackup& backup)
    {
        std::copy(std::begin(backup.voices), std::end(backup.voices), std::begin(voices));
        knownSilent = false;
        amplitude = backup.masterVolume;
        limiterGain = 1.0;
        limiterStep = 0.0;
    }

    // Starts a note on the first free usable voice, else retriggers a voice already on
    // its frequency, else steals the voice released earliest. False when every usable
    // voice holds a note. Audio thread.
    bool noteOn(unsigned pitch, unsigned velocity)
    {
        const double f = noteFrequency[pitch & 127];
        const double level = (velocity & 255) / 127.0;
        int candidate = -1;
        for (unsigned i = 0; i < maxVoices; ++i)
        {
            if (!voices[i].isBusy())
            {
                startVoice(i, f, level);
                return true;
            }
            if (releaseTime[i] != 0 && (candidate < 0 || releaseTime[i] < releaseTime[candidate]))
                candidate = int(i);
        }
        for (unsigned i = 0; i < maxVoices; ++i)
            if (voices[i].frequency == f)
            {
                releaseTime[i] = 0;
                voices[i].amplitude = level;
                voices[i].start();
                knownSilent = false;
                moved[i] = true;
                return true;
            }
        if (candidate < 0)
            return false;
        startVoice(unsigned(candidate), f, level);
        return true;
    }

    // Releases every usable voice on the note's frequency (idle ones are stamped too).
    // False when none matched. Audio thread; reads the clock.
    bool noteOff(unsigned pitch)
    {
        const std::int32_t t = millisecondClock();
        const double f = noteFrequency[pitch & 127];
        bool matched = false;
        for (unsigned i = 0; i < maxVoices; ++i)
            if (voices[i].frequency == f)
            {
                releaseTime[i] = t;
                voices[i].stop();
                matched = true;
            }
        return matched;
    }

    // `count` output frames, as many renderFrame calls would give them, to the bit:
    // runs of laneMinimumFrames or more through the lane kernel, the rest frame by
    // frame; silence without visiting a voice when none sounds. False when no voice
    // sounded (the frames are all 0). Audio thread; no allocation, no lock.
    bool renderFrames(T* left, T* right, unsigned count)
    {
        static_assert(VoiceCount <= RenderLanes::kVoices &&
                          VoiceCount * LayerCount <= RenderLanes::kLayers && SubCount <= 2,
                      "the lanes hold every layer and oscillator");
        bool anySounding = false;
        if (!knownSilent)
            for (unsigned i = 0; i < maxVoices; ++i)
                if (voices[i].isBusy())
                {
                    moved[i] = true;
                    anySounding = true;
                }
        if (!anySounding)
        {
            knownSilent = true;
            renderSilence(left, right, count);
            return false;
        }
        unsigned done = 0;
        while (count - done >= std::max(laneMinimumFrames, 1u))
        {
            loadLanes();
            done += renderLanes<T>(lanes, left + done, right + done, count - done, kLaneMath);
            storeLanes();
        }
        for (; done < count; ++done)
            renderFrame(left[done], right[done]);
        return true;
    }

    // One output frame: the busy usable voices, limited, times the master volume.
    // Audio thread.
    void renderFrame(T& left, T& right)
    {
        // Each step of the frame runs for all voices before the next (see Synthesizer):
        // voices share no state, so independent work sits side by side for the
        // processor. The sum keeps voice order.
        unsigned sounding[VoiceCount];
#ifdef ZT_EXACT_SINE
        for (unsigned i = 0; i < maxVoices; ++i)
            sounding[i] = voices[i].beginFrame();
#else
        // The modulators' sines of the frame in one batch of the vector sine.
        for (unsigned i = 0; i < maxVoices; ++i)
            sounding[i] = voices[i].beginFrame(pendingModulatorSines);
        pendingModulatorSines.complete();
#endif
        for (unsigned i = 0; i < maxVoices; ++i)
            moved[i] = moved[i] || sounding[i] != 0;
#ifdef ZT_EXACT_SINE
        for (unsigned i = 0; i < maxVoices; ++i)
            if (sounding[i] != 0)
                voices[i].modulateFrame(sounding[i]);
#else
        // Frequency modulation with presence away from neutral needs a pow per audible
        // oscillator and sample: the frame's go through the vector math together.
        for (unsigned i = 0; i < maxVoices; ++i)
            if (sounding[i] != 0)
                voices[i].modulateFrame(sounding[i], pendingLevels);
        pendingLevels.complete();
#endif
        // The audio oscillators' sines of the whole frame in one batch.
        std::size_t sineCount = 0;
        for (unsigned i = 0; i < maxVoices; ++i)
            if (sounding[i] != 0)
                sineCount += voices[i].queueSines(sounding[i], sineArguments + sineCount);
        oscillatorSines(sineArguments, sines, sineCount);
        const double* nextSine = sines;
        T l = T(0);
        T r = T(0);
        for (unsigned i = 0; i < maxVoices; ++i)
        {
            if (sounding[i] == 0)
                continue;
            T voiceLeft, voiceRight;
            voices[i].finishFrameWithSines(sounding[i], nextSine, voiceLeft, voiceRight);
            l = l + voiceLeft;
            r = r + voiceRight;
        }
        finishOutputFrame(l, r, clipLevel, sampleRate, amplitude, limiterGain, limiterStep);
        left = l;
        right = r;
    }

    // Busy voices among the usable ones. Audio thread.
    unsigned countActiveVoices() const
    {
        if (knownSilent)
            return 0;
        unsigned count = 0;
        for (unsigned i = 0; i < maxVoices; ++i)
            if (voices[i].isBusy())
                ++count;
        return count;
    }

    // Presence: the loudness exponent of every main and sub-oscillator (not the
    // modulators). Audio thread.
    void setPresenceExponent(double e)
    {
        for (auto& voice : voices)
            voice.setLoudnessExponent(e);
    }

    // Marks every voice as holding the settings just applied. Audio thread.
    void settleVoices()
    {
        for (bool& m : moved)
            m = false;
    }

    // Settings that may have made a voice sound again (a layer switched on under a held
    // note) were applied to the voices. Audio thread.
    void settingsChanged()
    {
        knownSilent = false;
    }

    // Audio thread; layers beyond the voice's are ignored.
    void setLayerPitchFactor(unsigned layer, double factor)
    {
        if (layer >= LayerCount)
            return;
        for (auto& voice : voices)
            voice.setLayerPitchFactor(layer, factor);
    }

    // Audio thread.
    void silenceAll()
    {
        for (auto& voice : voices)
            voice.silence();
    }

private:
    // One frame's audio-oscillator sines: arguments, then values.
    static constexpr unsigned kMaxSines = VoiceCount * LayerCount * (1 + SubCount);
    alignas(64) double sineArguments[kMaxSines];
    alignas(64) double sines[kMaxSines];
#ifndef ZT_EXACT_SINE
    PendingLevels<T, kMaxSines> pendingLevels;
    PendingModulatorSines<T, 2 * VoiceCount * LayerCount> pendingModulatorSines;
#endif

    // The lane kernel's copy of the sounding layers (see RenderLanes).
    RenderLanes lanes;

    // No voice is busy: found so by renderFrames, and no note or settings since.
    bool knownSilent = false;

    // `count` frames with no voice sounding: what renderFrame gives then, silence, while
    // the limiter's gain climbs back as it would.
    void renderSilence(T* left, T* right, unsigned count)
    {
        std::fill(left, left + count, T(0));
        std::fill(right, right + count, T(0));
        for (unsigned j = 0; j < count && limiterGain < 1.0; ++j)
            limiterGain = limiterGain + limiterStep;
    }

    void loadLanes()
    {
        lanes.clear();
        lanes.sampleRate = sampleRate;
        lanes.inverseRate = 1.0 / double(sampleRate); // as every Oscilator holds it
        lanes.clipLevel = double(clipLevel);
        lanes.masterVolume = amplitude;
        lanes.limiterGain = limiterGain;
        lanes.limiterStep = limiterStep;
        for (unsigned i = 0; i < maxVoices; ++i)
            voices[i].loadLanes(lanes, i);
        lanes.packPlanes();
    }

    void storeLanes()
    {
        limiterGain = lanes.limiterGain;
        limiterStep = lanes.limiterStep;
        unsigned layer = 0;
        for (unsigned v = 0; v < lanes.voiceCount; ++v)
            voices[lanes.voiceIndex[v]].storeLanes(lanes, v, layer);
    }

    void startVoice(unsigned i, double f, double level)
    {
        knownSilent = false;
        moved[i] = true;
        releaseTime[i] = 0;
        voices[i].setFrequency(f);
        voices[i].amplitude = level;
        voices[i].start();
    }
};

} // namespace ZT_SINE_VARIANT
} // namespace zt
