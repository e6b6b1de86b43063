// Loading a VST 3 bundle on Linux: <name>.vst3/Contents/<arch>-linux/<name>.so, opened
// with dlopen, ModuleEntry after loading and ModuleExit before unloading.
#include "module.h"

#include <cstring>
#include <dlfcn.h>
#include <sys/stat.h>

namespace VST3 {
namespace Hosting {

using namespace Steinberg;

namespace {

// The bundle folder for the architecture this host runs as: a 64-bit host can only
// load the 64-bit library whatever the machine could run.
#if defined(__x86_64__)
constexpr const char* kArchitectureFolder = "x86_64-linux";
#elif defined(__aarch64__)
constexpr const char* kArchitectureFolder = "aarch64-linux";
#elif defined(__i386__)
constexpr const char* kArchitectureFolder = "i386-linux";
#elif defined(__arm__)
constexpr const char* kArchitectureFolder = "armv7l-linux";
#else
#error "Unknown architecture: add its VST 3 bundle folder name"
#endif

constexpr const char* kBundleExtension = ".vst3";

using ModuleEntryFunc = bool (*)(void*);
using ModuleExitFunc = bool (*)();

std::string withoutTrailingSlashes(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

std::string fileName(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool endsWith(const std::string& text, const std::string& end)
{
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

std::string lastDlError()
{
    const char* error = dlerror();
    return error ? error : "unknown error";
}

class LinuxModule : public Module
{
public:
    ~LinuxModule() noexcept override
    {
        // Every reference the host holds to the factory goes before the module is told
        // to exit; the library is unmapped last.
        factory = PluginFactory(nullptr);
        if (moduleExit)
            moduleExit();
        if (handle)
            dlclose(handle);
    }

    bool load(const std::string& bundlePath, std::string& error) override
    {
        const std::string library = libraryPath(bundlePath, error);
        if (library.empty())
            return false;

        // RTLD_NOW: a library with unresolved symbols fails here with dlopen's message
        // instead of aborting the host at the first call into it.
        dlerror();
        handle = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle)
        {
            error = "dlopen of " + library + " failed: " + lastDlError();
            return false;
        }

        auto entry = function<ModuleEntryFunc>("ModuleEntry");
        auto exit = function<ModuleExitFunc>("ModuleExit");
        auto getFactory = function<GetFactoryProc>("GetPluginFactory");
        const char* missing = !entry        ? "ModuleEntry"
                              : !exit       ? "ModuleExit"
                              : !getFactory ? "GetPluginFactory"
                                            : nullptr;
        if (missing)
        {
            error = library + " does not export " + missing;
            return false;
        }

        if (!entry(handle))
        {
            error = "ModuleEntry of " + library + " returned false";
            return false;
        }
        // From here on the module has been entered and must be exited, also on failure.
        moduleExit = exit;

        IPluginFactory* pluginFactory = getFactory();
        if (!pluginFactory)
        {
            error = "GetPluginFactory of " + library + " returned no factory";
            return false;
        }
        factory = PluginFactory(owned(pluginFactory));
        return true;
    }

private:
    // The bundle's library, or "" with the reason in error.
    static std::string libraryPath(const std::string& bundlePath, std::string& error)
    {
        struct stat status = {};
        if (bundlePath.empty() || stat(bundlePath.c_str(), &status) != 0)
        {
            error = "'" + bundlePath + "' is not a VST 3 bundle: no such file or directory";
            return {};
        }
        if (!S_ISDIR(status.st_mode))
        {
            error = "'" + bundlePath + "' is not a VST 3 bundle: not a directory";
            return {};
        }
        const std::string bundleName = fileName(bundlePath);
        const size_t extensionLength = std::strlen(kBundleExtension);
        if (!endsWith(bundleName, kBundleExtension) || bundleName.size() == extensionLength)
        {
            error = "'" + bundlePath + "' is not a VST 3 bundle: its name does not end in .vst3";
            return {};
        }
        const std::string stem = bundleName.substr(0, bundleName.size() - extensionLength);
        const std::string library =
            bundlePath + "/Contents/" + kArchitectureFolder + "/" + stem + ".so";
        if (stat(library.c_str(), &status) != 0 || !S_ISREG(status.st_mode))
        {
            error = "bundle '" + bundlePath + "' has no library " + library;
            return {};
        }
        return library;
    }

    template <typename F>
    F function(const char* symbol) const
    {
        return reinterpret_cast<F>(dlsym(handle, symbol));
    }

    void* handle = nullptr;
    ModuleExitFunc moduleExit = nullptr;
};

} // namespace

Module::Ptr Module::create(const std::string& path, std::string& errorDescription)
{
    const std::string bundlePath = withoutTrailingSlashes(path);
    auto module = std::make_shared<LinuxModule>();
    if (!module->load(bundlePath, errorDescription))
        return nullptr;
    module->path = bundlePath;
    module->name = fileName(bundlePath);
    return module;
}

} // namespace Hosting
} // namespace VST3
