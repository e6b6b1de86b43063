/*
 * Drives a VST3 module through its exported functions and measures the loudest sample of one note.
 * playOneNote loads the library and brackets the work with InitDll and ExitDll, peakOfOneNote
 * creates and releases a component from the factory, and playOn sets that component up, activates
 * it and renders. Failures come back up as -1 with their reason in `why`, so a result of 0 or more
 * means that the blocks were rendered.
 */
#include "ModuleDriver.h"

#include "vst3/pluginids.h"

#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "public.sdk/source/vst/hosting/eventlist.h"
#include "public.sdk/source/vst/hosting/processdata.h"

#include <algorithm>
#include <cmath>

namespace test {

using namespace Steinberg;
using namespace Steinberg::Vst;

std::string moduleFileOf(const std::string& bundleFolder)
{
    return bundleFolder + "/Contents/x86_64-win/ztSynth.vst3";
}

namespace {

float fail(std::string* why, const std::string& reason)
{
    if (why)
        *why = reason;
    return -1.0f;
}

// Plays the note on an initialised processor; the caller terminates it.
float playOn(IComponent& component, std::string* why)
{
    FUnknownPtr<IAudioProcessor> processor(&component);
    if (!processor)
        return fail(why, "the component is no audio processor");
    SpeakerArrangement stereo = SpeakerArr::kStereo;
    // No input bus and one stereo output. VST3 accepts arrangements only while the component is
    // inactive, so this comes before setActive.
    if (processor->setBusArrangements(nullptr, 0, &stereo, 1) != kResultOk)
        return fail(why, "setBusArrangements failed");
    constexpr int32 kBlock = 512;
    ProcessSetup setup{kRealtime, kSample32, kBlock, 48000.0};
    if (processor->setupProcessing(setup) != kResultOk)
        return fail(why, "setupProcessing failed");
    if (component.setActive(true) != kResultOk)
        return fail(why, "setActive(true) failed");
    processor->setProcessing(true);

    // prepare allocates the channel buffers from the component's buses, so it must follow the
    // agreed arrangement.
    HostProcessData data;
    data.prepare(component, kBlock, kSample32);
    EventList events;
    Event note{};
    note.type = Event::kNoteOnEvent;
    note.noteOn.pitch = 45;
    note.noteOn.velocity = 1.0f;
    note.noteOn.noteId = -1;
    events.addEvent(note);
    data.inputEvents = &events;
    data.numSamples = kBlock;
    float peak = 0.0f;
    // Eight blocks of 512 samples are 4096 samples, about 85 ms at 48 kHz.
    for (int block = 0; block < 8; ++block)
    {
        if (processor->process(data) != kResultOk)
            return fail(why, "process failed");
        // `data` keeps pointing at this list, so without clearing it the note-on would be sent
        // again with each block.
        events.clear();
        for (int32 channel = 0; channel < 2; ++channel)
        {
            const Sample32* out = data.outputChannel32(0, channel);
            for (int32 i = 0; i < kBlock; ++i)
                peak = std::max(peak, std::fabs(out[i]));
        }
    }
    processor->setProcessing(false);
    component.setActive(false);
    return peak;
}

} // namespace

float peakOfOneNote(IPluginFactory& factory, std::string* why)
{
    TUID cid;
    zt::kProcessorUID.toTUID(cid);
    IComponent* component = nullptr;
    if (factory.createInstance(cid, IComponent::iid, reinterpret_cast<void**>(&component)) !=
            kResultOk ||
        !component)
        return fail(why, "the factory made no processor");
    float peak = -1.0f;
    // terminate pairs only with a successful initialize, while the reference from createInstance
    // is released either way.
    if (component->initialize(nullptr) == kResultOk)
    {
        peak = playOn(*component, why);
        component->terminate();
    }
    else
        fail(why, "initialize failed");
    component->release();
    return peak;
}

float playOneNote(const std::string& library, std::string* why)
{
    ModuleLibrary module(library);
    if (!module.loaded())
        return fail(why, module.error());
    auto initDll = module.exported<bool (*)()>("InitDll");
    auto exitDll = module.exported<bool (*)()>("ExitDll");
    auto getFactory = module.exported<GetFactoryProc>("GetPluginFactory");
    if (!initDll || !exitDll || !getFactory)
        return fail(why, "an entry point is missing");
    if (!initDll())
        return fail(why, "InitDll returned false");
    float peak = -1.0f;
    // The factory is released before ExitDll, and ExitDll runs even when no factory came back,
    // because InitDll has succeeded by then.
    if (IPluginFactory* factory = getFactory())
    {
        peak = peakOfOneNote(*factory, why);
        factory->release();
    }
    else
        fail(why, "GetPluginFactory returned nothing");
    exitDll();
    return peak;
}

} // namespace test
