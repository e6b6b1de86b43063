// zthost preset build, show and list, and render --preset, run as a user runs them on
// the built bundle: sources become presets that read back as the same text, and every
// fault in a source is reported with its file and line.
#include "ZthostRun.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using zt::test::Outcome;
using zt::test::slurp;
using zt::test::ZthostTest;

const std::string kHeader = "name = \"Test Tone\"\n"
                            "category = \"Bass\"\n"
                            "description = \"A sine an octave down\"\n"
                            "\n"
                            "[settings]\n";

class PresetVerb : public ZthostTest
{
protected:
    PresetVerb() : ZthostTest("zthost-preset") {}

    // Writes a source into the test's directory and returns its path in single quotes, ready for a
    // shell command. The temporary stream closes at the end of its statement, so the file is
    // complete before zthost opens it.
    std::string source(const std::string& name, const std::string& text) const
    {
        const fs::path path = dir / name;
        std::ofstream(path) << text;
        return "'" + path.string() + "'";
    }

    // Takes paths that are already quoted, several of them separated by blanks, and puts them into
    // the command unchanged.
    Outcome build(const std::string& sources) const
    {
        return zthost("preset build " + sources + " -o '" + (dir / "out").string() + "' --bundle " +
                      ZT_BUNDLE_DIR);
    }

    // The last two parts are the category and the name from kHeader. A test that builds from
    // another header will not find its preset here.
    std::string builtPreset() const
    {
        return "'" + (dir / "out/Ventrik/ZT Analog Synthesizer/Bass/Test Tone.vstpreset").string() +
               "'";
    }
};

// Round trip through the binary preset: the text printed by show must equal the source byte for
// byte.
TEST_F(PresetVerb, BuildsAPresetThatShowsAsItsOwnSource)
{
    // Because the comparison is exact, these lines have to stand in the order show prints them and
    // use the texts the parameters are displayed with. Settings the source leaves out must not
    // appear in the output either.
    const std::string settings = "\"Master Volume\" = \"80.0\"\n"
                                 "\"A: Pan\" = \"L30\"\n"
                                 "\"A: Pitch\" = \"-12\"\n"
                                 "\"A: AM LFO Type\" = \"Triangle\"\n"
                                 "\"A: FM relative\" = \"On\"\n"
                                 "\"A: Envelope\" = \"On\"\n"
                                 "\"A: Attack\" = \"120\"\n";
    const Outcome run = build(source("tone.toml", kHeader + settings));
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("Built 1 preset into"), std::string::npos) << run.out;

    const Outcome shown =
        zthost("preset show " + builtPreset() + " --bundle " + std::string(ZT_BUNDLE_DIR));
    ASSERT_EQ(shown.status, 0) << shown.err;
    EXPECT_EQ(shown.out, kHeader + settings);
}

// The source has an empty [settings] table, which is valid and still gives a preset.
TEST_F(PresetVerb, ListsPresetsByCategoryWithTheirDescriptions)
{
    ASSERT_EQ(build(source("tone.toml", kHeader)).status, 0);
    const Outcome run = zthost("preset list '" + (dir / "out").string() + "'");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find(": 1 preset\n"), std::string::npos) << run.out;
    for (const char* text : {"ZT Analog Synthesizer", "Bass", "Test Tone", "A sine an octave down"})
        EXPECT_NE(run.out.find(text), std::string::npos) << text << " in " << run.out;
}

// No MIDI file is named, so the phrase follows from the preset's category: Bass selects the one
// reported as bass.
TEST_F(PresetVerb, RendersAPresetWithThePhraseOfItsCategory)
{
    ASSERT_EQ(build(source("tone.toml", kHeader)).status, 0);
    const Outcome run =
        zthost("render " + std::string(ZT_BUNDLE_DIR) + " --preset " + builtPreset() +
               " --tail 0.1 -o '" + (dir / "tone.wav").string() + "'");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("the demo phrase (bass)"), std::string::npos) << run.out;
}

// A build with a faulty source must exit with 1, name the file and line on the error stream, and
// end with a count of the failed sources.
TEST_F(PresetVerb, ReportsEveryFaultWithItsFileAndLine)
{
    struct Case
    {
        const char* what;
        std::string text;
        // Starts with the line number. The two cases that give nothing but the number, broken TOML
        // and the repeated title, pin down the place and leave the wording open.
        std::string message; // after "<file>:"
    };
    const Case cases[] = {
        {"unknown title", kHeader + "\"A: Atack\" = \"120\"\n",
         "6: no parameter is titled 'A: Atack'"},
        {"output parameters take no settings", kHeader + "\"Active Voices\" = \"4\"\n",
         "6: no parameter is titled 'Active Voices'"},
        {"unreadable number", kHeader + "\"A: Attack\" = \"slow\"\n",
         "6: 'slow' is no value of 'A: Attack'"},
        {"unknown list entry", kHeader + "\n\"A: AM LFO Type\" = \"Sawtooth\"\n",
         "7: 'Sawtooth' is no value of 'A: AM LFO Type' (one of: Sine, Ascending, Descending, "
         "Triangle, Square)"},
        {"a text the editor would show otherwise", kHeader + "\"A: Attack\" = \"120.4\"\n",
         "6: 'A: Attack' = '120.4' is shown as '120': write that"},
        {"a number instead of a text", kHeader + "\"A: Attack\" = 120\n",
         "6: 'A: Attack' must be a text in double quotes"},
        {"a typo in a key",
         "name = \"T\"\ncategory = \"Bass\"\ndescription = \"d\"\ncolour = \"x\"\n",
         "4: unknown key 'colour'"},
        {"no description", "name = \"T\"\ncategory = \"Bass\"\n", "1: 'description' is missing"},
        {"broken TOML", kHeader + "\"A: Attack\" = \"120\n", "6: "},
        {"a title given twice", kHeader + "\"A: Attack\" = \"1\"\n\"A: Attack\" = \"2\"\n", "7: "},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Kept without quotes because the message shows the bare path; the quotes are added just
        // for the shell command.
        const std::string path = (dir / "bad.toml").string();
        // Called for the file it writes, which replaces the one of the case before; the quoted
        // path it returns is not needed.
        source("bad.toml", c.text);
        const Outcome run = build("'" + path + "'");
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.err.find(path + ":" + c.message), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("1 of 1 preset sources failed"), std::string::npos) << run.err;
    }
}

// The file names differ, but category and name are the same, so both sources would be written to
// one preset file. The build has to refuse this instead of letting the later one overwrite the
// earlier.
TEST_F(PresetVerb, RefusesTwoSourcesForOnePreset)
{
    const Outcome run = build(source("one.toml", kHeader) + " " + source("two.toml", kHeader));
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("'Bass/Test Tone' is also the preset of"), std::string::npos) << run.err;
}

} // namespace
