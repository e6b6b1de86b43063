// Sines and powers of whole arrays for the engine, the widest instruction set the
// processor offers chosen once when the module loads. On Linux through glibc's vector
// math library (libmvec, VectorMathLibmvec.cpp); elsewhere (Windows, whose C library has
// none) through our own kernels (VectorMathKernels.h), which give the same bits on every
// instruction set. libmvec measured faster on Linux (docs/performance.md, "Our own vector
// math"); the two agree within a few ulp, so the platforms' output differs by about that.
#pragma once

#include <cstddef>

namespace zt {

// y[i] = sin(x[i]) for i < n, within 4 ulp of libm (libmvec's bound; ours is within 2 ulp
// of the exact value for |x| <= 2^24). x and y may be the same array. Audio thread; no
// allocation, no lock.
void sineOfEach(const double* x, double* y, std::size_t n);

// z[i] = exp2(y[i] log2 x[i]) for i < n, x[i] > 0: pow by the vector logarithm and
// exponential, within 4e-15 of pow relatively while |y log2 x| < 32 (libmvec: the
// logarithm's rounding, scaled by y; ours: within 2 ulp). z may be x or y.
// Audio thread; no allocation, no lock.
void powerByLogarithmOfEach(const double* x, const double* y, double* z, std::size_t n);

// The instruction set the functions above run with: "avx512", "avx2" or "sse2".
// Any thread.
const char* vectorMathTarget();

// Makes the functions above run with the named instruction set, if the processor has it
// (false otherwise, and nothing changes); for tests and benchmarks that compare the
// copies. Main thread, while no engine renders.
bool selectVectorMathTarget(const char* name);

} // namespace zt
