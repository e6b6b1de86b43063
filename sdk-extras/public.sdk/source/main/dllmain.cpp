// The Windows module entry points. The library entry only records the module's instance
// handle: it runs under the loader lock, where almost nothing else is safe. The editor
// finds the module's resources (layout description, bitmaps) through that handle.
// InitDll / ExitDll are what Windows hosts call after LoadLibrary and before FreeLibrary.
#include "moduleentry.h"

#include "pluginterfaces/base/fplatform.h"

#include <windows.h>

// The module's instance handle, set when the process attaches the library.
HINSTANCE ghInst = nullptr;

namespace Steinberg {
namespace {

// Nothing to set up or tear down, however often or in whatever order the host calls.
bool succeed()
{
    return true;
}

} // namespace

HINSTANCE getModuleInstance()
{
    return ghInst;
}

} // namespace Steinberg

extern "C"
{
    // Loader thread, under the loader lock.
    BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID /*reserved*/)
    {
        if (reason == DLL_PROCESS_ATTACH)
            ghInst = instance;
        return TRUE;
    }

    // Host thread that loaded the module.
    SMTG_EXPORT_SYMBOL bool InitDll()
    {
        return Steinberg::succeed();
    }
    SMTG_EXPORT_SYMBOL bool ExitDll()
    {
        return Steinberg::succeed();
    }
}
