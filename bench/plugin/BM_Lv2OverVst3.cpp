// The LV2 plug-in's run against the VST 3 processor's process call at full polyphony:
// sixteen notes over four layers with sub-oscillators, AM, FM and envelopes, 48 kHz,
// 256-frame blocks, one second of each in turn so that both see the same machine load.
// The LV2 module is loaded from the build's bundle as a host loads it.
#include "PluginSessions.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

using namespace zt::bench;

void BM_Lv2RunOverVst3Process(benchmark::State& state)
{
    Vst3Session vst3(fullSound(), 16);
    Lv2Session lv2(fullSound(), 16);
    std::vector<double> ratios, vst3Speed, lv2Speed;
    for (auto _ : state)
    {
        const double v = secondOf(vst3);
        const double l = secondOf(lv2);
        state.SetIterationTime(l);
        ratios.push_back(l / v);
        vst3Speed.push_back(kSecondOfAudio / v);
        lv2Speed.push_back(kSecondOfAudio / l);
    }
    state.counters["lv2_over_vst3"] = median(ratios);
    state.counters["vst3_realtime_x"] = median(vst3Speed);
    state.counters["lv2_realtime_x"] = median(lv2Speed);
    state.counters["lv2_voices"] = lv2.voices();
}
BENCHMARK(BM_Lv2RunOverVst3Process)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
