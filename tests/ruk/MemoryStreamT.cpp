#include "ruk/charstring.h"
#include "ruk/memorystream.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

using ruk::STRING;
using StreamBuf = ruk::BasicMemoryStreamBuf<STRING, char>;
using IStream = ruk::BasicIMemoryStream<STRING, char>;

namespace {

// How the buffer hands out a text: the sizes of its successive get areas.
std::vector<std::streamsize> chunksOf(STRING text)
{
    StreamBuf buffer(text);
    std::vector<std::streamsize> chunks;
    std::string read;
    while (buffer.sgetc() != std::char_traits<char>::eof())
    {
        const std::streamsize available = buffer.in_avail();
        chunks.push_back(available);
        for (std::streamsize i = 0; i < available; ++i)
            read.push_back(static_cast<char>(buffer.sbumpc()));
    }
    EXPECT_EQ(read, text.text());
    return chunks;
}

} // namespace

TEST(MemoryStreamT, ReadsInChunksOfAtMostEight)
{
    struct Case
    {
        const char* text;
        std::vector<std::streamsize> chunks;
    };
    const Case cases[] = {
        {"", {}},
        {"a", {1}},
        {"12345678", {8}},
        {"abcdefghijklmnopqrst", {8, 8, 4}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(chunksOf(STRING(c.text)), c.chunks) << c.text;
}

TEST(MemoryStreamT, AnEmptyStringIsAtTheEndAtOnce)
{
    STRING empty;
    IStream stream(empty);
    EXPECT_TRUE(stream.good());
    EXPECT_EQ(stream.get(), std::char_traits<char>::eof());
    EXPECT_TRUE(stream.eof());
}

TEST(MemoryStreamT, StreamReadsTheWholeTextAndSeeks)
{
    STRING text("abcdefghijklmnopqrst");
    IStream stream(text);
    std::string all;
    std::getline(stream, all);
    EXPECT_EQ(all, "abcdefghijklmnopqrst");

    stream.clear();
    stream.seekg(10);
    EXPECT_EQ(stream.get(), 'k');
    EXPECT_EQ(stream.tellg(), 11);
    stream.seekg(-3, std::ios_base::end);
    EXPECT_EQ(stream.get(), 'r');
    stream.seekg(-2, std::ios_base::cur);
    EXPECT_EQ(stream.get(), 'q');
    stream.seekg(-1, std::ios_base::beg);
    EXPECT_TRUE(stream.fail());
}

TEST(MemoryStreamT, PutBackStepsBackWithinTheChunk)
{
    STRING text("abcdefghij");
    IStream stream(text);
    EXPECT_EQ(stream.get(), 'a');
    EXPECT_EQ(stream.get(), 'b');
    stream.putback('x');
    EXPECT_EQ(stream.get(), 'x');
    EXPECT_EQ(stream.get(), 'c');
    EXPECT_STREQ(text.text(), "abcdefghij"); // the string itself is not changed

    StreamBuf buffer(text);
    EXPECT_EQ(buffer.sputbackc('z'), std::char_traits<char>::eof()); // nothing read yet
}

TEST(MemoryStreamT, WrittenCharactersAreAppendedToTheString)
{
    STRING text("start:");
    {
        StreamBuf buffer(text);
        std::ostream out(&buffer);
        out << "0123456789abcdefghij";
        out.flush();
        EXPECT_STREQ(text.text(), "start:0123456789abcdefghij");
        out << "tail";
    } // the rest is appended when the buffer goes
    EXPECT_STREQ(text.text(), "start:0123456789abcdefghijtail");
}
