// What the instrument costs for what sounds: an idle instance, one held note, four and
// sixteen, on a new instance's sound (layer A, one sine a voice) and on full
// polyphony's, through the VST 3 process call and the LV2 run; sixteen instances with a
// note each against one instance with sixteen; and presence away from neutral under FM.
// Figures are CPU milliseconds per second of audio (cpu_ms_per_s) at 48 kHz in 256-frame
// blocks, medians of one-second rounds.
//   bench_note_cost --benchmark_repetitions=1
#include "PluginSessions.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

using namespace zt::bench;

enum Patch
{
    kNewInstance,
    kFullPolyphony,
};

Sound soundOf(int patch)
{
    return patch == kFullPolyphony ? fullSound() : Sound{};
}

template <typename Session>
void noteCost(benchmark::State& state)
{
    Session session(soundOf(int(state.range(0))), int(state.range(1)));
    std::vector<double> seconds;
    for (auto _ : state)
    {
        seconds.push_back(secondOf(session));
        state.SetIterationTime(seconds.back());
    }
    state.counters["cpu_ms_per_s"] = 1000.0 * median(seconds) / kSecondOfAudio;
    state.counters["realtime_x"] = kSecondOfAudio / median(seconds);
}

void BM_Vst3NoteCost(benchmark::State& state)
{
    noteCost<Vst3Session>(state);
}
void BM_Lv2NoteCost(benchmark::State& state)
{
    noteCost<Lv2Session>(state);
}
// Arguments: the patch (0 a new instance's, 1 full polyphony's) and the notes held.
BENCHMARK(BM_Vst3NoteCost)
    ->ArgsProduct({{kNewInstance, kFullPolyphony}, {0, 1, 4, 16}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(3.0);
BENCHMARK(BM_Lv2NoteCost)
    ->ArgsProduct({{kNewInstance, kFullPolyphony}, {0, 1, 4, 16}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(3.0);

// A song's tracks: sixteen instances of a new instance's sound holding a note each,
// rendered block by block in turn, against one instance holding sixteen notes; a second
// of each in turn, so that both meet the same machine load.
void BM_SixteenInstancesOverOne(benchmark::State& state)
{
    std::vector<std::unique_ptr<Vst3Session>> tracks;
    std::vector<Vst3Session*> each;
    for (int i = 0; i < 16; ++i)
    {
        tracks.push_back(std::make_unique<Vst3Session>(Sound{}, 1));
        each.push_back(tracks.back().get());
    }
    Vst3Session one(Sound{}, 16);
    std::vector<double> ratios, many, single;
    for (auto _ : state)
    {
        many.push_back(secondOf(each));
        single.push_back(secondOf(one));
        state.SetIterationTime(many.back());
        ratios.push_back(many.back() / single.back());
    }
    state.counters["instances_over_one"] = median(ratios);
    state.counters["instances_cpu_ms_per_s"] = 1000.0 * median(many) / kSecondOfAudio;
    state.counters["one_cpu_ms_per_s"] = 1000.0 * median(single) / kSecondOfAudio;
}
BENCHMARK(BM_SixteenInstancesOverOne)->UseManualTime()->Unit(benchmark::kMillisecond);

// Three layers with FM (and nothing else), one note, presence at normalized 0.2 against
// neutral presence (0.5), a second of each in turn.
Sound fmOnThreeLayers(float presence)
{
    Sound s = {{"synth_b", 1}, {"synth_c", 1}, {"presence", presence}};
    for (const char* layer : {"a", "b", "c"})
    {
        s.push_back({std::string(layer) + "_fm_frequency", 4});
        s.push_back({std::string(layer) + "_fm_range", 1});
    }
    return s;
}

void BM_PresenceUnderFm(benchmark::State& state)
{
    // Presence's plain range is -2..2: normalized 0.2 is -1.2, neutral 0.5 is 0.
    Vst3Session away(fmOnThreeLayers(-1.2f), 1);
    Vst3Session neutral(fmOnThreeLayers(0.0f), 1);
    std::vector<double> ratios;
    for (auto _ : state)
    {
        const double a = secondOf(away);
        const double n = secondOf(neutral);
        state.SetIterationTime(a);
        ratios.push_back(a / n);
    }
    state.counters["presence_0.2_over_neutral"] = median(ratios);
}
BENCHMARK(BM_PresenceUnderFm)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
