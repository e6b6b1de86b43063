// What the fuzz targets share of a host: active processors kept for the whole run
// (activation renders a second of sound to measure the voice limit, far too slow to
// repeat per input), a controller, memory streams and the checks on a processed block.
#pragma once

#include "FuzzChecks.h"

#include "vst3/controller.h"
#include "vst3/processor.h"

#include "public.sdk/source/common/memorystream.h"
#include "public.sdk/source/vst/hosting/eventlist.h"
#include "public.sdk/source/vst/hosting/hostclasses.h"

#include <cstdint>
#include <map>
#include <tuple>
#include <vector>

namespace zt::fuzz {

using Bytes = std::vector<std::uint8_t>;

// A stream over bytes; the fuzz targets own it on the stack.
inline Steinberg::IPtr<Steinberg::MemoryStream> streamOf(const Bytes& bytes)
{
    auto stream = Steinberg::owned(new Steinberg::MemoryStream);
    Steinberg::int32 written = 0;
    if (!bytes.empty())
        stream->write(const_cast<std::uint8_t*>(bytes.data()),
                      static_cast<Steinberg::int32>(bytes.size()), &written);
    stream->seek(0, Steinberg::IBStream::kIBSeekSet, nullptr);
    return stream;
}

inline Bytes stateOf(Steinberg::Vst::IComponent& component)
{
    auto stream = Steinberg::owned(new Steinberg::MemoryStream);
    check(component.getState(stream) == Steinberg::kResultOk, "getState failed");
    const auto* data = reinterpret_cast<const std::uint8_t*>(stream->getData());
    return Bytes(data, data + stream->getSize());
}

// The state a fresh processor writes.
inline const Bytes& defaultState()
{
    static const Bytes bytes = [] {
        Processor* processor = new Processor;
        Bytes b = stateOf(*processor);
        processor->release();
        return b;
    }();
    return bytes;
}

inline Steinberg::Vst::HostApplication& hostContext()
{
    static Steinberg::Vst::HostApplication host;
    return host;
}

// The processors of a run, released when the program ends.
struct ProcessorRegistry
{
    std::map<std::tuple<Steinberg::int32, double, Steinberg::int32>, Processor*> processors;
    // The host context the processors hold must outlive them: made first, it is
    // destroyed last.
    ProcessorRegistry() { hostContext(); }
    ~ProcessorRegistry()
    {
        for (auto& entry : processors)
        {
            entry.second->setActive(false);
            entry.second->terminate();
            entry.second->release();
        }
    }
};

// An initialized, set-up and active processor per configuration, made once.
inline Processor& activeProcessor(Steinberg::int32 sampleSize, double rate,
                                  Steinberg::int32 mode = Steinberg::Vst::kRealtime)
{
    using namespace Steinberg::Vst;
    static ProcessorRegistry registry;
    Processor*& p = registry.processors[{sampleSize, rate, mode}];
    if (!p)
    {
        p = new Processor;
        check(p->initialize(&hostContext()) == Steinberg::kResultOk, "initialize failed");
        ProcessSetup setup{mode, sampleSize, 4096, rate};
        check(p->setupProcessing(setup) == Steinberg::kResultOk, "setupProcessing failed");
        check(p->setActive(true) == Steinberg::kResultOk, "setActive failed");
    }
    return *p;
}

inline Controller& sharedController()
{
    struct Shared
    {
        Controller* controller = new Controller;
        Shared()
        {
            check(controller->initialize(&hostContext()) == Steinberg::kResultOk,
                  "controller initialize failed");
        }
        ~Shared()
        {
            controller->terminate();
            controller->release();
        }
    };
    static Shared shared;
    return *shared.controller;
}

// Every parameter's normalized value as the controller holds it.
inline std::vector<double> controllerValues(Controller& controller)
{
    std::vector<double> values;
    for (Steinberg::int32 i = 0; i < controller.getParameterCount(); ++i)
    {
        Steinberg::Vst::ParameterInfo info{};
        controller.getParameterInfo(i, info);
        values.push_back(controller.getParamNormalized(info.id));
    }
    return values;
}

// Plays a few notes for a block and checks every sample. The block's buffers are
// exactly as long as the host would make them, so a write past them is caught.
inline void playAndCheck(Processor& processor, Steinberg::int32 sampleSize, Steinberg::int32 frames)
{
    using namespace Steinberg::Vst;
    const auto n = static_cast<size_t>(frames);
    std::vector<float> left32(n), right32(n);
    std::vector<double> left64(n), right64(n);
    float* channels32[2] = {left32.data(), right32.data()};
    double* channels64[2] = {left64.data(), right64.data()};
    AudioBusBuffers bus{};
    bus.numChannels = 2;
    if (sampleSize == kSample64)
        bus.channelBuffers64 = channels64;
    else
        bus.channelBuffers32 = channels32;
    Steinberg::Vst::EventList events(8);
    for (Steinberg::int16 pitch : {24, 45, 57, 100})
    {
        Event e{};
        e.type = Event::kNoteOnEvent;
        e.noteOn.pitch = pitch;
        e.noteOn.velocity = 1.0f;
        events.addEvent(e);
    }
    ProcessData data{};
    data.processMode = kRealtime;
    data.symbolicSampleSize = sampleSize;
    data.numSamples = frames;
    data.numOutputs = 1;
    data.outputs = &bus;
    data.inputEvents = &events;
    check(processor.process(data) == Steinberg::kResultOk, "process failed");
    for (Steinberg::int32 j = 0; j < frames; ++j)
    {
        const size_t i = size_t(j);
        if (sampleSize == kSample64)
            checkSample(left64[i]), checkSample(right64[i]);
        else
            checkSample(left32[i]), checkSample(right32[i]);
    }
}

} // namespace zt::fuzz
