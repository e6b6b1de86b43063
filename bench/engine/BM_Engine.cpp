// Engine throughput: the voice-limit test chord against its sin floor, full polyphony,
// a note-on storm and release tails as real-time factors, an idle instance's share of a
// core, and the allocation count while rendering. This file is compiled twice into one
// program, with the vector sine and with exact (libm) sines; each benchmark's name ends
// in its variant, so both are measured in one run under the same load. The scenarios
// themselves are in EngineScenarios.h, which engine_speed (Linux and Windows) shares.
#include "CountingNew.h"
#include "EngineScenarios.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

namespace zt {
namespace {

using bench::FrontRig;
using bench::fullRecord;
using bench::kAudioSeconds;
using bench::kBlock;
using bench::kChordRate;
using bench::kChordSinesPerFrame;

double threadCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// The clock handed to EngineScenarios.h: a type of its own, so that the timing loops are
// compiled with the clock's calls inline, as when they lived in this file.
constexpr auto threadCpuClock = [] { return threadCpuSeconds(); };

// CPU seconds of the chord's sin floor for one second of frames.
double sinFloorOnce()
{
    return bench::sinFloorSecond(threadCpuClock);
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

// One second of the measurement's test chord, frame by frame. Each iteration also times
// the sin floor right before the chord, so the ratio compares two runs under the same
// machine load; its median is reported.
template <typename T>
void BM_TestChord(benchmark::State& state)
{
    bench::TestChordRig<T> chord;
    std::vector<double> ratios;
    double bestChord = 1e9;
    double bestFloor = 1e9;
    std::size_t allocations = 0;
    for (auto _ : state)
    {
        const double floor = sinFloorOnce();
        chord.begin();
        bench::startCountingAllocations();
        const double elapsed = chord.renderSecond(threadCpuClock);
        allocations += bench::stopCountingAllocations();
        chord.end();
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

// laneMinimumFrames: as the engine comes, or every frame through the engine's objects.
constexpr unsigned kLanes = MidiSynthesizer<float, 4, 2, 16>::kDefaultLaneMinimumFrames;
constexpr unsigned kFrameByFrame = MidiSynthesizer<float, 4, 2, 16>::kNoLanes;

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
        const double elapsed = bench::renderSecond(rig, threadCpuClock, beforeBlock);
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
            rig.startSixteenNotes();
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
    return renderSecond(rig, threadCpuClock, [](int) {});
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
