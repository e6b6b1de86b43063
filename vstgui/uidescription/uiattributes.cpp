/*
 * Looks up attributes by name and converts their text to points, booleans and numbers, reporting
 * failure by returning false and leaving the caller's value as it was, so callers can set a
 * default first.
 */
#include "vstgui/uidescription/uiattributes.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace VSTGUI {

bool parseDouble(const std::string& text, double& value)
{
    const char* begin = text.c_str();
    while (*begin == ' ')
        ++begin;
    if (*begin == '\0')
        return false;
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod(begin, &end);
    while (*end == ' ')
        ++end;
    // Rejects overflow through errno, trailing text such as "12px", and the "inf" and "nan" that
    // strtod accepts.
    if (errno != 0 || *end != '\0' || !std::isfinite(v))
        return false;
    value = v;
    return true;
}

bool parsePoint(const std::string& text, CPoint& point)
{
    const auto comma = text.find(',');
    if (comma == std::string::npos)
        return false;
    // Both halves are parsed into locals, so a bad second half cannot leave the point half
    // changed. "1, 2, 3" fails because the second half still holds a comma.
    double x = 0;
    double y = 0;
    if (!parseDouble(text.substr(0, comma), x) || !parseDouble(text.substr(comma + 1), y))
        return false;
    point = CPoint(x, y);
    return true;
}

const std::string* UIAttributes::getAttributeValue(const std::string& name) const
{
    const auto it = values.find(name);
    return it == values.end() ? nullptr : &it->second;
}

bool UIAttributes::getPointAttribute(const std::string& name, CPoint& point) const
{
    const std::string* v = getAttributeValue(name);
    return v && parsePoint(*v, point);
}

bool UIAttributes::getBooleanAttribute(const std::string& name, bool& value) const
{
    const std::string* v = getAttributeValue(name);
    if (!v || (*v != "true" && *v != "false"))
        return false;
    value = *v == "true";
    return true;
}

bool UIAttributes::getDoubleAttribute(const std::string& name, double& value) const
{
    const std::string* v = getAttributeValue(name);
    return v && parseDouble(*v, value);
}

bool UIAttributes::getIntegerAttribute(const std::string& name, int32_t& value) const
{
    double d = 0;
    // Whole values pass however they are written: "3.0" gives 3, while "3.5" is refused.
    if (!getDoubleAttribute(name, d) || d != std::floor(d))
        return false;
    value = static_cast<int32_t>(d);
    return true;
}

} // namespace VSTGUI
