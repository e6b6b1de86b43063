// zthost: a small command-line VST 3 host. The verbs live in verbs/, one file each.
#include "core/verb.h"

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

} // namespace

int main(int argc, char** argv)
{
    return zthost::runMain(argc, argv, kVerbs, sizeof kVerbs / sizeof kVerbs[0]);
}
