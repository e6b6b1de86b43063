// The verbs' command-line handling: flags, options and positionals in any order, and a
// usage error for whatever is missing or left over.
#include "core/arguments.h"
#include "core/errors.h"

#include <gtest/gtest.h>

namespace {

using zthost::Arguments;
using zthost::UsageError;

TEST(Arguments, TakesFlagsOptionsAndPositionalsInAnyOrder)
{
    Arguments arguments({"--rate=48000", "a.vst3", "--json", "--out", "x.wav", "b"});
    EXPECT_TRUE(arguments.flag("--json"));
    EXPECT_FALSE(arguments.flag("--json"));
    EXPECT_EQ(arguments.option("--rate"), "48000");
    EXPECT_EQ(arguments.option("--out"), "x.wav");
    EXPECT_EQ(arguments.option("--missing"), std::nullopt);
    EXPECT_EQ(arguments.positional("BUNDLE"), "a.vst3");
    EXPECT_EQ(arguments.optionalPositional(), "b");
    EXPECT_EQ(arguments.optionalPositional(), std::nullopt);
    EXPECT_NO_THROW(arguments.finish());
}

TEST(Arguments, ReportsWhatIsMissingOrLeftOver)
{
    struct Case
    {
        std::vector<std::string> words;
        std::string expected;
    };
    const Case cases[] = {
        {{}, "missing BUNDLE"},
        {{"a.vst3", "--bogus"}, "unknown option '--bogus'"},
        {{"a.vst3", "extra"}, "unexpected argument 'extra'"},
        {{"a.vst3", "--out"}, "--out needs a value"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.expected);
        Arguments arguments(c.words);
        try
        {
            (void)arguments.option("--out");
            (void)arguments.positional("BUNDLE");
            arguments.finish();
            ADD_FAILURE() << "accepted";
        }
        catch (const UsageError& e)
        {
            EXPECT_EQ(e.what(), c.expected);
        }
    }
}

} // namespace
