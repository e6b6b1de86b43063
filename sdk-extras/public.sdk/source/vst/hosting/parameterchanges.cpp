#include "public.sdk/source/vst/hosting/parameterchanges.h"

#include <algorithm>

namespace Steinberg {
namespace Vst {

IMPLEMENT_FUNKNOWN_METHODS(ParameterValueQueue, IParamValueQueue, IParamValueQueue::iid)

ParameterValueQueue::ParameterValueQueue(ParamID id, int32 maxPoints)
    : paramID(id), points(static_cast<size_t>(std::max<int32>(maxPoints, 1))){FUNKNOWN_CTOR}

      ParameterValueQueue::~ParameterValueQueue()
{
    FUNKNOWN_DTOR
}

void ParameterValueQueue::clear()
{
    count = 0;
}

int32 PLUGIN_API ParameterValueQueue::getPointCount()
{
    return count;
}

tresult PLUGIN_API ParameterValueQueue::getPoint(int32 index, int32& sampleOffset,
                                                 ParamValue& value)
{
    if (index < 0 || index >= count)
        return kResultFalse;
    sampleOffset = points[static_cast<size_t>(index)].sampleOffset;
    value = points[static_cast<size_t>(index)].value;
    return kResultTrue;
}

tresult PLUGIN_API ParameterValueQueue::addPoint(int32 sampleOffset, ParamValue value, int32& index)
{
    // Where the point belongs: after every point with a smaller offset.
    int32 at = count;
    while (at > 0 && points[static_cast<size_t>(at - 1)].sampleOffset >= sampleOffset)
        --at;
    if (at < count && points[static_cast<size_t>(at)].sampleOffset == sampleOffset)
    {
        points[static_cast<size_t>(at)].value = value;
        index = at;
        return kResultTrue;
    }
    const auto capacity = static_cast<int32>(points.size());
    if (count == capacity)
    {
        if (at != count)
            return kResultFalse;
        at = count - 1;
        points[static_cast<size_t>(at)] = {sampleOffset, value};
        index = at;
        return kResultTrue;
    }
    for (int32 i = count; i > at; --i)
        points[static_cast<size_t>(i)] = points[static_cast<size_t>(i - 1)];
    points[static_cast<size_t>(at)] = {sampleOffset, value};
    ++count;
    index = at;
    return kResultTrue;
}

IMPLEMENT_FUNKNOWN_METHODS(ParameterChanges, IParameterChanges, IParameterChanges::iid)

ParameterChanges::ParameterChanges(int32 maxParameters, int32 maxPoints)
    : maxPointsPerQueue(maxPoints)
{
    FUNKNOWN_CTOR
    setMaxParameters(maxParameters);
}

ParameterChanges::~ParameterChanges()
{
    for (ParameterValueQueue* queue : queues)
        queue->release();
    FUNKNOWN_DTOR
}

void ParameterChanges::setMaxParameters(int32 maxParameters)
{
    const auto wanted = static_cast<size_t>(std::max<int32>(maxParameters, 0));
    while (queues.size() < wanted)
        queues.push_back(new ParameterValueQueue(0, maxPointsPerQueue));
    while (queues.size() > wanted)
    {
        queues.back()->release();
        queues.pop_back();
    }
    usedQueueCount = std::min(usedQueueCount, static_cast<int32>(queues.size()));
}

void ParameterChanges::clearQueue()
{
    usedQueueCount = 0;
}

int32 PLUGIN_API ParameterChanges::getParameterCount()
{
    return usedQueueCount;
}

IParamValueQueue* PLUGIN_API ParameterChanges::getParameterData(int32 index)
{
    if (index < 0 || index >= usedQueueCount)
        return nullptr;
    return queues[static_cast<size_t>(index)];
}

IParamValueQueue* PLUGIN_API ParameterChanges::addParameterData(const ParamID& id, int32& index)
{
    for (int32 i = 0; i < usedQueueCount; ++i)
    {
        if (queues[static_cast<size_t>(i)]->getParameterId() == id)
        {
            index = i;
            return queues[static_cast<size_t>(i)];
        }
    }
    if (usedQueueCount == static_cast<int32>(queues.size()))
        return nullptr;
    ParameterValueQueue* queue = queues[static_cast<size_t>(usedQueueCount)];
    queue->setParamID(id);
    queue->clear();
    index = usedQueueCount++;
    return queue;
}

} // namespace Vst
} // namespace Steinberg
