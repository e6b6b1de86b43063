// Small helpers for the engine tests: a host-side event list and a stereo block.
#pragma once

#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstevents.h"

#include <cmath>
#include <utility>
#include <vector>

namespace zt::test {

constexpr unsigned kRate = 44100;

// The event list a host hands to process; getEvent fails from failFrom on, to model a
// list that cannot deliver.
class FakeEventList final : public Steinberg::Vst::IEventList
{
public:
    std::vector<Steinberg::Vst::Event> events;
    Steinberg::int32 failFrom = -1;

    explicit FakeEventList(std::vector<Steinberg::Vst::Event> list = {},
                           Steinberg::int32 failingFrom = -1)
        : events(std::move(list)), failFrom(failingFrom)
    {
    }

    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID, void** obj) override
    {
        *obj = nullptr;
        return Steinberg::kNoInterface;
    }
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

    Steinberg::int32 PLUGIN_API getEventCount() override
    {
        return static_cast<Steinberg::int32>(events.size());
    }
    Steinberg::tresult PLUGIN_API getEvent(Steinberg::int32 index,
                                           Steinberg::Vst::Event& e) override
    {
        if (index < 0 || index >= getEventCount() || (failFrom >= 0 && index >= failFrom))
            return Steinberg::kResultFalse;
        e = events[static_cast<size_t>(index)];
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API addEvent(Steinberg::Vst::Event& e) override
    {
        events.push_back(e);
        return Steinberg::kResultOk;
    }
};

inline Steinberg::Vst::Event noteOn(Steinberg::int32 offset, Steinberg::int16 pitch,
                                    float velocity = 1.0f)
{
    Steinberg::Vst::Event e{};
    e.type = Steinberg::Vst::Event::kNoteOnEvent;
    e.sampleOffset = offset;
    e.noteOn.pitch = pitch;
    e.noteOn.velocity = velocity;
    e.noteOn.noteId = -1;
    return e;
}

inline Steinberg::Vst::Event noteOff(Steinberg::int32 offset, Steinberg::int16 pitch)
{
    Steinberg::Vst::Event e{};
    e.type = Steinberg::Vst::Event::kNoteOffEvent;
    e.sampleOffset = offset;
    e.noteOff.pitch = pitch;
    e.noteOff.noteId = -1;
    return e;
}

// Two output channels of one block, wired into a ProcessData as the host would.
template <typename T>
struct StereoBlock
{
    std::vector<T> left, right;
    T* channels[2];
    Steinberg::Vst::AudioBusBuffers bus;
    Steinberg::Vst::ProcessData data;

    explicit StereoBlock(int frames, Steinberg::Vst::IEventList* events = nullptr)
        : left(static_cast<size_t>(frames), T(-7)), right(static_cast<size_t>(frames), T(-7))
    {
        channels[0] = left.data();
        channels[1] = right.data();
        bus.numChannels = 2;
        if constexpr (sizeof(T) == 4)
            bus.channelBuffers32 = channels;
        else
            bus.channelBuffers64 = channels;
        data.symbolicSampleSize =
            sizeof(T) == 4 ? Steinberg::Vst::kSample32 : Steinberg::Vst::kSample64;
        data.numSamples = frames;
        data.numOutputs = 1;
        data.outputs = &bus;
        data.inputEvents = events;
    }
    StereoBlock(const StereoBlock&) = delete;
    StereoBlock& operator=(const StereoBlock&) = delete;
};

template <typename T>
bool allFinite(const std::vector<T>& samples)
{
    for (T s : samples)
        if (!std::isfinite(s))
            return false;
    return true;
}

} // namespace zt::test
