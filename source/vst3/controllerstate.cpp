// Taking every parameter's value from the processor's component state: the controller
// keeps no state of its own, the host hands it the processor's stream.
#include "controller.h"

#include "vst3/componentstate.h"
#include "core/parameterids.h"
#include "core/parametervalues.h"

namespace zt {

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {

// Layer offsets in the order their values are set; each offset goes to layers A to D
// before the next. Sub-oscillator phases come before their volumes and pitches.
constexpr ParamId kLayerStateOrder[kLayerParamCount] = {
    kVolume,     kPan,         kPitch,     kPhase,      kSub1Phase,   kSub2Phase,     kSub1Volume,
    kSub2Volume, kSub1Pitch,   kSub2Pitch, kAmType,     kAmFrequency, kAmRange,       kFmType,
    kFmRelative, kFmFrequency, kFmRange,   kEnvelopeOn, kDelay,       kInitialVolume, kAttack,
    kDecay,      kDecayVolume, kSustain,   kRelease};

} // namespace

tresult PLUGIN_API Controller::setComponentState(IBStream* state)
{
    SynthParameters record = makeDefaultSynthParameters();
    if (!readComponentState(state, record))
        return kResultFalse;
    setValuesFromRecord(record);
    return kResultOk;
}

void Controller::setValuesFromRecord(const SynthParameters& record)
{
    auto setFromRecord = [&](ParamId id) {
        double v = 0.0;
        if (normalizedParameterValue(record, id, v))
            setParamNormalized(id, v);
    };
    for (ParamId id = spiMasterVolume; id <= spiSynthEnabled4; ++id)
        setFromRecord(id);
    for (ParamId k : kLayerStateOrder)
        for (int layer = 0; layer < kLayerCount; ++layer)
            setFromRecord(layerParamId(layer, k));
}

} // namespace zt
