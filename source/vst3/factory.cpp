// The module's factory export: one factory for the whole module, handed out with a
// reference added on every call and rebuilt after its last release.
#include "vst3/controller.h"
#include "vst3/pluginids.h"
#include "vst3/processor.h"

#include "public.sdk/source/main/pluginfactory.h"
#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "pluginterfaces/vst/vsttypes.h"

using namespace Steinberg;

namespace {

PClassInfo2 classInfo(const FUID& cid, const char* category, int32 flags, const char* subCategories)
{
    TUID tuid;
    cid.toTUID(tuid);
    return PClassInfo2(tuid, PClassInfo::kManyInstances, category, zt::kPluginName, flags,
                       subCategories, "", zt::kPluginVersion, kVstVersionString);
}

IPluginFactory* createFactory()
{
    const PFactoryInfo info(zt::kVendor, zt::kVendorUrl, zt::kVendorEmail, PFactoryInfo::kUnicode);
    auto* factory = new CPluginFactory(info);
    // The processor comes first: hosts take the first audio module class as the plug-in.
    const PClassInfo2 processor =
        classInfo(zt::kProcessorUID, kVstAudioEffectClass, Vst::kDistributable, zt::kSubCategories);
    factory->registerClass(&processor, zt::Processor::createInstance);
    const PClassInfo2 controller =
        classInfo(zt::kControllerUID, kVstComponentControllerClass, 0, "");
    factory->registerClass(&controller, zt::Controller::createInstance);
    return factory;
}

} // namespace

// Host thread that loads the module, or any other: hosts that scan plug-ins may ask from
// several threads at once, so the factory is made and handed out under its lock.
extern "C" SMTG_EXPORT_SYMBOL IPluginFactory* PLUGIN_API GetPluginFactory()
{
    const std::lock_guard<std::mutex> lock(gPluginFactoryLock);
    if (!gPluginFactory)
        gPluginFactory = createFactory();
    else
        gPluginFactory->addRef();
    return gPluginFactory;
}
