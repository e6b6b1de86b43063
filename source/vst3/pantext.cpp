#include "pantext.h"

#include "ruk/numbertext.h"
#include "ruk/sortorder.h"

namespace zt {

ruk::STRING panText(double plain)
{
    if (plain < 0)
        return ruk::STRING("L") + ruk::formatNumber(-plain);
    if (plain > 0)
        return ruk::STRING("R") + ruk::formatNumber(plain);
    return ruk::STRING("C");
}

namespace {

// The bytes of the typed text's first character: one, or a whole UTF-8 sequence when
// the text holds characters beyond Windows-1252.
std::size_t firstCharacterBytes(const ruk::STRING& text)
{
    std::size_t bytes = 1;
    if (text.getCharSet() == ruk::CharSet::Utf8)
        while ((static_cast<unsigned char>(text.text()[bytes]) & 0xC0) == 0x80)
            ++bytes;
    return bytes;
}

} // namespace

double panPlainValue(const Steinberg::char16* text)
{
    // The SDK's UTF-16 unit is char16_t or, on Windows, wchar_t: the same 16-bit units.
    const ruk::STRING typed = ruk::fromUtf16(reinterpret_cast<const char16_t*>(text));
    if (typed.isEmpty())
        return 0;
    if (ruk::compare(typed.text(), "C") == 0)
        return 0;
    const char* number = typed.text() + firstCharacterBytes(typed);
    // The display writes one-digit distances with a blank ("L 5"); reading past it makes
    // every displayed text read back to its value.
    while (*number == ' ')
        ++number;
    const double magnitude = ruk::parseInteger(number);
    return typed.text()[0] == 'L' ? -magnitude : magnitude;
}

} // namespace zt
