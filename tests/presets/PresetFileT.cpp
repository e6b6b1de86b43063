// The meta info of .vstpreset files: what zthost writes reads back whatever the texts
// hold, what other hosts write is read for the attributes known here, and broken files
// are refused with a reason.
#include "session/presetfile.h"

#include "core/errors.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zthost {
namespace {

// Uses EXPECT rather than ASSERT, so one run reports all the differing texts of a preset and not
// just the first.
void expectSame(const PresetInfo& a, const PresetInfo& b)
{
    EXPECT_EQ(a.name, b.name);
    EXPECT_EQ(a.category, b.category);
    EXPECT_EQ(a.instrument, b.instrument);
    EXPECT_EQ(a.description, b.description);
    EXPECT_EQ(a.character, b.character);
    EXPECT_EQ(a.plugInName, b.plugInName);
    EXPECT_EQ(a.plugInCategory, b.plugInCategory);
}

// The writer has to escape what XML reserves and the reader has to undo exactly that. The cases
// cover quotes, angle brackets, ampersands, non-ASCII letters and a record with no text at all.
TEST(PresetFile, MetaInfoReadsBackWhateverItsTextsHold)
{
    const PresetInfo cases[] = {
        {"Glass Bells", "Bells & FM", "Chromatic Perc|Bell", "FM bell, long ring", "", "ZT",
         "Instrument|Synth"},
        {"\"Quoted\" <tag>", "A & B", "", "it's 100% <loud> & \"bright\"", "Drone", "", ""},
        {"Grüße", "Klänge", "", "Ä, é and ° survive", "", "", ""},
        {"", "", "", "", "", "", ""},
    };
    for (const PresetInfo& info : cases)
    {
        SCOPED_TRACE(info.name);
        expectSame(presetInfoFromXml(metaInfoXml(info)), info);
    }
}

// Unknown ids are skipped without an error, and an attribute that has no value reads as an empty
// text.
TEST(PresetFile, MetaInfoOfOtherHostsKeepsTheKnownAttributes)
{
    const std::string xml = R"(<?xml version="1.0" encoding="utf-8"?>
<MetaInfo>
  <Attr id="MediaType" value="VstPreset" type="string" flags="writeProtected"/>
  <Attr id="Name" value="Found" type="string"/>
  <Attr id="MusicalCategory" value="Pads" type="string"/>
  <Attr id="SomethingElse" value="ignored" type="int"/>
  <Attr id="MediaComment" type="string"/>
</MetaInfo>)";
    const PresetInfo info = presetInfoFromXml(xml);
    EXPECT_EQ(info.name, "Found");
    EXPECT_EQ(info.category, "Pads");
    EXPECT_EQ(info.description, "");
    // Empty input counts as no meta info and gives an empty record, whereas XML that breaks off
    // inside a tag throws.
    EXPECT_TRUE(presetInfoFromXml("").name.empty());
    EXPECT_THROW(presetInfoFromXml("<MetaInfo><Attr"), Error);
}

TEST(PresetFile, RefusesWhatIsNoPreset)
{
    // No bytes at all, the right opening with nothing behind it, and enough bytes for the 48-byte
    // header but without the 'VST3' it must begin with.
    const std::vector<std::vector<std::uint8_t>> broken = {
        {},
        {'V', 'S', 'T', '3'},
        std::vector<std::uint8_t>(64, 0),
    };
    for (const auto& bytes : broken)
        EXPECT_THROW(readPresetContent(bytes), Error) << bytes.size() << " bytes";
}

// The category stored in the meta info wins; when it is empty, the name of the folder that holds
// the file takes its place, so /p/Bass/X.vstpreset gives Bass.
TEST(PresetFile, CategoryFallsBackToTheFolder)
{
    EXPECT_EQ(presetCategory("/p/Bass/X.vstpreset", {}), "Bass");
    PresetInfo info;
    info.category = "Leads";
    EXPECT_EQ(presetCategory("/p/Bass/X.vstpreset", info), "Leads");
    // UTF-8 in, UTF-8 out, also where paths are UTF-16 underneath.
    EXPECT_EQ(presetCategory("/p/Kl\xC3\xA4nge \xCE\xA9/X.vstpreset", {}), "Kl\xC3\xA4nge \xCE\xA9");
}

} // namespace
} // namespace zthost
