// Chooses the lane kernel's instruction set once, when the module loads: RenderLanes.cpp
// is compiled for AVX-512, for AVX2 and for the x86-64 baseline, and every copy gives the
// same bits, so the choice only decides the speed.
#include "engine/RenderLanes.h"

namespace zt {
namespace lanes {

#define ZT_DECLARE_LANES_TARGET(target)                                                        \
    namespace target {                                                                          \
    unsigned renderFloat(RenderLanes&, float*, float*, unsigned, const LaneMath&);              \
    unsigned renderDouble(RenderLanes&, double*, double*, unsigned, const LaneMath&);           \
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

Kernel chooseKernel()
{
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512dq") &&
        __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512bw"))
        return {avx512::renderFloat, avx512::renderDouble, "avx512"};
    if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma"))
        return {avx2::renderFloat, avx2::renderDouble, "avx2"};
    return {sse2::renderFloat, sse2::renderDouble, "sse2"};
}

// Chosen before any audio runs; read-only afterwards.
const Kernel kKernel = chooseKernel();

} // namespace
} // namespace lanes

template <>
unsigned renderLanes<float>(RenderLanes& s, float* left, float* right, unsigned frames,
                            const LaneMath& math)
{
    return lanes::kKernel.renderFloat(s, left, right, frames, math);
}

template <>
unsigned renderLanes<double>(RenderLanes& s, double* left, double* right, unsigned frames,
                             const LaneMath& math)
{
    return lanes::kKernel.renderDouble(s, left, right, frames, math);
}

const char* renderLanesTarget()
{
    return lanes::kKernel.name;
}

} // namespace zt
