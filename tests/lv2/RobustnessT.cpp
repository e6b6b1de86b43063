// Hosts at their worst: odd run lengths, unconnected ports, values out of range or not
// numbers, foreign atoms and broken MIDI in the sequence, missing features.
#include "LilvTestHost.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace zt::lv2::test {
namespace {

// Every frame written, finite and never subnormal.
void expectCleanOutput(const Synth& synth, std::uint32_t frames)
{
    for (const std::vector<float>* channel : {&synth.left, &synth.right})
        for (std::uint32_t n = 0; n < frames; ++n)
        {
            const float v = (*channel)[n];
            // Frames the plug-in leaves alone still hold NaN from before the run, so this check
            // finds unwritten frames as well as bad arithmetic. A failure ends this helper, not
            // the test that called it.
            ASSERT_TRUE(std::isfinite(v)) << "frame " << n << " of " << frames;
            ASSERT_NE(std::fpclassify(v), FP_SUBNORMAL) << "frame " << n;
        }
}

double peak(const std::vector<float>& x)
{
    // Empty input gives 0. A NaN sample leaves the maximum as it was, because comparing with NaN
    // is false, so tests that care about NaN also call expectCleanOutput.
    double p = 0.0;
    for (float v : x)
        p = std::max(p, std::fabs(double(v)));
    return p;
}

class Lv2Robustness : public ::testing::Test
{
protected:
    BundleWorld bundle;
};

TEST_F(Lv2Robustness, AnyRunLengthWritesEveryFrame)
{
    Synth synth(bundle, 44100.0);
    ASSERT_NE(synth.instance, nullptr);
    // The lengths sit on and around the 8192-frame piece: 8193 leaves a piece of one frame, and
    // 20001 needs three, of 8192, 8192 and 3617 frames. A run of 0 must write nothing.
    for (std::uint32_t frames : {0u, 1u, 7u, 333u, 8191u, 8192u, 8193u, 20001u})
    {
        SCOPED_TRACE(frames);
        // The note falls mid-run and its key varies with the length: 333 frames put key 54 at
        // frame 166.
        synth.run(frames, {noteOn(frames / 2, 45 + int(frames % 12), 100)});
        expectCleanOutput(synth, frames);
        EXPECT_TRUE(std::isnan(synth.left[frames])); // nothing past the run
        EXPECT_GE(synth.control("level_left"), 0.0f);
        EXPECT_LE(synth.control("level_left"), 1.0f);
    }
    // A note in the second 8192-frame piece of a long run plays from its frame.
    Synth fresh(bundle, 44100.0);
    // Frame 10000 is frame 1808 of the second piece, so an event time not made relative to its
    // piece would shift the note. Exact silence before it rules out an early start.
    const std::vector<float> x = fresh.run(20000, {noteOn(10000, 45, 100)});
    EXPECT_EQ(peak({x.begin(), x.begin() + 10000}), 0.0);
    EXPECT_GT(peak({x.begin() + 10000, x.end()}), 0.5);
}

TEST_F(Lv2Robustness, UnconnectedPortsAreSkipped)
{
    Synth synth(bundle, 48000.0);
    ASSERT_NE(synth.instance, nullptr);
    // With no control input to read, the instance has to play from the values it holds itself.
    for (const PortDescriptor& p : portTable())
        if (p.role == PortRole::ControlInput)
            lilv_instance_connect_port(synth.instance, p.index, nullptr);
    synth.run(4800, {noteOn(0, 45, 127)});
    EXPECT_GT(peak(synth.left), 0.9); // the starting sound
    expectCleanOutput(synth, 4800);

    // No audio outputs and no MIDI: the meters still move, nothing is written.
    lilv_instance_connect_port(synth.instance, kLeftOutputIndex, nullptr);
    lilv_instance_connect_port(synth.instance, kRightOutputIndex, nullptr);
    synth.run(9000);
    // The buffer keeps its NaN filling, which shows that the disconnected output was not written
    // through an old pointer.
    EXPECT_TRUE(std::isnan(synth.left[0]));
    EXPECT_GT(synth.control("level_left"), 0.5f);
    lilv_instance_connect_port(synth.instance, kMidiInputIndex, nullptr);
    synth.run(100);
    // The note from the first run was never released, so its voice goes on without a MIDI port.
    EXPECT_EQ(synth.control("active_voices"), 1.0f);
}

TEST_F(Lv2Robustness, OutOfRangeValuesClampAndNonNumbersAreIgnored)
{
    Synth synth(bundle, 48000.0);
    ASSERT_NE(synth.instance, nullptr);
    synth.run(4800, {noteOn(0, 45, 127)});
    // Peak of the held note at the starting volume, the reference for the fractions below.
    const double full = peak(synth.run(4800));
    const float inf = std::numeric_limits<float>::infinity();
    // The order matters, since an ignored value must leave the last good one in force. After 50
    // the non-numbers stay at 0.5; after -20 has clamped to 0, NaN stays at 0; then 25 shows that
    // the port still responds.
    const struct
    {
        float masterVolume;
        double expectedFraction;
    } kCases[] = {
        {50.0f, 0.5},   {NAN, 0.5},    {inf, 0.5}, {-inf, 0.5},
        {1000.0f, 1.0}, {-20.0f, 0.0}, {NAN, 0.0}, {25.0f, 0.25},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.masterVolume);
        synth.control("master_volume") = c.masterVolume;
        // The run that brings in the new volume is not measured, only the one after it.
        synth.run(4800);
        EXPECT_NEAR(peak(synth.run(4800)), full * c.expectedFraction, 0.01);
        expectCleanOutput(synth, 4800);
    }
    // Every input at once far out of range, then NaN: finite sound all the same.
    for (float v : {1e30f, -1e30f, NAN})
    {
        for (const PortDescriptor& p : portTable())
            if (p.role == PortRole::ControlInput)
                synth.controls[p.index] = v;
        synth.run(4800, {noteOn(0, 60, 127)});
        expectCleanOutput(synth, 4800);
    }
}

TEST_F(Lv2Robustness, OnlyCompleteMidiMessagesPlay)
{
    // An event without a type is sent as MIDI; the integer atom names its own. The byte 0x80 has
    // its top bit set, which makes it a status byte and no valid key.
    const struct
    {
        const char* what;
        TimedEvent event;
    } kSkipped[] = {
        {"an integer atom", {0, {1, 0, 0, 0}, LV2_ATOM__Int}},
        {"a two-byte note-on", {0, {0x90, 45}}},
        {"a note-on with a status byte as data", {0, {0x90, 0x80, 100}}},
        {"a program change", {0, {0xC0, 5}}},
        {"a lone status byte", {0, {0x90}}},
        {"an empty MIDI event", {0, {}}},
    };
    Synth synth(bundle, 48000.0);
    ASSERT_NE(synth.instance, nullptr);
    for (const auto& c : kSkipped)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(peak(synth.run(480, {c.event})), 0.0);
        // The note after it still plays.
        EXPECT_GT(peak(synth.run(4800, {c.event, noteOn(100, 45, 127)})), 0.9);
        // The instance is shared by the cases, and each begins by expecting exact silence, so the
        // note is released and given another run to die away.
        synth.run(4800, {noteOff(0, 45)});
        synth.run(4800);
    }
}

TEST_F(Lv2Robustness, InstantiationRefusesWhatItCannotRunOn)
{
    {
        Synth noMap(bundle, 48000.0, false);
        EXPECT_EQ(noMap.instance, nullptr);
        EXPECT_NE(noMap.services.logged.find("urid:map"), std::string::npos)
            << noMap.services.logged;
    }
    // The 0.5 shows that being positive is not enough, and NaN and infinity would get past a
    // simple test for zero or less.
    for (double rate : {0.0, 0.5, -48000.0, double(NAN), std::numeric_limits<double>::infinity()})
    {
        Synth bad(bundle, rate);
        EXPECT_EQ(bad.instance, nullptr) << rate;
        EXPECT_NE(bad.services.logged.find("sample rate"), std::string::npos) << rate;
    }
}

} // namespace
} // namespace zt::lv2::test
