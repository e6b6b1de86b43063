// The audio processor component: buses, set-up, activation, the per-block process
// call and the component state, as VST 3 speaks them, over the format-free instrument
// core (the parameter record and, while active, one engine front built for the host's
// sample size and rate).
#pragma once

#include "core/instrumentcore.h"
#include "engine/SynthVoiceBase.h"

#include "public.sdk/source/vst/vstaudioeffect.h"

namespace zt {

class Processor : public Steinberg::Vst::AudioEffect
{
public:
    // Record at its defaults, no engine front, controller class set. Any thread.
    Processor();
    ~Processor() override;

    // Factory creation function: a new processor as its IAudioProcessor. Any thread.
    static Steinberg::FUnknown* createInstance(void* context);

    // Main thread.
    Steinberg::tresult PLUGIN_API initialize(Steinberg::FUnknown* context) SMTG_OVERRIDE;
    Steinberg::tresult PLUGIN_API setBusArrangements(Steinberg::Vst::SpeakerArrangement* inputs,
                                                     Steinberg::int32 numIns,
                                                     Steinberg::Vst::SpeakerArrangement* outputs,
                                                     Steinberg::int32 numOuts) SMTG_OVERRIDE;
    Steinberg::tresult PLUGIN_API canProcessSampleSize(Steinberg::int32 symbolicSampleSize)
        SMTG_OVERRIDE;
    // Refused (kResultFalse, nothing stored) while active: the running engine was built
    // for the stored sample size and rate. Main thread.
    Steinberg::tresult PLUGIN_API setupProcessing(Steinberg::Vst::ProcessSetup& setup)
        SMTG_OVERRIDE;
    // Creates the engine front (which measures the voice limit: about a second of
    // rendering) or destroys it. Never while a process call runs.
    Steinberg::tresult PLUGIN_API setActive(Steinberg::TBool state) SMTG_OVERRIDE;
    // A loaded record reaches the engine front at the start of the next process call
    // (or at activation). Main thread, may run while process runs on the audio thread.
    Steinberg::tresult PLUGIN_API setState(Steinberg::IBStream* state) SMTG_OVERRIDE;
    // Writes the newest record: the last one loaded, or what process calls made of it.
    // Main thread, may run while process runs on the audio thread.
    Steinberg::tresult PLUGIN_API getState(Steinberg::IBStream* state) SMTG_OVERRIDE;

    // Audio thread (one at a time). Never allocates, locks or waits. A call whose
    // symbolicSampleSize is not the active engine's writes nothing: kInvalidArgument.
    Steinberg::tresult PLUGIN_API process(Steinberg::Vst::ProcessData& data) SMTG_OVERRIDE;

protected:
    // Builds the engine front for a sample size (kSample32 or kSample64), a whole
    // sample rate and a voice-limit policy; nullptr for any other size. Tests put their
    // own engine here. Main thread (activation).
    virtual SynthVoiceBase* createEngineFront(Steinberg::int32 symbolicSampleSize,
                                              unsigned sampleRate, VoiceLimit voiceLimit);

private:
    // Audio side (process).
    void applyParameterChanges(Steinberg::Vst::IParameterChanges& changes);
    void sendOutputValues(Steinberg::Vst::IParameterChanges& outputs);
    static void silenceOutputs(Steinberg::Vst::ProcessData& data);

    InstrumentCore core;
    Steinberg::int32 activeSampleSize = Steinberg::Vst::kSample32; // the engine front's
};

} // namespace zt
