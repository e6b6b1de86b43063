// What a musician hears through an LV2 host: note 45 at 440 Hz and at its velocity's
// level, silence after note-off, and the MIDI volume controller.
#include "LilvTestHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace zt::lv2::test {
namespace {

constexpr double kTwoPi = 6.283185307179586;

// The frequency of a pure sine from x[n-1] + x[n+1] = 2 cos(w) x[n], fitted over every
// sample of the span.
double sineFrequency(const std::vector<float>& x, std::size_t from, std::size_t to, double rate)
{
    double cross = 0.0;
    double power = 0.0;
    for (std::size_t n = from + 1; n + 1 < to; ++n)
    {
        cross += double(x[n]) * (double(x[n - 1]) + double(x[n + 1]));
        power += double(x[n]) * double(x[n]);
    }
    return std::acos(std::clamp(cross / (2.0 * power), -1.0, 1.0)) * rate / kTwoPi;
}

double peak(const std::vector<float>& x, std::size_t from, std::size_t to)
{
    double p = 0.0;
    for (std::size_t n = from; n < to; ++n)
        p = std::max(p, std::fabs(double(x[n])));
    return p;
}

class Lv2Play : public ::testing::Test
{
protected:
    BundleWorld bundle;
};

TEST_F(Lv2Play, Note45SoundsAt440HzAndAtItsVelocity)
{
    const struct
    {
        double rate;
        int velocity;
    } kCases[] = {{44100.0, 100}, {48000.0, 127}, {48000.0, 64}};
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(testing::Message() << c.rate << " Hz, velocity " << c.velocity);
        Synth synth(bundle, c.rate);
        ASSERT_NE(synth.instance, nullptr);
        const auto frames = std::uint32_t(c.rate / 2);
        const std::vector<float> x = synth.run(frames, {noteOn(100, 45, c.velocity)});
        EXPECT_EQ(peak(x, 0, 100), 0.0);
        EXPECT_NEAR(sineFrequency(x, frames / 4, frames, c.rate), 440.0, 0.5);
        EXPECT_NEAR(peak(x, frames / 4, frames), c.velocity / 127.0, 0.02);
        EXPECT_NEAR(peak(synth.right, frames / 4, frames), c.velocity / 127.0, 0.02);
        EXPECT_EQ(synth.control("active_voices"), 1.0f);
        EXPECT_GE(synth.control("max_voices"), 1.0f);
        EXPECT_LE(synth.control("max_voices"), 16.0f);
        const double level = std::pow(c.velocity / 127.0, 0.2) / std::pow(2.0, 0.2);
        EXPECT_NEAR(synth.control("level_left"), level, 0.01);
        EXPECT_NEAR(synth.control("level_right"), level, 0.01);
    }
}

TEST_F(Lv2Play, NoteOffAndNoteOnOfVelocityZeroEndTheNote)
{
    const TimedEvent kOffs[] = {noteOff(200, 45), {200, {0x90, 45, 0}}};
    Synth synth(bundle, 48000.0);
    ASSERT_NE(synth.instance, nullptr);
    for (const TimedEvent& off : kOffs)
    {
        synth.run(4800, {noteOn(0, 45, 100)});
        ASSERT_GT(peak(synth.run(4800), 0, 4800), 0.5);
        const std::vector<float> x = synth.run(4800, {off});
        EXPECT_GT(peak(x, 0, 200), 0.5);
        synth.run(4800);
        EXPECT_EQ(peak(synth.run(4800), 0, 4800), 0.0);
        EXPECT_EQ(synth.control("active_voices"), 0.0f);
        EXPECT_EQ(synth.control("level_left"), 0.0f);
    }
}

TEST_F(Lv2Play, VolumeControllerHoldsUntilThePortMoves)
{
    Synth synth(bundle, 48000.0);
    ASSERT_NE(synth.instance, nullptr);
    synth.run(4800, {noteOn(0, 45, 127)});
    const double full = peak(synth.run(4800), 0, 4800);
    ASSERT_GT(full, 0.9);

    // From its own frame on: the first half of the run plays at full level.
    std::vector<float> x = synth.run(4800, {controller(2400, 7, 64)});
    EXPECT_NEAR(peak(x, 0, 2400), full, 0.01);
    EXPECT_NEAR(peak(x, 2400, 4800), full * 64.0 / 127.0, 0.01);
    EXPECT_NEAR(peak(synth.run(4800), 0, 4800), full * 64.0 / 127.0, 0.01);

    // A controller on another channel, or one without an assignment, changes nothing.
    x = synth.run(4800, {{0, {0xB1, 7, 127}}, controller(0, 1, 127)});
    EXPECT_NEAR(peak(x, 0, 4800), full * 64.0 / 127.0, 0.01);

    // The port moving again takes over: 50 %.
    synth.control("master_volume") = 50.0f;
    EXPECT_NEAR(peak(synth.run(4800), 0, 4800), full * 0.5, 0.01);
}

} // namespace
} // namespace zt::lv2::test
