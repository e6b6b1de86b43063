/*
 * Steps a single Oscilator and checks its period, position, phase, wave shapes and level.
 * setFrequency() derives the exact and the whole period, and nextValue() returns the value at the
 * current position before moving one sample on and wrapping at the exact period. Position is
 * therefore the state the tests share: they advance it with repeated nextValue() calls, change the
 * frequency or phase, and look at where it lands. Level is separate and follows from amplitude,
 * exponent and frequency when updateLevel() is called.
 */
#include "engine/Oscilator.h"

#include "EngineTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace zt {
namespace {

using test::kRate;

template <typename T>
class OscilatorT : public ::testing::Test
{
protected:
    // A running oscillator at full amplitude.
    static Oscilator<T> make(double hz, unsigned rate = kRate)
    {
        Oscilator<T> osc;
        osc.init(T(1), rate);
        // The amplitude takes effect through updateLevel(). Calling that before the frequency is
        // set does no harm here, because with an exponent of 0 the level does not depend on it.
        osc.amplitude = 1.0;
        osc.updateLevel();
        osc.setFrequency(hz);
        return osc;
    }
};
using SampleTypes = ::testing::Types<float, double>;
TYPED_TEST_SUITE(OscilatorT, SampleTypes);

TYPED_TEST(OscilatorT, PeriodsAndTooShortCyclesFallSilent)
{
    struct Case
    {
        unsigned rate;
        double hz;
        std::uint32_t period;
        bool active;
    };
    // The period is the exact length cut to whole samples, so 100.227 gives 100 and 4.41 gives 4.
    // Two samples is the shortest cycle: at 22051 Hz it is just under 2, and the oscillator goes
    // silent and reports a frequency of 0.
    const Case cases[] = {
        {44100, 440.0, 100, true}, {48000, 440.0, 109, true},  {44100, 10000.0, 4, true},
        {44100, 22050.0, 2, true}, {44100, 22051.0, 0, false}, {44100, 30000.0, 0, false},
        {44100, 0.0, 0, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.hz);
        const auto osc = TestFixture::make(c.hz, c.rate);
        EXPECT_EQ(osc.period, c.period);
        EXPECT_EQ(osc.isActive(), c.active);
        EXPECT_EQ(osc.exactPeriod, c.active ? c.rate / c.hz : 0.0);
        EXPECT_EQ(osc.frequency, c.active ? c.hz : 0.0);
    }
}

TYPED_TEST(OscilatorT, SineRunsThroughItsExactCycle)
{
    // 100.227 samples a cycle: each wrap carries the fraction of a sample into the next
    // cycle, so sample j is the sine of 440 Hz at time j, cycle after cycle.
    auto osc = TestFixture::make(440.0);
    for (int j = 0; j < 44100; ++j)
    {
        // The products are whole numbers, which fmod reduces without rounding, so the expected
        // value does not drift over the second.
        const double expected = std::sin(std::fmod(j * 440.0, 44100.0) * kTwoPi / 44100);
        ASSERT_NEAR(osc.nextValue(), expected, 1e-9) << j;
        // The position is below the exact period after each step, which is what allows the shapes
        // to be evaluated without a range check.
        ASSERT_LT(osc.position, osc.exactPeriod);
    }
    // A whole period repeats to the bit.
    auto whole = TestFixture::make(441.0);
    // 441 Hz is exactly 100 samples, so no fraction is carried over and the second cycle can be
    // compared for equality.
    std::vector<double> values;
    for (int j = 0; j < 200; ++j)
        values.push_back(whole.nextValue());
    for (int j = 0; j < 100; ++j)
        EXPECT_EQ(values[size_t(j) + 100], values[size_t(j)]) << j;
}

TYPED_TEST(OscilatorT, FrequencyChangeKeepsTheFractionOfTheCycle)
{
    // From 200 samples a cycle (220.5 Hz), unrounded; the step after wraps at the new
    // exact period.
    struct Case
    {
        int advance;
        double hz;
        double position;
        double next;
    };
    // The new position is advance / 200 of the new period: 150 samples are 0.75 of a cycle, and
    // 0.75 * 300 = 225 at 147 Hz. In the 22050 Hz case 0.995 * 2 = 1.99, and the next step reaches
    // 2.99 and wraps to 0.99.
    for (const Case c : {Case{100, 441.0, 50, 51}, Case{99, 441.0, 49.5, 50.5},
                         Case{101, 441.0, 50.5, 51.5}, Case{150, 147.0, 225, 226},
                         Case{199, 22050.0, 1.99, 0.99}, Case{20, 440.0, 10.0227272727, 11.0227}})
    {
        SCOPED_TRACE(c.advance);
        auto osc = TestFixture::make(220.5);
        EXPECT_EQ(osc.position, 0.0);
        for (int j = 0; j < c.advance; ++j)
            osc.nextValue();
        osc.setFrequency(c.hz);
        EXPECT_NEAR(osc.position, c.position, 1e-9);
        EXPECT_DOUBLE_EQ(osc.position / osc.exactPeriod, c.advance / 200.0);
        osc.nextValue();
        EXPECT_NEAR(osc.position, c.next, 1e-4);
    }

    // The first frequency after silence starts the cycle over.
    auto osc = TestFixture::make(441.0);
    osc.nextValue();
    // Zero leaves no period to take a fraction of, so the next valid frequency begins at the phase
    // offset, here 0.
    osc.setFrequency(0.0);
    osc.setFrequency(441.0);
    EXPECT_EQ(osc.position, 0.0);
}

TYPED_TEST(OscilatorT, PhaseOffsetsAndJumps)
{
    const double pi = kTwoPi / 2;
    struct Case
    {
        double hz;
        double radians;
        double offset;
    };
    const double period440 = 44100 / 440.0;
    // The offset is the phase's share of the exact period. Whole turns drop out, so 3 * pi gives
    // the same half cycle as pi and 2 * pi gives 0, while a negative phase counts as 0.
    for (const Case c :
         {Case{441.0, pi, 50}, Case{441.0, 2 * pi, 0}, Case{441.0, pi / 2, 25}, Case{441.0, 0.0, 0},
          Case{440.0, pi, period440 / 2}, Case{440.0, 3 * pi, period440 / 2}, Case{440.0, -1.0, 0}})
    {
        SCOPED_TRACE(testing::Message() << c.hz << " Hz, " << c.radians);
        auto osc = TestFixture::make(c.hz);
        for (int j = 0; j < 60; ++j)
            osc.nextValue();
        osc.setPhase(c.radians);
        // For 441 Hz and pi, 60 + 50 = 110 wraps to 10.
        EXPECT_NEAR(osc.phaseOffset, c.offset, 1e-12);
        // The running cycle jumps by the whole offset, wrapping at the period.
        EXPECT_NEAR(osc.position, std::fmod(60 + c.offset, osc.exactPeriod), 1e-12);
        osc.restart();
        EXPECT_EQ(osc.position, osc.phaseOffset);
    }

    // A new period re-derives the offset from the phase.
    auto osc = TestFixture::make(441.0);
    // Half a cycle is 50 samples at 441 Hz and becomes 100 once the period doubles to 200. Keeping
    // the old sample count would turn it into a quarter cycle.
    osc.setPhase(pi);
    osc.setFrequency(220.5);
    EXPECT_EQ(osc.phaseOffset, 100.0);
}

// Raw shape values (output range 0..1) at a position of the cycle. At 44100 Hz the
// ramps are 22 samples; 100 Hz (441 samples) has them, 1000 Hz (44.1) does not. Halves
// of the cycle are exact: 220.5 and 22.05 samples.
struct ShapeCase
{
    unsigned type;
    double hz;
    // The number of samples to step first. Past the end of the cycle it wraps, so 45 at 1000 Hz is
    // read at 45 - 44.1 = 0.9.
    int position;
    double value;
};

TYPED_TEST(OscilatorT, ShapesWithAndWithoutRamps)
{
    // With ramps, the square starts to fall at 220.5: sample 221 is 0.5 into the ramp and gives
    // 21.5 / 22. The ascending saw climbs for 441 - 22 = 419 samples and falls in the last 22, and
    // the descending one rises in the first 22. Without ramps they jump, so the descending saw
    // starts at 1.0.
    const ShapeCase cases[] = {
        {Square, 100, 0, 0.0},
        {Square, 100, 21, 21.0 / 22},
        {Square, 100, 22, 1.0},
        {Square, 100, 219, 1.0},
        {Square, 100, 220, 1.0},
        {Square, 100, 221, 21.5 / 22},
        {Square, 100, 241, 1.5 / 22},
        {Square, 100, 242, 0.5 / 22},
        {Square, 100, 243, 0.0},
        {Square, 100, 440, 0.0},
        {Ascending, 100, 200, 200.0 / 419},
        {Ascending, 100, 419, 1.0},
        {Ascending, 100, 420, 21.0 / 22},
        {Ascending, 100, 440, 1.0 / 22},
        {Descending, 100, 21, 21.0 / 22},
        {Descending, 100, 22, 1.0},
        {Descending, 100, 440, 1.0 / 419},
        {Triangle, 100, 110, 110 / 220.5},
        {Triangle, 100, 220, 220 / 220.5},
        {Triangle, 100, 221, 220 / 220.5},
        {Triangle, 100, 440, 1 / 220.5},
        {Ascending, 1000, 43, 43 / 44.1},
        {Descending, 1000, 0, 1.0},
        {Descending, 1000, 44, 0.1 / 44.1},
        {Descending, 1000, 45, 43.2 / 44.1},
        {Square, 1000, 22, 1.0},
        {Square, 1000, 23, 0.0},
        {Triangle, 1000, 21, 21 / 22.05},
        {Sine, 1000, 11, std::sin(11 * kTwoPi / 44.1) * 0.5 + 0.5},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message()
                     << "type " << c.type << " at " << c.hz << " Hz, pos " << c.position);
        auto osc = TestFixture::make(c.hz);
        // The default output range is -1..1. The narrower one has to be set before setWaveform(),
        // which works out scale and offset.
        osc.targetMin = 0.0;
        osc.targetMax = 1.0;
        osc.setWaveform(c.type);
        for (int j = 0; j < c.position; ++j)
            osc.nextValue();
        EXPECT_NEAR(osc.nextValue(), c.value, 1e-13);
    }
}

TYPED_TEST(OscilatorT, UnknownTypeKeepsShapeWithUnitRawRange)
{
    auto osc = TestFixture::make(1000.0);
    osc.setWaveform(Descending);
    // 7 names no shape. The number is stored, but the samples still come from the last valid
    // shape, and the raw range is taken as 0..1.
    osc.setWaveform(7);
    EXPECT_EQ(osc.waveFunction, Descending);
    EXPECT_EQ(osc.waveform, 7u);
    EXPECT_EQ(osc.sourceMin, 0.0);
    EXPECT_EQ(osc.scale, 2.0); // raw 0..1 onto the full -1..1 range
    EXPECT_EQ(osc.offset, -1.0);
}

TYPED_TEST(OscilatorT, PresenceCompensationAround440AndSilencing)
{
    struct Case
    {
        double exponent;
        double hz;
        double gain; // 0: silenced
    };
    // The gain is (440 / hz) to the power of the exponent: 110 Hz with 2 gives 4 * 4 = 16. At 56
    // Hz it is 61.7 and still passes, while the 64 due at 55 Hz is silenced. A low frequency alone
    // does not silence, as 27.5 Hz with -2 shows.
    const Case cases[] = {
        {0.0, 110.0, 1.0},  {2.0, 440.0, 1.0},       {2.0, 110.0, 16.0},
        {2.0, 55.0, 0.0},   {2.0, 20.0, 0.0},        {2.0, 56.0, 61.73469387755102},
        {-2.0, 880.0, 4.0}, {-2.0, 27.5, 1.0 / 256},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "e " << c.exponent << " at " << c.hz);
        Oscilator<TypeParam> osc;
        osc.init(TypeParam(1), kRate);
        osc.amplitude = 0.5;
        osc.levelExponent = c.exponent;
        osc.setFrequency(c.hz);
        // Comes last because the gain depends on the frequency as well as on the amplitude and
        // exponent.
        osc.updateLevel();
        if (c.gain == 0.0)
            EXPECT_EQ(osc.effectiveAmplitude, 0.0);
        else
            EXPECT_NEAR(osc.effectiveAmplitude, 0.5 * c.gain, 1e-12 * c.gain);
    }
}

TYPED_TEST(OscilatorT, NoPeriodMeansSilenceAndNoStep)
{
    for (const unsigned type : {unsigned(Sine), unsigned(Ascending), unsigned(Descending)})
    {
        auto osc = TestFixture::make(441.0);
        osc.setWaveform(type);
        for (int j = 0; j < 10; ++j)
            osc.nextValue();
        osc.setFrequency(30000.0);
        EXPECT_FALSE(osc.isActive());
        // The saws have a raw range of 0..1 with an offset of -1, so a raw 0 would come out as -1.
        // Silence has to bypass that mapping and give a true 0.
        EXPECT_EQ(osc.nextValue(), 0.0);
        // The ten steps taken before are kept and the silent call adds none.
        EXPECT_EQ(osc.position, 10.0);
    }
}

} // namespace
} // namespace zt
