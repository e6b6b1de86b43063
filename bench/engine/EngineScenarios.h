// What the engine benchmarks render and how one timed second of it runs, shared by
// engine_bench (Google Benchmark, Linux) and engine_speed (plain C++, Linux and
// Windows), so that both programs time the very same work. Each caller brings its own
// clock: a function returning seconds.
//
// Everything lives in the inline namespace of the sine variant this file is compiled
// for, so that engine_bench can hold a default and an exact copy side by side.
#pragma once

#include "engine/EngineShared.h"
#include "engine/MidiSynthesizer.h"
#include "engine/ZTsynthVoice.h"
#include "core/parametervalues.h"

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace zt::bench {
inline namespace ZT_SINE_VARIANT {

// Keeps the compiler from dropping work whose result nobody reads: the same empty
// assembly that Google Benchmark's DoNotOptimize emits with GCC, so the code timed is the
// same in both programs.
template <typename T>
inline void keep(const T& value)
{
    __asm__ __volatile__("" : : "r,m"(value) : "memory");
}
template <typename T>
inline void keep(T& value)
{
    __asm__ __volatile__("" : "+m,r"(value) : : "memory");
}

// The voice-limit measurement's test chord renders at this rate.
constexpr unsigned kChordRate = 44100;
// 4 voices x (main, 2 sub-oscillators, AM, FM).
constexpr int kChordSinesPerFrame = 20;

constexpr unsigned kRate = 48000;
constexpr int kBlock = 256;
constexpr int kBlocksPerSecond = (kRate + kBlock - 1) / kBlock;
constexpr double kAudioSeconds = double(kBlocksPerSecond * kBlock) / kRate;

// The floor the chord cannot beat: its sin evaluations alone, arguments spread over a
// cycle like the oscillators' are. Returns the seconds of `clock` one second of frames took.
template <typename Clock>
double sinFloorSecond(Clock clock)
{
    double phase[kChordSinesPerFrame];
    double step[kChordSinesPerFrame];
    for (int k = 0; k < kChordSinesPerFrame; ++k)
    {
        phase[k] = 0.0;
        step[k] = kTwoPi * (65.0 + 37.0 * k) / kChordRate;
    }
    double sum = 0.0;
    const double start = clock();
    for (unsigned j = 0; j < kChordRate; ++j)
        for (int k = 0; k < kChordSinesPerFrame; ++k)
        {
            sum += std::sin(phase[k]);
            phase[k] += step[k];
            if (phase[k] >= kTwoPi)
                phase[k] -= kTwoPi;
        }
    const double elapsed = clock() - start;
    keep(sum);
    return elapsed;
}

// One second of the voice-limit measurement's test chord, rendered frame by frame:
// begin() (untimed), renderSecond(clock), end() (untimed) restores the engine.
template <typename T>
class TestChordRig
{
public:
    TestChordRig() { synth->init(T(1), kChordRate); }

    void begin() { *backup = synth->playTestChord(); }

    template <typename Clock>
    double renderSecond(Clock clock)
    {
        const double start = clock();
        for (unsigned j = 0; j < kChordRate; ++j)
        {
            T left, right;
            synth->renderFrame(left, right);
            keep(left);
            keep(right);
        }
        return clock() - start;
    }

    void end() { synth->endTestChord(*backup); }

private:
    using Synth = MidiSynthesizer<T, 4, 2, 16>;
    std::unique_ptr<Synth> synth = std::make_unique<Synth>();
    // A copy of every voice: on the heap, as the engine is, not on a thread's stack.
    std::unique_ptr<typename Synth::TestChordBackup> backup =
        std::make_unique<typename Synth::TestChordBackup>();
};

// Every layer of every voice with both sub-oscillators, AM, FM and the envelope on.
inline SynthParameters fullRecord(double presence)
{
    SynthParameters p = makeDefaultSynthParameters();
    p.presence = presence;
    for (int i = 0; i < kLayerCount; ++i)
    {
        LayerParameters& layer = p.layers[i];
        layer.enabled = true;
        layer.volume = 0.5 + 0.1 * i;
        layer.pan = 0.2 * i + 0.2;
        layer.pitch = static_cast<std::int16_t>(12 * (i % 2) - 5 * (i / 2));
        layer.phase = 0.1 * i;
        layer.subOscillators[0] = {0.3, 0.5, 7.0 + i};
        layer.subOscillators[1] = {1.1, 0.4, -12.0 + 0.5 * i};
        layer.am = {std::int32_t(i % 4), 3.0 + i, 0.4, 1.0};
        // Layer D modulates at half its own frequency, the others at a few Hz.
        const bool relative = i == 3;
        layer.fm = {std::int32_t(3 - i % 3), relative ? 0.5 : 5.0 + 2 * i, relative,
                    0.5 + 0.25 * i};
        layer.envelope = {true, 0, 0.1, 20, 200, 0.7, 10000, 300};
    }
    return p;
}

// A fixed-capacity event list, so that handing events to the engine allocates nothing.
class BlockEvents final : public NoteEventSource
{
public:
    static constexpr int kCapacity = 64;
    NoteEvent events[kCapacity]{};
    int count = 0;
    int index = 0;

    bool next(NoteEvent& e) override
    {
        if (index >= count)
            return false;
        e = events[index++];
        return true;
    }

    void addNote(std::int32_t offset, int pitch, bool on)
    {
        if (count == kCapacity)
            return;
        NoteEvent& e = events[count++];
        e.frame = offset;
        e.type = on ? NoteEvent::NoteOn : NoteEvent::NoteOff;
        e.pitch = static_cast<std::int16_t>(pitch);
        e.velocity = on ? 0.8f : 0.0f;
    }
};

// The engine front at 48 kHz with every voice usable, and one 256-frame stereo block.
template <typename T>
struct FrontRig
{
    std::unique_ptr<ZTsynthVoice<T>> voice =
        std::make_unique<ZTsynthVoice<T>>(kRate, VoiceLimit::AllVoices);
    std::vector<T> left = std::vector<T>(kBlock);
    std::vector<T> right = std::vector<T>(kBlock);
    BlockEvents events;

    void render()
    {
        voice->renderBlock(events, left.data(), right.data(), kBlock);
        events.index = 0;
        keep(left.data());
        keep(right.data());
        events.count = 0;
    }

    // The full-polyphony scenario's start: sixteen notes from silence.
    void startSixteenNotes()
    {
        voice->synth.silenceAll();
        for (unsigned note = 0; note < 16; ++note)
            voice->synth.noteOn(30 + 3 * note, 100);
    }
};

// One second of blocks, beforeBlock(block) ahead of each; returns the seconds of `clock`
// it took.
template <typename T, typename Clock, typename BeforeBlock>
double renderSecond(FrontRig<T>& rig, Clock clock, BeforeBlock beforeBlock)
{
    const double start = clock();
    for (int block = 0; block < kBlocksPerSecond; ++block)
    {
        beforeBlock(block);
        rig.render();
    }
    return clock() - start;
}

} // namespace ZT_SINE_VARIANT
} // namespace zt::bench
