// The engine's vector math where the C library has none (Windows): our own kernels
// (VectorMathKernels.cpp), the same bits on every instruction set.
#include "engine/VectorMath.h"

#include "engine/VectorMathKernels.h"

namespace zt {

void sineOfEach(const double* x, double* y, std::size_t n)
{
    vector_math::sineOfEach(x, y, n);
}

void powerByLogarithmOfEach(const double* x, const double* y, double* z, std::size_t n)
{
    vector_math::powerByLogarithmOfEach(x, y, z, n);
}

const char* vectorMathTarget()
{
    return vector_math::target();
}

bool selectVectorMathTarget(const char* name)
{
    return vector_math::selectTarget(name);
}

} // namespace zt
