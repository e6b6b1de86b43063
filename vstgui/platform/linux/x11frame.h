// A frame's window on X11: a child of the host's window with XEmbed information, its
// own xcb connection watched by the host's run loop, and one ~16 ms timer that runs
// idle work and copies the redrawn parts of a back buffer to the window. X errors
// arrive on that connection only, so no process-wide error handler is involved: a
// host's toolkit keeps its own.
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
    // display does not know.
    static std::unique_ptr<IPlatformFrame> create(CFrame* frame, void* parent,
                                                  IPlatformFrameConfig* config);

    // The window's X id, for hosts and tests that look at it.
    virtual unsigned long getWindowId() const = 0;
};

} // namespace X11
} // namespace VSTGUI
