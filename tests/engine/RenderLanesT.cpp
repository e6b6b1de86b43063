// Runs of frames go through the lane kernel, which must give what rendering frame by
// frame through the engine's objects gives, to the bit: random sessions (records, notes,
// steals, releases ending within a run, automation) rendered both ways side by side and
// compared with memcmp. Built into both sine variants.
#include "engine/ZTsynthVoice.h"

#include "RenderScenario.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace zt {
namespace {

// A session whose every layer sounds with AM, FM and an envelope whose release ends
// within a block, so that lanes are rebuilt in the middle of runs; layer A without
// sub-oscillators, B with the first, C with the second only, D with both, so that the
// oscillators' planes have holes and a second sub-oscillator sits in the first's place.
test::Scenario busyScenario(std::uint32_t seed)
{
    test::Scenario s = test::randomScenario(seed, 120);
    for (std::size_t b = 0; b < s.records.size(); ++b)
        for (int i = 0; i < kLayerCount; ++i)
        {
            LayerParameters& layer = s.records[b].layers[i];
            layer.enabled = true;
            layer.subOscillators[0].volume = i % 2 == 1 ? 0.3 + 0.1 * i : 0.0;
            layer.subOscillators[1].volume = i >= 2 ? 0.2 : 0.0;
            layer.volume = 0.4 + 0.1 * i;
            layer.am = {std::int32_t(i), 2.0 + i, 0.3, 1.0};
            layer.fm = {std::int32_t(4 - i), 3.0 + 2 * i, i == 3, 0.5 + 0.5 * i};
            const auto release = static_cast<std::uint16_t>(5 + 20 * i);
            layer.envelope = {true, 0, 0.2, 10, 50, 0.7, 200, release};
        }
    return s;
}

// A session on a new instance's sound (layer A alone, a sine, nothing modulated, no
// envelope), which the kernel renders without the modulators' and envelopes' steps, at
// the session's presence; with `envelopes`, A and B (with a sub-oscillator) have
// envelopes whose release ends within a block, and still nothing is modulated.
test::Scenario plainScenario(std::uint32_t seed, bool envelopes)
{
    test::Scenario s = test::randomScenario(seed, 120);
    for (SynthParameters& record : s.records)
    {
        const double presence = record.presence;
        record = makeDefaultSynthParameters();
        record.presence = presence;
        if (!envelopes)
            continue;
        record.layers[1].enabled = true;
        record.layers[1].pan = 0.8;
        record.layers[1].subOscillators[0].volume = 0.5;
        for (int i = 0; i < 2; ++i)
            record.layers[i].envelope = {true, 0,   0.2, 10,
                                         50,   0.7, 200, static_cast<std::uint16_t>(5 + 30 * i)};
    }
    return s;
}

// A chord loud enough for the limiter, released at once (no envelopes), silence while
// the limiter's gain climbs back, and one note before it is back at 1: that note's level
// follows the gain the silent frames left.
test::Scenario limiterScenario()
{
    test::Scenario s;
    const std::int16_t chord[] = {48, 52, 55, 60, 64, 67, 72, 76};
    for (int b = 0; b < 60; ++b)
    {
        s.records.push_back(makeDefaultSynthParameters());
        std::vector<NoteEvent> events;
        for (const std::int16_t pitch : chord)
            if (b == 0)
                events.push_back(test::noteOn(0, pitch));
            else if (b == 10)
                events.push_back(test::noteOff(37, pitch));
        if (b == 30)
            events.push_back(test::noteOn(101, 69));
        s.events.push_back(events);
    }
    return s;
}

// The session through the engine, the frames between two events as one renderFrames
// run, as renderBlock plays them. Note-offs are stamped with their place in the session
// rather than the clock, so that every render steals the same voices.
template <typename T>
std::vector<T> renderWithLanes(const test::Scenario& s, unsigned minimumFrames)
{
    auto engine = std::make_unique<ZTsynthVoice<T>>(s.sampleRate, VoiceLimit::AllVoices);
    auto& synth = engine->synth;
    synth.laneMinimumFrames = minimumFrames;
    std::vector<T> out;
    constexpr int kBlock = test::Scenario::kBlockSize;
    T left[kBlock], right[kBlock];
    std::int32_t stamp = 0;
    for (std::size_t b = 0; b < s.records.size(); ++b)
    {
        engine->updateParameters(s.records[b]);
        const auto& events = s.events[b];
        std::size_t next = 0;
        for (int j = 0; j < kBlock;)
        {
            for (; next < events.size() && events[next].frame <= j; ++next)
            {
                const auto& e = events[next];
                if (e.type == NoteEvent::NoteOn)
                {
                    synth.noteOn(static_cast<unsigned>(e.pitch),
                                 truncateToU32(e.velocity * 127 + 0.5));
                    continue;
                }
                const auto pitch = static_cast<unsigned>(e.pitch);
                synth.noteOff(pitch);
                ++stamp;
                for (unsigned i = 0; i < synth.maxVoices; ++i)
                    if (synth.voices[i].frequency == synth.noteFrequency[pitch & 127])
                        synth.releaseTime[i] = stamp;
            }
            const int end = next < events.size() ? events[next].frame : kBlock;
            // The reference: every frame through the objects, silence included.
            if (minimumFrames == decltype(engine->synth)::kNoLanes)
                for (int i = 0; i < end - j; ++i)
                    synth.renderFrame(left[i], right[i]);
            else
                synth.renderFrames(left, right, unsigned(end - j));
            for (int i = 0; i < end - j; ++i)
            {
                out.push_back(left[i]);
                out.push_back(right[i]);
            }
            j = end;
        }
    }
    return out;
}

// The first sample (interleaved index) whose bits differ, or -1.
template <typename T>
long firstDifference(const std::vector<T>& a, const std::vector<T>& b)
{
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::memcmp(&a[i], &b[i], sizeof(T)) != 0)
            return long(i);
    return -1;
}

template <typename T>
class RenderLanesT : public ::testing::Test
{
};
using SampleTypes = ::testing::Types<float, double>;
TYPED_TEST_SUITE(RenderLanesT, SampleTypes);

// Every instruction-set copy of the kernel this processor runs, each held to the
// frame-by-frame rendering; the copy chosen at load is put back afterwards.
TYPED_TEST(RenderLanesT, LaneKernelKeepsEveryBitOfFrameByFrameRendering)
{
    using T = TypeParam;
    const std::string chosen = renderLanesTarget();
    for (const std::uint32_t seed : {3u, 42u, 2026u, 7u})
        for (const bool busy : {false, true})
        {
            // The fourth seed: the plain sound, without and with envelopes.
            const bool plain = seed == 7u;
            test::Scenario s = plain  ? plainScenario(seed, busy)
                               : busy ? busyScenario(seed)
                                      : test::randomScenario(seed, 120);
            // The third seed's plain session with the fastest FM on the highest pitches,
            // where the default build's reciprocals change the most per sample.
            const bool fast = seed == 2026u && !busy;
            if (fast)
                test::modulateFastAtHighPitch(s);
            // The first seed's busy session at neutral presence: no loudness compensation
            // anywhere, which the kernel renders in fewer passes.
            const bool neutral = seed == 3u && busy;
            if (neutral)
                for (SynthParameters& record : s.records)
                    record.presence = 0.5;
            // The second seed's busy session with two oscillators a layer at most (D
            // without its second sub-oscillator): two planes.
            const bool twoPlanes = seed == 42u && busy;
            if (twoPlanes)
                for (SynthParameters& record : s.records)
                    record.layers[3].subOscillators[1].volume = 0.0;
            using Synth = decltype(ZTsynthVoice<T>::synth);
            const std::vector<T> frames = renderWithLanes<T>(s, Synth::kNoLanes);
            std::size_t sounding = 0;
            for (const T x : frames)
                sounding += x != T(0);
            EXPECT_GT(sounding, frames.size() / 10) << "the session should mostly sound";
            for (const char* target : {"avx512", "avx2", "sse2"})
            {
                if (!selectRenderLanesTarget(target))
                    continue;
                SCOPED_TRACE(testing::Message()
                             << "seed " << seed << (plain ? ", plain" : "")
                             << (busy ? (plain ? ", envelopes" : ", busy") : "")
                             << (fast ? ", fast FM" : "") << (neutral ? ", neutral presence" : "")
                             << (twoPlanes ? ", two planes" : "") << ", " << target);
                EXPECT_EQ(firstDifference(frames, renderWithLanes<T>(s, 1)), -1)
                    << "every run in lanes";
                if (target == chosen)
                {
                    EXPECT_EQ(firstDifference(
                                  frames, renderWithLanes<T>(s, Synth::kDefaultLaneMinimumFrames)),
                              -1)
                        << "runs as the engine takes them into lanes";
                }
            }
            ASSERT_TRUE(selectRenderLanesTarget(chosen.c_str()));
        }
}

// Frames in which nothing sounds skip the voices but not the limiter: the note after a
// clipped chord comes out as frame by frame rendering gives it.
TYPED_TEST(RenderLanesT, SilenceLetsTheLimiterRecoverAsFrameByFrame)
{
    using T = TypeParam;
    using Synth = decltype(ZTsynthVoice<T>::synth);
    const test::Scenario s = limiterScenario();
    const std::vector<T> frames = renderWithLanes<T>(s, Synth::kNoLanes);
    // The chord's peak is held at full scale; the late note sounds, softer than alone.
    const std::size_t noteStart = 2 * (30 * test::Scenario::kBlockSize + 101);
    T chordPeak = T(0);
    T notePeak = T(0);
    for (std::size_t i = 0; i < frames.size(); ++i)
    {
        T& peak = i < noteStart ? chordPeak : notePeak;
        peak = std::max(peak, std::fabs(frames[i]));
    }
    EXPECT_LE(chordPeak, T(1));
    EXPECT_GT(notePeak, T(0.1));
    EXPECT_LT(notePeak, T(0.99)) << "the limiter should still hold the gain down";
    EXPECT_EQ(firstDifference(frames, renderWithLanes<T>(s, Synth::kDefaultLaneMinimumFrames)), -1);
}

} // namespace
} // namespace zt
