#include "public.sdk/source/vst/hosting/eventlist.h"

#include <algorithm>

namespace Steinberg {
namespace Vst {

IMPLEMENT_FUNKNOWN_METHODS(EventList, IEventList, IEventList::iid)

EventList::EventList(int32 maxSize)
{
    FUNKNOWN_CTOR
    setMaxSize(maxSize);
}

EventList::~EventList()
{
    FUNKNOWN_DTOR
}

void EventList::setMaxSize(int32 maxSize)
{
    events.assign(static_cast<size_t>(std::max<int32>(maxSize, 0)), Event{});
    count = 0;
}

Event* EventList::getEventByIndex(int32 index)
{
    if (index < 0 || index >= count)
        return nullptr;
    return &events[static_cast<size_t>(index)];
}

tresult PLUGIN_API EventList::getEvent(int32 index, Event& e)
{
    const Event* stored = getEventByIndex(index);
    if (!stored)
        return kInvalidArgument;
    e = *stored;
    return kResultOk;
}

tresult PLUGIN_API EventList::addEvent(Event& e)
{
    if (count >= static_cast<int32>(events.size()))
        return kOutOfMemory;
    events[static_cast<size_t>(count++)] = e;
    return kResultOk;
}

} // namespace Vst
} // namespace Steinberg
