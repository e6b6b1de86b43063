// What the module knows of itself once loaded.
#pragma once

#if defined(_WIN32)
#include <windows.h>
#endif

namespace Steinberg {

#if defined(_WIN32)
// The module's instance handle, recorded by DllMain when the process attached it: the
// handle to find the module's resources with. Any thread.
HINSTANCE getModuleInstance();
#else
// Full path of the module's shared library (…/Contents/x86_64-linux/<name>.so), found
// with dladdr when it was loaded; empty if that failed. Any thread.
const char* getModulePath();
#endif

} // namespace Steinberg
