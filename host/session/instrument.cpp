#include "session/instrument.h"

#include "core/errors.h"
#include "core/text.h"

#include "public.sdk/source/common/memorystream.h"
#include "public.sdk/source/vst/vstpresetfile.h"

namespace zthost {

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {

VST3::Hosting::ClassInfo audioModuleClass(const Bundle& bundle)
{
    if (auto cls = bundle.findClass(kVstAudioEffectClass))
        return *cls;
    throw Error("the bundle offers no \"" + std::string(kVstAudioEffectClass) + "\"");
}

void check(tresult result, const std::string& call)
{
    if (result != kResultOk && result != kResultTrue)
        throw Error(call + " failed: " + resultName(result));
}

std::vector<std::uint8_t> bytesOf(MemoryStream& stream)
{
    const auto* data = reinterpret_cast<const std::uint8_t*>(stream.getData());
    return std::vector<std::uint8_t>(data, data + stream.getSize());
}

// A stream over a copy of the bytes, positioned at the start.
struct InputStream
{
    std::vector<std::uint8_t> bytes;
    IPtr<MemoryStream> stream;
    explicit InputStream(const std::vector<std::uint8_t>& content)
        : bytes(content), stream(owned(new MemoryStream(bytes.empty() ? nullptr : bytes.data(),
                                                        static_cast<TSize>(bytes.size()))))
    {
    }
    IBStream* rewound()
    {
        stream->seek(0, IBStream::kIBSeekSet, nullptr);
        return stream.get();
    }
};

} // namespace

Instrument::Instrument(const Bundle& bundle)
    : processorInfo(audioModuleClass(bundle)), processorComponent(bundle, processorInfo)
{
    audio = processorComponent.query<IAudioProcessor>();
    if (!audio)
        throw Error(processorComponent.description() + " has no IAudioProcessor");

    // The controller is the class the processor names, as a DAW finds it.
    TUID controllerId{};
    if (processorComponent->getControllerClassId(controllerId) == kResultTrue)
    {
        const auto id = VST3::UID::fromTUID(controllerId);
        for (const auto& cls : bundle.classes())
            if (cls.ID() == id && cls.category() == kVstComponentControllerClass)
                editController.emplace(bundle, cls);
    }
    if (editController)
    {
        mapping = editController->query<IMidiMapping>();
        processorConnection = processorComponent.query<IConnectionPoint>();
        controllerConnection = editController->query<IConnectionPoint>();
        if (processorConnection && controllerConnection)
        {
            processorConnection->connect(controllerConnection);
            controllerConnection->connect(processorConnection);
        }
        else
        {
            processorConnection = nullptr;
            controllerConnection = nullptr;
        }
    }
}

Instrument::~Instrument()
{
    stop();
    if (processorConnection && controllerConnection)
    {
        processorConnection->disconnect(controllerConnection);
        controllerConnection->disconnect(processorConnection);
    }
    // The controller goes first (declared after the processor), as DAWs do it.
}

IEditController* Instrument::controller() const
{
    return editController ? editController->get() : nullptr;
}

void Instrument::loadState(const std::vector<std::uint8_t>& bytes)
{
    InputStream input(bytes);
    check(processorComponent->setState(input.rewound()), "setState of the processor");
    if (editController)
        check((*editController)->setComponentState(input.rewound()),
              "setComponentState of the controller");
}

std::vector<std::uint8_t> Instrument::saveState() const
{
    IPtr<MemoryStream> stream = owned(new MemoryStream);
    check(processorComponent->getState(stream), "getState of the processor");
    return bytesOf(*stream);
}

void Instrument::loadPreset(const std::vector<std::uint8_t>& bytes)
{
    InputStream input(bytes);
    const FUID classId = FUID::fromTUID(processorInfo.ID().data());
    if (!PresetFile::loadPreset(input.rewound(), classId, processorComponent.get(), controller()))
        throw Error("the preset is not a VST 3 preset of " + processorInfo.name() +
                    " or the instrument refused it");
}

std::vector<std::uint8_t> Instrument::savePreset() const
{
    IPtr<MemoryStream> stream = owned(new MemoryStream);
    const FUID classId = FUID::fromTUID(processorInfo.ID().data());
    // The controller keeps no state of its own; the component state is the preset.
    if (!PresetFile::savePreset(stream, classId, processorComponent.get()))
        throw Error("writing the preset failed");
    return bytesOf(*stream);
}

void Instrument::start(double sampleRate, int32 maxBlock, int32 sampleSize, int32 processMode)
{
    SpeakerArrangement stereo = SpeakerArr::kStereo;
    check(audio->setBusArrangements(nullptr, 0, &stereo, 1), "setBusArrangements (stereo out)");
    if (audio->canProcessSampleSize(sampleSize) != kResultTrue)
        throw Error(std::string("the instrument cannot process ") +
                    (sampleSize == kSample64 ? "64" : "32") + "-bit samples");
    ProcessSetup setup{processMode, sampleSize, maxBlock, sampleRate};
    check(audio->setupProcessing(setup), "setupProcessing");
    for (MediaType media : {kAudio, kEvent})
        for (BusDirection direction : {kInput, kOutput})
            for (int32 i = 0; i < processorComponent->getBusCount(media, direction); ++i)
                processorComponent->activateBus(media, direction, i, true);
    check(processorComponent->setActive(true), "setActive(true)");
    started = true;
    // Many processors leave this unimplemented; only a refusal counts.
    const tresult processing = audio->setProcessing(true);
    if (processing != kResultOk && processing != kResultTrue && processing != kNotImplemented)
        throw Error("setProcessing(true) failed: " + resultName(processing));
}

void Instrument::stop()
{
    if (!started)
        return;
    started = false;
    audio->setProcessing(false);
    processorComponent->setActive(false);
}

} // namespace zthost
