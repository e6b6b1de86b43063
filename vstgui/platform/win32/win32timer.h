// A repeating Win32 timer: on a window (the frame's) or, without one, on the thread.
// Its WM_TIMER messages reach the callback through the thread's message loop, so it
// fires on the user-interface thread. User-interface thread only.
#pragma once

#include "vstgui/lib/platform/iplatformtimer.h"

#include <windows.h>

namespace VSTGUI {
namespace Win32 {

class Win32Timer : public IPlatformTimer
{
public:
    // window may be null: a thread timer then.
    Win32Timer(IPlatformTimerCallback* callback, HWND window);
    ~Win32Timer() override;

    bool start(std::uint32_t intervalMs) override;
    void stop() override;

private:
    IPlatformTimerCallback* callback;
    HWND window;
    UINT_PTR id = 0;

    static void CALLBACK onTimer(HWND window, UINT message, UINT_PTR id, DWORD time);
};

} // namespace Win32
} // namespace VSTGUI
