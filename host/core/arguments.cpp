#include "arguments.h"

#include "errors.h"

#include <algorithm>

namespace zthost {

namespace {

bool isOption(const std::string& argument)
{
    return argument.size() > 1 && argument[0] == '-';
}

} // namespace

Arguments::Arguments(std::vector<std::string> arguments) : left(std::move(arguments)) {}

bool Arguments::flag(const std::string& name)
{
    const auto it = std::find(left.begin(), left.end(), name);
    if (it == left.end())
        return false;
    left.erase(it);
    return true;
}

std::optional<std::string> Arguments::option(const std::string& name)
{
    for (auto it = left.begin(); it != left.end(); ++it)
    {
        if (*it == name)
        {
            if (it + 1 == left.end())
                throw UsageError(name + " needs a value");
            std::string value = *(it + 1);
            left.erase(it, it + 2);
            return value;
        }
        const std::string prefix = name + "=";
        if (it->compare(0, prefix.size(), prefix) == 0)
        {
            std::string value = it->substr(prefix.size());
            left.erase(it);
            return value;
        }
    }
    return std::nullopt;
}

std::optional<std::string> Arguments::optionalPositional()
{
    const auto it =
        std::find_if(left.begin(), left.end(), [](const std::string& a) { return !isOption(a); });
    if (it == left.end())
        return std::nullopt;
    std::string value = *it;
    left.erase(it);
    return value;
}

std::string Arguments::positional(const std::string& what)
{
    if (auto value = optionalPositional())
        return *value;
    throw UsageError("missing " + what);
}

void Arguments::finish() const
{
    if (left.empty())
        return;
    const std::string& first = left.front();
    throw UsageError((isOption(first) ? "unknown option '" : "unexpected argument '") + first +
                     "'");
}

} // namespace zthost
