// Where the plug-in's resources are: <bundle>/Contents/Resources, found from the
// loaded module's own file, or set explicitly (tests, which link the code directly).
#pragma once

#include <string>

namespace VSTGUI {
namespace X11 {

// Overrides the folder found from the module; an empty path restores the search.
void setResourcePath(const std::string& path);
// The folder holding the UI description and its bitmaps, without a trailing slash.
std::string getResourcePath();

} // namespace X11
} // namespace VSTGUI
