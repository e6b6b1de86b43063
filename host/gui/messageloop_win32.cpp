/*
 * Runs the thread's message queue and delivers the host's timers through it. SetTimer posts to a
 * hidden window, whose procedure looks the id up in the timers map and runs the callback.
 * Callbacks therefore run only while messages are being dispatched, and the stopped flag they may
 * set through stop() ends runUntil().
 */
#include "gui/messageloop_win32.h"

#include "core/errors.h"

#include <algorithm>
#include <cmath>

namespace zthost {

namespace {

const wchar_t kTimerClass[] = L"zthost timers";

HINSTANCE thisModule()
{
    return GetModuleHandleW(nullptr);
}

} // namespace

MessageLoop::MessageLoop()
{
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = windowProc;
    windowClass.hInstance = thisModule();
    windowClass.lpszClassName = kTimerClass;
    // A second loop finds the class registered already, which is as good.
    if (!RegisterClassExW(&windowClass) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
        throw Error("cannot register the timer window's class");
    timerWindow = CreateWindowExW(0, kTimerClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                  thisModule(), nullptr);
    if (!timerWindow)
        throw Error("cannot make the timer window");
    // Messages sent while the window was being created found no loop pointer and went to
    // DefWindowProcW.
    SetWindowLongPtrW(timerWindow, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

MessageLoop::~MessageLoop()
{
    for (const auto& timer : timers)
        KillTimer(timerWindow, timer.first);
    // Cleared first, so that messages sent during DestroyWindow no longer reach this object.
    SetWindowLongPtrW(timerWindow, GWLP_USERDATA, 0);
    DestroyWindow(timerWindow);
}

MessageLoop::TimerId MessageLoop::addTimer(unsigned intervalMs, std::function<void()> onTick)
{
    // Ids count up and are not handed out again after removal, so a late WM_TIMER cannot hit a
    // newer timer.
    const TimerId id = nextId++;
    if (!SetTimer(timerWindow, id, std::max(intervalMs, 1u), nullptr))
        throw Error("cannot start a timer");
    timers.emplace(id, std::move(onTick));
    return id;
}

void MessageLoop::removeTimer(TimerId id)
{
    // A WM_TIMER already under way for this id finds no entry in the map and does nothing.
    if (timers.erase(id))
        KillTimer(timerWindow, id);
}

LRESULT CALLBACK MessageLoop::windowProc(HWND window, UINT message, WPARAM w, LPARAM l)
{
    auto* loop = reinterpret_cast<MessageLoop*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (message == WM_TIMER && loop)
    {
        const auto timer = loop->timers.find(w);
        // Ticks that arrive after stop() are dropped, not saved up.
        if (timer != loop->timers.end() && !loop->stopped)
        {
            // A copy: the callback may remove its own timer.
            const std::function<void()> tick = timer->second;
            tick();
        }
        return 0;
    }
    return DefWindowProcW(window, message, w, l);
}

void MessageLoop::runUntil(Clock::time_point deadline)
{
    // A stop() made before this call has no effect on it.
    stopped = false;
    while (!stopped)
    {
        const Clock::time_point now = Clock::now();
        if (now >= deadline)
            break;
        DWORD wait = INFINITE;
        // The largest time point means no deadline. Otherwise the wait is rounded up, so 0.3 ms
        // becomes 1 instead of a busy loop at 0, and capped at 1.0e9 ms to fit a DWORD.
        if (deadline != Clock::time_point::max())
            wait = static_cast<DWORD>(std::ceil(
                std::min(std::chrono::duration<double, std::milli>(deadline - now).count(),
                         1.0e9)));
        // MWMO_INPUTAVAILABLE also returns for messages that were seen earlier but are still
        // queued; without it, the wait could sleep on them.
        MsgWaitForMultipleObjectsEx(0, nullptr, wait, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
        MSG message;
        // The deadline is checked before each message, so a steady stream of them cannot hold the
        // loop past it.
        while (!stopped && Clock::now() < deadline &&
               PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
        {
            if (message.message == WM_QUIT)
            {
                // Whoever quit the thread's loop meant the outer one as well.
                PostQuitMessage(static_cast<int>(message.wParam));
                stopped = true;
                break;
            }
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
}

} // namespace zthost
