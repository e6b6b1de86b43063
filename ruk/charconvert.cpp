// Conversions of a STRING between character sets, and strings from UTF-16 text.
#include "ruk/charstring.h"

#include "ruk/array.h"
#include "ruk/charreader.h"
#include "ruk/codepages.h"
#include "ruk/memorystream.h"

#include <cstring>

namespace ruk {

namespace {

using Bytes = Array<char>;

void append(Bytes& bytes, const char* data, std::size_t count)
{
    const std::size_t first = bytes.createElements(count);
    std::memcpy(bytes.data() + first, data, count);
}

STRING ansiToUtf8(const STRING& ansi)
{
    Bytes out;
    for (const char* p = ansi.text(); *p != 0; ++p)
    {
        char encoded[kMaxUtf8UnitBytes];
        append(out, encoded, encodeUtf8(ansiToUnicode(static_cast<unsigned char>(*p)), encoded));
    }
    return STRING(out.data(), out.count(), CharSet::Utf8);
}

STRING utf8ToAnsi(const STRING& utf8)
{
    STRING source = utf8; // the stream reads through a string it may hold
    BasicIMemoryStream<STRING, char> stream(source);
    CharReader reader(stream);
    Bytes out;
    while (const char c = reader.read())
        out.elementAt(out.count()) = c;
    return STRING(out.data(), out.count(), CharSet::Ansi);
}

template <typename ByteMap>
STRING mapBytes(const STRING& source, ByteMap map, CharSet set)
{
    Bytes out;
    for (const char* p = source.text(); *p != 0; ++p)
        out.elementAt(out.count()) = static_cast<char>(map(static_cast<unsigned char>(*p)));
    return STRING(out.data(), out.count(), set);
}

STRING oemToAnsiText(const STRING& oem)
{
    return mapBytes(oem, oemToAnsi, CharSet::Ansi);
}

STRING ansiToOemText(const STRING& ansi)
{
    return mapBytes(ansi, ansiToOem, CharSet::Oem);
}

} // namespace

STRING STRING::convertTo(CharSet set) const
{
    const CharSet from = getCharSet();
    if (isEmpty() || from == set)
        return *this;
    switch (from)
    {
    case CharSet::Ansi:
        if (set == CharSet::Utf8)
            return ansiToUtf8(*this);
        if (set == CharSet::Oem)
            return ansiToOemText(*this);
        break;
    case CharSet::Oem:
        if (set == CharSet::Utf8)
            return ansiToUtf8(oemToAnsiText(*this));
        if (set == CharSet::Ansi)
            return oemToAnsiText(*this);
        break;
    case CharSet::Utf8:
        if (set == CharSet::Ansi)
            return utf8ToAnsi(*this);
        if (set == CharSet::Oem)
            return ansiToOemText(utf8ToAnsi(*this));
        break;
    default: break;
    }
    return *this;
}

STRING fromUtf16(const char16_t* text)
{
    STRING result;
    if (!text)
        return result;
    std::size_t units = 0;
    std::size_t utf8Bytes = 0;
    bool ansi = true;
    for (const char16_t* p = text; *p != 0; ++p)
    {
        unsigned char byte = 0;
        if (!unicodeToAnsi(*p, byte))
            ansi = false;
        ++units;
        utf8Bytes += utf8Size(*p);
    }
    if (units == 0)
        return result;
    char* out = result.extendBy(ansi ? units : utf8Bytes);
    if (!out)
        return result;
    for (const char16_t* p = text; *p != 0; ++p)
    {
        if (ansi)
        {
            unsigned char byte = 0;
            unicodeToAnsi(*p, byte);
            *out++ = static_cast<char>(byte);
        }
        else
            out += encodeUtf8(*p, out);
    }
    result.setCharSet(ansi ? CharSet::Ansi : CharSet::Utf8);
    return result;
}

} // namespace ruk
