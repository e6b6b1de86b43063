#include "public.sdk/source/vst/hosting/processdata.h"

#include <algorithm>
#include <cstring>

namespace Steinberg {
namespace Vst {

namespace {

int32 channelCountOf(IComponent& component, BusDirection dir, int32 index)
{
    BusInfo info{};
    if (component.getBusInfo(kAudio, dir, index, info) != kResultTrue)
        return 0;
    return std::max<int32>(info.channelCount, 0);
}

} // namespace

HostProcessData::~HostProcessData()
{
    unprepare();
}

bool HostProcessData::prepare(IComponent& component, int32 samplesPerBuffer, int32 sampleSize)
{
    unprepare();
    if (sampleSize != kSample32 && sampleSize != kSample64)
        return false;
    symbolicSampleSize = sampleSize;
    bufferSamples = std::max<int32>(samplesPerBuffer, 0);

    // Count channels first, so that the pointer and sample storage never moves once
    // the bus records point into it.
    size_t totalChannels = 0;
    for (BusDirection dir : {kInput, kOutput})
    {
        const int32 busCount = std::max<int32>(component.getBusCount(kAudio, dir), 0);
        for (int32 i = 0; i < busCount; ++i)
            totalChannels += static_cast<size_t>(channelCountOf(component, dir, i));
    }
    const size_t totalSamples = totalChannels * static_cast<size_t>(bufferSamples);
    if (sampleSize == kSample32)
    {
        pointers32.assign(totalChannels, nullptr);
        samples32.assign(totalSamples, 0.0f);
    }
    else
    {
        pointers64.assign(totalChannels, nullptr);
        samples64.assign(totalSamples, 0.0);
    }

    prepareBuses(component, kInput, inputBuses);
    prepareBuses(component, kOutput, outputBuses);
    numInputs = static_cast<int32>(inputBuses.size());
    numOutputs = static_cast<int32>(outputBuses.size());
    inputs = inputBuses.empty() ? nullptr : inputBuses.data();
    outputs = outputBuses.empty() ? nullptr : outputBuses.data();
    numSamples = 0;
    return true;
}

void HostProcessData::prepareBuses(IComponent& component, BusDirection dir,
                                   std::vector<AudioBusBuffers>& buses)
{
    // Channels are laid out inputs first, then outputs, bus by bus.
    size_t firstChannel = 0;
    if (dir == kOutput)
        for (const AudioBusBuffers& bus : inputBuses)
            firstChannel += static_cast<size_t>(bus.numChannels);

    const int32 busCount = std::max<int32>(component.getBusCount(kAudio, dir), 0);
    buses.assign(static_cast<size_t>(busCount), AudioBusBuffers());
    for (int32 i = 0; i < busCount; ++i)
    {
        AudioBusBuffers& bus = buses[static_cast<size_t>(i)];
        bus.numChannels = channelCountOf(component, dir, i);
        if (bus.numChannels > 0)
        {
            for (int32 c = 0; c < bus.numChannels && bufferSamples > 0; ++c)
            {
                const size_t channel = firstChannel + static_cast<size_t>(c);
                const size_t offset = channel * static_cast<size_t>(bufferSamples);
                if (symbolicSampleSize == kSample32)
                    pointers32[channel] = samples32.data() + offset;
                else
                    pointers64[channel] = samples64.data() + offset;
            }
            if (symbolicSampleSize == kSample32)
                bus.channelBuffers32 = pointers32.data() + firstChannel;
            else
                bus.channelBuffers64 = pointers64.data() + firstChannel;
        }
        firstChannel += static_cast<size_t>(bus.numChannels);
    }
}

void HostProcessData::unprepare()
{
    inputBuses.clear();
    outputBuses.clear();
    pointers32.clear();
    pointers64.clear();
    samples32.clear();
    samples64.clear();
    bufferSamples = 0;
    numInputs = 0;
    numOutputs = 0;
    inputs = nullptr;
    outputs = nullptr;
    numSamples = 0;
}

const AudioBusBuffers* HostProcessData::outputBus(int32 bus, int32 channel) const
{
    if (bufferSamples == 0 || bus < 0 || bus >= static_cast<int32>(outputBuses.size()))
        return nullptr;
    const AudioBusBuffers& b = outputBuses[static_cast<size_t>(bus)];
    if (channel < 0 || channel >= b.numChannels)
        return nullptr;
    return &b;
}

Sample32* HostProcessData::outputChannel32(int32 bus, int32 channel)
{
    const AudioBusBuffers* b = outputBus(bus, channel);
    if (!b || symbolicSampleSize != kSample32)
        return nullptr;
    return b->channelBuffers32[channel];
}

Sample64* HostProcessData::outputChannel64(int32 bus, int32 channel)
{
    const AudioBusBuffers* b = outputBus(bus, channel);
    if (!b || symbolicSampleSize != kSample64)
        return nullptr;
    return b->channelBuffers64[channel];
}

void HostProcessData::clearOutputs()
{
    if (bufferSamples == 0)
        return;
    const auto n = static_cast<size_t>(std::clamp<int32>(numSamples, 0, bufferSamples));
    for (int32 b = 0; b < static_cast<int32>(outputBuses.size()); ++b)
    {
        for (int32 c = 0; c < outputBuses[static_cast<size_t>(b)].numChannels; ++c)
        {
            if (Sample32* s = outputChannel32(b, c))
                std::memset(s, 0, n * sizeof(Sample32));
            else if (Sample64* d = outputChannel64(b, c))
                std::memset(d, 0, n * sizeof(Sample64));
        }
    }
}

} // namespace Vst
} // namespace Steinberg
