#include "ruk/numbertext.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

TEST(NumberTextT, FormatNumberRoundsHalfAwayFromZeroAndPadsToTwo)
{
    struct Case
    {
        double value;
        const char* text;
    };
    const Case cases[] = {
        {0, " 0"},
        {0.49, " 0"},
        {0.5, " 1"},
        {5.2, " 5"},
        {5.5, " 6"},
        {37.4, "37"},
        {99.5, "100"},
        {100, "100"},
        {1234.5, "1235"},
        {-7, "-7"},
        {-2.5, "-3"},
        {-0.0, " 0"},
        {2147483648.0, "2147483648"},
        {1e15, "1000000000000000"},
        {std::numeric_limits<double>::quiet_NaN(), "nan"},
        {std::numeric_limits<double>::infinity(), "inf"},
        {-std::numeric_limits<double>::infinity(), "-inf"},
    };
    for (const Case& c : cases)
    {
        const ruk::STRING text = ruk::formatNumber(c.value);
        EXPECT_STREQ(text.text(), c.text) << c.value;
        EXPECT_EQ(text.getCharSet(), ruk::CharSet::Ascii) << c.value;
    }
}

TEST(NumberTextT, ParseIntegerReadsOneSignAndDigitsAndWrapsAt32Bits)
{
    struct Case
    {
        const char* text;
        std::int32_t value;
    };
    const Case cases[] = {
        {"123", 123},
        {"+42", 42},
        {"-12x", -12},
        {" 5", 0}, // nothing is skipped
        {"+", 0},
        {"-", 0},
        {"", 0},
        {nullptr, 0},
        {"--5", 0},
        {"+-5", 0},
        {"007", 7},
        {"5 6", 5},
        {"2147483647", 2147483647},
        {"2147483648", std::numeric_limits<std::int32_t>::min()},
        {"-2147483648", std::numeric_limits<std::int32_t>::min()},
        {"-2147483649", 2147483647},
        {"4294967296", 0},
        {"4294967396", 100},
        {"99999999999999999999", 1661992959},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ruk::parseInteger(c.text), c.value) << (c.text ? c.text : "null");
}
