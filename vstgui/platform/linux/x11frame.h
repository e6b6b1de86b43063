// A frame's window on X11: a child of the host's window with XEmbed information (or,
// handed the root window, a top-level window of its own), its own xcb connection
// watched by the host's run loop, and one ~16 ms timer that runs idle work and copies
// the redrawn parts of a back buffer to the window. X errors arrive on that connection
// only, so no process-wide error handler is involved: a host's toolkit keeps its own.
#pragma once

#include "vstgui/lib/cframe.h"
#include "vstgui/platform/linux/x11runloop.h"

#include <memory>

namespace VSTGUI {
namespace X11 {

class Frame : public IPlatformFrame
{
public:
    // The window for frame inside parent (an X window id). Null, with the reason on
    // stderr, without a run loop in config, without a display, or for a parent the
    // display does not know. A parent that is its screen's root window (see
    // defaultRootWindow) gives a top-level window instead: titled, of a fixed size,
    // and closable by the user (see isGone). User-interface thread only.
    static std::unique_ptr<IPlatformFrame> create(CFrame* frame, void* parent,
                                                  IPlatformFrameConfig* config);

    // The root window of $DISPLAY's default screen, for callers that have no window to
    // embed in and want a top-level one; 0 without a display. Any thread.
    static unsigned long defaultRootWindow();

    // The window's X id, for hosts and tests that look at it.
    virtual unsigned long getWindowId() const = 0;

    // True once the window was destroyed behind our back (the host destroyed its own
    // window, ours with it, or the X server went away) or the user asked to close the
    // top-level window. Told by the run loop's next event or timer; drawing stops then,
    // and close() stays safe. User-interface thread only.
    virtual bool isGone() const = 0;
};

} // namespace X11
} // namespace VSTGUI
