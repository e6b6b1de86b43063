// The Windows side of the host's event loop: the thread's messages dispatched as a DAW's
// main loop does (TranslateMessage, so that views get WM_CHAR), and timers of the host's
// own on a message-only window. Main thread only: Windows ties windows and timers to the
// thread that made them.
#pragma once

#include "base/source/fobject.h"

#include <windows.h>

#include <chrono>
#include <functional>
#include <map>

namespace zthost {

class MessageLoop : public Steinberg::FObject
{
public:
    using Clock = std::chrono::steady_clock;
    using TimerId = UINT_PTR;

    // Throws Error when the timer window cannot be made.
    MessageLoop();
    ~MessageLoop() override;

    // Calls onTick about every intervalMs (Windows rounds up to its timer period, about
    // 15 ms). A timer may add or remove timers, itself included, from its callback.
    TimerId addTimer(unsigned intervalMs, std::function<void()> onTick);
    void removeTimer(TimerId id);
    std::size_t timerCount() const { return timers.size(); }

    // Dispatches the thread's messages until the deadline passes or stop() is called.
    void runUntil(Clock::time_point deadline);
    void stop() { stopped = true; }
    bool isStopped() const { return stopped; }

    OBJ_METHODS(MessageLoop, FObject)

private:
    HWND timerWindow = nullptr;
    std::map<TimerId, std::function<void()>> timers;
    TimerId nextId = 1;
    bool stopped = false;

    static LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM w, LPARAM l);
};

} // namespace zthost
