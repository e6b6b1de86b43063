// zthost's own WAV writer: the exact bytes both platforms write (float stereo with the
// fact chunk), what libsndfile and sox make of them, UTF-8 file names, and refusals.
#include "core/errors.h"
#include "session/wavfile.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#if !defined(_WIN32)
#include <sndfile.h>
#endif

namespace {

namespace fs = std::filesystem;
using zthost::WavFile;

// Three frames written in two blocks, as the renderer writes them.
const float kFrames[] = {0.5f, -0.5f, 1.0f, -1.0f, 0.25f, 0.0f};
constexpr int kRate = 48000;

fs::path writeTestWav(const std::string& utf8Name)
{
    const fs::path path = fs::path(::testing::TempDir()) / fs::u8path(utf8Name);
    WavFile wav(path.u8string(), kRate);
    wav.write(kFrames, 2);
    wav.write(kFrames + 4, 1);
    wav.close();
    return path;
}

std::vector<std::uint8_t> bytesOf(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::uint32_t little(const std::vector<std::uint8_t>& bytes, std::size_t at, int size)
{
    std::uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = value << 8 | bytes.at(at + static_cast<std::size_t>(i));
    return value;
}

TEST(WavFile, WritesFloatStereoWithTheFactChunk)
{
    const std::vector<std::uint8_t> bytes = bytesOf(writeTestWav("zt-wav-layout.wav"));
    ASSERT_EQ(bytes.size(), 58u + sizeof kFrames);
    const struct
    {
        std::size_t at;
        const char* tag;
    } tags[] = {{0, "RIFF"}, {8, "WAVE"}, {12, "fmt "}, {38, "fact"}, {50, "data"}};
    for (const auto& t : tags)
        EXPECT_EQ(std::string(bytes.begin() + t.at, bytes.begin() + t.at + 4), t.tag) << t.at;
    const struct
    {
        std::size_t at;
        int size;
        std::uint32_t value;
        const char* what;
    } fields[] = {
        {4, 4, 50 + sizeof kFrames, "RIFF size"},
        {16, 4, 18, "fmt size, with the extension size field"},
        {20, 2, 3, "WAVE_FORMAT_IEEE_FLOAT"},
        {22, 2, 2, "channels"},
        {24, 4, kRate, "frames per second"},
        {28, 4, kRate * 8, "bytes per second"},
        {32, 2, 8, "bytes per frame"},
        {34, 2, 32, "bits per sample"},
        {36, 2, 0, "extension size"},
        {42, 4, 4, "fact size"},
        {46, 4, 3, "frames in fact"},
        {54, 4, sizeof kFrames, "data size"},
    };
    for (const auto& f : fields)
        EXPECT_EQ(little(bytes, f.at, f.size), f.value) << f.what;
    for (std::size_t i = 0; i < std::size(kFrames); ++i)
    {
        const std::uint32_t bits = little(bytes, 58 + 4 * i, 4);
        float sample = 0.0f;
        std::memcpy(&sample, &bits, sizeof sample);
        EXPECT_EQ(sample, kFrames[i]) << "sample " << i;
    }
}

TEST(WavFile, RefusesAFileItCannotCreate)
{
    const std::string path =
        (fs::path(::testing::TempDir()) / "zt-no-such-folder" / "x.wav").u8string();
    try
    {
        WavFile wav(path, kRate);
        FAIL() << "created " << path;
    }
    catch (const zthost::Error& e)
    {
        EXPECT_NE(std::string(e.what()).find("cannot write '" + path + "'"), std::string::npos)
            << e.what();
    }
}

#if !defined(_WIN32)
TEST(WavFile, ReadsBackThroughLibsndfile)
{
    const fs::path path = writeTestWav("zt-wav-sndfile.wav");
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    ASSERT_TRUE(file) << sf_strerror(nullptr);
    EXPECT_EQ(info.format, SF_FORMAT_WAV | SF_FORMAT_FLOAT);
    EXPECT_EQ(info.channels, 2);
    EXPECT_EQ(info.samplerate, kRate);
    ASSERT_EQ(info.frames, 3);
    float samples[std::size(kFrames)] = {};
    EXPECT_EQ(sf_readf_float(file, samples, 3), 3);
    sf_close(file);
    for (std::size_t i = 0; i < std::size(kFrames); ++i)
        EXPECT_EQ(samples[i], kFrames[i]) << "sample " << i;
}

TEST(WavFile, SoxReportsFloatStereoOfTheRightLength)
{
    const fs::path path = writeTestWav("zt-wav-sox.wav");
    FILE* pipe = popen(("sox --i '" + path.string() + "' 2>&1").c_str(), "r");
    ASSERT_TRUE(pipe);
    std::string report;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe))
        report += buffer;
    if (pclose(pipe) != 0 && report.find("not found") != std::string::npos)
        GTEST_SKIP() << "no sox here";
    for (const char* line : {"Channels       : 2", "Sample Rate    : 48000",
                             "= 3 samples", "Sample Encoding: 32-bit Floating Point PCM"})
        EXPECT_NE(report.find(line), std::string::npos) << line << " in\n" << report;
}
#endif

TEST(WavFile, WritesToANameOutsideAscii)
{
    const fs::path path = writeTestWav("zt-Kl\xC3\xA4nge \xCE\xA9.wav");
    EXPECT_EQ(bytesOf(path).size(), 58u + sizeof kFrames);
}

} // namespace
