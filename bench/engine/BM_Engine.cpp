// Engine throughput: the voice-limit test chord against its sin floor, full polyphony,
// a note-on storm and release tails as real-time factors, an idle instance's share of a
// core, and the allocation count while rendering. This file is compiled twice into one
// program, with the vector sine and with exact (libm) sines; each benchmark's name ends
// in its variant, so both are measured in one run under the same load.
#include "CountingNew.h"

#include "engine/EngineShared.h"
#include "engine/MidiSynthesizer.h"
#include "engine/ZTsynthVoice.h"
#include "core/parametervalues.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <memory>
#include <string>
#include <string>
#include <vector>

namespace zt {
namespace {

double threadCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

constexpr unsigned kChordRate = 44100;
// 4 voices x (main, 2 sub-oscillators, AM, FM).
constexpr int kChordSinesPerFrame = 20;

// The floor the chord cannot beat: its sin evaluations alone, arguments spread over a
// cycle like the oscillators' are. Returns CPU seconds for one second of frames.
double sinFloorOnce()
{
    double phase[kChordSinesPerFrame];
    double step[kChordSinesPerFrame];
    for (int k = 0; k < kChordSinesPerFrame; ++k)
    {
        phase[k] = 0.0;
        step[k] = kTwoPi * (65.0 + 37.0 * k) / kChordRate;
    }
    double sum = 0.0;
    const double start = threadCpuSeconds();
    for (unsigned j = 0; j < kChordRate; ++j)
        for (int k = 0; k < kChordSinesPerFrame; ++k)
        {
            sum += std::sin(phase[k]);
            phase[k] += step[k];
            if (phase[k] >= kTwoPi)
                phase[k] -= kTwoPi;
        }
    const double elapsed = threadCpuSeconds() - start;
    benchmark::DoNotOptimize(sum);
    return elapsed;
}

[[maybe_unused]] void BM_SinFloor(benchmark::State& state)
{
    for (auto _ : state)
        state.SetIterationTime(sinFloorOnce());
    state.counters["sin_per_s"] = benchmark::Counter(double(kChordRate) * kChordSinesPerFrame,
                                                     benchmark::Counter::kIsIterationInvariantRate);
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// One second of the measurement's test chord, exactly as measureMaxVoices renders it.
// Each iteration also times the sin floor right before the chord, so the ratio compares
// two runs under the same machine load; its median is reported.
template <typename T>
void BM_TestChord(benchmark::State& state)
{
    auto synth = std::make_unique<MidiSynthesizer<T, 4, 2, 16>>();
    synth->init(T(1), kChordRate);
    std::vector<double> ratios;
    double bestChord = 1e9;
    double bestFloor = 1e9;
    std::size_t allocations = 0;
    for (auto _ : state)
    {
        const double floor = sinFloorOnce();
        const auto backup = synth->playTestChord();
        bench::startCountingAllocations();
        const double start = threadCpuSeconds();
        for (unsigned j = 0; j < kChordRate; ++j)
        {
            T left, right;
            synth->renderFrame(left, right);
            benchmark::DoNotOptimize(left);
            benchmark::DoNotOptimize(right);
        }
        const double elapsed = threadCpuSeconds() - start;
        allocations += bench::stopCountingAllocations();
        synth->endTestChord(backup);
        state.SetIterationTime(elapsed);
        ratios.push_back(elapsed / floor);
        bestChord = std::min(bestChord, elapsed);
        bestFloor = std::min(bestFloor, floor);
    }
    state.counters["floor_ms"] = bestFloor * 1e3;
    state.counters["best_ms"] = bestChord * 1e3;
    state.counters["x_floor"] = median(ratios);
    state.counters["allocations"] = double(allocations);
    if (allocations != 0)
        state.SkipWithError("rendering allocated");
}

// Every layer of every voice with both sub-oscillators, AM, FM and the envelope on.
SynthParameters fullRecord(double presence)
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

// The copy of this file built for the vector sine, when the exact copy is built beside
// it, also compares the two.
#if !defined(ZT_EXACT_SINE) && defined(ZT_BENCH_WITH_EXACT_COPY)
#define ZT_BENCH_COMPARES_VARIANTS
#endif

// The sine variant this copy of the file measures.
#ifdef ZT_EXACT_SINE
constexpr const char* kVariant = "exact";
#else
constexpr const char* kVariant = "vector";
#endif

constexpr unsigned kRate = 48000;
// laneMinimumFrames: as the engine comes, or every frame through the engine's objects.
constexpr unsigned kLanes = MidiSynthesizer<float, 4, 2, 16>::kDefaultLaneMinimumFrames;
constexpr unsigned kFrameByFrame = MidiSynthesizer<float, 4, 2, 16>::kNoLanes;
constexpr int kBlock = 256;
constexpr int kBlocksPerSecond = (kRate + kBlock - 1) / kBlock;
constexpr double kAudioSeconds = double(kBlocksPerSecond * kBlock) / kRate;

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
        benchmark::DoNotOptimize(left.data());
        benchmark::DoNotOptimize(right.data());
        events.count = 0;
    }
};

// Times one second of blocks per iteration (the set-up before it untimed), checks that
// nothing allocated, and reports the median real-time factor.
template <typename T, typename Setup, typename BeforeBlock>
void timeSeconds(benchmark::State& state, FrontRig<T>& rig, Setup setup, BeforeBlock beforeBlock)
{
    std::size_t allocations = 0;
    std::vector<double> seconds;
    for (auto _ : state)
    {
        setup();
        bench::startCountingAllocations();
        const double start = threadCpuSeconds();
        for (int block = 0; block < kBlocksPerSecond; ++block)
        {
            beforeBlock(block);
            rig.render();
        }
        const double elapsed = threadCpuSeconds() - start;
        allocations += bench::stopCountingAllocations();
        seconds.push_back(elapsed);
        state.SetIterationTime(elapsed);
    }
    state.counters["realtime_x"] = kAudioSeconds / median(seconds);
    state.counters["best_realtime_x"] =
        kAudioSeconds / *std::min_element(seconds.begin(), seconds.end());
    state.counters["core_percent"] = 100.0 * median(seconds) / kAudioSeconds;
    state.counters["allocations"] = double(allocations);
    if (allocations != 0)
        state.SkipWithError("rendering allocated");
}

// 16 voices x 4 layers at 48 kHz through the engine front in 256-frame blocks:
// the real-time factor is one second of audio over the CPU time it took.
template <typename T>
void BM_FullPolyphony(benchmark::State& state)
{
    FrontRig<T> rig;
    rig.voice->updateParameters(fullRecord(double(state.range(0)) / 100.0));
    unsigned sounding = 16;
    bool rendered = false;
    timeSeconds(
        state, rig,
        [&] {
            if (rendered)
                sounding = std::min(sounding, rig.voice->getActiveVoices());
            rendered = true;
            rig.voice->synth.silenceAll();
            for (unsigned note = 0; note < 16; ++note)
                rig.voice->synth.noteOn(30 + 3 * note, 100);
        },
        [](int) {});
    sounding = std::min(sounding, rig.voice->getActiveVoices());
    state.counters["voices"] = sounding;
    if (sounding != 16)
        state.SkipWithError("not every voice sounded");
}

// An instance with nothing to play: what a loaded but silent plug-in costs.
template <typename T>
void BM_IdleInstance(benchmark::State& state)
{
    FrontRig<T> rig;
    rig.voice->updateParameters(fullRecord(0.5));
    timeSeconds(
        state, rig, [&] { rig.voice->synth.silenceAll(); }, [](int) {});
}

// 32 note-ons in every block, spread over it: sixteen voices stolen over and over with
// the full record.
template <typename T>
void BM_NoteOnStorm(benchmark::State& state)
{
    FrontRig<T> rig;
    rig.voice->updateParameters(fullRecord(0.5));
    timeSeconds(
        state, rig, [&] { rig.voice->synth.silenceAll(); },
        [&](int block) {
            for (int k = 0; k < 32; ++k)
            {
                rig.events.addNote(k * (kBlock / 32), 30 + (block * 32 + k) % 60, false);
                rig.events.addNote(k * (kBlock / 32), 30 + (block * 32 + k + 7) % 60, true);
            }
        });
}

// Sixteen notes released together, then one second of their release tails (300 ms
// halving time, so they fade out within the second).
template <typename T>
void BM_ReleaseTails(benchmark::State& state)
{
    FrontRig<T> rig;
    rig.voice->updateParameters(fullRecord(0.5));
    timeSeconds(
        state, rig,
        [&] {
            rig.voice->synth.silenceAll();
            for (unsigned note = 0; note < 16; ++note)
                rig.voice->synth.noteOn(30 + 3 * note, 100);
            for (int block = 0; block < 40; ++block)
                rig.render();
            for (unsigned note = 0; note < 16; ++note)
                rig.voice->synth.noteOff(30 + 3 * note);
        },
        [](int) {});
}

} // namespace

namespace bench {
inline namespace ZT_SINE_VARIANT {

// CPU seconds that one second of sixteen notes takes on a fresh engine of this file's
// sine variant (set-up untimed), runs of laneMinimumFrames or more in the lane kernel.
// The full record unless `plainSound` (the default sound: one layer, plain sines).
// Called across the two variants by BM_VectorOverExact.
template <typename T>
double fullPolyphonySecond(double presence, unsigned laneMinimumFrames, bool plainSound = false)
{
    FrontRig<T> rig;
    rig.voice->synth.laneMinimumFrames = laneMinimumFrames;
    rig.voice->updateParameters(plainSound ? makeDefaultSynthParameters() : fullRecord(presence));
    for (unsigned note = 0; note < 16; ++note)
        rig.voice->synth.noteOn(30 + 3 * note, 100);
    const double start = threadCpuSeconds();
    for (int block = 0; block < kBlocksPerSecond; ++block)
        rig.render();
    return threadCpuSeconds() - start;
}

template double fullPolyphonySecond<float>(double, unsigned, bool);
template double fullPolyphonySecond<double>(double, unsigned, bool);

} // namespace ZT_SINE_VARIANT

#ifdef ZT_BENCH_COMPARES_VARIANTS
namespace exact_sine {
template <typename T>
double fullPolyphonySecond(double presence, unsigned laneMinimumFrames, bool plainSound = false);
extern template double fullPolyphonySecond<float>(double, unsigned, bool);
extern template double fullPolyphonySecond<double>(double, unsigned, bool);
} // namespace exact_sine
#endif

} // namespace bench

namespace {

#ifdef ZT_BENCH_COMPARES_VARIANTS
// Full polyphony with the vector sine against exact sines, alternating second by second
// so that both see the same machine load; the median of the per-pair ratios.
template <typename T>
void BM_VectorOverExact(benchmark::State& state)
{
    const double presence = double(state.range(0)) / 100.0;
    std::vector<double> ratios, vector, exact;
    for (auto _ : state)
    {
        const double e = bench::exact_sine::fullPolyphonySecond<T>(presence, kLanes);
        const double v = bench::vector_sine::fullPolyphonySecond<T>(presence, kLanes);
        state.SetIterationTime(v);
        ratios.push_back(e / v);
        vector.push_back(kAudioSeconds / v);
        exact.push_back(kAudioSeconds / e);
    }
    state.counters["speedup"] = median(ratios);
    state.counters["vector_realtime_x"] = median(vector);
    state.counters["exact_realtime_x"] = median(exact);
}
#endif

// Sixteen notes frame by frame through the engine's objects, and through the lane
// kernel in each instruction set this processor runs, taking turns second by second so
// that all see the same machine load; the median real-time factor of each. Argument:
// 0 full polyphony (presence 0.5), 1 the default sound.
template <typename T>
void BM_LaneTargets(benchmark::State& state)
{
    const double presence = 0.5;
    const bool plain = state.range(0) != 0;
    const std::string chosen = renderLanesTarget();
    const char* const targets[] = {"avx512", "avx2", "sse2"};
    std::vector<double> frames;
    std::vector<double> lanes[3];
    for (auto _ : state)
    {
        const double f = bench::fullPolyphonySecond<T>(presence, kFrameByFrame, plain);
        frames.push_back(kAudioSeconds / f);
        state.SetIterationTime(f);
        for (int k = 0; k < 3; ++k)
            if (selectRenderLanesTarget(targets[k]))
                lanes[k].push_back(kAudioSeconds /
                                   bench::fullPolyphonySecond<T>(presence, kLanes, plain));
    }
    selectRenderLanesTarget(chosen.c_str());
    state.counters["frames_realtime_x"] = median(frames);
    for (int k = 0; k < 3; ++k)
        if (!lanes[k].empty())
            state.counters[std::string(targets[k]) + "_realtime_x"] = median(lanes[k]);
}

std::string named(const char* benchmark, const char* type)
{
    return std::string(benchmark) + "<" + type + ">/" + kVariant;
}

template <typename T>
void registerFor(const char* type)
{
    // Argument: presence in percent. 50 is neutral; others recompute the loudness
    // compensation every sample of every frequency-modulated oscillator.
    benchmark::RegisterBenchmark(named("BM_FullPolyphony", type).c_str(), BM_FullPolyphony<T>)
        ->Arg(50)
        ->Arg(80)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(named("BM_LaneTargets", type).c_str(), BM_LaneTargets<T>)
        ->ArgName("default_sound")
        ->Arg(0)
        ->Arg(1)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(named("BM_TestChord", type).c_str(), BM_TestChord<T>)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(named("BM_NoteOnStorm", type).c_str(), BM_NoteOnStorm<T>)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(named("BM_ReleaseTails", type).c_str(), BM_ReleaseTails<T>)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(named("BM_IdleInstance", type).c_str(), BM_IdleInstance<T>)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
}

const bool kRegistered = [] {
#ifndef ZT_BENCH_SECOND_COPY
    benchmark::RegisterBenchmark("BM_SinFloor", BM_SinFloor)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
#endif
#ifdef ZT_BENCH_COMPARES_VARIANTS
    benchmark::RegisterBenchmark("BM_VectorOverExact<float>", BM_VectorOverExact<float>)
        ->Arg(50)
        ->Arg(80)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_VectorOverExact<double>", BM_VectorOverExact<double>)
        ->Arg(50)
        ->Arg(80)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
#endif
    registerFor<float>("float");
    registerFor<double>("double");
    return true;
}();

} // namespace
} // namespace zt

#ifndef ZT_BENCH_SECOND_COPY
BENCHMARK_MAIN();
#endif
