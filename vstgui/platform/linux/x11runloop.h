// The run loop the X11 layer lives on. It starts no threads of its own: the host's
// loop watches the display connection and runs the frame's timer, on the host's
// user-interface thread.
#pragma once

#include "vstgui/lib/cframe.h"

#include <cstdint>

namespace VSTGUI {
namespace X11 {

class IEventHandler
{
public:
    virtual ~IEventHandler() = default;
    // The watched file descriptor is readable.
    virtual void onEvent() = 0;
};

class ITimerHandler
{
public:
    virtual ~ITimerHandler() = default;
    virtual void onTimer() = 0;
};

class IRunLoop
{
public:
    virtual ~IRunLoop() = default;
    virtual bool registerEventHandler(int fd, IEventHandler* handler) = 0;
    virtual bool unregisterEventHandler(IEventHandler* handler) = 0;
    virtual bool registerTimer(std::uint64_t intervalMs, ITimerHandler* handler) = 0;
    virtual bool unregisterTimer(ITimerHandler* handler) = 0;
};

// What CFrame::open needs on Linux: the run loop to live on.
struct FrameConfig : IPlatformFrameConfig
{
    IRunLoop* runLoop = nullptr;
};

} // namespace X11
} // namespace VSTGUI
