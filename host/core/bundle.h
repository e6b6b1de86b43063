// A VST 3 bundle loaded the way a DAW loads it: dlopen, ModuleEntry, GetPluginFactory,
// the host context handed to the factory; and unloaded in the reverse order once the
// bundle and every component created from it are gone. Main thread only.
#pragma once

#include "public.sdk/source/vst/hosting/hostclasses.h"
#include "public.sdk/source/vst/hosting/module.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zthost {

// The host context that factories and components receive: the SDK's host application
// under this host's name.
class HostContext : public Steinberg::Vst::HostApplication
{
public:
    Steinberg::tresult PLUGIN_API getName(Steinberg::Vst::String128 name) SMTG_OVERRIDE;
};

class Bundle
{
public:
    // Loads the bundle at path; throws Error saying what failed.
    explicit Bundle(const std::string& path);

    const VST3::Hosting::Module& module() const;
    const VST3::Hosting::PluginFactory& factory() const;
    Steinberg::FUnknown* hostContext() const;

    // The factory's classes in factory order.
    std::vector<VST3::Hosting::ClassInfo> classes() const;

    // The first class of a category (e.g. kVstComponentControllerClass), if any.
    std::optional<VST3::Hosting::ClassInfo> findClass(const std::string& category) const;

    // Keeps the module loaded and the host context alive while the returned handle
    // lives: components hold one so that they can never outlive the code they run.
    std::shared_ptr<const void> keepAlive() const { return loaded; }

private:
    struct Loaded;
    std::shared_ptr<Loaded> loaded;
};

} // namespace zthost
