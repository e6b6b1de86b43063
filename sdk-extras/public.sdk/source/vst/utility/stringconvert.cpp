#include "stringconvert.h"

#include <codecvt>
#include <locale>

namespace VST3 {
namespace StringConvert {

namespace {

using Converter = std::wstring_convert<std::codecvt_utf8_utf16<char16_t>, char16_t>;

Converter makeConverter()
{
    return Converter("\xEF\xBF\xBD", u"\xFFFD");
}

} // namespace

std::u16string convert(const std::string& utf8Str)
{
    return makeConverter().from_bytes(utf8Str);
}

std::string convert(const std::u16string& str)
{
    return makeConverter().to_bytes(str);
}

bool convert(const std::string& utf8Str, Steinberg::Vst::TChar* str, std::uint32_t maxCharacters)
{
    if (maxCharacters == 0 || !str)
        return false;
    const std::u16string wide = convert(utf8Str);
    std::size_t n = std::min<std::size_t>(wide.size(), maxCharacters - 1);
    // A high surrogate whose partner was cut off would be broken text.
    if (n > 0 && n < wide.size() && wide[n - 1] >= 0xD800 && wide[n - 1] < 0xDC00)
        --n;
    for (std::size_t i = 0; i < n; ++i)
        str[i] = static_cast<Steinberg::Vst::TChar>(wide[i]);
    str[n] = 0;
    return true;
}

std::string convert(const Steinberg::Vst::TChar* str, std::uint32_t max)
{
    if (!str)
        return {};
    std::size_t n = 0;
    while (n < max && str[n])
        ++n;
    const auto* begin = reinterpret_cast<const char16_t*>(str);
    return convert(std::u16string(begin, begin + n));
}

} // namespace StringConvert
} // namespace VST3
