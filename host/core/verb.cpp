#include "verb.h"

#include "errors.h"
#include "ztversion.h"

#include <algorithm>
#include <exception>
#include <iostream>
#include <string>
#include <vector>

namespace zthost {

namespace {

constexpr const char* kProgram = "zthost";

// Messages go out as exactly one line, whatever a library put into them.
std::string oneLine(std::string text)
{
    std::replace(text.begin(), text.end(), '\n', ' ');
    return text;
}

std::string usageOf(const Verb& verb)
{
    return std::string(kProgram) + " " + verb.name + " " + verb.arguments;
}

void printHelp(std::ostream& out, const Verb* const* verbs, std::size_t count)
{
    out << "usage: " << kProgram << " <verb> [arguments]\n"
        << "       " << kProgram << " --help | --version\n"
        << kProgram << " " << zt::kVersion
        << ", a command-line VST 3 host: loads a bundle as a DAW does and drives its classes.\n\n"
        << "verbs:\n";
    // Usage lines vary too much in length for one column: each verb gets two lines.
    for (std::size_t i = 0; i < count; ++i)
        out << "  " << verbs[i]->name << " " << verbs[i]->arguments << "\n      "
            << verbs[i]->summary << '\n';
    out << "\n"
        << kProgram << " <verb> --help shows one verb's usage. Exit status: 0 success, " << kFailed
        << " failure, " << kUsage << " bad command line.\n";
}

const Verb* findVerb(const std::string& name, const Verb* const* verbs, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i)
        if (name == verbs[i]->name)
            return verbs[i];
    return nullptr;
}

// Verbs of the Linux build that this build lacks, and why: typed here, they get a
// clearer word than "unknown verb".
const char* missingVerbReason(const std::string& name)
{
#if defined(_WIN32)
    if (name == "play")
        return "plays live through JACK, which only the Linux build of zthost has";
#else
    (void)name;
#endif
    return nullptr;
}

} // namespace

int runMain(int argc, char** argv, const Verb* const* verbs, std::size_t verbCount)
{
    const std::vector<std::string> words(argv + std::min(argc, 1), argv + argc);
    if (words.empty())
    {
        std::cerr << kProgram << ": no verb given (" << kProgram << " --help lists the verbs)\n";
        return kUsage;
    }
    const std::string& name = words.front();
    if (name == "--help" || name == "-h" || name == "help")
    {
        printHelp(std::cout, verbs, verbCount);
        return 0;
    }
    if (name == "--version")
    {
        std::cout << kProgram << " " << zt::kVersion << '\n';
        return 0;
    }
    const Verb* verb = findVerb(name, verbs, verbCount);
    if (!verb)
    {
        if (const char* reason = missingVerbReason(name))
        {
            std::cerr << kProgram << ": '" << name << "' is not available on this platform: it "
                      << reason << " (" << kProgram << " --help lists the verbs)\n";
            return kUsage;
        }
        std::cerr << kProgram << ": unknown verb '" << oneLine(name) << "' (" << kProgram
                  << " --help lists the verbs)\n";
        return kUsage;
    }

    Arguments arguments({words.begin() + 1, words.end()});
    if (arguments.flag("--help") || arguments.flag("-h"))
    {
        std::cout << "usage: " << usageOf(*verb) << "\n" << verb->summary << '\n';
        return 0;
    }
    try
    {
        return verb->run(arguments);
    }
    catch (const UsageError& e)
    {
        std::cerr << kProgram << " " << verb->name << ": " << oneLine(e.what())
                  << " (usage: " << usageOf(*verb) << ")\n";
        return kUsage;
    }
    catch (const std::exception& e)
    {
        std::cerr << kProgram << " " << verb->name << ": " << oneLine(e.what()) << '\n';
        return kFailed;
    }
}

} // namespace zthost
