// Host side of parameter changes: the queues a host fills for one process call and
// hands to the processor as ProcessData::inputParameterChanges (or offers as
// outputParameterChanges for the processor to fill).
//
// All storage is made when the objects are sized (main thread); filling, reading and
// clearing them per block allocates nothing, so the host's audio loop may use them.
#pragma once

#include "pluginterfaces/vst/ivstparameterchanges.h"

#include <vector>

namespace Steinberg {
namespace Vst {

// The points of one parameter within one block, kept in sample-offset order.
class ParameterValueQueue : public IParamValueQueue
{
public:
    static constexpr int32 kDefaultMaxPoints = 64;

    explicit ParameterValueQueue(ParamID paramID, int32 maxPoints = kDefaultMaxPoints);
    virtual ~ParameterValueQueue();

    void setParamID(ParamID id) { paramID = id; }
    // Drops every point; the capacity stays.
    void clear();

    ParamID PLUGIN_API getParameterId() SMTG_OVERRIDE { return paramID; }
    int32 PLUGIN_API getPointCount() SMTG_OVERRIDE;
    tresult PLUGIN_API getPoint(int32 index, int32& sampleOffset, ParamValue& value) SMTG_OVERRIDE;
    // Inserts by sample offset; a point at an offset already present replaces its value.
    // When the queue is full, a point after every stored one takes the place of the
    // last, so that the queue still ends on the newest value; any other point is
    // refused with kResultFalse.
    tresult PLUGIN_API addPoint(int32 sampleOffset, ParamValue value, int32& index) SMTG_OVERRIDE;

    DECLARE_FUNKNOWN_METHODS

private:
    struct Point
    {
        int32 sampleOffset;
        ParamValue value;
    };

    ParamID paramID;
    std::vector<Point> points; // capacity fixed at construction
    int32 count = 0;
};

// The list of queues of one block; at most maxParameters distinct IDs.
class ParameterChanges : public IParameterChanges
{
public:
    explicit ParameterChanges(int32 maxParameters = 0,
                              int32 maxPointsPerQueue = ParameterValueQueue::kDefaultMaxPoints);
    virtual ~ParameterChanges();

    // Makes room for this many queues. Main thread; allocates.
    void setMaxParameters(int32 maxParameters);
    // Empties the list for the next block; the queues are kept for reuse.
    void clearQueue();

    int32 PLUGIN_API getParameterCount() SMTG_OVERRIDE;
    IParamValueQueue* PLUGIN_API getParameterData(int32 index) SMTG_OVERRIDE;
    // The queue of this ID, new or already in the list; nullptr when the list is full.
    IParamValueQueue* PLUGIN_API addParameterData(const ParamID& id, int32& index) SMTG_OVERRIDE;

    DECLARE_FUNKNOWN_METHODS

private:
    std::vector<ParameterValueQueue*> queues; // owned
    int32 usedQueueCount = 0;
    int32 maxPointsPerQueue;
};

} // namespace Vst
} // namespace Steinberg
