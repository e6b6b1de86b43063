// Sines and powers of whole arrays through glibc's vector math library (libmvec), with
// the widest instruction set the processor offers chosen once when the module loads.
#pragma once

#include <cstddef>

namespace zt {

// y[i] = sin(x[i]) for i < n, within 4 ulp of libm (libmvec's bound; about 2 ulp seen
// for the audio range). x and y may be the same array. Audio thread; no allocation,
// no lock.
void sineOfEach(const double* x, double* y, std::size_t n);

// z[i] = pow(x[i], y[i]) for i < n, within 4 ulp of libm. Audio thread; no allocation,
// no lock.
void powerOfEach(const double* x, const double* y, double* z, std::size_t n);

// z[i] = exp2(y[i] log2 x[i]) for i < n, x[i] > 0: pow by the vector logarithm and
// exponential, nearly twice as fast as the vector pow (192 values: 0.97 against 1.8 us,
// AVX2) and within about 4e-15 of pow relatively while |y log2 x| < 32 (the logarithm's
// rounding, scaled by y). Audio thread; no allocation, no lock.
void powerByLogarithmOfEach(const double* x, const double* y, double* z, std::size_t n);

// The instruction set the functions above run with: "avx512", "avx2" or "sse2".
// Any thread.
const char* vectorMathTarget();

} // namespace zt
