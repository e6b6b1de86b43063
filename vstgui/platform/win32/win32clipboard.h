// Text on the system clipboard (CF_UNICODETEXT), converted from and to UTF-8; line
// ends stay as they are. User-interface thread only.
#pragma once

#include <windows.h>

#include <string>

namespace VSTGUI {
namespace Win32 {

// owner becomes the clipboard's owner; false when the clipboard is busy or refuses.
bool setClipboardText(HWND owner, const std::string& utf8);
// False when the clipboard is busy or holds no text.
bool getClipboardText(HWND owner, std::string& utf8);

} // namespace Win32
} // namespace VSTGUI
