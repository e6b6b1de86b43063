// Host side of the event list: the note events a host hands to the processor for one
// process call (ProcessData::inputEvents). Storage is fixed when the list is sized
// (main thread); adding, reading and clearing per block allocate nothing.
#pragma once

#include "pluginterfaces/vst/ivstevents.h"

#include <vector>

namespace Steinberg {
namespace Vst {

class EventList : public IEventList
{
public:
    explicit EventList(int32 maxSize = 50);
    virtual ~EventList();

    // Makes room for this many events and empties the list. Main thread; allocates.
    void setMaxSize(int32 maxSize);
    // Empties the list for the next block.
    void clear() { count = 0; }
    // The stored event at an index, or nullptr.
    Event* getEventByIndex(int32 index);

    int32 PLUGIN_API getEventCount() SMTG_OVERRIDE { return count; }
    tresult PLUGIN_API getEvent(int32 index, Event& e) SMTG_OVERRIDE;
    // Appends in call order (the processor reads events in list order); kOutOfMemory
    // when the list is full.
    tresult PLUGIN_API addEvent(Event& e) SMTG_OVERRIDE;

    DECLARE_FUNKNOWN_METHODS

private:
    std::vector<Event> events; // capacity fixed by setMaxSize
    int32 count = 0;
};

} // namespace Vst
} // namespace Steinberg
