// A frame's window on Windows: a child of the host's window, drawn by Direct2D, that
// turns mouse and key messages into the frame's calls and redraws what changed on a
// ~16 ms window timer. WM_PRINT and WM_PRINTCLIENT draw the whole frame into the
// given device context, so PrintWindow gets a picture.
#pragma once

#include "vstgui/lib/cframe.h"

#include <windows.h>

#include <memory>

namespace VSTGUI {
namespace Win32 {

class Frame : public IPlatformFrame
{
public:
    // The window for frame inside parent (an HWND). Null, with the reason on stderr,
    // when parent is no window or Direct2D is missing. User-interface thread only.
    static std::unique_ptr<IPlatformFrame> create(CFrame* frame, HWND parent);

    // The window, for hosts and tests that look at it; null once it was destroyed
    // (with the host's window). User-interface thread only.
    virtual HWND getWindow() const = 0;
};

} // namespace Win32
} // namespace VSTGUI
