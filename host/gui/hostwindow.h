// A top-level X window that holds a plug-in's view, with the IPlugFrame the view talks
// to (it also hands out the run loop) and a screenshot of what the window shows.
#pragma once

#include "gui/runloop.h"

#include "base/source/fobject.h"
#include "pluginterfaces/gui/iplugview.h"

#include <string>

struct _XDisplay;

namespace zthost {

class HostWindow : public Steinberg::FObject, public Steinberg::IPlugFrame
{
public:
    // Opens the display (DISPLAY) and a window of the given size titled title; throws
    // Error when there is no display.
    HostWindow(RunLoop& loop, int width, int height, const std::string& title);
    ~HostWindow() override;

    // The X window id, as the view's parent.
    unsigned long windowId() const { return window; }
    // Saves the window's pixels (the embedded view included) as a PNG; throws Error.
    void screenshot(const std::string& path);
    // The number of child windows the window has now (the embedded view's).
    int childWindowCount();
    // A left click at (x, y) of the window, sent to the embedded view's window as the
    // server would deliver it. False when there is no embedded window.
    bool click(int x, int y);
    // Called when the user closes the window; the run loop stops.
    bool closeRequested() const { return closed; }

    // IPlugFrame: the window follows the view's size.
    Steinberg::tresult PLUGIN_API resizeView(Steinberg::IPlugView* view,
                                             Steinberg::ViewRect* newSize) SMTG_OVERRIDE;
    // Handles what arrives on the window's own connection (the close button).
    void processEvents();

    OBJ_METHODS(HostWindow, FObject)
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid,
                                                 void** obj) SMTG_OVERRIDE;
    REFCOUNT_METHODS(FObject)

private:
    class Connection;
    RunLoop& runLoop;
    // Watches the window's connection; a separate object, so that the run loop's
    // reference to it does not keep the window alive.
    Steinberg::IPtr<Steinberg::Linux::IEventHandler> connection;
    ::_XDisplay* display = nullptr;
    unsigned long window = 0;
    unsigned long deleteAtom = 0;
    int width;
    int height;
    bool closed = false;
};

} // namespace zthost
