// Character tables behind the string's character sets: Windows-1252 (Ansi), the OEM
// code page, and the UTF-8 encoding of single UTF-16 code units.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace ruk {

struct Windows1252Entry
{
    std::uint16_t codePoint;
    std::uint8_t byte;
};

// One entry per byte 0x80 to 0xFF, in byte order. The five bytes the code page leaves
// undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the code points of equal value, so
// that every byte survives a round trip through Unicode.
extern const std::array<Windows1252Entry, 128> kWindows1252;

// The code point of a Windows-1252 byte.
inline char16_t ansiToUnicode(unsigned char byte)
{
    return byte < 0x80 ? char16_t(byte) : char16_t(kWindows1252[byte - 0x80].codePoint);
}

// The Windows-1252 byte of a code point; false when the code page lacks it.
bool unicodeToAnsi(std::uint32_t codePoint, unsigned char& byte);

// The OEM code page is the system's on Windows and CP437 elsewhere (Linux has no OEM
// code page of its own); characters the other side lacks become "?". Any thread.
unsigned char oemToAnsi(unsigned char byte);
unsigned char ansiToOem(unsigned char byte);

constexpr std::size_t kMaxUtf8UnitBytes = 3;

// UTF-8 of one code unit on its own (a surrogate gives its own three bytes); returns
// the number of bytes written.
inline std::size_t encodeUtf8(char16_t unit, char out[kMaxUtf8UnitBytes])
{
    if (unit < 0x80)
    {
        out[0] = static_cast<char>(unit);
        return 1;
    }
    if (unit < 0x800)
    {
        out[0] = static_cast<char>(0xC0 | (unit >> 6));
        out[1] = static_cast<char>(0x80 | (unit & 0x3F));
        return 2;
    }
    out[0] = static_cast<char>(0xE0 | (unit >> 12));
    out[1] = static_cast<char>(0x80 | ((unit >> 6) & 0x3F));
    out[2] = static_cast<char>(0x80 | (unit & 0x3F));
    return 3;
}

inline std::size_t utf8Size(char16_t unit)
{
    return unit < 0x80 ? 1 : unit < 0x800 ? 2 : 3;
}

} // namespace ruk
