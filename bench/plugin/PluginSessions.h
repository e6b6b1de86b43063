// The instrument as benchmarks drive it: the VST 3 processor through its process call
// and the LV2 plug-in loaded from the build's bundle as a host loads it, each at 48 kHz
// in 256-frame blocks, with a sound (plain port values by LV2 symbol; the VST 3 side
// gets the same values normalized) and a number of notes held. Cost is the calling
// thread's CPU time per second of audio. Benchmark thread only.
#pragma once

#include "porttable.h"
#include "vst3/processor.h"

#include "public.sdk/source/vst/hosting/eventlist.h"
#include "public.sdk/source/vst/hosting/parameterchanges.h"
#include "public.sdk/source/vst/hosting/processdata.h"

#include <lv2/atom/forge.h>
#include <lv2/core/lv2.h>
#include <lv2/midi/midi.h>
#include <lv2/urid/urid.h>

#include <algorithm>
#include <cstdint>
#include <ctime>
#include <dlfcn.h>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace zt::bench {

using namespace Steinberg;
using namespace Steinberg::Vst;
using zt::lv2::PortDescriptor;

constexpr double kRate = 48000.0;
constexpr int32 kBlock = 256;
constexpr int kBlocksPerSecond = int(kRate) / kBlock;
constexpr double kSecondOfAudio = double(kBlocksPerSecond * kBlock) / kRate;

// Plain port values by LV2 symbol, set on top of a new instance's sound.
using Sound = std::vector<std::pair<std::string, float>>;

inline double threadCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
}

inline double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

// Full polyphony's sound: four layers with sub-oscillators, AM, FM and envelopes.
inline Sound fullSound()
{
    Sound s = {{"synth_b", 1}, {"synth_c", 1}, {"synth_d", 1}, {"master_volume", 50}};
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

// The held notes: n pitches a minor third apart from note 30.
inline std::int16_t notePitch(int note)
{
    return std::int16_t(30 + 3 * note);
}

inline const PortDescriptor& portOf(const std::string& symbol)
{
    for (const PortDescriptor& p : zt::lv2::portTable())
        if (symbol == p.symbol)
            return p;
    throw std::runtime_error("no port " + symbol);
}

// The VST 3 processor at real-time activation with the sound and the notes held.
struct Vst3Session
{
    IPtr<zt::Processor> processor = owned(new zt::Processor);
    HostProcessData data;
    IPtr<EventList> events = owned(new EventList(32));
    IPtr<ParameterChanges> changes = owned(new ParameterChanges(128));
    IPtr<ParameterChanges> outputs = owned(new ParameterChanges(8));

    Vst3Session(const Sound& sound, int notes)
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
        for (const auto& [symbol, plain] : sound)
        {
            const PortDescriptor& port = portOf(symbol);
            double normalized = 0.0;
            zt::lv2::normalizedFromPlain(port, plain, normalized);
            int32 index = 0;
            changes->addParameterData(port.parameter->id, index)->addPoint(0, normalized, index);
        }
        for (int note = 0; note < notes; ++note)
        {
            Event e{};
            e.type = Event::kNoteOnEvent;
            e.noteOn.pitch = notePitch(note);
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
    Vst3Session(const Vst3Session&) = delete;
    Vst3Session& operator=(const Vst3Session&) = delete;

    void block()
    {
        outputs->clearQueue();
        processor->process(data);
    }
};

// The LV2 module as a host loads it, every port connected, the sound and the notes held.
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

    Lv2Session(const Sound& sound, int notes)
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
        for (const auto& [symbol, plain] : sound)
            controls[portOf(symbol).index] = plain;
        lv2_atom_forge_init(&forge, &map);
        writeNotes(notes);
        descriptor->run(instance, kBlock);
        writeNotes(0);
    }
    ~Lv2Session()
    {
        descriptor->deactivate(instance);
        descriptor->cleanup(instance);
        dlclose(module);
    }
    Lv2Session(const Lv2Session&) = delete;
    Lv2Session& operator=(const Lv2Session&) = delete;

    // Voices sounding, as the plug-in reports them on its first output port.
    float voices() const { return controls[zt::lv2::kControlInputCount]; }

    void writeNotes(int notes)
    {
        lv2_atom_forge_set_buffer(&forge, reinterpret_cast<std::uint8_t*>(sequence.data()),
                                  sequence.size() * sizeof(std::uint64_t));
        LV2_Atom_Forge_Frame frame;
        lv2_atom_forge_sequence_head(&forge, &frame, 0);
        for (int note = 0; note < notes; ++note)
        {
            const std::uint8_t on[3] = {0x90, std::uint8_t(notePitch(note)), 102};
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

// CPU seconds of one second of audio from each of the sessions, rendered in turn block
// by block, as a host renders its tracks.
template <typename Session>
double secondOf(std::vector<Session*> sessions)
{
    const double start = threadCpuSeconds();
    for (int b = 0; b < kBlocksPerSecond; ++b)
        for (Session* s : sessions)
            s->block();
    return threadCpuSeconds() - start;
}

template <typename Session>
double secondOf(Session& session)
{
    return secondOf(std::vector<Session*>{&session});
}

} // namespace zt::bench
