// The instrument's editor open in a window of our own, as a DAW opens it: the view
// created by the controller, its frame (with the run loop) set, embedded into the
// window; closed in the reverse order. Main thread.
#pragma once

#include "gui/hostwindow.h"
#include "gui/runloop.h"
#include "session/instrument.h"

#include "pluginterfaces/gui/iplugview.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"

namespace zthost {

class OpenEditor
{
public:
    // Gives the controller the component handler, then creates and embeds the view.
    // Throws Error (no display, no editor, a refused attach), leaving nothing behind.
    OpenEditor(Instrument& instrument, RunLoop& loop, Steinberg::Vst::IComponentHandler* handler);
    ~OpenEditor();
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
};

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

} // namespace zthost
