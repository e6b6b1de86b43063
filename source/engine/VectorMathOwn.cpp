// Chooses our vector math kernels' instruction set once, when the module loads. Every copy
// gives the same bits, so the choice only decides the speed.
#include "engine/VectorMathKernels.h"

#include <string_view>

namespace zt {
namespace vector_math {
namespace {

struct Kernels
{
    void (*sines)(const double*, double*, std::size_t);
    void (*powersByLogarithm)(const double*, const double*, double*, std::size_t);
    const char* name;
};

const Kernels kKernels[] = {
    {avx512::sines, avx512::powersByLogarithm, "avx512"},
    {avx2::sines, avx2::powersByLogarithm, "avx2"},
    {sse2::sines, sse2::powersByLogarithm, "sse2"},
};

bool supports(std::string_view target)
{
    __builtin_cpu_init();
    if (target == "avx512")
        return __builtin_cpu_supports("avx512f");
    if (target == "avx2")
        return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
    return target == "sse2";
}

// The widest copy the processor runs.
const Kernels* chooseKernels()
{
    for (const Kernels& kernels : kKernels)
        if (supports(kernels.name))
            return &kernels;
    return &kKernels[2];
}

// Chosen before any audio runs; changed afterwards only by selectTarget.
const Kernels* gKernels = chooseKernels();

} // namespace

void sineOfEach(const double* x, double* y, std::size_t n)
{
    gKernels->sines(x, y, n);
}

void powerByLogarithmOfEach(const double* x, const double* y, double* z, std::size_t n)
{
    gKernels->powersByLogarithm(x, y, z, n);
}

const char* target()
{
    return gKernels->name;
}

bool selectTarget(const char* name)
{
    for (const Kernels& kernels : kKernels)
        if (std::string_view(kernels.name) == name && supports(name))
        {
            gKernels = &kernels;
            return true;
        }
    return false;
}

} // namespace vector_math
} // namespace zt
