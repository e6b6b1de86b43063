// The host's side of Linux::IRunLoop: file descriptors watched with poll and timers,
// dispatched on the calling (main) thread. Handlers may (un)register handlers from
// inside a callback: dispatch walks a copy of the lists and skips handlers that left.
#pragma once

#include "base/source/fobject.h"
#include "pluginterfaces/gui/iplugview.h"

#include <chrono>
#include <functional>
#include <vector>

namespace zthost {

class RunLoop : public Steinberg::FObject, public Steinberg::Linux::IRunLoop
{
public:
    using Clock = std::chrono::steady_clock;

    // A second handler for an fd that is already watched, a null handler and a timer
    // of 0 ms are refused, as the SDK's own host does.
    Steinberg::tresult PLUGIN_API registerEventHandler(Steinberg::Linux::IEventHandler* handler,
                                                       Steinberg::Linux::FileDescriptor fd)
        SMTG_OVERRIDE;
    Steinberg::tresult PLUGIN_API unregisterEventHandler(Steinberg::Linux::IEventHandler* handler)
        SMTG_OVERRIDE;
    Steinberg::tresult PLUGIN_API registerTimer(Steinberg::Linux::ITimerHandler* handler,
                                                Steinberg::Linux::TimerInterval ms) SMTG_OVERRIDE;
    Steinberg::tresult PLUGIN_API unregisterTimer(Steinberg::Linux::ITimerHandler* handler)
        SMTG_OVERRIDE;

    // Dispatches until the deadline passes or stop() is called.
    void runUntil(Clock::time_point deadline);
    void stop() { stopped = true; }
    bool isStopped() const { return stopped; }

    std::size_t eventHandlerCount() const { return events.size(); }
    std::size_t timerCount() const { return timers.size(); }

    OBJ_METHODS(RunLoop, FObject)
    DEFINE_INTERFACES
    DEF_INTERFACE(Steinberg::Linux::IRunLoop)
    END_DEFINE_INTERFACES(FObject)
    REFCOUNT_METHODS(FObject)

private:
    struct EventEntry
    {
        Steinberg::IPtr<Steinberg::Linux::IEventHandler> handler;
        int fd;
    };
    struct TimerEntry
    {
        Steinberg::IPtr<Steinberg::Linux::ITimerHandler> handler;
        std::chrono::milliseconds interval;
        Clock::time_point due;
    };
    std::vector<EventEntry> events;
    std::vector<TimerEntry> timers;
    bool stopped = false;

    bool hasEvent(Steinberg::Linux::IEventHandler* handler) const;
    TimerEntry* findTimer(Steinberg::Linux::ITimerHandler* handler);
};

} // namespace zthost
