// Tables for people: columns line up by characters (the degree sign is two bytes in
// UTF-8 but one column), numbers align right, lines carry no trailing blanks.
#include "core/text.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

using zthost::TextTable;

TEST(TextTable, AlignsColumnsByCharacters)
{
    TextTable table({{"id", TextTable::Align::Right}, {"units"}, {"title"}});
    table.addRow({"7", "\xC2\xB0", "A: Phase"});
    table.addRow({"100", "ms", "A: Delay"});
    table.addRow({"9"});
    std::ostringstream out;
    table.print(out, "> ");
    EXPECT_EQ(out.str(), ">  id  units  title\n"
                         "> ---  -----  --------\n"
                         ">   7  \xC2\xB0      A: Phase\n"
                         "> 100  ms     A: Delay\n"
                         ">   9\n");
}

TEST(Text, NamesResultCodesAndFormatsNumbers)
{
    EXPECT_EQ(zthost::resultName(Steinberg::kResultOk), "kResultOk");
    EXPECT_EQ(zthost::resultName(Steinberg::kNoInterface), "kNoInterface");
    EXPECT_EQ(zthost::resultName(12345), "result 12345");
    EXPECT_EQ(zthost::formatNumber(0.5), "0.5");
    EXPECT_EQ(zthost::formatNumber(-0.0), "0");
    EXPECT_EQ(zthost::formatNumber(10000), "10000");
}

} // namespace
