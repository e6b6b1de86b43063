// zthost's verbs and the dispatch from the command line to one of them.
#pragma once

#include "arguments.h"

#include <cstddef>

namespace zthost {

// One verb: "zthost <name> <arguments>". Its run function takes what it accepts from
// the arguments, calls finish(), does its work and returns the exit status; it throws
// Error or UsageError (one line, no trailing period) when something fails.
struct Verb
{
    const char* name;
    const char* arguments; // e.g. "BUNDLE [--json]"
    const char* summary;   // one line for --help
    int (*run)(Arguments& arguments);
};

// Exit statuses: a verb's own, kFailed for an Error, kUsage for a UsageError.
constexpr int kFailed = 1;
constexpr int kUsage = 2;

// Runs the verb named by argv[1]; prints help for "--help", "-h" and "help", the version
// for "--version", and a verb's usage for "<verb> --help". Every failure becomes one line on
// stderr.
int runMain(int argc, char** argv, const Verb* const* verbs, std::size_t verbCount);

} // namespace zthost
