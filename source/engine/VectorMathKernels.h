// Our own vector sines and powers (VectorMathKernels.cpp, one copy per instruction set,
// all giving the same bits on every platform), and the choice among the copies
// (VectorMathOwn.cpp). The engine reaches them through VectorMath.h where they serve it
// (Windows); tests and benchmarks call them here on every platform.
#pragma once

#include <cstddef>

namespace zt {
namespace vector_math {

#define ZT_DECLARE_VECTOR_MATH_TARGET(target)                                                      \
    namespace target {                                                                             \
    void sines(const double* x, double* y, std::size_t n);                                         \
    void powersByLogarithm(const double* x, const double* y, double* z, std::size_t n);            \
    }
ZT_DECLARE_VECTOR_MATH_TARGET(avx512)
ZT_DECLARE_VECTOR_MATH_TARGET(avx2)
ZT_DECLARE_VECTOR_MATH_TARGET(sse2)
#undef ZT_DECLARE_VECTOR_MATH_TARGET

// y[i] = sin(x[i]) for i < n: within 2 ulp of the exact value wherever |x[i]| <= 2^24
// (1.85 ulp the largest seen over the oscillators' range); larger finite arguments take
// libm's sin, non-finite ones give NaN. x and y may be the same array. Audio thread; no
// allocation, no lock.
void sineOfEach(const double* x, double* y, std::size_t n);

// z[i] = exp2(y[i] log2 x[i]) for i < n: within 2 ulp of pow (1.27 ulp the largest seen
// over the compensations' range; the logarithm carries extra precision through the
// product) wherever x[i] is a positive normal number and |y[i] log2 x[i]| <= 1000; other
// lanes take libm's pow. z may be x or y. Audio thread; no allocation, no lock.
void powerByLogarithmOfEach(const double* x, const double* y, double* z, std::size_t n);

// The instruction set the two above run with: "avx512", "avx2" or "sse2". Any thread.
const char* target();

// Makes the two above run with the named instruction set, if the processor has it (false
// otherwise, and nothing changes). Main thread, while no engine renders.
bool selectTarget(const char* name);

// The power kernel's tables (VectorMathTables.cpp, written by VectorMathTables.py).
extern const double kLogInverse[128];
extern const double kLogHigh[128];
extern const double kLogLow[128];
extern const double kPowerHigh[64];
extern const double kPowerLow[64];

} // namespace vector_math
} // namespace zt
