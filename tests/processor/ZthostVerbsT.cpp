// zthost's render, state and moduleinfo verbs run as a user runs them, on the built
// bundle: the rendered sound's pitch and level, states and presets reaching the
// instrument, the module description, and one clear line for every bad input.
#include "StateImage.h"
#include "StereoWav.h"
#include "ZthostRun.h"

#include "core/parametervalues.h"
#include "vst3/pluginids.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace zt::test {
namespace {

namespace fs = std::filesystem;

// Each test writes its inputs into the fixture's `dir`, runs zthost command lines, and judges the
// exit status, the two output streams and the files left behind. Where sound matters, threeNotes
// supplies the tune and measure reduces a stretch of the rendered WAV to a level and a pitch.
// Levels are mostly compared as ratios, between stretches of one render or between renders. A
// render's status is asserted before its WAV is read.
class ZthostVerbs : public ZthostTest
{
protected:
    ZthostVerbs() : ZthostTest("zthost-verbs") {}

    fs::path file(const std::string& name) const { return dir / name; }

    // The stream is a temporary, so the file is flushed and closed when the statement ends, before
    // the next command opens it.
    void write(const fs::path& path, const std::vector<std::uint8_t>& bytes) const
    {
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
    }
};

// A format-0 file at 480 ticks per quarter and the default 120 bpm (a tick is 1/960 s):
// note 45 (440 Hz here) at velocity 64 for a second, at velocity 32 for a second, and
// after controller 7 (master volume) at 32, at velocity 64 for a second.
std::vector<std::uint8_t> threeNotes()
{
    // Waits are variable-length quantities, seven bits a byte with the top bit set on all but the
    // last: 0x87 0x40 is 7 * 128 + 64 = 960 ticks, one second, and 0x83 0x60 is 3 * 128 + 96 = 480
    // ticks, half a second.
    const std::vector<std::uint8_t> track = {0x00, 0x90, 45,   64,      // 0.0 s
                                             0x87, 0x40, 0x80, 45,  0,  // 1.0 s
                                             0x83, 0x60, 0x90, 45,  32, // 1.5 s
                                             0x87, 0x40, 0x80, 45,  0,  // 2.5 s
                                             0x83, 0x60, 0xB0, 7,   32, // 3.0 s
                                             0x00, 0x90, 45,   64,      // 3.0 s
                                             0x87, 0x40, 0x80, 45,  0,  // 4.0 s
                                             0x00, 0xFF, 0x2F, 0x00};
    // The header gives format 0, one track and division 0x01E0 = 480. Only the lowest of the four
    // big-endian length bytes is filled in, so the track must stay under 256 bytes; it has 37 now.
    std::vector<std::uint8_t> smf = {
        'M', 'T',  'h',  'd', 0,   0,   0,   6, 0, 0, 0,
        1,   0x01, 0xE0, 'M', 'T', 'r', 'k', 0, 0, 0, static_cast<std::uint8_t>(track.size())};
    for (std::uint8_t byte : track)
        smf.push_back(byte);
    return smf;
}

struct Window
{
    double rms;
    double frequency;
};

// RMS and the frequency counted from rising zero crossings between two times.
Window measure(const std::vector<double>& s, int rate, double from, double to)
{
    const auto a = static_cast<std::size_t>(from * rate);
    const auto b = static_cast<std::size_t>(to * rate);
    double sum = 0.0;
    std::size_t first = 0, last = 0;
    int crossings = 0;
    for (std::size_t i = a; i < b; ++i)
    {
        sum += s[i] * s[i];
        // A sample of exactly zero counts as risen, so a crossing that lands on it is counted
        // once, not twice. The test on i keeps the look back inside the stretch.
        if (i > a && s[i - 1] < 0.0 && s[i] >= 0.0)
        {
            if (crossings == 0)
                first = i;
            last = i;
            ++crossings;
        }
    }
    // n crossings enclose n - 1 whole periods, so the partial periods at both ends are left out.
    // At 48000 Hz, 11 crossings spread over 1091 samples give 10 * 48000 / 1091 = 440.0 Hz. The
    // frequency has a meaning only from two crossings up; the silence checks use just the RMS.
    const double periods = crossings - 1;
    return {std::sqrt(sum / double(b - a)), periods * rate / double(last - first)};
}

TEST_F(ZthostVerbs, RendersAMidiFileAtItsPitchAndLevels)
{
    write(file("notes.mid"), threeNotes());
    for (const char* precision : {"32", "64"})
    {
        SCOPED_TRACE(precision);
        const fs::path wavPath = file(std::string("notes") + precision + ".wav");
        const Outcome run = zthost(
            "render " + std::string(ZT_BUNDLE_DIR) + " " + file("notes.mid").string() + " -o " +
            wavPath.string() + " --rate 48000 --block 256 --tail 0.25 --precision " + precision);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, ""); // no progress bar when stderr is not a terminal
        EXPECT_NE(run.out.find("notes played 3"), std::string::npos) << run.out;
        EXPECT_NE(run.out.find("voice limit  "), std::string::npos) << run.out;
        EXPECT_NE(run.out.find("real time"), std::string::npos) << run.out;

        const StereoWav wav = readStereoWav(wavPath);
        ASSERT_EQ(wav.rate, 48000);
        // The file lasts 4 s and the tail adds 0.25 s: 204000 frames, give or take one block.
        EXPECT_NEAR(double(wav.left.size()), 4.25 * 48000, 256);
        // Each stretch keeps 0.2 s away from its note's start and end (the notes last from 0 to 1,
        // 1.5 to 2.5 and 3 to 4 s), so attack and release don't enter the level.
        const Window loud = measure(wav.left, wav.rate, 0.2, 0.8);
        const Window soft = measure(wav.left, wav.rate, 1.7, 2.3);
        const Window quieter = measure(wav.left, wav.rate, 3.2, 3.8);
        EXPECT_NEAR(loud.frequency, 440.0, 1.0);
        EXPECT_NEAR(soft.frequency, 440.0, 1.0);
        EXPECT_GT(loud.rms, 0.05);
        EXPECT_LT(loud.rms, 1.0);
        EXPECT_NEAR(soft.rms / loud.rms, 0.5, 0.01);           // velocity 32 against 64
        // Both notes have velocity 64, so the ratio, about 0.252, shows the controller alone.
        EXPECT_NEAR(quieter.rms / loud.rms, 32.0 / 127, 0.01); // master volume from CC 7
        const Window right = measure(wav.right, wav.rate, 0.2, 0.8);
        EXPECT_NEAR(right.rms, loud.rms, 1e-6); // centred
        // Silence between the notes and after the last.
        EXPECT_LT(measure(wav.left, wav.rate, 1.1, 1.4).rms, 1e-6);
        // The render ends at 4.25 s, so this stretch is still inside it; it starts 50 ms after the
        // note-off to let the release finish.
        EXPECT_LT(measure(wav.left, wav.rate, 4.05, 4.2).rms, 1e-6);

        // The summary's peak is the file's.
        double peak = 0.0;
        for (double v : wav.left)
            peak = std::max(peak, std::fabs(v));
        // The summary gives one decimal, so the peak found here is formatted the same way and
        // compared as text, column spacing included.
        char expected[32];
        std::snprintf(expected, sizeof expected, "peak         %.1f dBFS", 20 * std::log10(peak));
        EXPECT_NE(run.out.find(expected), std::string::npos) << run.out;
    }
}

TEST_F(ZthostVerbs, StatesAndPresetsReachTheInstrument)
{
    write(file("notes.mid"), threeNotes());
    SynthParameters quiet = makeDefaultSynthParameters();
    // The master volume is the one difference from the defaults, so the two renders that load it
    // should come out at half the plain level.
    quiet.masterVolume = 0.5;
    write(file("quiet.state"), imageOf(quiet).bytes);
    // State to preset, then preset back to state: comparing the last file with the first byte for
    // byte shows that nothing was lost on the way.
    ASSERT_EQ(zthost("state " + std::string(ZT_BUNDLE_DIR) + " --load " +
                     file("quiet.state").string() + " --save " + file("quiet.vstpreset").string())
                  .status,
              0);
    // The state comes back unchanged from a save.
    ASSERT_EQ(zthost("state " + std::string(ZT_BUNDLE_DIR) + " --load " +
                     file("quiet.vstpreset").string() + " --save " + file("again.state").string())
                  .status,
              0);
    EXPECT_EQ(slurp(file("again.state")), slurp(file("quiet.state")));
    const Outcome shown =
        zthost("state " + std::string(ZT_BUNDLE_DIR) + " --load " + file("quiet.state").string());
    EXPECT_NE(shown.out.find("Master Volume"), std::string::npos) << shown.out;

    // Ends in -o so that each run can append its own output path and then its options.
    const std::string common = std::string(ZT_BUNDLE_DIR) + " " + file("notes.mid").string() +
                               " --rate 22050 --tail 0 -o ";
    ASSERT_EQ(zthost("render " + common + file("plain.wav").string()).status, 0);
    ASSERT_EQ(zthost("render " + common + file("state.wav").string() + " --state " +
                     file("quiet.state").string())
                  .status,
              0);
    ASSERT_EQ(zthost("render " + common + file("preset.wav").string() + " --preset " +
                     file("quiet.vstpreset").string())
                  .status,
              0);
    const StereoWav plain = readStereoWav(file("plain.wav"));
    const StereoWav state = readStereoWav(file("state.wav"));
    const StereoWav preset = readStereoWav(file("preset.wav"));
    // The first note is measured because at 3 s the tune's controller 7 sets the master volume
    // itself, which would hide what the state or preset loaded.
    const double reference = measure(plain.left, plain.rate, 0.2, 0.8).rms;
    EXPECT_NEAR(measure(state.left, state.rate, 0.2, 0.8).rms / reference, 0.5, 0.01);
    EXPECT_NEAR(measure(preset.left, preset.rate, 0.2, 0.8).rms / reference, 0.5, 0.01);
}

TEST_F(ZthostVerbs, DemoPhraseWithoutAMidiFile)
{
    const Outcome run = zthost(std::string("render ") + ZT_BUNDLE_DIR + " -o " +
                               file("demo.wav").string() + " --tail 0.5");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("the demo phrase"), std::string::npos) << run.out;
    const StereoWav wav = readStereoWav(file("demo.wav"));
    double peak = 0.0;
    for (std::size_t i = 0; i < wav.left.size(); ++i)
    {
        // Finiteness is checked first because a NaN compares false with everything, so std::max
        // could pass over it and the peak would look normal.
        ASSERT_TRUE(std::isfinite(wav.left[i]) && std::isfinite(wav.right[i]));
        peak = std::max({peak, std::fabs(wav.left[i]), std::fabs(wav.right[i])});
    }
    EXPECT_GT(peak, 0.1);
    EXPECT_LE(peak, 1.0);
}

TEST_F(ZthostVerbs, ModuleInfoDescribesTheBundle)
{
    const Outcome run = zthost(std::string("moduleinfo ") + ZT_BUNDLE_DIR +
                               " --version " + kClassVersion + " --output " +
                               file("moduleinfo.json").string());
    ASSERT_EQ(run.status, 0) << run.err;
    const auto info = nlohmann::json::parse(slurp(file("moduleinfo.json")));
    EXPECT_EQ(info["Name"], "ztSynth");
    EXPECT_EQ(info["Version"], kClassVersion);
    EXPECT_EQ(info["Factory Info"]["Vendor"], kVendor);
    EXPECT_EQ(info["Factory Info"]["Flags"]["Unicode"], true);
    // Fatal, because the classes are indexed next: the processor is expected first, the controller
    // second.
    ASSERT_EQ(info["Classes"].size(), 2u);
    const auto& processor = info["Classes"][0];
    char cid[33] = {};
    kProcessorUID.toString(cid);
    EXPECT_EQ(processor["CID"], cid);
    EXPECT_EQ(processor["Category"], "Audio Module Class");
    EXPECT_EQ(processor["Name"], kPluginName);
    EXPECT_EQ(processor["Sub Categories"], nlohmann::json::array({"Instrument", "Synth"}));
    EXPECT_EQ(processor["Class Flags"], 1);
    EXPECT_EQ(processor["SDKVersion"], "VST 3.7.2");
    EXPECT_EQ(info["Classes"][1]["Category"], "Component Controller Class");
    // Hosts fill an empty class vendor from the factory and reject a file that differs.
    for (const auto& c : info["Classes"])
        EXPECT_EQ(c["Vendor"], kVendor);

    // The build wrote the same description into the bundle.
    EXPECT_EQ(slurp(fs::path(ZT_BUNDLE_DIR) / "Contents" / "Resources" / "moduleinfo.json"),
              slurp(file("moduleinfo.json")));
}

TEST_F(ZthostVerbs, BadInputGetsOneLineAndAFailingStatus)
{
    write(file("broken.mid"), {'M', 'T', 'h', 'd', 0, 0});
    // One empty track, as format 2 (independent patterns) and with a division of 0.
    const std::vector<std::uint8_t> emptyTrack = {'M', 'T', 'r', 'k', 0, 0, 0, 4, 0, 0xFF, 0x2F, 0};
    // Both headers are otherwise well-formed, so that each file is refused for the field under
    // test: format 2 with division 96 here, format 0 with division 0 below.
    std::vector<std::uint8_t> patterns = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 2, 0, 1, 0, 96};
    std::vector<std::uint8_t> noDivision = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 0};
    patterns.insert(patterns.end(), emptyTrack.begin(), emptyTrack.end());
    noDivision.insert(noDivision.end(), emptyTrack.begin(), emptyTrack.end());
    write(file("patterns.mid"), patterns);
    write(file("nodivision.mid"), noDivision);
    write(file("short.state"), std::vector<std::uint8_t>(100, 0));
    const std::string bundle = ZT_BUNDLE_DIR;
    const std::string out = " -o " + file("out.wav").string();
    struct Case
    {
        std::string arguments;
        // 2 for a missing or unacceptable option, 1 when the options are fine but a file or the
        // bundle can't be used.
        int status;
        std::string says;
    };
    const Case cases[] = {
        {"render " + bundle + " " + file("missing.mid").string() + out, 1, "missing.mid"},
        {"render " + bundle + " " + file("broken.mid").string() + out, 1, "broken.mid"},
        {"render " + bundle + " " + file("patterns.mid").string() + out, 1, "format 2"},
        {"render " + bundle + " " + file("nodivision.mid").string() + out, 1, "division"},
        {"render " + bundle + " -o " + file("no/such/dir/out.wav").string(), 1, "out.wav"},
        {"render " + bundle + out + " --rate 0", 2, "--rate"},
        {"render " + bundle + out + " --rate fast", 2, "--rate"},
        {"render " + bundle + out + " --block 0", 2, "--block"},
        {"render " + bundle + out + " --block 8193", 2, "--block"},
        {"render " + bundle + out + " --block 12.5", 2, "--block"},
        {"render " + bundle + out + " --precision 16", 2, "--precision"},
        {"render " + bundle + out + " --tail -1", 2, "--tail"},
        {"render " + bundle, 2, "-o"},
        {"render " + file("nothing.vst3").string() + out, 1, "nothing.vst3"},
        {"render " + bundle + out + " --state " + file("short.state").string(), 1, "setState"},
        {"render " + bundle + out + " --preset " + file("short.state").string(), 1, "preset"},
        {"state " + bundle, 2, "--load"},
        {"state " + bundle + " --load " + file("short.state").string(), 1, "setState"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.arguments);
        const Outcome run = zthost(c.arguments);
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(run.out, "");
        // Stops here on an empty message: size() - 1 would then wrap to npos, which is also what
        // find returns, and the next check would pass.
        ASSERT_FALSE(run.err.empty());
        EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err; // exactly one line
        EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
        // The directory is shared by all the cases, so a file left by one would fail this check in
        // those after it as well.
        EXPECT_FALSE(fs::exists(file("out.wav"))); // no half-written result
    }
}

} // namespace
} // namespace zt::test
