/*
 * Exercises one layer with two sub-oscillators, in float and in double, against values worked out
 * beside it. A shared factory builds a layer whose modulation and envelope leave the sound
 * untouched; each test overrides the settings it needs, usually starts the layer and renders it
 * sample by sample. Besides the samples, the tests read the oscillators' positions, frequencies
 * and amplitudes straight from the layer's fields, so they depend on its internals as well as its
 * output. Several loop lengths follow from cycle lengths at the 44100 Hz rate and must change with
 * the frequencies.
 */
#include "engine/Synthesizer.h"

#include "EngineTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace zt {
namespace {

using test::kRate;

template <typename T>
class SynthesizerT : public ::testing::Test
{
protected:
    using Layer = Synthesizer<T, 2>;

    // A plain layer at 441 Hz (exactly 100 samples per cycle), as the MIDI
    // synthesizer's initialisation leaves it.
    static Layer make()
    {
        Layer layer;
        layer.init(T(1), kRate);
        layer.setVolume(1.0);
        for (unsigned k = 0; k < 2; ++k)
            layer.setSubOscillator(k, {0.0, 0.0, 0.0});
        // With a low end of 1.0 the modulator swings between 1 and 1, so it multiplies by one;
        // likewise a range of 0 semitones below gives a frequency factor of exactly 1.
        layer.setAmplitudeModulation({Sine, 0.0, 1.0, 1.0});
        layer.setFrequencyModulation({Sine, 0.0, false, 0.0});
        layer.setEnvelope({false, 0, 0.0, 0, 0, 1.0, 65535, 0});
        layer.setFrequency(441.0);
        return layer;
    }
};
using SampleTypes = ::testing::Types<float, double>;
TYPED_TEST_SUITE(SynthesizerT, SampleTypes);

TYPED_TEST(SynthesizerT, SumsMainAndSubOscillatorsPerSampleInSampleType)
{
    auto layer = TestFixture::make();
    layer.setSubOscillator(0, {0.0, 0.5, 12.0}); // an octave up, half level
    layer.start();
    // Twelve semitone ratios are a hair over 2: the sub's cycle is 49.99999999999999
    // samples, and each wrap carries that fraction into the next cycle.
    const double subPeriod = kRate / (scalarPower(kSemitoneRatio, 12.0) * 441.0);
    double subPosition = 0.0;
    // One and a half cycles of the main oscillator and three of the sub, so both wrap inside the
    // loop.
    for (int j = 0; j < 150; ++j)
    {
        const TypeParam main = TypeParam(std::sin((j % 100) * kTwoPi / 100.0));
        const TypeParam sub = TypeParam(std::sin(subPosition * kTwoPi / subPeriod) * 0.5);
        // The comparison is exact: each oscillator's sine is rounded to the sample type before the
        // sum, and the sum is rounded again. Adding in double and rounding once could differ in a
        // float's last bit.
        ASSERT_EQ(layer.renderSample(), TypeParam(main + sub)) << j;
        // Subtracting the period rather than resetting to zero keeps the fraction: position 49
        // steps to 50, which wraps to about 1e-14, not to 0.
        subPosition =
            subPosition + 1.0 >= subPeriod ? subPosition + 1.0 - subPeriod : subPosition + 1.0;
    }
}

TYPED_TEST(SynthesizerT, FrequencyModulationFactors)
{
    // A 1000 Hz square FM swings exactly between +b and -b, so the main oscillator
    // alternates between 441 (1 + b) and 441 / (1 - (-b)), high for the samples before
    // half its cycle of 44.1; an audible sub follows it, a muted one keeps its plain
    // frequency.
    auto layer = TestFixture::make();
    layer.setSubOscillator(0, {0.0, 0.5, 12.0});
    layer.setSubOscillator(1, {0.0, 0.0, 5.0});
    // Seven semitones are a ratio of about 1.498, so b is about 0.498 and the main oscillator
    // alternates between about 660.7 Hz and 294.3 Hz.
    const double range = 7.0;
    layer.setFrequencyModulation({Square, 1000.0, false, range});
    const double b = scalarPower(kSemitoneRatio, range) - 1.0;
    const double mutedFrequency = layer.subOscillators[1].frequency;
    layer.start();
    for (int j = 0; j < 44; ++j)
    {
        layer.renderSample();
        // Samples 0 to 22 are high and 23 to 43 low; the loop ends just before the modulator's
        // cycle of 44.1 samples wraps.
        const double factor = j < 22.05 ? 1.0 + b : 1.0 / (1.0 - -b);
        ASSERT_EQ(layer.mainOscillator.frequency, factor * 441.0) << j;
        ASSERT_EQ(layer.subOscillators[0].frequency,
                  scalarPower(kSemitoneRatio, 12.0) * (factor * 441.0));
        ASSERT_EQ(layer.subOscillators[1].frequency, mutedFrequency);
    }
    // setFrequency brings the plain frequency back.
    layer.setFrequency(441.0);
    EXPECT_EQ(layer.mainOscillator.frequency, 441.0);
}

TYPED_TEST(SynthesizerT, RelativeFrequencyModulationFollowsTheLayerFrequency)
{
    auto layer = TestFixture::make();
    // With the relative flag set, 0.5 is a multiple of the layer's frequency: 220.5 Hz at 441, 441
    // Hz at 882. Without it, 0.5 is a plain frequency in Hz that a change of note leaves alone.
    layer.setFrequencyModulation({Sine, 0.5, true, 1.0});
    EXPECT_EQ(layer.fmModulator.oscillator.frequency, 220.5);
    layer.setFrequency(882.0);
    EXPECT_EQ(layer.fmModulator.oscillator.frequency, 441.0);
    layer.setFrequencyModulation({Sine, 0.5, false, 1.0});
    layer.setFrequency(441.0);
    EXPECT_EQ(layer.fmModulator.oscillator.frequency, 0.5);
}

TYPED_TEST(SynthesizerT, StartRestartsEveryAudibleOscillatorAtItsPhase)
{
    auto layer = TestFixture::make();
    layer.mainOscillator.setPhase(kTwoPi / 4);
    layer.setSubOscillator(0, {kTwoPi / 2, 0.5, 12.0});
    layer.setAmplitudeModulation({Sine, 1000.0, 0.5, 1.0});
    layer.setFrequencyModulation({Sine, 2000.0, false, 1.0});
    layer.fmModulator.oscillator.setPhase(kTwoPi / 2);
    layer.start();
    // Moves every position off its starting point, so that the second start has something to undo.
    for (int j = 0; j < 7; ++j)
        layer.renderSample();
    layer.setFrequency(441.0); // plain frequencies again, as a note start has them
    layer.start();
    for (const auto* osc : {&layer.mainOscillator, &layer.subOscillators[0],
                            &layer.amModulator.oscillator, &layer.fmModulator.oscillator})
        EXPECT_EQ(osc->position, osc->phaseOffset);
    // Offsets are counted in samples: a quarter of the 100-sample cycle is 25.
    EXPECT_EQ(layer.mainOscillator.phaseOffset, 25.0);
    EXPECT_NEAR(layer.fmModulator.oscillator.phaseOffset, 11.025, 1e-12); // half of 22.05
}

TYPED_TEST(SynthesizerT, AmplitudeModulationAndEnvelopeScaleEveryOscillator)
{
    auto layer = TestFixture::make();
    layer.setVolume(0.8);
    layer.setSubOscillator(0, {0.0, 0.5, 7.0});
    layer.setAmplitudeModulation({Square, 1000.0, 0.25, 1.0});
    layer.setEnvelope({true, 0, 0.5, 1, 0, 1.0, 1000, 0}); // attack of 44 samples from 0.5
    layer.start();
    for (int j = 0; j < 44; ++j)
    {
        layer.renderSample();
        const double am = j < 22.05 ? 0.25 + 0.75 : 0.25; // half of a 44.1-sample cycle
        // The level is read after rendering, so it must still be the one this sample was scaled
        // by.
        const double a = 0.8 * am * layer.envelope.level;
        ASSERT_DOUBLE_EQ(layer.mainOscillator.effectiveAmplitude, a) << j;
        ASSERT_DOUBLE_EQ(layer.subOscillators[0].effectiveAmplitude, 0.5 * a) << j;
    }
    // The first sample uses the starting level itself, so 44 samples take only 43 steps, to about
    // 0.9886.
    EXPECT_NEAR(layer.envelope.level, 0.5 + 43 * (0.5 / 44), 1e-12); // the envelope ran
}

TYPED_TEST(SynthesizerT, SoundingTest)
{
    struct Case
    {
        const char* name;
        bool enabled, held, envelopeOn, gate;
        double level; // in thresholds
        bool sounding;
    };
    // Without an envelope only the held flag counts; with one, an open gate or a level at or above
    // the threshold does. The pair 1.0 and 0.99 pins the comparison as inclusive.
    const Case cases[] = {
        {"disabled beats held", false, true, true, true, 2.0, false},
        {"held without envelope", true, true, false, false, 0.0, true},
        {"released without envelope", true, false, false, true, 2.0, false},
        {"gate up", true, false, true, true, 0.0, true},
        {"releasing above threshold", true, false, true, false, 1.0, true},
        {"released below threshold", true, false, true, false, 0.99, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto layer = TestFixture::make();
        layer.setEnvelope({c.envelopeOn, 0, 0.0, 0, 0, 1.0, 1000, 0});
        layer.setEnabled(c.enabled);
        layer.held = c.held;
        layer.envelope.gate = c.gate;
        layer.envelope.level = c.level * layer.envelope.threshold;
        EXPECT_EQ(layer.isSounding(), c.sounding);
    }
}

TYPED_TEST(SynthesizerT, StopEndsAtOnceWithoutEnvelopeElseAfterTheRelease)
{
    // Release of 1 ms = 44 samples per half-life, down to 2^-15 (float) or 2^-23.
    const int halfLives = sizeof(TypeParam) == 4 ? 15 : 23;
    for (const bool envelopeOn : {false, true})
    {
        SCOPED_TRACE(envelopeOn);
        auto layer = TestFixture::make();
        layer.setEnvelope({envelopeOn, 0, 0.0, 0, 0, 1.0, 10000, 1});
        layer.start();
        for (int j = 0; j < 10; ++j)
            layer.renderSample();
        layer.stop();
        int samples = 0;
        // The cap turns a release that does not end into a failed count instead of a hang.
        while (layer.isSounding() && samples < 100000)
        {
            layer.renderSample();
            ++samples;
        }
        if (envelopeOn)
            EXPECT_NEAR(samples, 44 * halfLives, 2);
        else
            EXPECT_EQ(samples, 0);
    }
}

TYPED_TEST(SynthesizerT, MutedSubOscillatorHoldsItsPositionAndResumesFromIt)
{
    auto layer = TestFixture::make();
    layer.setSubOscillator(0, {0.0, 0.5, 0.0});
    layer.start();
    for (int j = 0; j < 30; ++j)
        layer.renderSample();
    // Level 0 mutes the sub, so the next 20 samples must leave it at 30. Untransposed, its cycle
    // is 100 samples and its position simply counts the samples rendered while audible.
    layer.setSubOscillator(0, {0.0, 0.0, 0.0});
    for (int j = 0; j < 20; ++j)
        layer.renderSample();
    layer.start(); // note start restarts only audible oscillators
    EXPECT_EQ(layer.subOscillators[0].position, 30.0);
    EXPECT_EQ(layer.mainOscillator.position, 0.0);
    layer.setSubOscillator(0, {0.0, 0.5, 0.0});
    layer.renderSample();
    EXPECT_EQ(layer.subOscillators[0].position, 31.0);
}

TYPED_TEST(SynthesizerT, DisabledLayerNeverSounds)
{
    auto layer = TestFixture::make();
    layer.setEnvelope({true, 0, 0.0, 0, 0, 1.0, 1000, 1000});
    layer.setEnabled(false);
    layer.start();
    // Starting still records the note as held; it is the enabled flag that keeps the layer silent.
    EXPECT_TRUE(layer.held);
    EXPECT_FALSE(layer.isSounding());
}

} // namespace
} // namespace zt
