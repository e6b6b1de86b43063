// Runs of frames go through the lane kernel, which must give what rendering frame by
// frame through the engine's objects gives, to the bit: random sessions (records, notes,
// steals, releases ending within a run, automation) rendered both ways side by side and
// compared with memcmp. Built into both sine variants.
#include "engine/ZTsynthVoice.h"

#include "RenderScenario.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <iterator>
#include <cstring>
#include <memory>
#include <vector>

namespace zt {
namespace {

// A session whose every layer sounds with sub-oscillators, AM, FM and an envelope whose
// release ends within a block, so that lanes are rebuilt in the middle of runs.
test::Scenario busyScenario(std::uint32_t seed)
{
    test::Scenario s = test::randomScenario(seed, 120);
    for (std::size_t b = 0; b < s.records.size(); ++b)
        for (int i = 0; i < kLayerCount; ++i)
        {
            LayerParameters& layer = s.records[b].layers[i];
            layer.enabled = true;
            layer.subOscillators[0].volume = 0.3 + 0.1 * i;
            layer.subOscillators[1].volume = 0.2;
            layer.volume = 0.4 + 0.1 * i;
            layer.am = {std::int32_t(i), 2.0 + i, 0.3, 1.0};
            layer.fm = {std::int32_t(4 - i), 3.0 + 2 * i, i == 3, 0.5 + 0.5 * i};
            const auto release = static_cast<std::uint16_t>(5 + 20 * i);
            layer.envelope = {true, 0, 0.2, 10, 50, 0.7, 200, release};
        }
    return s;
}

// The session through engines that differ only in laneMinimumFrames, in step: the
// frames between two events as one renderFrames run, as renderBlock plays them. Their
// note-offs share one clock reading, so that a millisecond passing between two engines'
// note-offs cannot make them steal different voices.
template <typename T>
std::vector<std::vector<T>> renderWithLanes(const test::Scenario& s,
                                            const std::vector<unsigned>& minimumFrames)
{
    std::vector<std::unique_ptr<ZTsynthVoice<T>>> engines;
    for (const unsigned frames : minimumFrames)
    {
        engines.push_back(std::make_unique<ZTsynthVoice<T>>(s.sampleRate, VoiceLimit::AllVoices));
        engines.back()->synth.laneMinimumFrames = frames;
    }
    std::vector<std::vector<T>> out(engines.size());
    constexpr int kBlock = test::Scenario::kBlockSize;
    T left[kBlock], right[kBlock];
    for (std::size_t b = 0; b < s.records.size(); ++b)
    {
        for (auto& engine : engines)
            engine->updateParameters(s.records[b]);
        const auto& events = s.events[b];
        std::size_t next = 0;
        for (int j = 0; j < kBlock;)
        {
            for (; next < events.size() && events[next].sampleOffset <= j; ++next)
            {
                const auto& e = events[next];
                for (auto& engine : engines)
                    if (e.type == Steinberg::Vst::Event::kNoteOnEvent)
                        engine->synth.noteOn(static_cast<unsigned>(e.noteOn.pitch),
                                             truncateToU32(e.noteOn.velocity * 127 + 0.5));
                    else
                    {
                        engine->synth.noteOff(static_cast<unsigned>(e.noteOff.pitch));
                        std::copy(std::begin(engines[0]->synth.releaseTime),
                                  std::end(engines[0]->synth.releaseTime),
                                  std::begin(engine->synth.releaseTime));
                    }
            }
            const int end = next < events.size() ? events[next].sampleOffset : kBlock;
            for (std::size_t k = 0; k < engines.size(); ++k)
            {
                engines[k]->synth.renderFrames(left, right, unsigned(end - j));
                for (int i = 0; i < end - j; ++i)
                {
                    out[k].push_back(left[i]);
                    out[k].push_back(right[i]);
                }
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

TYPED_TEST(RenderLanesT, LaneKernelKeepsEveryBitOfFrameByFrameRendering)
{
    using T = TypeParam;
    for (const std::uint32_t seed : {3u, 11u, 42u, 77u, 2026u})
        for (const bool busy : {false, true})
        {
            SCOPED_TRACE(testing::Message() << "seed " << seed << (busy ? ", busy" : ""));
            const test::Scenario s = busy ? busyScenario(seed) : test::randomScenario(seed, 150);
            const auto renders = renderWithLanes<T>(s, {UINT_MAX, 1, 16});
            const std::vector<T>& frames = renders[0];
            const std::vector<T>& lanes = renders[1];
            const std::vector<T>& mixed = renders[2];
            ASSERT_EQ(frames.size(), lanes.size());
            EXPECT_EQ(firstDifference(frames, lanes), -1);
            EXPECT_EQ(firstDifference(frames, mixed), -1);
            std::size_t sounding = 0;
            for (const T x : frames)
                sounding += x != T(0);
            EXPECT_GT(sounding, frames.size() / 10) << "the session should mostly sound";
        }
}

} // namespace
} // namespace zt
