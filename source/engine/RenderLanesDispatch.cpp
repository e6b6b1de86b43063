// Chooses the lane kernel's instruction set once, when the module loads: RenderLanes.cpp
// is compiled for AVX-512, for AVX2 and for the x86-64 baseline, and every copy gives the
// same bits, so the choice only decides the speed.
#include "engine/RenderLanes.h"

#include <string_view>

namespace zt {
namespace lanes {

#define ZT_DECLARE_LANES_TARGET(target)                                                            \
    namespace target {                                                                             \
    unsigned renderFloat(RenderLanes&, float*, float*, unsigned, const LaneMath&);                 \
    unsigned renderDouble(RenderLanes&, double*, double*, unsigned, const LaneMath&);              \
    }
ZT_DECLARE_LANES_TARGET(avx512)
ZT_DECLARE_LANES_TARGET(avx2)
ZT_DECLARE_LANES_TARGET(sse2)
#undef ZT_DECLARE_LANES_TARGET

namespace {

struct Kernel
{
    unsigned (*renderFloat)(RenderLanes&, float*, float*, unsigned, const LaneMath&);
    unsigned (*renderDouble)(RenderLanes&, double*, double*, unsigned, const LaneMath&);
    const char* name;
};

bool supports(const char* target)
{
    __builtin_cpu_init();
    const std::string_view name(target);
    if (name == "avx512")
        return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512dq") &&
               __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512bw") &&
               __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
    if (name == "avx2")
        return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
    return name == "sse2";
}

const Kernel kKernels[] = {
    {avx512::renderFloat, avx512::renderDouble, "avx512"},
    {avx2::renderFloat, avx2::renderDouble, "avx2"},
    {sse2::renderFloat, sse2::renderDouble, "sse2"},
};

// The widest copy the processor runs.
const Kernel* chooseKernel()
{
    for (const Kernel& kernel : kKernels)
        if (supports(kernel.name))
            return &kernel;
    return &kKernels[2];
}

// Chosen before any audio runs; changed afterwards only by selectRenderLanesTarget.
const Kernel* gKernel = chooseKernel();

} // namespace
} // namespace lanes

template <>
unsigned renderLanes<float>(RenderLanes& s, float* left, float* right, unsigned frames,
                            const LaneMath& math)
{
    return lanes::gKernel->renderFloat(s, left, right, frames, math);
}

template <>
unsigned renderLanes<double>(RenderLanes& s, double* left, double* right, unsigned frames,
                             const LaneMath& math)
{
    return lanes::gKernel->renderDouble(s, left, right, frames, math);
}

const char* renderLanesTarget()
{
    return lanes::gKernel->name;
}

} // namespace zt

namespace zt {

bool renderLanesPays()
{
    return lanes::gKernel != &lanes::kKernels[2];
}

bool selectRenderLanesTarget(const char* name)
{
    for (const lanes::Kernel& kernel : lanes::kKernels)
        if (std::string_view(kernel.name) == name && lanes::supports(name))
        {
            lanes::gKernel = &kernel;
            return true;
        }
    return false;
}

} // namespace zt
