// A font by family name and pixel height, and the built-in fonts UI descriptions name
// with "~ ". Sizes are pixel heights on every platform, so layouts keep their look.
#pragma once

#include <string>

namespace VSTGUI {

struct CFontDesc
{
    std::string name = "Arial";
    double size = 12;
    bool bold = false;
    bool italic = false;
};

// The built-in font of that name ("~ NormalFont", ...); false for any other name.
bool builtInFont(const std::string& name, CFontDesc& font);

} // namespace VSTGUI
