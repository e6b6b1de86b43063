/*
 * Looks up a built-in font by its exact name, including the leading "~ ", in a fixed table.
 */
#include "vstgui/lib/cfont.h"

namespace VSTGUI {

bool builtInFont(const std::string& name, CFontDesc& font)
{
    struct BuiltIn
    {
        const char* name;
        const char* family;
        double size;
    };
    static const BuiltIn kFonts[] = {
        {"~ SystemFont", "Arial", 12},         {"~ NormalFontVeryBig", "Arial", 18},
        {"~ NormalFontBig", "Arial", 14},      {"~ NormalFont", "Arial", 12},
        {"~ NormalFontSmall", "Arial", 11},    {"~ NormalFontSmaller", "Arial", 10},
        {"~ NormalFontVerySmall", "Arial", 9}, {"~ SymbolFont", "Symbol", 13},
    };
    for (const BuiltIn& b : kFonts)
        if (name == b.name)
        {
            // font is written only on a match, so the caller's value survives an unknown name; a
            // match also clears bold and italic.
            font = CFontDesc{b.family, b.size, false, false};
            return true;
        }
    return false;
}

} // namespace VSTGUI
