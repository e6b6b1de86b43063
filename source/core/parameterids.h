// Parameter identifiers: one numbering for the processor's cases, the controller's
// parameter IDs and the editor's control tags.
#pragma once

#include <cstdint>

namespace zt {

using ParamId = std::uint32_t;

// Synth layers A to D.
constexpr int kLayerCount = 4;

enum GlobalParamId : ParamId
{
    spiMasterVolume = 0,
    spiMasterPresence = 1,
    spiSynthEnabled1 = 2,
    spiSynthEnabled2 = 3,
    spiSynthEnabled3 = 4,
    spiSynthEnabled4 = 5,
    spiActiveVoices = 6, // output
    spiMaxVoices = 7,    // output
    spiLeftLevel = 8,    // output
    spiRightLevel = 9,   // output
};

// Layer parameters: ID = 100 * n + k for layer n = 1..4. The enumerators carry layer A's
// numbers (100 + k), which is how the editor's description tags them.
enum LayerParamId : ParamId
{
    spiSynthVolume = 100,
    spiSynthPan,
    spiSynthPitch,
    spiSynthPhase,
    spiSub1Volume,
    spiSub1Phase,
    spiSub1Pitch,
    spiSub2Volume,
    spiSub2Phase,
    spiSub2Pitch,
    spiAMtype,
    spiAMfrequency,
    spiAMrange,
    spiFMtype,
    spiFMrelative,
    spiFMfrequency,
    spiFMrange,
    spiEnvelope,
    spiDelayMS,
    spiInitalVolume,
    spiAttackMS,
    spiDecayMS,
    spiDecayVolume,
    spiSustainRateMS,
    spiReleaseRateMS,
};

// Editor-only selector tags; never parameters.
enum EditorTag : ParamId
{
    esSynthA = 1000,
    esSynthB,
    esSynthC,
    esSynthD,
};

constexpr ParamId kLayerIdStride = 100;
constexpr ParamId kLayerParamCount = 25;

// Offset k of a layer parameter (0..24).
enum LayerOffset : ParamId
{
    kVolume = 0,
    kPan,
    kPitch,
    kPhase,
    kSub1Volume,
    kSub1Phase,
    kSub1Pitch,
    kSub2Volume,
    kSub2Phase,
    kSub2Pitch,
    kAmType,
    kAmFrequency,
    kAmRange,
    kFmType,
    kFmRelative,
    kFmFrequency,
    kFmRange,
    kEnvelopeOn,
    kDelay,
    kInitialVolume,
    kAttack,
    kDecay,
    kDecayVolume,
    kSustain,
    kRelease,
};

// ID of offset k in layer index i (0 = A .. 3 = D).
constexpr ParamId layerParamId(int layerIndex, ParamId offset)
{
    return kLayerIdStride * static_cast<ParamId>(layerIndex + 1) + offset;
}

// Splits a layer ID into layer index and offset; false for any other ID.
constexpr bool splitLayerParamId(ParamId id, int& layerIndex, ParamId& offset)
{
    if (id < kLayerIdStride || id >= kLayerIdStride * 5)
        return false;
    const ParamId k = id % kLayerIdStride;
    if (k >= kLayerParamCount)
        return false;
    layerIndex = static_cast<int>(id / kLayerIdStride) - 1;
    offset = k;
    return true;
}

constexpr bool isPanParamId(ParamId id)
{
    int layer = 0;
    ParamId k = 0;
    return splitLayerParamId(id, layer, k) && k == kPan;
}

} // namespace zt
