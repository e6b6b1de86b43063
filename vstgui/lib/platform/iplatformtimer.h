// A repeating timer on the user-interface thread: the host's run loop on Linux, a
// window timer on Windows. The platform frame keeps one to redraw and run idle work.
#pragma once

#include <cstdint>

namespace VSTGUI {

class IPlatformTimerCallback
{
public:
    virtual ~IPlatformTimerCallback() = default;
    virtual void fire() = 0;
};

class IPlatformTimer
{
public:
    virtual ~IPlatformTimer() = default;
    // Starts firing every interval milliseconds; false when the system refused.
    virtual bool start(std::uint32_t intervalMs) = 0;
    // Stops; safe to call when not running. Destruction stops it too.
    virtual void stop() = 0;
};

} // namespace VSTGUI
