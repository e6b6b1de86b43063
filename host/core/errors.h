// The two ways a verb fails. Both carry a single line for the user; main prints it to
// stderr and turns it into the exit status.
#pragma once

#include <stdexcept>

namespace zthost {

// Something the host tried failed: loading a bundle, a call into the plug-in, a file.
class Error : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The command line does not fit the verb.
class UsageError : public Error
{
public:
    using Error::Error;
};

} // namespace zthost
