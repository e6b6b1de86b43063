#include "plugin/processor.h"

#include "engine/ZTsynthVoice.h"
#include "plugin/componentstate.h"
#include "core/parametervalues.h"
#include "plugin/pluginids.h"

namespace zt {

using namespace Steinberg;
using namespace Steinberg::Vst;

Processor::Processor()
    : parameters(makeDefaultSynthParameters()), loadedRecords(NumberedRecord{parameters, 0}),
      publishedRecords(NumberedRecord{parameters, 0}), lastLoaded(parameters)
{
    setControllerClass(kControllerUID);
}

Processor::~Processor()
{
    delete engineFront;
}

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
        return new ZTsynthVoice<float>(sampleRate, voiceLimit);
    if (symbolicSampleSize == kSample64)
        return new ZTsynthVoice<double>(sampleRate, voiceLimit);
    return nullptr;
}

tresult PLUGIN_API Processor::setupProcessing(ProcessSetup& setup)
{
    if (engineFront)
        return kResultFalse;
    return AudioEffect::setupProcessing(setup);
}

tresult PLUGIN_API Processor::setActive(TBool state)
{
    if (!state)
    {
        delete engineFront;
        engineFront = nullptr;
        return kResultOk;
    }
    // A second activation keeps the running engine and its sounding notes.
    if (engineFront)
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

    // No process call runs during activation, so the record is ours here: a state loaded
    // while inactive (or not yet taken by a process call) goes in before the engine
    // hears of it.
    if (takeLoadedRecord())
        publishRecord();
    engineFront = engine;
    engineFront->updateParameters(parameters);
    return kResultOk;
}

tresult PLUGIN_API Processor::setState(IBStream* state)
{
    // Read into a copy: a stream that fails half-way changes nothing.
    SynthParameters loaded = lastLoaded;
    if (!readComponentState(state, loaded))
        return kResultFalse;

    lastLoaded = loaded;
    ++loadCount;
    loadedRecords.writeSlot() = NumberedRecord{loaded, loadCount};
    loadedRecords.publish();
    return kResultOk;
}

tresult PLUGIN_API Processor::getState(IBStream* state)
{
    publishedRecords.fetch();
    const NumberedRecord& processed = publishedRecords.readSlot();
    // Until a process call has taken the newest load, that load is the truth (hosts
    // save right after loading, without processing in between).
    const SynthParameters& newest =
        processed.loadNumber == loadCount ? processed.record : lastLoaded;
    return writeComponentState(state, newest) ? kResultOk : kResultFalse;
}

} // namespace zt
