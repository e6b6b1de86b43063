// The window a frame is shown in, as each platform makes it: a child of the host's
// window that turns the platform's input into the frame's mouse and key calls, draws
// the frame's dirty rectangles on its timer, and reaches the system clipboard.
#pragma once

#include "vstgui/lib/crect.h"

#include <memory>
#include <string>

namespace VSTGUI {

class CFrame;

// What kind of window handle the host gives: an X window id, or a Win32 HWND.
enum class PlatformType
{
    kDefaultNative,
    kX11EmbedWindowID,
    kHWND,
};

class IPlatformFrame
{
public:
    virtual ~IPlatformFrame() = default;
    // Stops the timer, destroys the window and lets go of everything the frame made.
    // Safe after the host destroyed its own window (and ours with it).
    virtual void close() = 0;
    // Where the pointer is, in frame coordinates; false when it cannot be told.
    virtual bool getCurrentMousePosition(CPoint& where) const = 0;
    // The window becomes scale times the frame's size, and so do its pixels.
    virtual void setScaleFactor(double scale) = 0;
    // Offers UTF-8 text to other programs through the system clipboard; false when
    // the system refused.
    virtual bool setClipboardText(const std::string& utf8) = 0;
    // The clipboard's text as UTF-8; false when it holds none (or no text), or the
    // program that holds it does not answer in time.
    virtual bool getClipboardText(std::string& utf8) = 0;
};

// What a platform needs to open a frame in a host's window, beyond the window itself
// (on Linux the host's run loop).
struct IPlatformFrameConfig
{
    virtual ~IPlatformFrameConfig() = default;
};

} // namespace VSTGUI
