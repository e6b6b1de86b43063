// Engine throughput: the voice-limit test chord against its sin floor, full polyphony
// as a real-time factor, and the allocation count while rendering.
#include "CountingNew.h"

#include "engine/EngineShared.h"
#include "engine/MidiSynthesizer.h"
#include "engine/ZTsynthVoice.h"
#include "plugin/parametervalues.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <memory>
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

void BM_SinFloor(benchmark::State& state)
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

// 16 voices x 4 layers at 48 kHz through the engine front in 256-frame blocks:
// the real-time factor is one second of audio over the CPU time it took.
template <typename T>
void BM_FullPolyphony(benchmark::State& state)
{
    constexpr unsigned kRate = 48000;
    constexpr int kBlock = 256;
    constexpr int kBlocksPerSecond = (kRate + kBlock - 1) / kBlock;
    const double presence = double(state.range(0)) / 100.0;
    auto voice = std::make_unique<ZTsynthVoice<T>>(kRate);
    voice->synth.maxVoices = 16; // whatever the activation measured on a busy machine
    voice->updateParameters(fullRecord(presence));

    std::vector<T> left(kBlock), right(kBlock);
    T* channels[2] = {left.data(), right.data()};
    Steinberg::Vst::AudioBusBuffers bus;
    bus.numChannels = 2;
    if constexpr (sizeof(T) == 4)
        bus.channelBuffers32 = channels;
    else
        bus.channelBuffers64 = channels;
    Steinberg::Vst::ProcessData data;
    data.numSamples = kBlock;
    data.numOutputs = 1;
    data.outputs = &bus;

    std::size_t allocations = 0;
    std::vector<double> seconds;
    unsigned sounding = 16;
    for (auto _ : state)
    {
        voice->synth.silenceAll();
        for (unsigned note = 0; note < 16; ++note)
            voice->synth.noteOn(30 + 3 * note, 100);
        bench::startCountingAllocations();
        const double start = threadCpuSeconds();
        for (int block = 0; block < kBlocksPerSecond; ++block)
        {
            voice->renderBlock(data);
            benchmark::DoNotOptimize(left.data());
            benchmark::DoNotOptimize(right.data());
        }
        const double elapsed = threadCpuSeconds() - start;
        allocations += bench::stopCountingAllocations();
        sounding = std::min(sounding, voice->getActiveVoices());
        seconds.push_back(elapsed);
        state.SetIterationTime(elapsed);
    }
    const double audioSeconds = double(kBlocksPerSecond * kBlock) / kRate;
    state.counters["realtime_x"] = audioSeconds / median(seconds);
    state.counters["best_realtime_x"] =
        audioSeconds / *std::min_element(seconds.begin(), seconds.end());
    state.counters["voices"] = sounding;
    state.counters["allocations"] = double(allocations);
    if (allocations != 0)
        state.SkipWithError("rendering allocated");
    if (sounding != 16)
        state.SkipWithError("not every voice sounded");
}

BENCHMARK(BM_SinFloor)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_TestChord, float)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_TestChord, double)->UseManualTime()->Unit(benchmark::kMillisecond);
// Argument: presence in percent. 50 is neutral; others recompute the loudness
// compensation every sample of every frequency-modulated oscillator.
BENCHMARK_TEMPLATE(BM_FullPolyphony, float)
    ->Arg(50)
    ->Arg(80)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_FullPolyphony, double)
    ->Arg(50)
    ->Arg(80)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
} // namespace zt

BENCHMARK_MAIN();
