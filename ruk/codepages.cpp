#include "ruk/codepages.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <cwchar>
#include <iconv.h>
#endif

namespace ruk {

namespace {

// 0x80 to 0x9F are where Windows-1252 differs from Latin-1; 0xA0 to 0xFF equal their
// code points.
constexpr std::uint16_t kLowHalf[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, // 0x80
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F, // 0x88
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 0x90
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178, // 0x98
};

constexpr std::array<Windows1252Entry, 128> buildWindows1252()
{
    std::array<Windows1252Entry, 128> table{};
    for (int i = 0; i < 128; ++i)
    {
        table[static_cast<std::size_t>(i)].byte = static_cast<std::uint8_t>(0x80 + i);
        table[static_cast<std::size_t>(i)].codePoint =
            i < 32 ? kLowHalf[i] : static_cast<std::uint16_t>(0x80 + i);
    }
    return table;
}

// Code points of the OEM bytes 0x80 to 0xFF, taken once from the platform: on Windows
// the system's OEM code page, elsewhere CP437 through the C library's converter; 0 where
// a byte has none (or the converter is missing).
struct OemTable
{
    std::array<char32_t, 128> codePoints{};

#if defined(_WIN32)
    OemTable()
    {
        for (std::size_t i = 0; i < codePoints.size(); ++i)
        {
            const char byte = static_cast<char>(0x80 + i);
            wchar_t wide = 0;
            if (MultiByteToWideChar(CP_OEMCP, MB_ERR_INVALID_CHARS, &byte, 1, &wide, 1) == 1)
                codePoints[i] = static_cast<char32_t>(wide);
        }
    }
#else
    OemTable()
    {
        iconv_t converter = iconv_open("WCHAR_T", "CP437");
        if (converter == reinterpret_cast<iconv_t>(-1))
            return;
        for (std::size_t i = 0; i < codePoints.size(); ++i)
        {
            char byte = static_cast<char>(0x80 + i);
            wchar_t wide = 0;
            char* in = &byte;
            char* out = reinterpret_cast<char*>(&wide);
            std::size_t inLeft = 1;
            std::size_t outLeft = sizeof wide;
            if (iconv(converter, &in, &inLeft, &out, &outLeft) != static_cast<std::size_t>(-1))
                codePoints[i] = static_cast<char32_t>(wide);
            iconv(converter, nullptr, nullptr, nullptr, nullptr);
        }
        iconv_close(converter);
    }
#endif
};

const OemTable& oemTable()
{
    static const OemTable table; // built on first use; thread-safe initialization
    return table;
}

} // namespace

const std::array<Windows1252Entry, 128> kWindows1252 = buildWindows1252();

bool unicodeToAnsi(std::uint32_t codePoint, unsigned char& byte)
{
    if (codePoint < 0x80)
    {
        byte = static_cast<unsigned char>(codePoint);
        return true;
    }
    for (const Windows1252Entry& entry : kWindows1252)
        if (entry.codePoint == codePoint)
        {
            byte = entry.byte;
            return true;
        }
    return false;
}

unsigned char oemToAnsi(unsigned char byte)
{
    if (byte < 0x80)
        return byte;
    const char32_t codePoint = oemTable().codePoints[byte - 0x80u];
    unsigned char ansi = '?';
    if (codePoint == 0 || !unicodeToAnsi(codePoint, ansi))
        return '?';
    return ansi;
}

unsigned char ansiToOem(unsigned char byte)
{
    if (byte < 0x80)
        return byte;
    const char32_t codePoint = ansiToUnicode(byte);
    const auto& codePoints = oemTable().codePoints;
    for (std::size_t i = 0; i < codePoints.size(); ++i)
        if (codePoints[i] == codePoint)
            return static_cast<unsigned char>(0x80 + i);
    return '?';
}

} // namespace ruk
