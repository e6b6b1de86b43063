#include "vstgui/platform/win32/win32timer.h"

#include <map>
#include <utility>

namespace VSTGUI {
namespace Win32 {

namespace {

// Running timers by window and id. KillTimer leaves WM_TIMER messages already queued
// in place, so a late one must find out that its timer is gone.
std::map<std::pair<HWND, UINT_PTR>, Win32Timer*>& running()
{
    static std::map<std::pair<HWND, UINT_PTR>, Win32Timer*> timers;
    return timers;
}

// Window timer ids of our own; thread timers get theirs from the system.
UINT_PTR nextWindowTimerId()
{
    static UINT_PTR id = 0x5A54;
    return ++id;
}

} // namespace

Win32Timer::Win32Timer(IPlatformTimerCallback* c, HWND w) : callback(c), window(w) {}

Win32Timer::~Win32Timer()
{
    stop();
}

bool Win32Timer::start(std::uint32_t intervalMs)
{
    stop();
    if (window && !IsWindow(window))
        return false;
    const UINT_PTR wanted = window ? nextWindowTimerId() : 0;
    const UINT_PTR made = SetTimer(window, wanted, intervalMs, &Win32Timer::onTimer);
    if (made == 0)
        return false;
    id = window ? wanted : made;
    running()[{window, id}] = this;
    return true;
}

void Win32Timer::stop()
{
    if (id == 0)
        return;
    // The window may be gone already (destroyed with the host's), and its timers with it.
    if (!window || IsWindow(window))
        KillTimer(window, id);
    running().erase({window, id});
    id = 0;
}

void CALLBACK Win32Timer::onTimer(HWND w, UINT, UINT_PTR timerId, DWORD)
{
    const auto it = running().find({w, timerId});
    if (it != running().end())
        it->second->callback->fire();
}

} // namespace Win32
} // namespace VSTGUI
