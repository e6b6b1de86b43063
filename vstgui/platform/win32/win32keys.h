// Win32 keyboard messages as the frame's key codes, the same codes the X11 window
// gives: named keys (Return, arrows, ...) as virtual keys from WM_KEYDOWN/WM_KEYUP,
// text from WM_CHAR, and Ctrl with a letter or digit (whose WM_CHAR is a control
// character) as that character with MODIFIER_COMMAND. Each key press thus arrives
// once. User-interface thread only.
#pragma once

#include "vstgui/lib/vstkeycode.h"

#include <windows.h>

#include <optional>

namespace VSTGUI {
namespace Win32 {

// The modifiers held now (Shift, Ctrl as MODIFIER_COMMAND, Alt), as the key code says.
unsigned char heldModifiers();

class KeyTranslator
{
public:
    // The key code of a WM_KEYDOWN, WM_KEYUP, WM_SYSKEYDOWN, WM_SYSKEYUP or WM_CHAR, with
    // the modifiers held; nothing for messages the other kind reports, and for the
    // first half of a surrogate pair.
    std::optional<VstKeyCode> translate(UINT message, WPARAM wParam, LPARAM lParam,
                                        unsigned char modifiers);

private:
    wchar_t highSurrogate = 0;
};

} // namespace Win32
} // namespace VSTGUI
