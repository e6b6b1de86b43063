// A top-level Win32 window that holds a plug-in's view, with the IPlugFrame the view
// talks to, and a screenshot of what the window shows. Its client area is the view's
// size. Main thread only (the thread that made it).
#pragma once

#include "gui/messageloop_win32.h"

#include "base/source/fobject.h"
#include "pluginterfaces/gui/iplugview.h"

#include <windows.h>

#include <string>

namespace zthost {

class HostWindow : public Steinberg::FObject, public Steinberg::IPlugFrame
{
public:
    // Shows a window whose client area is width x height, titled title (UTF-8); throws
    // Error when Windows refuses.
    HostWindow(MessageLoop& loop, int width, int height, const std::string& title);
    ~HostWindow() override;

    // The window, as the view's parent ("HWND").
    HWND handle() const { return window; }
    // Saves the client area's pixels (the embedded view drawn into them through WM_PRINT)
    // as a PNG; throws Error.
    void screenshot(const std::string& path);
    // The number of child windows the window has now (the embedded view's).
    int childWindowCount() const;
    // A left click at (x, y) of the client area, posted to the embedded view's window
    // as Windows would deliver it. False when there is no embedded window.
    bool click(int x, int y);
    // Whether the user closed the window (WM_CLOSE); the loop stops then.
    bool closeRequested() const { return closed; }

    // IPlugFrame: the window's client area follows the view's size.
    Steinberg::tresult PLUGIN_API resizeView(Steinberg::IPlugView* view,
                                             Steinberg::ViewRect* newSize) SMTG_OVERRIDE;

    OBJ_METHODS(HostWindow, FObject)
    DEFINE_INTERFACES
    DEF_INTERFACE(Steinberg::IPlugFrame)
    END_DEFINE_INTERFACES(FObject)
    REFCOUNT_METHODS(FObject)

private:
    MessageLoop& loop;
    HWND window = nullptr;
    int width;
    int height;
    bool closed = false;
    HWND lastFocus = nullptr; // inside the view, when the window was last deactivated

    HWND embedded() const;
    void fitClientArea();
    static LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM w, LPARAM l);
};

} // namespace zthost
