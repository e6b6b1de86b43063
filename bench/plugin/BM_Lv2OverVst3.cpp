// The LV2 plug-in's run against the VST 3 processor's process call at full polyphony:
// sixteen notes over four layers with sub-oscillators, AM, FM and envelopes, 48 kHz,
// 256-frame blocks, one second of each in turn so that both see the same machine load.
// The LV2 module is loaded from the build's bundle as a host loads it.
#include "porttable.h"
#include "vst3/processor.h"

#include "public.sdk/source/vst/hosting/eventlist.h"
#include "public.sdk/source/vst/hosting/parameterchanges.h"
#include "public.sdk/source/vst/hosting/processdata.h"

#include <benchmark/benchmark.h>
#include <lv2/atom/forge.h>
#include <lv2/core/lv2.h>
#include <lv2/midi/midi.h>
#include <lv2/urid/urid.h>

#include <algorithm>
#include <stdexcept>
#include <cstring>
#include <ctime>
#include <dlfcn.h>
#include <string>
#include <vector>

namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;
using zt::lv2::PortDescriptor;

constexpr double kRate = 48000.0;
constexpr int32 kBlock = 256;
constexpr int kBlocksPerSecond = int(kRate) / kBlock;

double threadCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

// The full sound as plain port values; the VST 3 side gets the same values normalized.
std::vector<std::pair<std::string, float>> fullSound()
{
    std::vector<std::pair<std::string, float>> s = {
        {"synth_b", 1}, {"synth_c", 1}, {"synth_d", 1}, {"master_volume", 50}};
    for (const char layer : {'a', 'b', 'c', 'd'})
    {
        const std::string l(1, layer);
        for (const auto& [name, value] :
             std::vector<std::pair<const char*, float>>{{"volume", 60},
                                                        {"subosc_1_vol", 50},
                                                        {"subosc_1_pitch", 12},
                                                        {"subosc_2_vol", 30},
                                                        {"subosc_2_pitch", 7},
                                                        {"am_frequency", 5},
                                                        {"am_range", 30},
                                                        {"fm_frequency", 4},
                                                        {"fm_range", 1},
                                                        {"envelope", 1},
                                                        {"attack", 10}})
            s.push_back({l + "_" + name, value});
    }
    return s;
}

const PortDescriptor& portOf(const std::string& symbol)
{
    for (const PortDescriptor& p : zt::lv2::portTable())
        if (symbol == p.symbol)
            return p;
    throw std::runtime_error("no port " + symbol);
}

// The VST 3 processor at real-time activation, the full sound and sixteen notes held.
struct Vst3Session
{
    IPtr<zt::Processor> processor = owned(new zt::Processor);
    HostProcessData data;
    IPtr<EventList> events = owned(new EventList(32));
    IPtr<ParameterChanges> changes = owned(new ParameterChanges(128));
    IPtr<ParameterChanges> outputs = owned(new ParameterChanges(8));

    Vst3Session()
    {
        processor->initialize(nullptr);
        SpeakerArrangement stereo = SpeakerArr::kStereo;
        processor->setBusArrangements(nullptr, 0, &stereo, 1);
        ProcessSetup setup{kRealtime, kSample32, kBlock, kRate};
        processor->setupProcessing(setup);
        processor->setActive(true);
        data.prepare(*processor, kBlock, kSample32);
        data.numSamples = kBlock;
        data.inputEvents = events;
        data.outputParameterChanges = outputs;
        data.inputParameterChanges = changes;
        for (const auto& [symbol, plain] : fullSound())
        {
            const PortDescriptor& port = portOf(symbol);
            double normalized = 0.0;
            zt::lv2::normalizedFromPlain(port, plain, normalized);
            int32 index = 0;
            changes->addParameterData(port.parameter->id, index)->addPoint(0, normalized, index);
        }
        for (int16 note = 0; note < 16; ++note)
        {
            Event e{};
            e.type = Event::kNoteOnEvent;
            e.noteOn.pitch = int16(30 + 3 * note);
            e.noteOn.velocity = 0.8f;
            events->addEvent(e);
        }
        processor->process(data);
        events->clear();
        changes->clearQueue();
    }
    ~Vst3Session()
    {
        processor->setActive(false);
        processor->terminate();
    }

    void block()
    {
        outputs->clearQueue();
        processor->process(data);
    }
};

// The LV2 module as a host loads it, every port connected, the same sound and notes.
struct Lv2Session
{
    void* module = nullptr;
    const LV2_Descriptor* descriptor = nullptr;
    LV2_Handle instance = nullptr;
    std::vector<std::string> uris;
    LV2_URID_Map map{this, &Lv2Session::mapUri};
    LV2_Feature mapFeature{LV2_URID__map, &map};
    std::vector<float> controls = std::vector<float>(zt::lv2::kPortCount, 0.0f);
    std::vector<float> left = std::vector<float>(kBlock), right = std::vector<float>(kBlock);
    std::vector<std::uint64_t> sequence = std::vector<std::uint64_t>(1024);
    LV2_Atom_Forge forge{};

    Lv2Session()
    {
        module = dlopen(ZT_LV2_BUNDLE_DIR "/ztSynth_dsp.so", RTLD_NOW | RTLD_LOCAL);
        auto* entry =
            module ? reinterpret_cast<LV2_Descriptor_Function>(dlsym(module, "lv2_descriptor"))
                   : nullptr;
        descriptor = entry ? entry(0) : nullptr;
        const LV2_Feature* features[] = {&mapFeature, nullptr};
        instance = descriptor
                       ? descriptor->instantiate(descriptor, kRate, ZT_LV2_BUNDLE_DIR "/", features)
                       : nullptr;
        if (!instance)
            throw std::runtime_error("cannot load the LV2 module from " ZT_LV2_BUNDLE_DIR);
        for (const PortDescriptor& p : zt::lv2::portTable())
            if (p.index < zt::lv2::kMidiInputIndex)
            {
                controls[p.index] = float(p.defaultValue);
                descriptor->connect_port(instance, p.index, &controls[p.index]);
            }
        descriptor->connect_port(instance, zt::lv2::kMidiInputIndex, sequence.data());
        descriptor->connect_port(instance, zt::lv2::kLeftOutputIndex, left.data());
        descriptor->connect_port(instance, zt::lv2::kRightOutputIndex, right.data());
        descriptor->activate(instance);
        for (const auto& [symbol, plain] : fullSound())
            controls[portOf(symbol).index] = plain;
        lv2_atom_forge_init(&forge, &map);
        writeNotes(true);
        descriptor->run(instance, kBlock);
        writeNotes(false);
    }
    ~Lv2Session()
    {
        descriptor->deactivate(instance);
        descriptor->cleanup(instance);
        dlclose(module);
    }

    void writeNotes(bool withNotes)
    {
        lv2_atom_forge_set_buffer(&forge, reinterpret_cast<std::uint8_t*>(sequence.data()),
                                  sequence.size() * sizeof(std::uint64_t));
        LV2_Atom_Forge_Frame frame;
        lv2_atom_forge_sequence_head(&forge, &frame, 0);
        for (int note = 0; withNotes && note < 16; ++note)
        {
            const std::uint8_t on[3] = {0x90, std::uint8_t(30 + 3 * note), 102};
            lv2_atom_forge_frame_time(&forge, 0);
            lv2_atom_forge_atom(&forge, 3, mapUri(this, LV2_MIDI__MidiEvent));
            lv2_atom_forge_write(&forge, on, 3);
        }
        lv2_atom_forge_pop(&forge, &frame);
    }

    void block() { descriptor->run(instance, kBlock); }

    static LV2_URID mapUri(LV2_URID_Map_Handle handle, const char* uri)
    {
        auto& known = static_cast<Lv2Session*>(handle)->uris;
        const auto found = std::find(known.begin(), known.end(), uri);
        if (found != known.end())
            return LV2_URID(found - known.begin() + 1);
        known.emplace_back(uri);
        return LV2_URID(known.size());
    }
};

template <typename Session>
double secondOf(Session& session)
{
    const double start = threadCpuSeconds();
    for (int b = 0; b < kBlocksPerSecond; ++b)
        session.block();
    return threadCpuSeconds() - start;
}

void BM_Lv2RunOverVst3Process(benchmark::State& state)
{
    Vst3Session vst3;
    Lv2Session lv2;
    std::vector<double> ratios, vst3Speed, lv2Speed;
    const double audio = double(kBlocksPerSecond * kBlock) / kRate;
    for (auto _ : state)
    {
        const double v = secondOf(vst3);
        const double l = secondOf(lv2);
        state.SetIterationTime(l);
        ratios.push_back(l / v);
        vst3Speed.push_back(audio / v);
        lv2Speed.push_back(audio / l);
    }
    state.counters["lv2_over_vst3"] = median(ratios);
    state.counters["vst3_realtime_x"] = median(vst3Speed);
    state.counters["lv2_realtime_x"] = median(lv2Speed);
    state.counters["lv2_voices"] = lv2.controls[zt::lv2::kControlInputCount];
}
BENCHMARK(BM_Lv2RunOverVst3Process)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
