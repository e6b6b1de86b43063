// A timer on the host's run loop (Linux::IRunLoop, through the frame's adapter).
#pragma once

#include "vstgui/lib/platform/iplatformtimer.h"
#include "vstgui/platform/linux/x11runloop.h"

namespace VSTGUI {
namespace X11 {

class RunLoopTimer : public IPlatformTimer, private ITimerHandler
{
public:
    RunLoopTimer(IRunLoop* loop, IPlatformTimerCallback* callback)
        : runLoop(loop), callback(callback)
    {
    }
    // The loop was given a bare pointer to this object, so the registration must end before the
    // object does.
    ~RunLoopTimer() override { stop(); }

    bool start(std::uint32_t intervalMs) override
    {
        // Drops an earlier registration, so a restart changes the interval instead of registering
        // twice.
        stop();
        running = runLoop && runLoop->registerTimer(intervalMs, this);
        return running;
    }
    void stop() override
    {
        // Set only after a successful registration, so it also guarantees that runLoop is not null
        // here.
        if (running)
            runLoop->unregisterTimer(this);
        running = false;
    }

private:
    IRunLoop* runLoop;
    IPlatformTimerCallback* callback;
    bool running = false;

    void onTimer() override { callback->fire(); }
};

} // namespace X11
} // namespace VSTGUI
