// What the module knows of itself once loaded.
#pragma once

namespace Steinberg {

// Full path of the module's shared library (…/Contents/x86_64-linux/<name>.so), found
// with dladdr when it was loaded; empty if that failed. Any thread.
const char* getModulePath();

} // namespace Steinberg
