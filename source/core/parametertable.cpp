#include "parametertable.h"

#include <cstdio>
#include <cstring>

namespace zt {

const char* const kWaveformNames[5] = {"Sine", "Ascending", "Descending", "Triangle", "Square"};

namespace {

constexpr std::int32_t kAuto = kFlagCanAutomate;
constexpr std::int32_t kSdkPrecision = 4;
constexpr const char* kDegree = "\xC2\xB0"; // U+00B0

// Which of the layer's child units a layer parameter lives in: its unit ID is the
// layer unit's ID plus this.
enum UnitRole : std::int32_t
{
    kOscs = 1,
    kAmLfo = 2,
    kFmLfo = 3,
    kEnvelopeUnit = 4,
};

struct LayerRow
{
    ParamId offset;
    const char* tag;
    const char* title; // without the "A: " prefix
    ParamKind kind;
    const char* units;
    double min;
    double max;
    double defaultPlain;
    std::int32_t precision;
    UnitRole role;
};

// Layer A's parameters by offset; layers B to D repeat them.
const LayerRow kLayerRows[kLayerParamCount] = {
    {kVolume, "spiSynthVolume", "Volume", ParamKind::Range, "%", 0, 100, 100, 1, kOscs},
    {kPan, "spiSynthPan", "Pan", ParamKind::Range, "", -100, 100, 0, 0, kOscs},
    {kPitch, "spiSynthPitch", "Pitch", ParamKind::Range, "", -36, 36, 0, 0, kOscs},
    {kPhase, "spiSynthPhase", "Phase", ParamKind::Range, kDegree, 0, 360, 0, 1, kOscs},
    {kSub1Volume, "spiSub1Volume", "SubOSC 1 Vol.", ParamKind::Range, "%", 0, 100, 0, 0, kOscs},
    {kSub1Phase, "spiSub1Phase", "SubOSC 1 Phase", ParamKind::Range, kDegree, 0, 360, 0, 1, kOscs},
    {kSub1Pitch, "spiSub1Pitch", "SubOSC 1 Pitch", ParamKind::Range, "", -36, 36, 0, 2, kOscs},
    {kSub2Volume, "spiSub2Volume", "SubOSC 2 Vol.", ParamKind::Range, "%", 0, 100, 0, 0, kOscs},
    {kSub2Phase, "spiSub2Phase", "SubOSC 2 Phase", ParamKind::Range, kDegree, 0, 360, 0, 1, kOscs},
    {kSub2Pitch, "spiSub2Pitch", "SubOSC 2 Pitch", ParamKind::Range, "", -36, 36, 0, 2, kOscs},
    {kAmType, "spiAMtype", "AM LFO Type", ParamKind::List, "", 0, 4, 0, kSdkPrecision, kAmLfo},
    {kAmFrequency, "spiAMfrequency", "AM Frequency", ParamKind::Range, "Hz", 0, 800, 0, 1, kAmLfo},
    {kAmRange, "spiAMrange", "AM Range", ParamKind::Range, "%", 0, 100, 0, 1, kAmLfo},
    {kFmType, "spiFMtype", "FM LFO Type", ParamKind::List, "", 0, 4, 0, kSdkPrecision, kFmLfo},
    {kFmRelative, "spiFMrelative", "FM relative", ParamKind::Switch, "", 0, 1, 0, kSdkPrecision,
     kFmLfo},
    {kFmFrequency, "spiFMfrequency", "FM Frequency", ParamKind::Range, "Hz", 0, 800, 0, 1, kFmLfo},
    {kFmRange, "spiFMrange", "FM Range", ParamKind::Range, "", 0, 36, 0, 1, kFmLfo},
    {kEnvelopeOn, "spiEnvelope", "Envelope", ParamKind::Switch, "", 0, 1, 0, kSdkPrecision,
     kEnvelopeUnit},
    {kDelay, "spiDelayMS", "Delay", ParamKind::Range, "ms", 0, 10000, 0, 0, kEnvelopeUnit},
    {kInitialVolume, "spiInitalVolume", "Init. Vol.", ParamKind::Range, "%", 0, 100, 0, 1,
     kEnvelopeUnit},
    {kAttack, "spiAttackMS", "Attack", ParamKind::Range, "ms", 0, 10000, 0, 0, kEnvelopeUnit},
    {kDecay, "spiDecayMS", "Decay", ParamKind::Range, "ms", 0, 10000, 0, 0, kEnvelopeUnit},
    {kDecayVolume, "spiDecayVolume", "Dec. Vol.", ParamKind::Range, "%", 0, 100, 0, 1,
     kEnvelopeUnit},
    {kSustain, "spiSustainRateMS", "Sustain", ParamKind::Range, "ms", 0, 10000, 0, 0,
     kEnvelopeUnit},
    {kRelease, "spiReleaseRateMS", "Release", ParamKind::Range, "ms", 0, 10000, 0, 0,
     kEnvelopeUnit},
};

// Each sub-oscillator's phase is registered before its volume.
constexpr ParamId kLayerRegistrationOrder[kLayerParamCount] = {
    0, 1, 2, 3, 5, 4, 6, 8, 7, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24};

ParameterDescriptor global(ParamId id, const char* tag, const char* title, ParamKind kind,
                           const char* units, double min, double max, double def,
                           std::int32_t steps, std::int32_t flags, std::int32_t precision,
                           std::int32_t unit)
{
    ParameterDescriptor d{id, tag, {}, kind, units, min, max, def, steps, flags, precision, unit};
    std::snprintf(d.title, sizeof d.title, "%s", title);
    return d;
}

ParameterDescriptor layerParameter(int layerIndex, const LayerRow& row)
{
    std::int32_t steps = 0;
    std::int32_t flags = kAuto;
    if (row.kind == ParamKind::List)
    {
        steps = 4;
        flags = kAuto | kFlagList;
    }
    else if (row.kind == ParamKind::Switch)
        steps = 1;
    ParameterDescriptor d{layerParamId(layerIndex, row.offset),
                          row.tag,
                          {},
                          row.kind,
                          row.units,
                          row.min,
                          row.max,
                          row.defaultPlain,
                          steps,
                          flags,
                          row.precision,
                          layerUnitId(layerIndex) + row.role};
    std::snprintf(d.title, sizeof d.title, "%c: %s", 'A' + layerIndex, row.title);
    return d;
}

std::array<ParameterDescriptor, kParameterCount> buildParameters()
{
    std::array<ParameterDescriptor, kParameterCount> table{};
    int n = 0;
    table[n++] = global(spiMasterVolume, "spiMasterVolume", "Master Volume", ParamKind::Range, "%",
                        0, 100, 100, 0, kAuto, 1, kRootUnitId);
    table[n++] = global(spiMasterPresence, "spiMasterPresence", "Presence", ParamKind::Range, "",
                        -2, 2, 0, 0, kAuto, 1, kRootUnitId);
    static const char* const switchTags[4] = {"spiSynthEnabled1", "spiSynthEnabled2",
                                              "spiSynthEnabled3", "spiSynthEnabled4"};
    static const char* const switchTitles[4] = {"Synth A", "Synth B", "Synth C", "Synth D"};
    for (int i = 0; i < kLayerCount; ++i)
        table[n++] =
            global(spiSynthEnabled1 + static_cast<ParamId>(i), switchTags[i], switchTitles[i],
                   ParamKind::Switch, "", 0, 1, 0, 1, kAuto, kSdkPrecision, layerUnitId(i));
    for (int i = 0; i < kLayerCount; ++i)
        for (ParamId k : kLayerRegistrationOrder)
            table[n++] = layerParameter(i, kLayerRows[k]);
    table[n++] = global(spiActiveVoices, "spiActiveVoices", "Active Voices", ParamKind::Range, "",
                        0, 16, 0, 16, kFlagReadOnly, kSdkPrecision, kRootUnitId);
    table[n++] = global(spiMaxVoices, "spiMaxVoices", "Max Voices", ParamKind::Range, "", 0, 16, 0,
                        16, kFlagReadOnly, kSdkPrecision, kRootUnitId);
    table[n++] = global(spiLeftLevel, "spiLeftLevel", "VuPPML", ParamKind::Meter, "", 0, 1, 0, 0,
                        kFlagReadOnly, kSdkPrecision, kRootUnitId);
    table[n++] = global(spiRightLevel, "spiRightLevel", "VuPPMR", ParamKind::Meter, "", 0, 1, 0, 0,
                        kFlagReadOnly, kSdkPrecision, kRootUnitId);
    return table;
}

std::array<UnitDescriptor, kUnitCount> buildUnits()
{
    std::array<UnitDescriptor, kUnitCount> units{};
    units[0] = {kRootUnitId, "ZT Synth", kNoParentUnit};
    static const char* const childNames[4] = {"OSCs", "AM LFO", "FM LFO", "Envelope"};
    int n = 1;
    for (int i = 0; i < kLayerCount; ++i)
    {
        const std::int32_t u = layerUnitId(i);
        UnitDescriptor& layer = units[n++];
        layer.id = u;
        layer.parentId = kRootUnitId;
        std::snprintf(layer.name, sizeof layer.name, "Synth %c", 'A' + i);
        for (int c = 0; c < 4; ++c)
        {
            UnitDescriptor& child = units[n++];
            child.id = u + 1 + c;
            child.parentId = u;
            std::snprintf(child.name, sizeof child.name, "Synth %c %s", 'A' + i, childNames[c]);
        }
    }
    return units;
}

} // namespace

const std::array<ParameterDescriptor, kParameterCount>& parameterTable()
{
    static const std::array<ParameterDescriptor, kParameterCount> table = buildParameters();
    return table;
}

const std::array<UnitDescriptor, kUnitCount>& unitTable()
{
    static const std::array<UnitDescriptor, kUnitCount> units = buildUnits();
    return units;
}

const ParameterDescriptor* findParameter(ParamId id)
{
    for (const ParameterDescriptor& d : parameterTable())
        if (d.id == id)
            return &d;
    return nullptr;
}

} // namespace zt
