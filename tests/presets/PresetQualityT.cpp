// The quality gate every factory preset passes, played through the real bundle as a
// DAW plays it: the built .vstpreset reloads to exactly its stored state and reads back
// as its own source; its demo phrase at 48 kHz is heard (peak between -12 and -0.5 dBFS),
// carries no DC offset, and falls silent within its release after the last note-off
// unless its source says it is a drone.
#include "session/demophrases.h"
#include "session/instrument.h"
#include "session/presetbuilder.h"
#include "session/presetfile.h"
#include "session/presetsource.h"
#include "session/renderer.h"
#include "session/wavfile.h"
#include "session/files.h"

#include "core/bundle.h"

#include "StereoWav.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace zthost {
namespace {

namespace fs = std::filesystem;
using namespace Steinberg;
using namespace Steinberg::Vst;

constexpr double kRate = 48000.0;
constexpr int32 kBlock = 512;
constexpr double kMinPeakDb = -12.0;
constexpr double kMaxPeakDb = -0.5;
constexpr double kMaxDcDb = -60.0;
// A released envelope ends when its level falls below 2^-15 (single precision), that
// is after at most 15 half-lives of its release time from full level.
constexpr double kReleaseHalfLives = 15.0;
// Past that, one block for the host to notice and some plain silence to look at.
constexpr double kSilenceSeconds = 0.5;

std::vector<fs::path> presetSources()
{
    std::vector<fs::path> sources;
    for (const auto& entry : fs::recursive_directory_iterator(ZT_PRESET_SOURCE_DIR))
        if (entry.is_regular_file() && entry.path().extension() == ".toml")
            sources.push_back(entry.path());
    std::sort(sources.begin(), sources.end());
    return sources;
}

std::string testName(const testing::TestParamInfo<fs::path>& info)
{
    std::string name = info.param.stem().string();
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return name;
}

// One load for every preset, kept until the process ends, as a DAW keeps a plug-in: the
// libraries the bundle brings (its editor's font caches) then stay known to the leak
// checker, which zthost's suppressions tell to let them be.
const Bundle& loadedBundle()
{
    static const Bundle* bundle = new Bundle(ZT_BUNDLE_DIR);
    return *bundle;
}

double decibels(double value)
{
    return 20.0 * std::log10(std::max(value, 1e-30));
}

// The built preset: <build dir>/<vendor>/<plug-in>/<category>/<name>.vstpreset.
fs::path builtPreset(const PresetSource& source)
{
    const fs::path tail =
        fs::path(presetFileName(source.category)) / (presetFileName(source.name) + ".vstpreset");
    for (const auto& entry : fs::recursive_directory_iterator(ZT_PRESET_BUILD_DIR))
        if (entry.path().string().size() >= tail.string().size() &&
            entry.path().string().compare(entry.path().string().size() - tail.string().size(),
                                          std::string::npos, tail.string()) == 0)
            return entry.path();
    return {};
}

// A parameter's plain value (ms, on/off) by its title, as the controller reports it.
double plainValue(IEditController& controller, const std::string& title)
{
    for (int32 i = 0; i < controller.getParameterCount(); ++i)
    {
        ParameterInfo info{};
        controller.getParameterInfo(i, info);
        std::string name;
        for (char16 c : info.title)
        {
            if (c == 0)
                break;
            name += static_cast<char>(c);
        }
        if (name == title)
            return controller.normalizedParamToPlain(info.id,
                                                     controller.getParamNormalized(info.id));
    }
    ADD_FAILURE() << "no parameter titled " << title;
    return 0.0;
}

// The longest time any sounding layer may take to fall silent after its note-off.
double longestReleaseSeconds(IEditController& controller)
{
    double longest = 0.0;
    for (const char* layer : {"A", "B", "C", "D"})
    {
        const bool on = plainValue(controller, std::string("Synth ") + layer) >= 0.5;
        const bool envelope = plainValue(controller, std::string(layer) + ": Envelope") >= 0.5;
        if (on && envelope)
            longest = std::max(longest, plainValue(controller, std::string(layer) + ": Release"));
    }
    return longest / 1000.0 * kReleaseHalfLives;
}

class PresetQuality : public testing::TestWithParam<fs::path>
{
protected:
    fs::path scratch;

    void SetUp() override
    {
        scratch = fs::temp_directory_path() / ("zt-preset-quality-" + std::to_string(::getpid()) +
                                               "-" + testName({GetParam(), 0}));
        fs::create_directories(scratch);
    }
    void TearDown() override { fs::remove_all(scratch); }
};

TEST_P(PresetQuality, PassesTheGate)
{
    const PresetSource source = readPresetSource(GetParam().string());
    EXPECT_EQ(GetParam().parent_path().filename().string(), source.category)
        << "a source lies in the folder of its category";
    EXPECT_EQ(GetParam().stem().string(), presetFileName(source.name))
        << "a source is named after its preset";
    const fs::path built = builtPreset(source);
    ASSERT_FALSE(built.empty()) << "no built preset for " << GetParam();
    const std::vector<std::uint8_t> bytes = readBinaryFile(built.string());
    const PresetContent content = readPresetContent(bytes);
    const PresetInfo info = presetInfoFromXml(content.metaInfo);
    EXPECT_EQ(info.name, source.name);
    EXPECT_EQ(info.category, source.category);
    EXPECT_EQ(info.description, source.description);
    if (source.drone)
    {
        std::string description = source.description;
        std::transform(description.begin(), description.end(), description.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        EXPECT_NE(description.find("drone"), std::string::npos)
            << "a drone says so in its description";
    }

    const Bundle& bundle = loadedBundle();
    {
        // Reloaded as a host reloads it: the same state back, and the same source.
        Instrument instrument(bundle);
        PresetBuilder builder(instrument);
        EXPECT_EQ(presetSourceText(builder.describe(bytes)), presetSourceText(source));
        instrument.loadPreset(bytes);
        EXPECT_EQ(instrument.saveState(), content.componentState);
    }

    Instrument instrument(bundle);
    instrument.loadPreset(bytes);
    const double release = longestReleaseSeconds(*instrument.controller());
    const MidiSequence phrase = demoPhrase(demoPhraseFor(source.category));
    const double lastNoteOff = phrase.lengthSeconds;
    const double stopBy = lastNoteOff + release + kBlock / kRate;
    RenderSettings settings;
    settings.sampleRate = kRate;
    settings.blockSize = kBlock;
    // A drone is only heard; the rest is played until it must have stopped, and beyond.
    settings.tailSeconds = source.drone ? 2.0 : stopBy - lastNoteOff + kSilenceSeconds;
    instrument.start(kRate, kBlock, kSample32);
    const fs::path wavPath = scratch / "phrase.wav";
    RenderReport report;
    {
        WavFile wav(wavPath.string(), static_cast<int>(kRate));
        report = render(instrument, phrase, {}, settings, wav, {});
        wav.close();
    }
    // The limit is measured on this machine at activation; fewer voices drop notes.
    SCOPED_TRACE("voice limit " + std::to_string(report.voiceLimit));
    instrument.stop();
    const zt::test::StereoWav audio = zt::test::readStereoWav(wavPath);
    ASSERT_FALSE(audio.left.empty());

    const auto stopFrame =
        source.drone ? audio.left.size()
                     : std::min(audio.left.size(), static_cast<std::size_t>(stopBy * kRate));
    double peak = 0.0, sumLeft = 0.0, sumRight = 0.0, after = 0.0;
    for (std::size_t i = 0; i < audio.left.size(); ++i)
    {
        const double level = std::max(std::fabs(audio.left[i]), std::fabs(audio.right[i]));
        if (i < stopFrame)
        {
            peak = std::max(peak, level);
            sumLeft += audio.left[i];
            sumRight += audio.right[i];
        }
        else
            after = std::max(after, level);
    }
    const double dc = std::max(std::fabs(sumLeft), std::fabs(sumRight)) / double(stopFrame);
    EXPECT_GE(decibels(peak), kMinPeakDb) << "too quiet";
    EXPECT_LE(decibels(peak), kMaxPeakDb) << "too loud";
    EXPECT_LE(decibels(dc), kMaxDcDb) << "DC offset " << dc;
    if (!source.drone)
    {
        EXPECT_EQ(after, 0.0) << "still sounding " << release << " s after the last note-off";
    }
}

INSTANTIATE_TEST_SUITE_P(Factory, PresetQuality, testing::ValuesIn(presetSources()), testName);

} // namespace
} // namespace zthost
