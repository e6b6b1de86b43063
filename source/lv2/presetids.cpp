/*
 * Builds the fragment part of preset and bank URIs: both builders append the slug of their text to
 * the plug-in's URI, behind a different prefix.
 */
#include "presetids.h"

#include "lv2ids.h"

namespace zt::lv2 {

std::string presetSlug(const std::string& name)
{
    std::string slug;
    bool pendingDash = false;
    for (const char c : name)
    {
        const bool lower = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
        const bool upper = c >= 'A' && c <= 'Z';
        if (!lower && !upper)
        {
            // A dash waits here for the next kept character, so none starts or ends the slug.
            pendingDash = !slug.empty();
            continue;
        }
        if (pendingDash)
            slug += '-';
        pendingDash = false;
        slug += upper ? char(c - 'A' + 'a') : c;
    }
    return slug;
}

std::string presetUri(const std::string& name)
{
    return std::string(kPluginUri) + "#preset-" + presetSlug(name);
}

std::string bankUri(const std::string& category)
{
    return std::string(kPluginUri) + "#bank-" + presetSlug(category);
}

} // namespace zt::lv2
