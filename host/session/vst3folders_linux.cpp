#include "session/vst3folders.h"

#include <cstdlib>

namespace zthost {

namespace {

// Without a home only the system-wide folders are left.
std::vector<std::string> withHome(const std::string& inHome, std::vector<std::string> system)
{
    const char* home = std::getenv("HOME");
    if (home && *home)
        system.insert(system.begin(), home + inHome);
    return system;
}

} // namespace

std::vector<std::string> vst3BundleFolders()
{
    return withHome("/.vst3", {"/usr/local/lib/vst3", "/usr/lib/vst3"});
}

std::vector<std::string> vst3PresetFolders()
{
    return withHome("/.vst3/presets", {"/usr/local/share/vst3/presets", "/usr/share/vst3/presets"});
}

} // namespace zthost
