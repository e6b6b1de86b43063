// The per-block process call and the record's hand-over between the threads.
#include "core/denormalguard.h"
#include "core/parameterids.h"
#include "vst3/processor.h"

#include "pluginterfaces/vst/ivstevents.h"
#include "pluginterfaces/vst/ivstparameterchanges.h"

#include <cstring>
#include <type_traits>

namespace zt {

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {

constexpr uint64 kStereoSilent = 3;

// The host's event list as the engine reads it: every event in list order, until the
// list has no more or refuses one.
class HostNoteEvents final : public NoteEventSource
{
public:
    explicit HostNoteEvents(IEventList* events)
        : list(events), count(events ? events->getEventCount() : 0)
    {
    }

    bool next(NoteEvent& out) override
    {
        Event event{};
        if (index >= count || list->getEvent(index, event) != kResultOk)
        {
            index = count;
            return false;
        }
        ++index;
        out.frame = event.sampleOffset;
        out.type = NoteEvent::Other;
        if (event.type == Event::kNoteOnEvent)
        {
            out.type = NoteEvent::NoteOn;
            out.pitch = event.noteOn.pitch;
            out.velocity = event.noteOn.velocity;
        }
        else if (event.type == Event::kNoteOffEvent)
        {
            out.type = NoteEvent::NoteOff;
            out.pitch = event.noteOff.pitch;
        }
        return true;
    }

private:
    IEventList* list;
    int32 count;
    int32 index = 0;
};

// Channels 0 and 1 of the first output bus in the engine's sample type; null pointers
// where the host gave no stereo pair.
template <typename Sample>
void stereoChannels(ProcessData& data, Sample*& left, Sample*& right)
{
    left = right = nullptr;
    if (data.numOutputs < 1 || !data.outputs || data.outputs[0].numChannels < 2)
        return;
    Sample** channels;
    if constexpr (std::is_same_v<Sample, Sample64>)
        channels = data.outputs[0].channelBuffers64;
    else
        channels = data.outputs[0].channelBuffers32;
    if (channels)
    {
        left = channels[0];
        right = channels[1];
    }
}

template <typename Sample>
bool renderInto(InstrumentCore& core, ProcessData& data)
{
    HostNoteEvents events(data.inputEvents);
    Sample* left;
    Sample* right;
    stereoChannels(data, left, right);
    return core.render(events, left, right, data.numSamples);
}

void addOutputValue(IParameterChanges& outputs, ParamID id, double value)
{
    int32 queueIndex = 0;
    if (IParamValueQueue* queue = outputs.addParameterData(id, queueIndex))
    {
        int32 pointIndex = 0;
        queue->addPoint(0, value, pointIndex);
    }
}

} // namespace

void Processor::applyParameterChanges(IParameterChanges& changes)
{
    // Only the last point of each queue counts: the engine takes one record per block.
    const int32 queueCount = changes.getParameterCount();
    for (int32 i = 0; i < queueCount; ++i)
    {
        IParamValueQueue* queue = changes.getParameterData(i);
        if (!queue)
            continue;
        const int32 pointCount = queue->getPointCount();
        int32 sampleOffset = 0;
        ParamValue value = 0.0;
        if (pointCount > 0 && queue->getPoint(pointCount - 1, sampleOffset, value) == kResultTrue)
            core.setParameter(queue->getParameterId(), value);
    }
}

void Processor::sendOutputValues(IParameterChanges& outputs)
{
    const InstrumentCore::Outputs values = core.outputs();
    addOutputValue(outputs, spiMaxVoices, values.maxVoices);
    addOutputValue(outputs, spiActiveVoices, values.activeVoices);
    addOutputValue(outputs, spiLeftLevel, values.leftLevel);
    addOutputValue(outputs, spiRightLevel, values.rightLevel);
}

void Processor::silenceOutputs(ProcessData& data)
{
    if (!data.outputs)
        return;
    const auto frames = static_cast<size_t>(data.numSamples);
    for (int32 b = 0; b < data.numOutputs; ++b)
    {
        AudioBusBuffers& bus = data.outputs[b];
        if (bus.numChannels <= 0)
            continue;
        for (int32 c = 0; c < bus.numChannels; ++c)
        {
            if (data.symbolicSampleSize == kSample64)
            {
                if (bus.channelBuffers64 && bus.channelBuffers64[c])
                    std::memset(bus.channelBuffers64[c], 0, frames * sizeof(Sample64));
            }
            else if (bus.channelBuffers32 && bus.channelBuffers32[c])
                std::memset(bus.channelBuffers32[c], 0, frames * sizeof(Sample32));
        }
        bus.silenceFlags = bus.numChannels >= 64 ? ~uint64(0) : (uint64(1) << bus.numChannels) - 1;
    }
}

tresult PLUGIN_API Processor::process(ProcessData& data)
{
    if (data.numSamples < 0)
        return kInvalidArgument;
    // Buffers of the other sample size are half or twice as long as the engine would
    // write: refuse the call before anything is touched.
    if (core.engine() && data.symbolicSampleSize != activeSampleSize)
        return kInvalidArgument;
    const DenormalGuard denormalsOff;

    // A state loaded on the main thread goes in first, then this block's changes on top.
    core.beginBlock(data.inputParameterChanges != nullptr);
    if (data.inputParameterChanges)
        applyParameterChanges(*data.inputParameterChanges);
    core.endParameters();

    // Hosts are not meant to process an inactive component; those that do get the
    // changes kept and silence back.
    SynthVoiceBase* engineFront = core.engine();
    if (!engineFront)
    {
        silenceOutputs(data);
        return kResultOk;
    }

    if (data.numOutputs >= 1)
    {
        const bool rendered = activeSampleSize == kSample64 ? renderInto<Sample64>(core, data)
                                                            : renderInto<Sample32>(core, data);
        if (!rendered)
            return kResultFalse;
    }

    if (data.outputParameterChanges)
        sendOutputValues(*data.outputParameterChanges);

    if (engineFront->getActiveVoices() == 0 && data.numOutputs > 0 && data.outputs)
        data.outputs[0].silenceFlags = kStereoSilent;
    return kResultOk;
}

} // namespace zt
