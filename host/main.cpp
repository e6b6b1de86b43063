// zthost: a small command-line VST 3 host. The verbs live in verbs/, one file each.
#include "core/verb.h"

#if defined(_WIN32)
#include "core/wintext.h"

#include <windows.h>

#include <string>
#include <vector>
#endif

namespace zthost::verbs {
#define ZTHOST_VERB(name) extern const Verb name;
#include "verbs/verblist.inc"
#undef ZTHOST_VERB
} // namespace zthost::verbs

namespace {

const zthost::Verb* const kVerbs[] = {
#define ZTHOST_VERB(name) &zthost::verbs::name,
#include "verbs/verblist.inc"
#undef ZTHOST_VERB
};

constexpr std::size_t kVerbCount = sizeof kVerbs / sizeof kVerbs[0];

#if defined(_WIN32)
// The console shows the host's UTF-8 as text while zthost runs, and gets its own code
// page back afterwards (it belongs to the console, not to this process).
class Utf8Console
{
public:
    Utf8Console() : previous(GetConsoleOutputCP())
    {
        if (previous != 0 && previous != CP_UTF8)
            changed = SetConsoleOutputCP(CP_UTF8) != 0;
    }
    ~Utf8Console()
    {
        if (changed)
            SetConsoleOutputCP(previous);
    }
    Utf8Console(const Utf8Console&) = delete;
    Utf8Console& operator=(const Utf8Console&) = delete;

private:
    UINT previous;
    bool changed = false;
};
#endif

} // namespace

#if defined(_WIN32)
// The wide entry point (-municode): the arguments as typed, whatever the ANSI code page,
// turned into UTF-8 once, which is what the rest of the host speaks.
int wmain(int argc, wchar_t** argv)
{
    const Utf8Console console;
    std::vector<std::string> words;
    for (int i = 0; i < argc; ++i)
        words.push_back(zthost::utf8FromWide(argv[i]));
    std::vector<char*> pointers;
    for (std::string& word : words)
        pointers.push_back(word.data());
    pointers.push_back(nullptr);
    return zthost::runMain(argc, pointers.data(), kVerbs, kVerbCount);
}
#else
int main(int argc, char** argv)
{
    return zthost::runMain(argc, argv, kVerbs, kVerbCount);
}
#endif
