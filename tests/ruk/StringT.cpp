#include "ruk/charstring.h"
#include "ruk/codepages.h"
#include "ruk/sortorder.h"

#include <gtest/gtest.h>

#include <cstdint>
#if defined(_WIN32)
#include <windows.h>
#else
#include <iconv.h>
#endif
#include <string>

using ruk::CharSet;
using ruk::STRING;

namespace {

constexpr std::size_t kHuge = static_cast<std::size_t>(-1);

STRING bytes(const std::string& text, CharSet set)
{
    return STRING(text.data(), text.size(), set);
}

std::string textOf(const STRING& s)
{
    return std::string(s.text(), s.length());
}

} // namespace

TEST(StringT, ConstructionFromTextCopiesItAndTagsItsSet)
{
    struct Case
    {
        const char* text;
        std::size_t length;
        CharSet set;
    };
    const Case cases[] = {
        {nullptr, 0, CharSet::Undetermined},
        {"", 0, CharSet::Ascii},
        {"abc", 3, CharSet::Ascii},
        {"caf\xE9", 4, CharSet::Ansi},
    };
    for (const Case& c : cases)
    {
        const STRING s(c.text);
        EXPECT_EQ(s.length(), c.length) << (c.text ? c.text : "null");
        EXPECT_EQ(s.getCharSet(), c.set) << (c.text ? c.text : "null");
        EXPECT_STREQ(s.text(), c.text ? c.text : "");
    }
    EXPECT_STREQ(STRING().text(), "");
    EXPECT_EQ(STRING().getCharSet(), CharSet::Undetermined);
}

TEST(StringT, CopiesShareOneBufferUntilOneOfThemChanges)
{
    STRING original("shared");
    STRING copy = original;
    EXPECT_EQ(copy.text(), original.text());

    STRING assigned;
    assigned = original;
    EXPECT_EQ(assigned.text(), original.text());

    copy.appendChar('!');
    EXPECT_NE(copy.text(), original.text());
    EXPECT_STREQ(copy.text(), "shared!");
    EXPECT_STREQ(original.text(), "shared");
    EXPECT_STREQ(assigned.text(), "shared");

    assigned.makeUnique();
    EXPECT_NE(assigned.text(), original.text());
    EXPECT_STREQ(assigned.text(), "shared");
    EXPECT_EQ(assigned.getCharSet(), CharSet::Ascii);

    const char* before = original.text();
    original.makeUnique(); // the only holder now: nothing to do
    EXPECT_EQ(original.text(), before);
}

TEST(StringT, AssigningTextItAlreadyHoldsOrPartOfItIsSafe)
{
    STRING s("abcdef");
    const char* held = s.text();
    s = s.text();
    EXPECT_EQ(s.text(), held);
    EXPECT_STREQ(s.text(), "abcdef");

    s = s.text() + 2;
    EXPECT_STREQ(s.text(), "cdef");
    s = static_cast<const char*>(nullptr);
    EXPECT_TRUE(s.isEmpty());
}

TEST(StringT, BuffersGrowInStepsOf32AndKeepAnExactReservation)
{
    struct Case
    {
        std::size_t appended;
        std::size_t capacity;
    };
    const Case cases[] = {{1, 32}, {31, 32}, {32, 32}, {33, 64}, {64, 64}, {65, 96}, {1000, 1024}};
    for (const Case& c : cases)
    {
        STRING s;
        s.appendChar('x', c.appended);
        EXPECT_EQ(s.length(), c.appended);
        EXPECT_EQ(s.capacity(), c.capacity) << c.appended;
    }

    STRING s("0123456789");
    s.reserveExactly(100);
    EXPECT_EQ(s.capacity(), 100u);
    s.appendChar('x', 50);
    EXPECT_EQ(s.capacity(), 100u); // 64 would be below the reserved minimum
    s.appendChar('x', 45);
    EXPECT_EQ(s.capacity(), 128u);

    STRING cut("0123456789");
    cut.reserveExactly(4);
    EXPECT_STREQ(cut.text(), "0123");
    EXPECT_EQ(cut.capacity(), 4u);
}

TEST(StringT, AppendCharFollowsTheCharacterSet)
{
    const STRING utf8 = ruk::fromUtf16(u"\u4E2D");
    ASSERT_EQ(utf8.getCharSet(), CharSet::Utf8);
    struct Case
    {
        STRING start;
        char c;
        std::size_t n;
        std::string text;
        CharSet set;
    };
    const Case cases[] = {
        {STRING(), 'a', 3, "aaa", CharSet::Ascii},
        {STRING(), '\xE9', 1, "\xE9", CharSet::Ansi},
        {STRING("ab"), '\xE9', 2, "ab\xE9\xE9", CharSet::Ansi},
        {STRING("\xE9"), 'z', 1, "\xE9z", CharSet::Ansi},
        {utf8, '\x80', 2, "\xE4\xB8\xAD\xE2\x82\xAC\xE2\x82\xAC", CharSet::Utf8},
        {utf8, 'z', 1, "\xE4\xB8\xADz", CharSet::Utf8},
        {STRING("ab"), '\0', 5, "ab", CharSet::Ascii},
        {STRING("ab"), 'c', 0, "ab", CharSet::Ascii},
        {STRING(), 'c', 0, "", CharSet::Undetermined},
    };
    for (const Case& c : cases)
    {
        STRING s = c.start;
        s.appendChar(c.c, c.n);
        EXPECT_EQ(textOf(s), c.text);
        EXPECT_EQ(s.getCharSet(), c.set) << c.text;
    }
    EXPECT_EQ(textOf(utf8), "\xE4\xB8\xAD"); // the shared original is untouched
}

TEST(StringT, ABufferThatCannotBeHadLeavesTheStringEmpty)
{
    STRING tooLong("abc");
    tooLong.appendChar('x', kHuge); // the length does not fit
    EXPECT_TRUE(tooLong.isEmpty());
    EXPECT_STREQ(tooLong.text(), "");
    EXPECT_EQ(tooLong.getCharSet(), CharSet::Undetermined);

    STRING refused("abc");
    refused.reserveExactly(kHuge / 4); // fits, but no allocator grants it
    EXPECT_TRUE(refused.isEmpty());

    STRING shared("abc");
    STRING other = shared;
    other.appendChar('x', kHuge);
    EXPECT_TRUE(other.isEmpty());
    EXPECT_STREQ(shared.text(), "abc");

    tooLong.appendChar('y'); // an emptied string works like any empty one
    EXPECT_STREQ(tooLong.text(), "y");
}

TEST(StringT, AppendingJoinsCharacterSets)
{
    const STRING utf8 = ruk::fromUtf16(u"\u4E2D"); // bytes E4 B8 AD
    struct Case
    {
        STRING left;
        STRING right;
        std::string text;
        CharSet set;
    };
    const Case cases[] = {
        {STRING("ab"), STRING("cd"), "abcd", CharSet::Ascii},
        {STRING("ab"), STRING("\xE9"), "ab\xE9", CharSet::Ansi},
        {STRING("\xE9"), STRING("xy"), "\xE9xy", CharSet::Ansi},
        {STRING("ab"), utf8, "ab\xE4\xB8\xAD", CharSet::Utf8},
        {STRING("\xE9"), utf8, "\xC3\xA9\xE4\xB8\xAD", CharSet::Utf8},
        {utf8, STRING("\x80"), "\xE4\xB8\xAD\xE2\x82\xAC", CharSet::Utf8},
        {utf8, STRING("xy"), "\xE4\xB8\xADxy", CharSet::Utf8},
        {STRING("ab"), STRING(), "ab", CharSet::Ascii},
        {STRING(), STRING("ab"), "ab", CharSet::Ascii},
        {STRING(), ruk::fromUtf16(u"ab"), "ab", CharSet::Ascii}, // read from the bytes
        {STRING(), STRING("\xE9"), "\xE9", CharSet::Ansi},
        {STRING(), utf8, "\xE4\xB8\xAD", CharSet::Utf8},
        {STRING(), STRING(), "", CharSet::Undetermined},
    };
    for (const Case& c : cases)
    {
        const std::string left = textOf(c.left);
        const std::string right = textOf(c.right);
        const STRING joined = c.left + c.right;
        EXPECT_EQ(textOf(joined), c.text);
        EXPECT_EQ(joined.getCharSet(), c.set) << c.text;
        EXPECT_EQ(textOf(c.left), left); // operator+ leaves both operands alone
        EXPECT_EQ(textOf(c.right), right);
    }

    STRING twice("ab");
    twice += twice;
    EXPECT_STREQ(twice.text(), "abab");
    STRING longText;
    longText.appendChar('x', 40);
    longText += longText; // grows while appending itself
    EXPECT_EQ(longText.length(), 80u);
}

TEST(StringT, ConvertToMapsEveryByte)
{
    struct Case
    {
        STRING source;
        CharSet to;
        std::string text;
        CharSet set;
    };
    const Case cases[] = {
        {bytes("a\x80\xE9", CharSet::Ansi), CharSet::Utf8, "a\xE2\x82\xAC\xC3\xA9", CharSet::Utf8},
        {bytes("\x81\x9D", CharSet::Ansi), CharSet::Utf8, "\xC2\x81\xC2\x9D", CharSet::Utf8},
        {bytes("a\xE2\x82\xAC\xC3\xA9", CharSet::Utf8), CharSet::Ansi, "a\x80\xE9", CharSet::Ansi},
        {bytes("\xE4\xB8\xAD!", CharSet::Utf8), CharSet::Ansi, "?!", CharSet::Ansi},
        {bytes("\xE9", CharSet::Ansi), CharSet::Oem, "\x82", CharSet::Oem},  // é
        {bytes("\x80", CharSet::Ansi), CharSet::Oem, "?", CharSet::Oem},     // no euro
        {bytes("\x82", CharSet::Oem), CharSet::Ansi, "\xE9", CharSet::Ansi}, // é
        {bytes("\xDB", CharSet::Oem), CharSet::Ansi, "?", CharSet::Ansi},    // full block
        {bytes("\x82", CharSet::Oem), CharSet::Utf8, "\xC3\xA9", CharSet::Utf8},
        {bytes("\xC3\xA9", CharSet::Utf8), CharSet::Oem, "\x82", CharSet::Oem},
        {STRING("ab"), CharSet::Utf8, "ab", CharSet::Ascii}, // any other pair: unchanged
    };
    for (const Case& c : cases)
    {
        const STRING converted = c.source.convertTo(c.to);
        EXPECT_EQ(textOf(converted), c.text);
        EXPECT_EQ(converted.getCharSet(), c.set) << c.text;
    }

    const STRING ansi = bytes("\xE9", CharSet::Ansi);
    EXPECT_EQ(ansi.convertTo(CharSet::Ansi).text(), ansi.text()); // shared, not copied
    const STRING ascii("ab");
    EXPECT_EQ(ascii.convertTo(CharSet::Utf8).text(), ascii.text());
    EXPECT_TRUE(STRING().convertTo(CharSet::Utf8).isEmpty());
}

TEST(StringT, FromUtf16UsesWindows1252WhenItCanElseUtf8)
{
    struct Case
    {
        const char16_t* text;
        std::string bytes;
        CharSet set;
    };
    const Case cases[] = {
        {u"R50", "R50", CharSet::Ansi},
        {u"\u20AC", "\x80", CharSet::Ansi},
        {u"x\u00E9\u0081", "x\xE9\x81", CharSet::Ansi},
        {u"\u0080", "\xC2\x80", CharSet::Utf8}, // U+0080 is not in Windows-1252
        {u"a\u4E2D\u00E9", "a\xE4\xB8\xAD\xC3\xA9", CharSet::Utf8},
        {u"\U0001F600", "\xED\xA0\xBD\xED\xB8\x80", CharSet::Utf8}, // each surrogate alone
        {u"", "", CharSet::Undetermined},
        {nullptr, "", CharSet::Undetermined},
    };
    for (const Case& c : cases)
    {
        const STRING s = ruk::fromUtf16(c.text);
        EXPECT_EQ(textOf(s), c.bytes);
        EXPECT_EQ(s.getCharSet(), c.set) << c.bytes;
    }
}

// The code point the platform's own Windows-1252 converter gives a byte, or false.
bool platformWindows1252(int byte, std::uint32_t& codePoint)
{
    const char in = static_cast<char>(byte);
    wchar_t wide = 0;
#if defined(_WIN32)
    if (MultiByteToWideChar(1252, MB_ERR_INVALID_CHARS, &in, 1, &wide, 1) != 1)
        return false;
#else
    iconv_t converter = iconv_open("WCHAR_T", "CP1252");
    if (converter == reinterpret_cast<iconv_t>(-1))
        return false;
    char copy = in;
    char* inPointer = &copy;
    char* outPointer = reinterpret_cast<char*>(&wide);
    std::size_t inLeft = 1;
    std::size_t outLeft = sizeof wide;
    const bool converted =
        iconv(converter, &inPointer, &inLeft, &outPointer, &outLeft) != static_cast<std::size_t>(-1);
    iconv_close(converter);
    if (!converted)
        return false;
#endif
    codePoint = static_cast<std::uint32_t>(wide);
    return true;
}

TEST(StringT, Windows1252TableMatchesThePlatformsAndKeepsUndefinedBytes)
{
    for (int byte = 0x80; byte <= 0xFF; ++byte)
    {
        const auto& entry = ruk::kWindows1252[static_cast<std::size_t>(byte - 0x80)];
        EXPECT_EQ(entry.byte, byte);
        const bool undefined =
            byte == 0x81 || byte == 0x8D || byte == 0x8F || byte == 0x90 || byte == 0x9D;
        if (undefined)
        {
            EXPECT_EQ(entry.codePoint, byte);
            continue;
        }
        std::uint32_t codePoint = 0;
        ASSERT_TRUE(platformWindows1252(byte, codePoint)) << byte;
        EXPECT_EQ(entry.codePoint, codePoint) << byte;
        unsigned char back = 0;
        EXPECT_TRUE(ruk::unicodeToAnsi(entry.codePoint, back));
        EXPECT_EQ(back, byte);
    }
}

TEST(StringT, CompareIsCaseSensitiveAndZeroOnlyForEqualTexts)
{
    struct Case
    {
        const char* a;
        const char* b;
        int sign;
    };
    const Case cases[] = {
        {"C", "C", 0},    {"C", "c", -1}, {"c", "C", 1}, {"", "", 0},      {"a", "ab", -1},
        {"ab", "a", 1},   {"a", "B", -1}, {"B", "a", 1}, {"Z", "[", -1},   {"9", "A", -1},
        {nullptr, "", 0}, {"C", "", 1},   {"", "C", -1}, {"L5", "L6", -1},
    };
    for (const Case& c : cases)
    {
        const int result = ruk::compare(c.a, c.b);
        EXPECT_EQ((result > 0) - (result < 0), c.sign)
            << (c.a ? c.a : "null") << " vs " << (c.b ? c.b : "null");
    }
    for (int a = 1; a < 256; ++a)
        for (int b = 1; b < 256; ++b)
        {
            const char left[] = {static_cast<char>(a), 0};
            const char right[] = {static_cast<char>(b), 0};
            ASSERT_EQ(ruk::compare(left, right) == 0, a == b) << a << " " << b;
            ASSERT_EQ(ruk::compare(left, right) > 0, ruk::compare(right, left) < 0);
        }
    EXPECT_EQ(ruk::compareNoCase("utf-8", "UTF-8"), 0);
    EXPECT_NE(ruk::compareNoCase("utf-7", "UTF-8"), 0);
}

TEST(StringT, LibraryConstantsAreAsciiTexts)
{
    EXPECT_STREQ(ruk::kNullText.text(), "(null)");
    EXPECT_STREQ(ruk::kEmptyText.text(), "(empty)");
    EXPECT_EQ(ruk::kNullText.getCharSet(), CharSet::Ascii);
    EXPECT_EQ(ruk::kEmptyText.getCharSet(), CharSet::Ascii);
}
