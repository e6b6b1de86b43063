// The controller's setComponentState: the normalized value of every parameter from a
// stored record, the order in which they are set, and refused streams.
#include "ProcessorTestSupport.h"
#include "StateImage.h"

#include "vst3/controller.h"
#include "core/parameterids.h"
#include "core/parametertable.h"
#include "core/parametervalues.h"

#include <gtest/gtest.h>

#include <map>
#include <random>

namespace zt::test {
namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;

// Records every setParamNormalized in call order.
class RecordingController : public Controller
{
public:
    std::vector<std::pair<ParamID, double>> calls;

    tresult PLUGIN_API setParamNormalized(ParamID id, ParamValue value) override
    {
        calls.emplace_back(id, value);
        return Controller::setParamNormalized(id, value);
    }
};

struct InitializedController
{
    Owned<RecordingController> controller;
    InitializedController()
    {
        controller->initialize(nullptr);
        controller->calls.clear(); // initialize sets the starting values: not a load
    }
    ~InitializedController() { controller->terminate(); }
    tresult load(std::vector<std::uint8_t> bytes)
    {
        ByteStream stream(std::move(bytes));
        return controller->setComponentState(&stream);
    }
};

// A record made the way the host makes one: a normalized value for every input
// parameter, applied with the processor's conversions.
SynthParameters recordFromNormalized(std::mt19937& random, std::map<ParamID, double>& values)
{
    SynthParameters r = makeDefaultSynthParameters();
    std::uniform_int_distribution<int> step(0, 72);
    for (const ParameterDescriptor& d : parameterTable())
    {
        if (d.flags & kFlagReadOnly)
            continue;
        // Steps of 1/72 give whole semitones, whole types and exact switches for the
        // stepped parameters; the same for all keeps the table simple.
        double v = step(random) / 72.0;
        if (d.kind == ParamKind::List)
            v = (step(random) % 5) / 4.0;
        else if (d.kind == ParamKind::Switch)
            v = step(random) % 2;
        else if (d.tag == std::string("spiDelayMS") || d.tag == std::string("spiAttackMS") ||
                 d.tag == std::string("spiDecayMS") || d.tag == std::string("spiSustainRateMS") ||
                 d.tag == std::string("spiReleaseRateMS"))
            v = step(random) * 125 / 10000.0;
        applyParameterValue(r, d.id, v);
        values[d.id] = v;
    }
    return r;
}

TEST(ControllerState, SetsTheNormalizedValueEveryParameterWasStoredFrom)
{
    std::mt19937 random(11);
    for (int round = 0; round < 5; ++round)
    {
        std::map<ParamID, double> values;
        const SynthParameters record = recordFromNormalized(random, values);
        InitializedController c;
        ASSERT_EQ(c.load(imageOf(record).bytes), kResultOk);
        for (const auto& [id, v] : values)
            EXPECT_NEAR(c.controller->getParamNormalized(id), v, 1e-12) << "ID " << id;
    }
}

TEST(ControllerState, NamedValues)
{
    SynthParameters r = makeDefaultSynthParameters();
    r.layers[0].pitch = -5;
    r.layers[1].subOscillators[0].phase = 3.141592653589793; // saved from normalized 0.5
    r.layers[2].am.lowerBound = 0.25;
    r.layers[3].fm.relative = true;
    r.layers[3].am.type = 3;
    struct Case
    {
        ParamID id;
        double v;
    };
    const Case cases[] = {
        {layerParamId(0, kPitch), 31.0 / 72},
        {layerParamId(0, kSustain), 1.0},
        {layerParamId(1, kSub1Phase), 0.5},
        {layerParamId(2, kAmRange), 0.75},
        {layerParamId(3, kFmRelative), 1.0},
        {layerParamId(3, kAmType), 0.75},
        {spiMasterVolume, 1.0},
        {spiMasterPresence, 0.5},
        {spiSynthEnabled1, 1.0},
        {spiSynthEnabled2, 0.0},
        {layerParamId(1, kPan), 0.5},
        {layerParamId(1, kSub1Pitch), 0.5},
    };
    InitializedController c;
    ASSERT_EQ(c.load(imageOf(r).bytes), kResultOk);
    for (const Case& k : cases)
        EXPECT_DOUBLE_EQ(c.controller->getParamNormalized(k.id), k.v) << "ID " << k.id;
}

TEST(ControllerState, PlainValuesGoThroughTheControllersOwnConversion)
{
    // The record's plain units match the registered ranges for these offsets, so the
    // value set must be the controller's plainParamToNormalized of the stored value.
    std::mt19937 random(5);
    std::map<ParamID, double> values;
    const SynthParameters r = recordFromNormalized(random, values);
    InitializedController c;
    ASSERT_EQ(c.load(imageOf(r).bytes), kResultOk);
    for (int layer = 0; layer < 4; ++layer)
    {
        const LayerParameters& p = r.layers[layer];
        const std::pair<ParamID, double> plain[] = {
            {kPitch, p.pitch},
            {kSub1Pitch, p.subOscillators[0].pitch},
            {kAmType, p.am.type},
            {kAmFrequency, p.am.frequency},
            {kFmRange, p.fm.range},
            {kDelay, p.envelope.delay},
            {kRelease, p.envelope.release},
        };
        for (const auto& [k, value] : plain)
        {
            const ParamID id = layerParamId(layer, k);
            EXPECT_DOUBLE_EQ(c.controller->getParamNormalized(id),
                             c.controller->plainParamToNormalized(id, value))
                << "ID " << id;
        }
    }
}

TEST(ControllerState, CallOrder)
{
    std::vector<ParamID> expected = {0, 1, 2, 3, 4, 5};
    for (ParamID k :
         {0, 1, 2, 3, 5, 8, 4, 7, 6, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24})
        for (ParamID n = 1; n <= 4; ++n)
            expected.push_back(100 * n + k);
    ASSERT_EQ(expected.size(), 106u);

    InitializedController c;
    ASSERT_EQ(c.load(imageOf(distinctRecord()).bytes), kResultOk);
    std::vector<ParamID> ids;
    for (const auto& call : c.controller->calls)
        ids.push_back(call.first);
    EXPECT_EQ(ids, expected);
}

TEST(ControllerState, RefusedStreamChangesNoParameter)
{
    std::vector<std::uint8_t> shortStream = imageOf(distinctRecord(1)).bytes;
    shortStream.resize(571);
    StateImage nan = imageOf(distinctRecord(1));
    nan.f64(layerAt(2, kFmRangeAt), std::numeric_limits<double>::quiet_NaN());
    for (const auto& bytes : {shortStream, nan.bytes, std::vector<std::uint8_t>{}})
    {
        InitializedController c;
        ASSERT_EQ(c.load(imageOf(distinctRecord(2)).bytes), kResultOk);
        std::map<ParamID, double> before;
        for (const ParameterDescriptor& d : parameterTable())
            before[d.id] = c.controller->getParamNormalized(d.id);
        c.controller->calls.clear();
        EXPECT_EQ(c.load(bytes), kResultFalse);
        EXPECT_TRUE(c.controller->calls.empty());
        for (const auto& [id, v] : before)
            EXPECT_EQ(c.controller->getParamNormalized(id), v);
    }
    InitializedController c;
    EXPECT_EQ(c.controller->setComponentState(nullptr), kResultFalse);
}

// What the processor saves, the controller shows, and the processor rebuilds from what
// the controller shows: the two sides agree on every value.
TEST(ControllerState, AgreesWithTheProcessorBothWays)
{
    std::mt19937 random(23);
    std::map<ParamID, double> values;
    const SynthParameters stored = recordFromNormalized(random, values);

    Owned<LoggingProcessor> processor;
    ASSERT_EQ(loadState(*processor, imageOf(stored).bytes), kResultOk);
    InitializedController c;
    ASSERT_EQ(c.load(stateOf(*processor)), kResultOk);

    SynthParameters rebuilt = makeDefaultSynthParameters();
    for (const ParameterDescriptor& d : parameterTable())
        if (!(d.flags & kFlagReadOnly))
            applyParameterValue(rebuilt, d.id, c.controller->getParamNormalized(d.id));
    // Doubles may differ in the last bit after the two conversions; integers may not.
    for (const ParameterDescriptor& d : parameterTable())
    {
        double a = 0.0, b = 0.0;
        if (!normalizedParameterValue(stored, d.id, a))
            continue;
        ASSERT_TRUE(normalizedParameterValue(rebuilt, d.id, b));
        EXPECT_NEAR(a, b, 1e-12) << "ID " << d.id;
    }
    for (int l = 0; l < 4; ++l)
    {
        EXPECT_EQ(rebuilt.layers[l].pitch, stored.layers[l].pitch);
        EXPECT_EQ(rebuilt.layers[l].envelope.sustain, stored.layers[l].envelope.sustain);
        EXPECT_EQ(rebuilt.layers[l].fm.type, stored.layers[l].fm.type);
        EXPECT_EQ(rebuilt.layers[l].enabled, stored.layers[l].enabled);
    }
}

} // namespace
} // namespace zt::test
