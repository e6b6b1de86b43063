/*
 * Picks an entry of a kernel table by asking the processor which instruction sets it runs:
 * widest() makes the first choice during construction, and select() can replace it by name.
 */
#include "engine/VectorKernelChoice.h"

#include <string_view>

namespace zt {

bool processorRuns(const char* target)
{
    __builtin_cpu_init();
    const std::string_view name = target;
    if (name == "avx512")
        return __builtin_cpu_supports("avx512f");
    if (name == "avx2")
        return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
    return name == "sse2";
}

const VectorKernels* VectorKernelChoice::widest() const
{
    for (std::size_t i = 0; i < count; ++i)
        if (processorRuns(first[i].name))
            return &first[i];
    // Taken without a test, so the table's last entry must run everywhere.
    return &first[count - 1];
}

bool VectorKernelChoice::select(const char* name)
{
    for (std::size_t i = 0; i < count; ++i)
        if (std::string_view(first[i].name) == name && processorRuns(name))
        {
            chosen = &first[i];
            return true;
        }
    return false;
}

} // namespace zt
