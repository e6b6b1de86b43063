// UTF-8 inside the library, UTF-16 at the Windows API: conversions both ways. Invalid
// sequences become U+FFFD rather than failing, so a bad name still gives a message.
#pragma once

#include <windows.h>

#include <cstdio>
#include <string>

namespace VSTGUI {
namespace Win32 {

inline std::wstring toWide(const std::string& utf8)
{
    if (utf8.empty())
        return {};
    const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()),
                                           nullptr, 0);
    std::wstring wide(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(),
                        length);
    return wide;
}

inline std::string toUtf8(const wchar_t* wide, size_t length)
{
    if (length == 0)
        return {};
    const int size = WideCharToMultiByte(CP_UTF8, 0, wide, static_cast<int>(length), nullptr, 0,
                                         nullptr, nullptr);
    std::string utf8(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide, static_cast<int>(length), utf8.data(), size, nullptr,
                        nullptr);
    return utf8;
}

inline std::string toUtf8(const std::wstring& wide)
{
    return toUtf8(wide.data(), wide.size());
}

// "0x8007000E" for messages.
inline std::string hresultText(HRESULT hr)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%08lX", static_cast<unsigned long>(hr));
    return text;
}

} // namespace Win32
} // namespace VSTGUI
