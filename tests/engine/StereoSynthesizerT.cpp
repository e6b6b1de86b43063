/*
 * Checks how a voice of four layers mixes them to stereo: pan, the balance of volumes, velocity,
 * the busy state and retuning. The fixture builds a started voice with chosen layers enabled, a
 * test then changes layers or pan, and the frames rendered from it are compared with those of a
 * plain reference voice or with silence. A voice moves on with every frame, so voices to be
 * compared must each be newly made and rendered from the start. Each test runs in float and in
 * double.
 */
#include "engine/StereoSynthesizer.h"

#include "EngineTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace zt {
namespace {

using test::kRate;

template <typename T>
class StereoSynthesizerT : public ::testing::Test
{
protected:
    using Voice = StereoSynthesizer<T, 4, 2>;

    // A voice at 441 Hz with only the given layers enabled, every layer a plain sine.
    static Voice make(std::initializer_list<unsigned> enabled, double velocity = 1.0)
    {
        Voice voice;
        voice.init(T(1), kRate);
        for (unsigned i = 0; i < 4; ++i)
        {
            // Equal volumes on all four layers, so that a test which enables several starts from
            // an even balance and changes only the volume it is about.
            voice.layers[i].setVolume(1.0);
            voice.layers[i].setEnabled(false);
        }
        for (unsigned i : enabled)
            voice.layers[i].setEnabled(true);
        voice.setFrequency(441.0);
        voice.amplitude = velocity;
        // Started last, when frequency and amplitude are in place. Tests change volume, pan or
        // enabled layers on the voice already started.
        voice.start();
        return voice;
    }

    struct Frames
    {
        std::vector<T> left, right;
    };

    // Continues from where the voice stands, so a second call gives the following frames and not
    // the same ones. At 44.1 kHz a 441 Hz sine takes 100 frames a period, so the default count
    // covers one whole period with its peak at frame 25.
    static Frames render(Voice& voice, int count = 100)
    {
        Frames frames;
        for (int j = 0; j < count; ++j)
        {
            T l, r;
            voice.renderFrame(l, r);
            frames.left.push_back(l);
            frames.right.push_back(r);
        }
        return frames;
    }
};
using SampleTypes = ::testing::Types<float, double>;
TYPED_TEST_SUITE(StereoSynthesizerT, SampleTypes);

TYPED_TEST(StereoSynthesizerT, LinearBalancePanLaw)
{
    struct Case
    {
        double pan, left, right;
    };
    // The side panned towards stays at full level and only the other falls: left is min(1, 1 -
    // pan), right is min(1, 1 + pan). Pan 0.25 gives 0.75 and 1.0, pan -0.5 gives 1.0 and 0.5.
    const Case cases[] = {
        {0.0, 1.0, 1.0}, {1.0, 0.0, 1.0}, {-1.0, 1.0, 0.0}, {-0.5, 1.0, 0.5}, {0.25, 0.75, 1.0},
    };
    // The reference never has its pan set, so the first case, pan 0, also checks that a new layer
    // sits in the centre.
    auto centre = TestFixture::make({0});
    const auto reference = TestFixture::render(centre);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.pan);
        auto voice = TestFixture::make({0});
        voice.setLayerPan(0, c.pan);
        const auto frames = TestFixture::render(voice);
        for (size_t j = 0; j < frames.left.size(); ++j)
        {
            ASSERT_NEAR(frames.left[j], c.left * reference.left[j], 1e-6) << j;
            ASSERT_NEAR(frames.right[j], c.right * reference.right[j], 1e-6) << j;
        }
    }
}

TYPED_TEST(StereoSynthesizerT, VolumesBalanceLayersAndVelocitySetsTheLevel)
{
    auto single = TestFixture::make({0}, 0.8);
    const auto reference = TestFixture::render(single);

    // 1.0 x + 0.5 x over 1.5 is x; a lone layer sounds the same at any volume.
    auto twoLayers = TestFixture::make({0, 1}, 0.8);
    twoLayers.layers[1].setVolume(0.5);
    auto quietLayer = TestFixture::make({2}, 0.8);
    // 0.3 x over 0.3 is x again. Using layer 2 also shows that the level does not depend on which
    // layer plays.
    quietLayer.layers[2].setVolume(0.3);
    for (auto* voice : {&twoLayers, &quietLayer})
    {
        const auto frames = TestFixture::render(*voice);
        for (size_t j = 0; j < frames.left.size(); ++j)
        {
            ASSERT_NEAR(frames.left[j], reference.left[j], 1e-6) << j;
            ASSERT_NEAR(frames.right[j], reference.right[j], 1e-6) << j;
        }
    }
    // Sanity: the reference really is the velocity level of the sine.
    EXPECT_NEAR(reference.left[25], 0.8, 1e-6);
}

// Being busy depends on layers running, not on their level. With zero volume the sum of the
// volumes is 0 as well, and the exact comparison with 0 would also fail on the NaN that 0 / 0
// gives.
TYPED_TEST(StereoSynthesizerT, BusyButSilentWithZeroVolumeOrVelocity)
{
    auto zeroVolume = TestFixture::make({0});
    zeroVolume.layers[0].setVolume(0.0);
    auto zeroVelocity = TestFixture::make({0}, 0.0);
    for (auto* voice : {&zeroVolume, &zeroVelocity})
    {
        EXPECT_TRUE(voice->isBusy());
        const auto frames = TestFixture::render(*voice);
        for (size_t j = 0; j < frames.left.size(); ++j)
        {
            ASSERT_EQ(frames.left[j], TypeParam(0));
            ASSERT_EQ(frames.right[j], TypeParam(0));
        }
    }
}

// The volumes are a balance divided by their sum: a sum below the smallest normal
// double would overflow that quotient and turn the frame into NaN.
TYPED_TEST(StereoSynthesizerT, VanishingVolumesMixToSilenceNotNaN)
{
    const double subnormal = std::numeric_limits<double>::denorm_min();
    auto single = TestFixture::make({0}, 2.0);
    single.layers[0].setVolume(subnormal);
    auto pair = TestFixture::make({0, 2}, 2.0);
    pair.layers[0].setVolume(subnormal);
    // A quarter of the smallest normal double is 2^-1024, and adding the subnormal 2^-1074 leaves
    // the sum below 2^-1022, so two layers together must still count as silent.
    pair.layers[2].setVolume(std::numeric_limits<double>::min() / 4);
    // The smallest normal weight still divides to a finite gain.
    auto smallestNormal = TestFixture::make({1}, 2.0);
    // Dividing by 2^-1022 gives 2^1022, and the velocity of 2 raises that to 2^1023, still below
    // the largest double, just under 2^1024.
    smallestNormal.layers[1].setVolume(std::numeric_limits<double>::min());
    for (auto* voice : {&single, &pair, &smallestNormal})
    {
        const auto frames = TestFixture::render(*voice);
        for (size_t j = 0; j < frames.left.size(); ++j)
        {
            ASSERT_TRUE(std::isfinite(frames.left[j])) << j;
            ASSERT_TRUE(std::isfinite(frames.right[j])) << j;
        }
    }
    // These are the next 100 frames of the same two voices. The voice with the smallest normal
    // volume is left out because its layer has a finite gain and may sound.
    for (auto* voice : {&single, &pair})
        for (const TypeParam x : TestFixture::render(*voice).left)
            ASSERT_EQ(x, TypeParam(0));
}

TYPED_TEST(StereoSynthesizerT, OnlyEnabledLayersMakeTheVoiceBusy)
{
    auto voice = TestFixture::make({});
    EXPECT_FALSE(voice.isBusy());
    // Enabled after the voice was started and without a second start, the layer must still make it
    // busy.
    voice.layers[3].setEnabled(true);
    EXPECT_TRUE(voice.isBusy());
    voice.stop();
    EXPECT_FALSE(voice.isBusy());
}

// The voice has to keep its own frequency apart from the layers' factors: 441 * 2 is 882 at once,
// without another setFrequency, and a later 220.5 gives layer 1 441 while layer 0 follows
// unchanged. Layer 1 is disabled throughout, so retuning must reach disabled layers too. Doubling
// is exact in binary, which allows EXPECT_EQ.
TYPED_TEST(StereoSynthesizerT, PitchFactorRetunesTheLayerAtOnce)
{
    auto voice = TestFixture::make({0});
    voice.silence();
    voice.setLayerPitchFactor(1, 2.0);
    EXPECT_EQ(voice.layers[1].frequency, 882.0);
    voice.setFrequency(220.5);
    EXPECT_EQ(voice.layers[0].frequency, 220.5);
    EXPECT_EQ(voice.layers[1].frequency, 441.0);
}

} // namespace
} // namespace zt
