// What the editor's input tests do on the Windows side of wine that X input cannot:
//
//   gui_helper clipboard TEXT   puts TEXT on the Windows clipboard (as another program
//                               would before the user pastes it)
//   gui_helper close TITLE      asks the top-level window titled TITLE to close
//                               (WM_CLOSE, as its close button does)
//
// Exit status 0 when done, 1 when Windows refused, 2 for a bad command line.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <cwchar>

namespace {

int putOnClipboard(const wchar_t* text)
{
    const std::size_t bytes = (std::wcslen(text) + 1) * sizeof(wchar_t);
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes);
    if (!memory)
        return 1;
    std::memcpy(GlobalLock(memory), text, bytes);
    GlobalUnlock(memory);
    // Another program may hold the clipboard for a moment.
    for (int attempt = 0; attempt < 50; ++attempt)
    {
        if (OpenClipboard(nullptr))
        {
            EmptyClipboard();
            const bool placed = SetClipboardData(CF_UNICODETEXT, memory) != nullptr;
            CloseClipboard();
            if (!placed)
                GlobalFree(memory);
            return placed ? 0 : 1;
        }
        Sleep(20);
    }
    GlobalFree(memory);
    return 1;
}

int closeWindow(const wchar_t* title)
{
    const HWND window = FindWindowW(nullptr, title);
    if (!window)
    {
        std::fwprintf(stderr, L"no window titled '%ls'\n", title);
        return 1;
    }
    return PostMessageW(window, WM_CLOSE, 0, 0) ? 0 : 1;
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc == 3 && std::wcscmp(argv[1], L"clipboard") == 0)
        return putOnClipboard(argv[2]);
    if (argc == 3 && std::wcscmp(argv[1], L"close") == 0)
        return closeWindow(argv[2]);
    std::fwprintf(stderr, L"usage: gui_helper clipboard TEXT | close TITLE\n");
    return 2;
}
