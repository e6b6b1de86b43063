/*
 * Moves text between UTF-8 strings and the clipboard's UTF-16 memory blocks; both functions keep
 * the clipboard open just for the transfer itself.
 */
#include "vstgui/platform/win32/win32clipboard.h"

#include "vstgui/platform/win32/winstring.h"

#include <cstring>
#include <cwchar>

namespace VSTGUI {
namespace Win32 {

bool setClipboardText(HWND owner, const std::string& utf8)
{
    const std::wstring text = toWide(utf8);
    // The terminator counts too: "abc" needs (3 + 1) * 2 = 8 bytes.
    const size_t bytes = (text.size() + 1) * sizeof(wchar_t);
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes);
    if (!memory)
        return false;
    if (void* p = GlobalLock(memory))
    {
        std::memcpy(p, text.c_str(), bytes);
        GlobalUnlock(memory);
    }
    if (!OpenClipboard(owner))
    {
        // Until SetClipboardData succeeds the block still belongs to this function, so this exit
        // has to free it.
        GlobalFree(memory);
        return false;
    }
    EmptyClipboard();
    // On success the clipboard owns the memory.
    const bool set = SetClipboardData(CF_UNICODETEXT, memory) != nullptr;
    CloseClipboard();
    if (!set)
        GlobalFree(memory);
    return set;
}

bool getClipboardText(HWND owner, std::string& utf8)
{
    // The format is tested first, so the clipboard isn't opened when it holds no text. utf8 stays
    // untouched whenever false is returned.
    if (!IsClipboardFormatAvailable(CF_UNICODETEXT) || !OpenClipboard(owner))
        return false;
    bool got = false;
    if (HANDLE memory = GetClipboardData(CF_UNICODETEXT))
        if (const auto* text = static_cast<const wchar_t*>(GlobalLock(memory)))
        {
            // The text ends at its terminator or at the end of the memory block.
            const size_t capacity = GlobalSize(memory) / sizeof(wchar_t);
            utf8 = toUtf8(text, wcsnlen(text, capacity));
            GlobalUnlock(memory);
            got = true;
        }
    CloseClipboard();
    return got;
}

} // namespace Win32
} // namespace VSTGUI
