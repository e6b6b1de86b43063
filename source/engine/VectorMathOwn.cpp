// Chooses our vector math kernels' instruction set once, when the module loads. Every copy
// gives the same bits, so the choice only decides the speed.
#include "engine/VectorKernelChoice.h"
#include "engine/VectorMathKernels.h"

namespace zt {
namespace vector_math {
namespace {

const VectorKernels kKernels[] = {
    {avx512::sines, avx512::powersByLogarithm, "avx512"},
    {avx2::sines, avx2::powersByLogarithm, "avx2"},
    {sse2::sines, sse2::powersByLogarithm, "sse2"},
};

// Chosen before any audio runs; changed afterwards only by selectTarget.
VectorKernelChoice gChoice(kKernels);

} // namespace

void sineOfEach(const double* x, double* y, std::size_t n)
{
    gChoice.kernels().sines(x, y, n);
}

void powerByLogarithmOfEach(const double* x, const double* y, double* z, std::size_t n)
{
    gChoice.kernels().powersByLogarithm(x, y, z, n);
}

const char* target()
{
    return gChoice.kernels().name;
}

bool selectTarget(const char* name)
{
    return gChoice.select(name);
}

} // namespace vector_math
} // namespace zt
