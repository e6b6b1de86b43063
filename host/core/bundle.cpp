#include "bundle.h"

#include "errors.h"
#include "text.h"

#include "pluginterfaces/base/ustring.h"

namespace zthost {

using namespace Steinberg;

tresult PLUGIN_API HostContext::getName(Vst::String128 name)
{
    UString128("zthost").copyTo(name, 128);
    return kResultOk;
}

// Members go in reverse order: the module (factory released, ModuleExit, dlclose) before
// the host context, which the factory and the components may still release on their way out.
struct Bundle::Loaded
{
    HostContext host;
    VST3::Hosting::Module::Ptr module;
};

Bundle::Bundle(const std::string& path) : loaded(std::make_shared<Loaded>())
{
    std::string error;
    loaded->module = VST3::Hosting::Module::create(path, error);
    if (!loaded->module)
        throw Error(error);
    // Older factories (without IPluginFactory3) have no host context to take.
    const tresult result = factory().setHostContext(hostContext());
    if (result != kResultOk && result != kNoInterface && result != kNotImplemented)
        throw Error("setHostContext of the factory in " + path + " failed: " + resultName(result));
}

const VST3::Hosting::Module& Bundle::module() const
{
    return *loaded->module;
}

const VST3::Hosting::PluginFactory& Bundle::factory() const
{
    return loaded->module->getFactory();
}

FUnknown* Bundle::hostContext() const
{
    return &loaded->host;
}

std::vector<VST3::Hosting::ClassInfo> Bundle::classes() const
{
    return factory().classInfos();
}

std::optional<VST3::Hosting::ClassInfo> Bundle::findClass(const std::string& category) const
{
    for (const auto& info : classes())
        if (info.category() == category)
            return info;
    return std::nullopt;
}

} // namespace zthost
