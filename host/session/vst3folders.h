// Where VST 3 hosts of this platform look for bundles and presets, as UTF-8 paths,
// the user's own folders first. Folders the system cannot name are left out; the
// folders need not exist. Main thread.
#pragma once

#include <string>
#include <vector>

namespace zthost {

std::vector<std::string> vst3BundleFolders();
std::vector<std::string> vst3PresetFolders();

} // namespace zthost
