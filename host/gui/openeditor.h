// The instrument's editor open in a window of our own, as a DAW opens it: the view
// created by the controller, its frame set (on Linux with the run loop), embedded into
// the window; closed in the reverse order. Main thread.
#pragma once

#if defined(_WIN32)
#include "gui/hostwindow_win32.h"
#include "gui/messageloop_win32.h"
#else
#include "gui/hostwindow.h"
#include "gui/runloop.h"
#endif
#include "session/instrument.h"

#include "pluginterfaces/gui/iplugview.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"

namespace zthost {

// The loop that dispatches the window's events and runs the host's timers: on Linux the
// IRunLoop the view finds through its frame, on Windows the thread's message loop.
#if defined(_WIN32)
using EventLoop = MessageLoop;
#else
using EventLoop = RunLoop;
#endif

class OpenEditor
{
public:
    // Gives the controller the component handler, then creates the view, gives it the
    // content scale (1 to 3, before it opens, as most hosts do) and embeds it. Throws
    // Error (no display, no editor, no scaling, a refused attach), leaving nothing behind.
    OpenEditor(Instrument& instrument, EventLoop& loop, Steinberg::Vst::IComponentHandler* handler,
               double contentScale = 1.0);
    // Closes the view if close() has not.
    ~OpenEditor();

    // Removes the view and takes the handler back; the window stays until destruction,
    // so that what the view left in it can still be looked at.
    void close();
    OpenEditor(const OpenEditor&) = delete;
    OpenEditor& operator=(const OpenEditor&) = delete;

    HostWindow& window() const { return *hostWindow; }
    Steinberg::IPlugView& view() const { return *plugView; }
    Steinberg::ViewRect size() const { return viewSize; }

private:
    Steinberg::Vst::IEditController& controller;
    Steinberg::IPtr<Steinberg::IPlugView> plugView;
    Steinberg::IPtr<HostWindow> hostWindow;
    Steinberg::ViewRect viewSize;
    bool open = false;
};

#if !defined(_WIN32)
// A run-loop timer that calls a function. Main thread.
class CallbackTimer : public Steinberg::FObject, public Steinberg::Linux::ITimerHandler
{
public:
    explicit CallbackTimer(std::function<void()> onTick) : tick(std::move(onTick)) {}
    void PLUGIN_API onTimer() SMTG_OVERRIDE { tick(); }

    OBJ_METHODS(CallbackTimer, FObject)
    DEFINE_INTERFACES
    DEF_INTERFACE(Steinberg::Linux::ITimerHandler)
    END_DEFINE_INTERFACES(FObject)
    REFCOUNT_METHODS(FObject)

private:
    std::function<void()> tick;
};
#endif

} // namespace zthost
