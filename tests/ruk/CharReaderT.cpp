#include "ruk/charreader.h"
#include "ruk/memorystream.h"

#include <gtest/gtest.h>

#include <string>

using ruk::STRING;

namespace {

struct Reading
{
    std::string text;
    bool unconvertible;
};

Reading readAll(const std::string& bytes, const char* encoding = "UTF-8")
{
    STRING source(bytes.c_str());
    ruk::BasicIMemoryStream<STRING, char> stream(source);
    ruk::CharReader reader(stream);
    reader.setEncoding(STRING(encoding));
    Reading reading;
    while (const char c = reader.read())
        reading.text.push_back(c);
    reading.unconvertible = reader.hadUnconvertible();
    return reading;
}

} // namespace

TEST(CharReaderT, DecodesUtf8ToWindows1252)
{
    struct Case
    {
        std::string bytes;
        const char* encoding;
        std::string text;
        bool unconvertible;
    };
    const Case cases[] = {
        {"plain", "UTF-8", "plain", false},
        {"caf\xC3\xA9", "UTF-8", "caf\xE9", false},
        {"\xE2\x82\xAC", "utf-8", "\x80", false},        // the name in any case
        {"\xC2\x81", "UTF-8", "\x81", false},            // an undefined byte's own point
        {"\xE4\xB8\xAD!", "UTF-8", "?!", true},          // not in Windows-1252
        {"\xF0\x9F\x98\x80", "UTF-8", "?", true},        // beyond 16 bits
        {"\x80x", "UTF-8", "?x", true},                  // stray continuation byte
        {"\xC3Z", "UTF-8", "\x03Z", false},              // cut short: Z is read again
        {"\xC0\x80", "UTF-8", "?", true},                // an overlong zero is no end
        {"caf\xC3\xA9", "latin1", "caf\xC3\xA9", false}, // other encodings pass bytes
        {"caf\xC3\xA9", "", "caf\xC3\xA9", false},
    };
    for (const Case& c : cases)
    {
        const Reading reading = readAll(c.bytes, c.encoding);
        EXPECT_EQ(reading.text, c.text) << c.bytes;
        EXPECT_EQ(reading.unconvertible, c.unconvertible) << c.bytes;
    }
}

TEST(CharReaderT, CountsLinesAndColumns)
{
    STRING source("ab\ncd\xC3\xA9");
    ruk::BasicIMemoryStream<STRING, char> stream(source);
    ruk::CharReader reader(stream);
    while (reader.read() != 0)
    {
    }
    EXPECT_EQ(reader.line(), 2u);
    EXPECT_EQ(reader.column(), 3u); // c, d and the two-byte character
}
