// The plug-in's resources: the UI description and the bitmaps the module carries
// (resource types DATA and PNG, named by their file names), or files named by an
// absolute path. User-interface thread only.
#pragma once

#include "vstgui/lib/platform/iplatformfactory.h"

#include <cstdint>
#include <string>
#include <vector>

namespace VSTGUI {
namespace Win32 {

// False, with the reason in error, when there is no such resource or file.
bool readResource(const std::string& name, ResourceType type, std::vector<std::uint8_t>& bytes,
                  std::string& error);

} // namespace Win32
} // namespace VSTGUI
