#include "vst3/processor.h"

#include "vst3/componentstate.h"
#include "vst3/pluginids.h"

namespace zt {

using namespace Steinberg;
using namespace Steinberg::Vst;

Processor::Processor()
{
    setControllerClass(kControllerUID);
}

Processor::~Processor() = default;

FUnknown* Processor::createInstance(void*)
{
    return static_cast<IAudioProcessor*>(new Processor);
}

tresult PLUGIN_API Processor::initialize(FUnknown* context)
{
    // The SDK base only knows a second call by its host context; a host that passes
    // none would otherwise get a second pair of buses.
    if (!audioOutputs.empty())
        return kResultFalse;
    const tresult result = AudioEffect::initialize(context);
    if (result != kResultOk)
        return result;
    addAudioOutput(STR16("Audio Output"), SpeakerArr::kStereo);
    addEventInput(STR16("Event Input"), 1);
    return kResultOk;
}

tresult PLUGIN_API Processor::setBusArrangements(SpeakerArrangement* inputs, int32 numIns,
                                                 SpeakerArrangement* outputs, int32 numOuts)
{
    // The engine writes exactly two channels and reads no audio.
    if (numIns != 0 || numOuts != 1 || !outputs || outputs[0] != SpeakerArr::kStereo)
        return kResultFalse;
    return AudioEffect::setBusArrangements(inputs, numIns, outputs, numOuts);
}

tresult PLUGIN_API Processor::canProcessSampleSize(int32 symbolicSampleSize)
{
    return symbolicSampleSize == kSample32 || symbolicSampleSize == kSample64 ? kResultTrue
                                                                              : kResultFalse;
}

SynthVoiceBase* Processor::createEngineFront(int32 symbolicSampleSize, unsigned sampleRate,
                                             VoiceLimit voiceLimit)
{
    if (symbolicSampleSize == kSample32)
        return zt::createEngineFront(SampleType::Float32, sampleRate, voiceLimit);
    if (symbolicSampleSize == kSample64)
        return zt::createEngineFront(SampleType::Float64, sampleRate, voiceLimit);
    return nullptr;
}

tresult PLUGIN_API Processor::setupProcessing(ProcessSetup& setup)
{
    if (core.engine())
        return kResultFalse;
    return AudioEffect::setupProcessing(setup);
}

tresult PLUGIN_API Processor::setActive(TBool state)
{
    if (!state)
    {
        core.stop();
        return kResultOk;
    }
    // A second activation keeps the running engine and its sounding notes.
    if (core.engine())
        return kResultOk;

    // The engine counts in whole hertz; a rate below 1 Hz (or none at all) would give
    // it no time base.
    const double rate = processSetup.sampleRate;
    if (!(rate >= 1.0 && rate < 4294967296.0))
        return kInvalidArgument;
    // Offline rendering has no real-time budget to protect: every voice may sound.
    const VoiceLimit voiceLimit =
        processSetup.processMode == kOffline ? VoiceLimit::AllVoices : VoiceLimit::Measured;
    SynthVoiceBase* engine =
        createEngineFront(processSetup.symbolicSampleSize, static_cast<unsigned>(rate), voiceLimit);
    if (!engine)
        return kInvalidArgument;
    activeSampleSize = processSetup.symbolicSampleSize;
    core.start(engine);
    return kResultOk;
}

tresult PLUGIN_API Processor::setState(IBStream* state)
{
    // Read into a copy: a stream that fails half-way changes nothing.
    SynthParameters loaded = core.lastLoaded();
    if (!readComponentState(state, loaded))
        return kResultFalse;
    core.load(loaded);
    return kResultOk;
}

tresult PLUGIN_API Processor::getState(IBStream* state)
{
    return writeComponentState(state, core.newestRecord()) ? kResultOk : kResultFalse;
}

} // namespace zt
