/*
 * Drives an Envelope one sample at a time and checks its level curve, its stage ends and its gate.
 * In the tests that play a note, configure() turns millisecond settings into sample counts,
 * start() begins the note, and nextLevel() both returns a level and moves the envelope on. Since
 * calling it is what passes time, index i of a collected curve is the result of call i + 1.
 * Several tests also read or set the envelope's fields between these calls.
 */
#include "engine/Envelope.h"

#include "EngineTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

namespace zt {
namespace {

using test::kRate;

EnvelopeParameters envelopeSettings(std::uint16_t delay, double initialVolume, std::uint16_t attack,
                                    std::uint16_t decay, double decayVolume, std::uint16_t sustain,
                                    std::uint16_t release)
{
    return {true, delay, initialVolume, attack, decay, decayVolume, sustain, release};
}

// Advances the envelope by count samples, so a second call carries on where the first stopped.
// Some tests call it just for that and drop the result.
std::vector<double> levels(Envelope& envelope, int count)
{
    std::vector<double> out;
    for (int i = 0; i < count; ++i)
        out.push_back(envelope.nextLevel());
    return out;
}

TEST(EnvelopeT, StageBoundariesFollowWholeSampleCounts)
{
    Envelope envelope;
    envelope.configure(16, kRate, envelopeSettings(10, 0.2, 10, 10, 0.5, 1000, 100));
    // At 44100 Hz, 10 ms is 441 samples, so the three stages end at 441, 882 and 1323. The ends
    // are exclusive: sample 441 is already the first of the attack and has the initial volume.
    EXPECT_EQ(envelope.delayEnd, 441u);
    EXPECT_EQ(envelope.attackEnd, 882u);
    EXPECT_EQ(envelope.decayEnd, 1323u);
    envelope.start();
    const std::vector<double> l = levels(envelope, 1400);

    EXPECT_EQ(l[0], 0.0);
    EXPECT_EQ(l[440], 0.0);
    EXPECT_EQ(l[441], 0.2);
    EXPECT_EQ(l[442], 0.2 + 0.8 / 441);
    EXPECT_NEAR(l[881], 1.0 - 0.8 / 441, 1e-12);
    EXPECT_EQ(l[882], 1.0);
    // The decay step divides by the stage length plus one, 442. The last decay sample is therefore
    // 1 - 440 * 0.5 / 442 = 0.50226 and stops short of 0.5.
    EXPECT_EQ(l[883], 1.0 - 0.5 / 442);
    EXPECT_NEAR(l[1322], 0.50226, 1e-5);
    // The sustain multiplies on from the last decay level, not from the decay volume 0.5. Its 1000
    // ms are a half-life of 44100 samples, hence the exponent.
    EXPECT_EQ(l[1323], l[1322] * scalarPower(0.5, 1.0 / 44100));
    EXPECT_TRUE(envelope.gate);
}

// Zero-length stages: each row lists levels at given sample indexes, and whether the
// gate is still up after the listed samples.
struct ZeroStageCase
{
    const char* name;
    EnvelopeParameters settings;
    // Pairs of sample index and level in ascending order. The last pair decides how many samples
    // are run, so a larger index placed before it would read past the end of the curve.
    std::vector<std::pair<int, double>> expected;
    bool gateAfter;
};

TEST(EnvelopeT, ZeroLengthStages)
{
    const double sustainOneSecond = scalarPower(0.5, 1.0 / 44100);
    // Without an attack the initial volume is skipped and the note starts at 1.0. A zero sustain
    // takes the next level to 0.0 and drops the gate. In the last row 1 ms of decay is 44 samples,
    // so the step is 0.5 / 45 and sample 44 is the first one after the decay.
    const ZeroStageCase cases[] = {
        {"all times zero", envelopeSettings(0, 0.3, 0, 0, 0.5, 0, 0), {{0, 1.0}, {1, 0.0}}, false},
        {"no delay",
         envelopeSettings(0, 0.3, 10, 0, 1.0, 1000, 0),
         {{0, 0.3}, {1, 0.3 + 0.7 / 441}},
         true},
        {"no attack", envelopeSettings(1, 0.3, 0, 10, 0.5, 1000, 0), {{43, 0.0}, {44, 1.0}}, true},
        {"no decay",
         envelopeSettings(0, 0.0, 0, 0, 0.5, 1000, 0),
         {{0, 1.0}, {1, sustainOneSecond}},
         true},
        {"no sustain",
         envelopeSettings(0, 0.0, 0, 1, 0.5, 0, 0),
         {{0, 1.0}, {43, 1.0 - 43 * 0.5 / 45}, {44, 0.0}},
         false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Envelope envelope;
        envelope.configure(16, kRate, c.settings);
        envelope.start();
        const std::vector<double> l = levels(envelope, c.expected.back().first + 1);
        for (const auto& [index, value] : c.expected)
            EXPECT_NEAR(l[static_cast<size_t>(index)], value, 1e-14) << "sample " << index;
        EXPECT_EQ(envelope.gate, c.gateAfter);
    }
}

TEST(EnvelopeT, ReleaseHalvesPerHalfLifeAndZeroReleaseEndsAtOnce)
{
    for (const std::uint16_t release : {std::uint16_t(0), std::uint16_t(10)})
    {
        SCOPED_TRACE(release);
        Envelope envelope;
        envelope.configure(16, kRate, envelopeSettings(0, 0.0, 0, 0, 1.0, 10000, release));
        envelope.start();
        levels(envelope, 10);
        envelope.release();
        // Halving is measured from this level, as ten samples of the long sustain have already
        // taken it slightly below 1.0.
        const double held = envelope.level;
        const std::vector<double> l = levels(envelope, 442);
        if (release == 0)
            EXPECT_EQ(l[0], 0.0);
        else
            EXPECT_NEAR(l[440], held * 0.5, 1e-12); // 441 samples = one half-life
    }
}

TEST(EnvelopeT, SustainReleasesItselfBelowThreshold)
{
    // 2^-15 for the single-precision engine, 2^-23 for double.
    for (const unsigned bits : {16u, 24u})
    {
        SCOPED_TRACE(bits);
        Envelope envelope;
        envelope.configure(bits, kRate, envelopeSettings(0, 0.0, 0, 0, 1.0, 1, 1000));
        EXPECT_EQ(envelope.threshold, std::ldexp(1.0, 1 - int(bits)));
        envelope.start();
        double previous = 1.0;
        int samples = 0;
        // The cap ends the loop should the gate stay up. The expected counts are 1 + 44 * 15 = 661
        // samples for 16 bits and 1 + 44 * 23 = 1013 for 24.
        while (envelope.gate && samples < 10000)
        {
            previous = envelope.level;
            envelope.nextLevel();
            ++samples;
        }
        // The gate drops in the same call that takes the level under the threshold, so the level
        // before that call is still at or above it.
        EXPECT_LT(envelope.level, envelope.threshold);
        EXPECT_GE(previous, envelope.threshold);
        // 44 samples per half-life, bits - 1 half-lives from the peak.
        EXPECT_NEAR(samples, 1 + 44 * (int(bits) - 1), 2);
    }
}

TEST(EnvelopeT, TimesConvertToSamplesWithoutOverflow)
{
    struct Case
    {
        unsigned rate;
        std::uint16_t ms;
        std::uint32_t samples;
    };
    // 96000 * 65535 is about 6.29e9, more than 32 bits hold, so the product has to be formed in a
    // wider type. Fractions are cut off: 44.1 samples become 44, and the 0.8 of the last row
    // becomes 0.
    const Case cases[] = {
        {44100, 1, 44}, {44100, 10000, 441000}, {96000, 65535, 6291360}, {192000, 65535, 12582720},
        {800, 1, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.rate);
        Envelope envelope;
        envelope.configure(24, c.rate, envelopeSettings(c.ms, 0.0, 0, 0, 1.0, c.ms, 0));
        EXPECT_EQ(envelope.delayEnd, c.samples);
        // With zero samples 1.0 / samples gives no usable exponent, so the factor is 0.0, which
        // silences the sustain in one step.
        EXPECT_EQ(envelope.sustainFactor, c.samples == 0 ? 0.0 : scalarPower(0.5, 1.0 / c.samples));
    }
}

TEST(EnvelopeT, ReconfiguringARunningNoteKeepsItsPlaceAndGate)
{
    Envelope envelope;
    envelope.configure(16, kRate, envelopeSettings(0, 0.0, 10, 10, 0.5, 1000, 100));
    envelope.start();
    levels(envelope, 100); // inside the attack
    const double before = envelope.level;

    // Without an attack, sample 100 now lies in the decay.
    envelope.configure(16, kRate, envelopeSettings(0, 0.0, 0, 10, 0.5, 1000, 100));
    EXPECT_TRUE(envelope.gate);
    EXPECT_EQ(envelope.counter, 100u);
    // The level steps down from where the attack had brought it, 99 / 441 or about 0.22. It does
    // not jump to the 0.89 that a note started with these settings would have at sample 100.
    EXPECT_EQ(envelope.nextLevel(), before - envelope.decayStep);
}

TEST(EnvelopeT, DisabledEnvelopeIsInactiveAndIgnoresStart)
{
    Envelope envelope;
    EnvelopeParameters settings = envelopeSettings(0, 0.0, 0, 0, 1.0, 1000, 0);
    settings.enabled = false;
    envelope.configure(16, kRate, settings);
    // 7 is a marker that a start() with any effect on the counter would overwrite.
    envelope.counter = 7;
    envelope.start();
    EXPECT_FALSE(envelope.isActive());
    EXPECT_FALSE(envelope.gate);
    EXPECT_EQ(envelope.counter, 7u);
    EXPECT_EQ(envelope.amplitude, 0.0);
}

} // namespace
} // namespace zt
