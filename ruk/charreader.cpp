#include "ruk/charreader.h"

#include "ruk/codepages.h"
#include "ruk/sortorder.h"

#include <cstdint>

namespace ruk {

namespace {

// The longest sequence the original UTF-8 definition allows.
constexpr int kMaxSequence = 6;

int leadingOnes(unsigned char byte)
{
    int ones = 0;
    for (unsigned mask = 0x80; mask != 0 && (byte & mask) != 0; mask >>= 1)
        ++ones;
    return ones;
}

} // namespace

char CharReader::unconvertible()
{
    unconvertible_ = true;
    return '?';
}

char CharReader::read()
{
    const auto first = stream_.get();
    if (first == std::istream::traits_type::eof())
        return 0;
    const auto byte = static_cast<unsigned char>(first);
    if (byte == '\n')
    {
        ++line_;
        column_ = 0;
    }
    else
        ++column_;
    if (byte < 0x80 || encoding_.isEmpty() || compareNoCase(encoding_.text(), "UTF-8") != 0)
        return static_cast<char>(byte);

    const int length = leadingOnes(byte);
    if (length < 2 || length > kMaxSequence)
        return unconvertible(); // a stray continuation byte or no UTF-8 lead at all
    std::uint32_t codePoint = byte & (0x7Fu >> length);
    for (int i = 1; i < length; ++i)
    {
        const auto next = stream_.get();
        if (next == std::istream::traits_type::eof())
            break;
        if ((next & 0xC0) != 0x80)
        {
            stream_.putback(static_cast<char>(next)); // it starts the next character
            break;
        }
        codePoint = (codePoint << 6) | (static_cast<std::uint32_t>(next) & 0x3Fu);
    }
    unsigned char ansi = 0;
    if (codePoint == 0 || !unicodeToAnsi(codePoint, ansi))
        return unconvertible(); // an overlong zero would read as the end
    return static_cast<char>(ansi);
}

} // namespace ruk
