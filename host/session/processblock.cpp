/*
 * Bundles the SDK's process data with the event list and parameter queues it points to. A block is
 * prepared for an instrument before it is processed, and cleared before it is filled anew.
 */
#include "session/processblock.h"

#include "core/errors.h"

namespace zthost {

using namespace Steinberg;
using namespace Steinberg::Vst;

ProcessBlock::ProcessBlock(int32 eventCapacity, int32 parameterCapacity)
    : events(owned(new EventList(eventCapacity))),
      inputChanges(owned(new ParameterChanges(parameterCapacity))),
      outputChanges(owned(new ParameterChanges(16)))
{
}

// Needs the component, whose buses decide the buffers, and throws if they cannot be set up. The
// data then refers to this block's own lists.
void ProcessBlock::prepare(Instrument& instrument, int32 blockSize, int32 sampleSize,
                           int32 processMode)
{
    if (!data.prepare(instrument.component(), blockSize, sampleSize))
        throw Error("preparing the process data failed");
    data.processMode = processMode;
    data.inputEvents = events;
    data.inputParameterChanges = inputChanges;
    data.outputParameterChanges = outputChanges;
}

bool ProcessBlock::hasStereoOutput() const
{
    return data.numOutputs >= 1 && data.outputs[0].numChannels >= 2;
}

// Empties the lists but leaves the data pointing to them.
void ProcessBlock::clear()
{
    events->clear();
    inputChanges->clearQueue();
    outputChanges->clearQueue();
}

// The offset counts frames from the block's start. If no queue is handed out, the change is
// dropped without an error.
void addChange(IParameterChanges& changes, ParamID id, int32 offset, double value)
{
    int32 index = 0;
    if (IParamValueQueue* queue = changes.addParameterData(id, index))
        queue->addPoint(offset, value, index);
}

} // namespace zthost
