// The Linux module entry points. Hosts call ModuleEntry after dlopen and ModuleExit
// before dlclose; InitDll / ExitDll serve hosts that look for those names.
#include "moduleentry.h"

#include "pluginterfaces/base/fplatform.h"

#include <dlfcn.h>
#include <cstring>

namespace Steinberg {

// The module's own file, found once when the library is loaded.
char gModulePath[4096] = {};

namespace {

__attribute__((constructor)) void recordModulePath()
{
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&recordModulePath), &info) && info.dli_fname)
    {
        std::strncpy(gModulePath, info.dli_fname, sizeof gModulePath - 1);
        gModulePath[sizeof gModulePath - 1] = 0;
    }
}

bool succeed()
{
    return true;
}

} // namespace

const char* getModulePath()
{
    return gModulePath;
}

} // namespace Steinberg

extern "C"
{
    SMTG_EXPORT_SYMBOL bool ModuleEntry(void*)
    {
        return Steinberg::succeed();
    }
    SMTG_EXPORT_SYMBOL bool ModuleExit()
    {
        return Steinberg::succeed();
    }
    SMTG_EXPORT_SYMBOL bool InitDll()
    {
        return Steinberg::succeed();
    }
    SMTG_EXPORT_SYMBOL bool ExitDll()
    {
        return Steinberg::succeed();
    }
}
