// The parameter and unit table written out once more by hand, independently of the
// code that derives it: globals and layer A in full, layers B to D by their rules, the
// registration order and the unit tree.
#include "core/parametertable.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

using namespace zt;

constexpr int32_t kAuto = 1;
constexpr int32_t kReadOnly = 2;
constexpr int32_t kAutoList = 9;
const char* const kDegree = "\xC2\xB0";

struct Row
{
    ParamId id;
    const char* tag;
    const char* title;
    ParamKind kind;
    const char* units;
    double min;
    double max;
    double defaultPlain;
    int32_t steps;
    int32_t flags;
    int32_t precision; // not checked for lists: the SDK does not use it
    int32_t unit;
};

// Globals (in registration order where they appear).
const Row kGlobals[] = {
    {0, "spiMasterVolume", "Master Volume", ParamKind::Range, "%", 0, 100, 100, 0, kAuto, 1, 0},
    {1, "spiMasterPresence", "Presence", ParamKind::Range, "", -2, 2, 0, 0, kAuto, 1, 0},
    {2, "spiSynthEnabled1", "Synth A", ParamKind::Switch, "", 0, 1, 0, 1, kAuto, 4, 1},
    {3, "spiSynthEnabled2", "Synth B", ParamKind::Switch, "", 0, 1, 0, 1, kAuto, 4, 6},
    {4, "spiSynthEnabled3", "Synth C", ParamKind::Switch, "", 0, 1, 0, 1, kAuto, 4, 11},
    {5, "spiSynthEnabled4", "Synth D", ParamKind::Switch, "", 0, 1, 0, 1, kAuto, 4, 16},
    {6, "spiActiveVoices", "Active Voices", ParamKind::Range, "", 0, 16, 0, 16, kReadOnly, 4, 0},
    {7, "spiMaxVoices", "Max Voices", ParamKind::Range, "", 0, 16, 0, 16, kReadOnly, 4, 0},
    {8, "spiLeftLevel", "VuPPML", ParamKind::Meter, "", 0, 1, 0, 0, kReadOnly, 4, 0},
    {9, "spiRightLevel", "VuPPMR", ParamKind::Meter, "", 0, 1, 0, 0, kReadOnly, 4, 0},
};

// Layer A by offset k (ID 100 + k).
const Row kLayerA[] = {
    {100, "spiSynthVolume", "A: Volume", ParamKind::Range, "%", 0, 100, 100, 0, kAuto, 1, 2},
    {101, "spiSynthPan", "A: Pan", ParamKind::Range, "", -100, 100, 0, 0, kAuto, 0, 2},
    {102, "spiSynthPitch", "A: Pitch", ParamKind::Range, "", -36, 36, 0, 0, kAuto, 0, 2},
    {103, "spiSynthPhase", "A: Phase", ParamKind::Range, kDegree, 0, 360, 0, 0, kAuto, 1, 2},
    {104, "spiSub1Volume", "A: SubOSC 1 Vol.", ParamKind::Range, "%", 0, 100, 0, 0, kAuto, 0, 2},
    {105, "spiSub1Phase", "A: SubOSC 1 Phase", ParamKind::Range, kDegree, 0, 360, 0, 0, kAuto, 1,
     2},
    {106, "spiSub1Pitch", "A: SubOSC 1 Pitch", ParamKind::Range, "", -36, 36, 0, 0, kAuto, 2, 2},
    {107, "spiSub2Volume", "A: SubOSC 2 Vol.", ParamKind::Range, "%", 0, 100, 0, 0, kAuto, 0, 2},
    {108, "spiSub2Phase", "A: SubOSC 2 Phase", ParamKind::Range, kDegree, 0, 360, 0, 0, kAuto, 1,
     2},
    {109, "spiSub2Pitch", "A: SubOSC 2 Pitch", ParamKind::Range, "", -36, 36, 0, 0, kAuto, 2, 2},
    {110, "spiAMtype", "A: AM LFO Type", ParamKind::List, "", 0, 4, 0, 4, kAutoList, -1, 3},
    {111, "spiAMfrequency", "A: AM Frequency", ParamKind::Range, "Hz", 0, 800, 0, 0, kAuto, 1, 3},
    {112, "spiAMrange", "A: AM Range", ParamKind::Range, "%", 0, 100, 0, 0, kAuto, 1, 3},
    {113, "spiFMtype", "A: FM LFO Type", ParamKind::List, "", 0, 4, 0, 4, kAutoList, -1, 4},
    {114, "spiFMrelative", "A: FM relative", ParamKind::Switch, "", 0, 1, 0, 1, kAuto, 4, 4},
    {115, "spiFMfrequency", "A: FM Frequency", ParamKind::Range, "Hz", 0, 800, 0, 0, kAuto, 1, 4},
    {116, "spiFMrange", "A: FM Range", ParamKind::Range, "", 0, 36, 0, 0, kAuto, 1, 4},
    {117, "spiEnvelope", "A: Envelope", ParamKind::Switch, "", 0, 1, 0, 1, kAuto, 4, 5},
    {118, "spiDelayMS", "A: Delay", ParamKind::Range, "ms", 0, 10000, 0, 0, kAuto, 0, 5},
    {119, "spiInitalVolume", "A: Init. Vol.", ParamKind::Range, "%", 0, 100, 0, 0, kAuto, 1, 5},
    {120, "spiAttackMS", "A: Attack", ParamKind::Range, "ms", 0, 10000, 0, 0, kAuto, 0, 5},
    {121, "spiDecayMS", "A: Decay", ParamKind::Range, "ms", 0, 10000, 0, 0, kAuto, 0, 5},
    {122, "spiDecayVolume", "A: Dec. Vol.", ParamKind::Range, "%", 0, 100, 0, 0, kAuto, 1, 5},
    {123, "spiSustainRateMS", "A: Sustain", ParamKind::Range, "ms", 0, 10000, 0, 0, kAuto, 0, 5},
    {124, "spiReleaseRateMS", "A: Release", ParamKind::Range, "ms", 0, 10000, 0, 0, kAuto, 0, 5},
};

void expectRow(const ParameterDescriptor& d, const Row& r)
{
    SCOPED_TRACE(r.title);
    EXPECT_EQ(d.id, r.id);
    EXPECT_STREQ(d.tag, r.tag);
    EXPECT_STREQ(d.title, r.title);
    EXPECT_EQ(d.kind, r.kind);
    EXPECT_STREQ(d.units, r.units);
    if (r.kind == ParamKind::Range)
    {
        EXPECT_EQ(d.min, r.min);
        EXPECT_EQ(d.max, r.max);
    }
    EXPECT_EQ(d.defaultPlain, r.defaultPlain);
    EXPECT_EQ(d.stepCount, r.steps);
    EXPECT_EQ(d.flags, r.flags);
    if (r.kind != ParamKind::List)
    {
        EXPECT_EQ(d.precision, r.precision);
    }
    EXPECT_EQ(d.unitId, r.unit);
}

TEST(ParameterTable, GlobalsAndLayerAAsDocumented)
{
    for (const Row& r : kGlobals)
    {
        const ParameterDescriptor* d = findParameter(r.id);
        ASSERT_NE(d, nullptr) << r.title;
        expectRow(*d, r);
    }
    for (const Row& r : kLayerA)
    {
        const ParameterDescriptor* d = findParameter(r.id);
        ASSERT_NE(d, nullptr) << r.title;
        expectRow(*d, r);
    }
}

TEST(ParameterTable, LayersBToDRepeatLayerAWithTheirIdsTitlesAndUnits)
{
    for (int n = 2; n <= 4; ++n)
    {
        const char letter = static_cast<char>('A' + n - 1);
        for (const Row& a : kLayerA)
        {
            Row r = a;
            const ParamId k = a.id - 100;
            r.id = 100 * static_cast<ParamId>(n) + k;
            const std::string title = std::string(1, letter) + (a.title + 1);
            r.title = title.c_str();
            r.unit = a.unit + 5 * (n - 1);
            const ParameterDescriptor* d = findParameter(r.id);
            ASSERT_NE(d, nullptr) << title;
            expectRow(*d, r);
        }
    }
}

TEST(ParameterTable, RegistrationOrder)
{
    std::vector<ParamId> expected = {0, 1, 2, 3, 4, 5};
    const ParamId layerOrder[] = {0,  1,  2,  3,  5,  4,  6,  8,  7,  9,  10, 11, 12,
                                  13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24};
    for (ParamId n = 1; n <= 4; ++n)
        for (ParamId k : layerOrder)
            expected.push_back(100 * n + k);
    for (ParamId id : {6u, 7u, 8u, 9u})
        expected.push_back(id);
    ASSERT_EQ(expected.size(), 110u);

    std::vector<ParamId> actual;
    for (const ParameterDescriptor& d : parameterTable())
        actual.push_back(d.id);
    EXPECT_EQ(actual, expected);
}

TEST(ParameterTable, OnlyParametersAreFound)
{
    for (ParamId id : {10u, 99u, 125u, 225u, 500u, 1000u, 1003u})
        EXPECT_EQ(findParameter(id), nullptr) << id;
}

TEST(ParameterTable, UnitTree)
{
    const auto& units = unitTable();
    ASSERT_EQ(units.size(), 21u);
    EXPECT_EQ(units[0].id, 0);
    EXPECT_STREQ(units[0].name, "ZT Synth");
    EXPECT_EQ(units[0].parentId, -1);
    const char* const children[] = {"OSCs", "AM LFO", "FM LFO", "Envelope"};
    for (int n = 1; n <= 4; ++n)
    {
        const int u = 5 * n - 4;
        const std::string layer = std::string("Synth ") + static_cast<char>('A' + n - 1);
        EXPECT_EQ(units[u].id, u);
        EXPECT_EQ(units[u].name, layer);
        EXPECT_EQ(units[u].parentId, 0);
        for (int c = 0; c < 4; ++c)
        {
            EXPECT_EQ(units[u + 1 + c].id, u + 1 + c);
            EXPECT_EQ(units[u + 1 + c].name, layer + " " + children[c]);
            EXPECT_EQ(units[u + 1 + c].parentId, u);
        }
    }
}

TEST(ParameterTable, WaveShapesInListOrder)
{
    const std::vector<std::string> names(std::begin(kWaveformNames), std::end(kWaveformNames));
    EXPECT_EQ(names,
              (std::vector<std::string>{"Sine", "Ascending", "Descending", "Triangle", "Square"}));
}

} // namespace
