// Text between the host's UTF-8 and the UTF-16 of Windows' wide functions. Windows
// builds only. Any thread.
#pragma once

#include <string>

namespace zthost {

// Throws Error when the text is not UTF-8.
std::wstring wideFromUtf8(const std::string& text);
// Unpaired surrogates become U+FFFD.
std::string utf8FromWide(const std::wstring& text);

} // namespace zthost
