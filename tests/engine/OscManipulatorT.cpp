/*
 * Checks how a modulator maps its oscillator's wave onto the span that amplitude or frequency
 * modulation needs. A test configures a new modulator, then either reads the oscillator's fields
 * or runs it through a cycle and compares the extremes with the expected bounds.
 */
#include "engine/OscManipulator.h"

#include "EngineTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace zt {
namespace {

using test::kRate;

template <typename T>
class OscManipulatorT : public ::testing::Test
{
protected:
    static OscManipulator<T> make()
    {
        OscManipulator<T> modulator;
        modulator.init(T(1), kRate);
        return modulator;
    }

    // Smallest and largest value over one cycle of an oscillator with a whole period.
    static std::pair<double, double> range(OscManipulator<T>& modulator)
    {
        // The limits start inverted so that the first sample replaces both. With a period of 0
        // nothing is sampled and they come back unchanged.
        double low = 1e9;
        double high = -1e9;
        for (std::uint32_t j = 0; j < modulator.oscillator.period; ++j)
        {
            const double v = modulator.oscillator.nextValue();
            low = std::min(low, v);
            high = std::max(high, v);
        }
        return {low, high};
    }
};
using SampleTypes = ::testing::Types<float, double>;
TYPED_TEST_SUITE(OscManipulatorT, SampleTypes);

TYPED_TEST(OscManipulatorT, FreshModulatorIsAUnitSineWithoutFrequency)
{
    auto modulator = TestFixture::make();
    // Scale and offset of 0.5 turn the sine's -1..1 into 0..1.
    EXPECT_EQ(modulator.oscillator.scale, 0.5);
    EXPECT_EQ(modulator.oscillator.offset, 0.5);
    EXPECT_FALSE(modulator.isActive()); // no frequency: modulates nothing
    modulator.setFrequency(1000.0);
    EXPECT_TRUE(modulator.isActive());
    EXPECT_EQ(modulator.oscillator.frequency, 1000.0);
}

TYPED_TEST(OscManipulatorT, AmplitudeModulationSwingsBetweenTheBounds)
{
    struct Case
    {
        std::int32_t type;
        double lower;
    };
    for (const Case c : {Case{Sine, 0.0}, Case{Square, 0.3}, Case{Triangle, 0.5}})
    {
        SCOPED_TRACE(c.type);
        auto modulator = TestFixture::make();
        modulator.configureAmplitude({c.type, 1000.0, c.lower, 1.0});
        const auto [low, high] = TestFixture::range(modulator);
        // The samples of a 44.1-sample cycle do not land exactly on the sine's extremes, so it
        // gets a wider tolerance than the other two shapes.
        const double tolerance = c.type == Sine ? 1e-2 : 1e-12;
        EXPECT_NEAR(low, c.lower, tolerance);
        // The triangle peaks at H / exactHalfPeriod = 22 / 22.05, just short of the top.
        EXPECT_NEAR(high, c.type == Triangle ? 0.5 + 0.5 * 22 / 22.05 : 1.0, tolerance);
    }
}

TYPED_TEST(OscManipulatorT, FrequencyModulationReachesExactlyPlusMinusRange)
{
    for (const double range : {1.0, 7.0, 36.0})
    {
        SCOPED_TRACE(range);
        auto modulator = TestFixture::make();
        modulator.configureFrequency({Square, 1000.0, false, range}, 0.0);
        // The range is in semitones: 12 would give 2 - 1 = 1, and 36 gives about 7. The swing is
        // the same size both ways, so the lower bound is -b and not the ratio for that many
        // semitones down.
        const double b = scalarPower(kSemitoneRatio, range) - 1.0;
        // A square at 1000 Hz is too short for ramps and stays on its two bounds, which is why
        // equality can be exact.
        const auto [low, high] = TestFixture::range(modulator);
        EXPECT_EQ(low, -b);
        EXPECT_EQ(high, b);
    }
}

TYPED_TEST(OscManipulatorT, RelativeRateFollowsTheLayerFrequency)
{
    auto modulator = TestFixture::make();
    // A relative rate is a multiple of the layer's frequency, 0.5 * 440 = 220 Hz. The same 0.5
    // taken as absolute is 0.5 Hz, whatever the layer plays.
    modulator.configureFrequency({Sine, 0.5, true, 2.0}, 440.0);
    EXPECT_EQ(modulator.oscillator.frequency, 220.0);
    modulator.configureFrequency({Sine, 0.5, false, 2.0}, 440.0);
    EXPECT_EQ(modulator.oscillator.frequency, 0.5);
}

} // namespace
} // namespace zt
