#include "gui/runloop.h"

#include <poll.h>

#include <algorithm>

namespace zthost {

using namespace Steinberg;
using namespace Steinberg::Linux;

tresult PLUGIN_API RunLoop::registerEventHandler(IEventHandler* handler, FileDescriptor fd)
{
    if (!handler || fd < 0)
        return kInvalidArgument;
    for (const EventEntry& e : events)
        if (e.fd == fd || e.handler.get() == handler)
            return kResultFalse;
    events.push_back({IPtr<IEventHandler>(handler), fd});
    return kResultTrue;
}

tresult PLUGIN_API RunLoop::unregisterEventHandler(IEventHandler* handler)
{
    const auto it = std::find_if(events.begin(), events.end(),
                                 [handler](const EventEntry& e) { return e.handler == handler; });
    if (it == events.end())
        return kResultFalse;
    events.erase(it);
    return kResultTrue;
}

tresult PLUGIN_API RunLoop::registerTimer(ITimerHandler* handler, TimerInterval ms)
{
    if (!handler || ms == 0)
        return kInvalidArgument;
    if (findTimer(handler))
        return kResultFalse;
    const std::chrono::milliseconds interval(ms);
    timers.push_back({IPtr<ITimerHandler>(handler), interval, Clock::now() + interval});
    return kResultTrue;
}

tresult PLUGIN_API RunLoop::unregisterTimer(ITimerHandler* handler)
{
    const auto it = std::find_if(timers.begin(), timers.end(),
                                 [handler](const TimerEntry& t) { return t.handler == handler; });
    if (it == timers.end())
        return kResultFalse;
    timers.erase(it);
    return kResultTrue;
}

bool RunLoop::hasEvent(IEventHandler* handler) const
{
    return std::any_of(events.begin(), events.end(),
                       [handler](const EventEntry& e) { return e.handler == handler; });
}

RunLoop::TimerEntry* RunLoop::findTimer(ITimerHandler* handler)
{
    for (TimerEntry& t : timers)
        if (t.handler == handler)
            return &t;
    return nullptr;
}

void RunLoop::runUntil(Clock::time_point deadline)
{
    stopped = false;
    while (!stopped && Clock::now() < deadline)
    {
        Clock::time_point wake = deadline;
        for (const TimerEntry& t : timers)
            wake = std::min(wake, t.due);
        const auto wait =
            std::chrono::duration_cast<std::chrono::milliseconds>(wake - Clock::now()).count();

        // Copies: a callback may unregister itself or others, or register new ones.
        const std::vector<EventEntry> watched = events;
        std::vector<pollfd> fds;
        for (const EventEntry& e : watched)
            fds.push_back({e.fd, POLLIN, 0});
        poll(fds.data(), fds.size(), static_cast<int>(std::max<long long>(wait, 0)));
        for (std::size_t i = 0; i < fds.size() && !stopped; ++i)
            if ((fds[i].revents & (POLLIN | POLLHUP | POLLERR)) && hasEvent(watched[i].handler))
                watched[i].handler->onFDIsSet(watched[i].fd);

        const std::vector<TimerEntry> due = timers;
        const Clock::time_point now = Clock::now();
        for (const TimerEntry& t : due)
        {
            if (stopped || t.due > now)
                continue;
            TimerEntry* live = findTimer(t.handler);
            if (!live)
                continue;
            // A late tick is not caught up: the next one comes one interval from now.
            live->due += live->interval;
            if (live->due <= now)
                live->due = now + live->interval;
            IPtr<ITimerHandler> keep = t.handler;
            keep->onTimer();
        }
    }
}

} // namespace zthost
