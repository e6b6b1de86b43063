// The attributes of one element of a UI description, by name, with the value syntax
// the description uses ("x, y" points, "true"/"false", numbers).
#pragma once

#include "vstgui/lib/crect.h"

#include <map>
#include <string>

namespace VSTGUI {

class UIAttributes
{
public:
    void setAttribute(const std::string& name, const std::string& value) { values[name] = value; }
    bool hasAttribute(const std::string& name) const { return values.count(name) > 0; }
    // Null when absent.
    const std::string* getAttributeValue(const std::string& name) const;

    bool getPointAttribute(const std::string& name, CPoint& point) const;
    bool getBooleanAttribute(const std::string& name, bool& value) const;
    bool getDoubleAttribute(const std::string& name, double& value) const;
    bool getIntegerAttribute(const std::string& name, int32_t& value) const;

    const std::map<std::string, std::string>& all() const { return values; }

private:
    std::map<std::string, std::string> values;
};

// Parses "x, y"; false for anything else.
bool parsePoint(const std::string& text, CPoint& point);
// Parses a whole number or decimal; false when text holds anything else.
bool parseDouble(const std::string& text, double& value);

} // namespace VSTGUI
