#include "vstgui/platform/linux/x11platform.h"

#include <dlfcn.h>

namespace VSTGUI {
namespace X11 {

namespace {

std::string& explicitPath()
{
    static std::string path;
    return path;
}

std::string parentFolder(const std::string& path)
{
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

} // namespace

void setResourcePath(const std::string& path)
{
    explicitPath() = path;
}

std::string getResourcePath()
{
    if (!explicitPath().empty())
        return explicitPath();
    // The module lives in <bundle>/Contents/<arch>/; this function's address says which
    // file it was loaded from, whatever the host's working folder is.
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&getResourcePath), &info) == 0 || !info.dli_fname)
        return ".";
    const std::string contents = parentFolder(parentFolder(info.dli_fname));
    return contents + "/Resources";
}

} // namespace X11
} // namespace VSTGUI
