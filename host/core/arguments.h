// A verb's command line, taken apart piece by piece: each verb takes what it accepts,
// and finish() rejects whatever is left, so every verb reports stray arguments the same way.
// Take flags and options before positionals: an option's value is not an option itself.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace zthost {

class Arguments
{
public:
    explicit Arguments(std::vector<std::string> arguments);

    // True when --name is present (taking it).
    bool flag(const std::string& name);

    // The value of "--name VALUE" or "--name=VALUE" (taking both), or nothing. Throws
    // UsageError when --name is given without a value.
    std::optional<std::string> option(const std::string& name);

    // The next argument that is not an option (taking it); throws UsageError naming what
    // is missing when there is none.
    std::string positional(const std::string& what);
    std::optional<std::string> optionalPositional();

    // Throws UsageError for the first argument nobody took.
    void finish() const;

private:
    std::vector<std::string> left;
};

} // namespace zthost
