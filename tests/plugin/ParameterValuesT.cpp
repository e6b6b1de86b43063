// The processor's conversions from normalized values to engine values: each case
// starts from the starting record and names the one field its value must change.
#include "core/parametervalues.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace zt;

// Phase cases are compared bit for bit, so this literal has to round to the same double as the
// factor the conversion uses. A shorter pi would fail both phase cases.
constexpr double kPi = 3.141592653589793;

// Layers are indexed from zero, so A is 0, C is 2 and D is 3; the table writes layers[1] out
// directly. The helpers return references because the expectations change the record in place.
LayerParameters& layerA(SynthParameters& p)
{
    return p.layers[0];
}
LayerParameters& layerC(SynthParameters& p)
{
    return p.layers[2];
}
LayerParameters& layerD(SynthParameters& p)
{
    return p.layers[3];
}

// One row of the table: an id, the normalized value sent to it, and the effect that value must
// have. A new conversion needs just a new row, since the test loop treats the rows alike.
struct ConversionCase
{
    const char* what;
    ParamId id;
    double v;
    // A plain function pointer, so the lambdas in the table cannot capture anything. It receives a
    // record that already holds the starting values and sets just what differs from them.
    void (*expect)(SynthParameters&); // the change v makes to the starting record
};

// Expected values repeat the arithmetic of the conversion, since the comparison is on bits: 0.3 *
// 2 * 36 - 36 in another order may differ in the last bit. Main pitch is 72 v - 36 with halves
// rounded up: 35.5 / 72 gives -0.5 and becomes 0, 36.5 / 72 gives 0.5 and becomes 1. Times are
// 10000 v rounded to whole ms, so 0.00004 gives 0.4 and becomes 0, while 0.00005 gives 0.5 and
// becomes 1. Wave types are 4 v cut down: 0.99 gives 3.96 and becomes 3.
const ConversionCase kConversions[] = {
    {"master volume is v", spiMasterVolume, 0.3, [](SynthParameters& p) { p.masterVolume = 0.3; }},
    {"presence is v", spiMasterPresence, 0.7, [](SynthParameters& p) { p.presence = 0.7; }},
    {"layer switch on at exactly 0.5", spiSynthEnabled2, 0.5,
     [](SynthParameters& p) { p.layers[1].enabled = true; }},
    {"layer switch off just below 0.5", spiSynthEnabled1, 0.4999,
     [](SynthParameters& p) { layerA(p).enabled = false; }},
    {"FM relative on at 0.5", layerParamId(2, kFmRelative), 0.5,
     [](SynthParameters& p) { layerC(p).fm.relative = true; }},
    {"envelope on at 0.5", layerParamId(3, kEnvelopeOn), 0.5,
     [](SynthParameters& p) { layerD(p).envelope.enabled = true; }},
    {"main pitch 0 is -36", layerParamId(2, kPitch), 0.0,
     [](SynthParameters& p) { layerC(p).pitch = -36; }},
    {"main pitch 1 is +36", layerParamId(2, kPitch), 1.0,
     [](SynthParameters& p) { layerC(p).pitch = 36; }},
    {"main pitch 31/72 is -5", layerParamId(2, kPitch), 31.0 / 72.0,
     [](SynthParameters& p) { layerC(p).pitch = -5; }},
    {"main pitch -0.5 rounds up to 0", layerParamId(2, kPitch), 35.5 / 72.0,
     [](SynthParameters& p) { layerC(p).pitch = 0; }},
    {"main pitch +0.5 rounds up to +1", layerParamId(2, kPitch), 36.5 / 72.0,
     [](SynthParameters& p) { layerC(p).pitch = 1; }},
    {"release 1 is 10000 ms", layerParamId(0, kRelease), 1.0,
     [](SynthParameters& p) { layerA(p).envelope.release = 10000; }},
    {"sustain 0.00004 rounds to 0 ms", layerParamId(0, kSustain), 0.00004,
     [](SynthParameters& p) { layerA(p).envelope.sustain = 0; }},
    {"delay 0.00005 rounds to 1 ms", layerParamId(3, kDelay), 0.00005,
     [](SynthParameters& p) { layerD(p).envelope.delay = 1; }},
    {"attack 0.5 is 5000 ms", layerParamId(1, kAttack), 0.5,
     [](SynthParameters& p) { p.layers[1].envelope.attack = 5000; }},
    {"decay 0.25 is 2500 ms", layerParamId(1, kDecay), 0.25,
     [](SynthParameters& p) { p.layers[1].envelope.decay = 2500; }},
    {"AM wave type just under 1 is 3", layerParamId(0, kAmType), 0.99,
     [](SynthParameters& p) { layerA(p).am.type = 3; }},
    {"FM wave type 1 is 4", layerParamId(3, kFmType), 1.0,
     [](SynthParameters& p) { layerD(p).fm.type = 4; }},
    {"FM wave type 0.25 is 1", layerParamId(3, kFmType), 0.25,
     [](SynthParameters& p) { layerD(p).fm.type = 1; }},
    {"AM range keeps 1 - v as lower bound", layerParamId(0, kAmRange), 0.25,
     [](SynthParameters& p) { layerA(p).am.lowerBound = 0.75; }},
    {"AM frequency is 800 v Hz", layerParamId(0, kAmFrequency), 0.5,
     [](SynthParameters& p) { layerA(p).am.frequency = 400.0; }},
    {"FM frequency is 800 v Hz", layerParamId(2, kFmFrequency), 0.125,
     [](SynthParameters& p) { layerC(p).fm.frequency = 100.0; }},
    {"FM range is 36 v", layerParamId(2, kFmRange), 0.5,
     [](SynthParameters& p) { layerC(p).fm.range = 18.0; }},
    {"sub-oscillator 1 phase in radians", layerParamId(1, kSub1Phase), 0.5,
     [](SynthParameters& p) { p.layers[1].subOscillators[0].phase = 0.5 * 2 * kPi; }},
    {"sub-oscillator 2 phase in radians", layerParamId(1, kSub2Phase), 0.3,
     [](SynthParameters& p) { p.layers[1].subOscillators[1].phase = 0.3 * 2 * kPi; }},
    {"sub-oscillator 1 pitch is not rounded", layerParamId(0, kSub1Pitch), 0.3,
     [](SynthParameters& p) { layerA(p).subOscillators[0].pitch = 0.3 * 2 * 36 - 36; }},
    {"sub-oscillator 2 pitch is not rounded", layerParamId(3, kSub2Pitch), 0.7,
     [](SynthParameters& p) { layerD(p).subOscillators[1].pitch = 0.7 * 2 * 36 - 36; }},
    {"sub-oscillator 1 volume is v", layerParamId(0, kSub1Volume), 0.4,
     [](SynthParameters& p) { layerA(p).subOscillators[0].volume = 0.4; }},
    {"sub-oscillator 2 volume is v", layerParamId(0, kSub2Volume), 0.6,
     [](SynthParameters& p) { layerA(p).subOscillators[1].volume = 0.6; }},
    {"layer pan is v", layerParamId(1, kPan), 0.2,
     [](SynthParameters& p) { p.layers[1].pan = 0.2; }},
    {"layer volume is v", layerParamId(3, kVolume), 0.9,
     [](SynthParameters& p) { layerD(p).volume = 0.9; }},
    {"layer phase is a fraction of a cycle", layerParamId(2, kPhase), 0.25,
     [](SynthParameters& p) { layerC(p).phase = 0.25; }},
    {"envelope volumes are v", layerParamId(0, kInitialVolume), 0.35,
     [](SynthParameters& p) { layerA(p).envelope.initialVolume = 0.35; }},
    {"decay volume is v", layerParamId(0, kDecayVolume), 0.65,
     [](SynthParameters& p) { layerA(p).envelope.decayVolume = 0.65; }},
};

// Compares whole records instead of single fields, so a conversion that writes the right field but
// also disturbs a neighbour fails as well.
TEST(ParameterValues, EachValueChangesExactlyItsField)
{
    for (const ConversionCase& c : kConversions)
    {
        SCOPED_TRACE(c.what);
        // Both records are made anew for each case, so no case sees the change of the one before
        // it.
        SynthParameters actual = makeDefaultSynthParameters();
        SynthParameters expected = makeDefaultSynthParameters();
        c.expect(expected);
        // True means that the id is an input, not that the record changed: pitch 35.5 / 72 lands
        // on 0, the starting pitch, and must still return true.
        EXPECT_TRUE(applyParameterValue(actual, c.id, c.v));
        EXPECT_TRUE(sameBits(actual, expected));
    }
}

TEST(ParameterValues, SwitchesTurnOnAtHalfAndOffJustBelow)
{
    // The four layer switches have ids of their own, while the other two switches of a layer come
    // from layerParamId. Together that makes 4 + 4 * 2 = 12 ids.
    std::vector<ParamId> switches = {spiSynthEnabled1, spiSynthEnabled2, spiSynthEnabled3,
                                     spiSynthEnabled4};
    for (int layer = 0; layer < kLayerCount; ++layer)
    {
        switches.push_back(layerParamId(layer, kFmRelative));
        switches.push_back(layerParamId(layer, kEnvelopeOn));
    }
    const SynthParameters start = makeDefaultSynthParameters();
    for (ParamId id : switches)
    {
        SCOPED_TRACE(id);
        SynthParameters on = start;
        applyParameterValue(on, id, 0.5);
        // Copied from the record that is on, not from the start, so the switch under test is the
        // one thing that can make the two differ. Layer A already starts enabled, which is why
        // nothing here is compared with the start.
        SynthParameters off = on;
        applyParameterValue(off, id, 0.4999);
        EXPECT_FALSE(sameBits(on, off));
        SynthParameters onAgain = off;
        applyParameterValue(onAgain, id, 1.0);
        EXPECT_TRUE(sameBits(onAgain, on));
    }
}

// An unknown id must be reported by the return value and must leave the record as it was, bit for
// bit.
TEST(ParameterValues, IdsThatAreNoInputsChangeNothing)
{
    const SynthParameters start = makeDefaultSynthParameters();
    // The ids lie below, between and above those of the layers, so a range check that is too wide
    // at one place shows up here. The value 0.75 equals no starting volume, pan or presence, so a
    // stray copy of it would be seen.
    for (ParamId id : {6u, 7u, 8u, 9u, 10u, 99u, 125u, 225u, 500u, 1000u, 1003u})
    {
        SCOPED_TRACE(id);
        SynthParameters p = start;
        EXPECT_FALSE(applyParameterValue(p, id, 0.75));
        EXPECT_TRUE(sameBits(p, start));
    }
}

// The conversion cases build on this record, and the component state tests expect the same values
// as bytes. A changed default therefore has to be changed in both places.
TEST(ParameterValues, StartingRecord)
{
    const SynthParameters p = makeDefaultSynthParameters();
    EXPECT_EQ(p.masterVolume, 1.0);
    EXPECT_EQ(p.presence, 0.5);
    for (int i = 0; i < kLayerCount; ++i)
    {
        SCOPED_TRACE(i);
        const LayerParameters& l = p.layers[i];
        // Layer A alone starts enabled.
        EXPECT_EQ(l.enabled, i == 0);
        EXPECT_EQ(l.volume, 1.0);
        EXPECT_EQ(l.pan, 0.5);
        EXPECT_EQ(l.pitch, 0);
        EXPECT_EQ(l.phase, 0.0);
        for (const SubOscillatorParameters& s : l.subOscillators)
        {
            EXPECT_EQ(s.phase, 0.0);
            EXPECT_EQ(s.volume, 0.0);
            EXPECT_EQ(s.pitch, 0.0);
        }
        EXPECT_EQ(l.am.type, 0);
        EXPECT_EQ(l.am.frequency, 0.0);
        // Matches AM range 0, because the lower bound is kept as 1 - v. None of the conversion
        // cases moves the upper bound.
        EXPECT_EQ(l.am.lowerBound, 1.0);
        EXPECT_EQ(l.am.upperBound, 1.0);
        EXPECT_EQ(l.fm.type, 0);
        EXPECT_EQ(l.fm.frequency, 0.0);
        EXPECT_FALSE(l.fm.relative);
        EXPECT_EQ(l.fm.range, 0.0);
        EXPECT_FALSE(l.envelope.enabled);
        EXPECT_EQ(l.envelope.delay, 0);
        EXPECT_EQ(l.envelope.initialVolume, 0.0);
        EXPECT_EQ(l.envelope.attack, 0);
        EXPECT_EQ(l.envelope.decay, 0);
        EXPECT_EQ(l.envelope.decayVolume, 1.0);
        // The longest time a normalized value can give, 10000 * 1.0 ms; the other envelope times
        // start at 0.
        EXPECT_EQ(l.envelope.sustain, 10000);
        EXPECT_EQ(l.envelope.release, 0);
    }
    // The engine compares sub-records as raw bytes: padding must be zero too, so two
    // starting records are identical byte for byte.
    const SynthParameters q = makeDefaultSynthParameters();
    EXPECT_EQ(std::memcmp(&p, &q, sizeof p), 0);
}

} // namespace
