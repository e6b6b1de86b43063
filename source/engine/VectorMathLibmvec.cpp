// The engine's vector math on Linux: glibc's vector math library (libmvec), called
// through its vector-function ABI names, each caller compiled for the instruction set
// its arguments need; only the one the processor supports is ever called. It measured
// faster here than our own kernels (VectorMathKernels.cpp, which serve Windows; see
// docs/performance.md, "Our own vector math").
#include "engine/VectorMath.h"

#include "engine/VectorKernelChoice.h"

#include <immintrin.h>

extern "C"
{
    __m128d _ZGVbN2v_sin(__m128d);
    __m256d _ZGVdN4v_sin(__m256d);
    __m512d _ZGVeN8v_sin(__m512d);
    __m128d _ZGVbN2v_exp2(__m128d);
    __m256d _ZGVdN4v_exp2(__m256d);
    __m512d _ZGVeN8v_exp2(__m512d);
    __m128d _ZGVbN2v_log2(__m128d);
    __m256d _ZGVdN4v_log2(__m256d);
    __m512d _ZGVeN8v_log2(__m512d);
}

namespace zt {
namespace {

// The ragged end of an array goes through a padded full vector: libmvec has no masked
// entry points, and one extra lane costs less than a scalar libm call. The padding is
// 1 (log2 1 = 0, exp2 0 = 1, sin 1), so that no unused lane raises an exception of its
// own.

void sineSse2(const double* x, double* y, std::size_t n)
{
    std::size_t i = 0;
    for (; i + 2 <= n; i += 2)
        _mm_storeu_pd(y + i, _ZGVbN2v_sin(_mm_loadu_pd(x + i)));
    if (i < n)
        y[i] = _mm_cvtsd_f64(_ZGVbN2v_sin(_mm_set_sd(x[i])));
}

[[gnu::target("avx2,fma")]] void sineAvx2(const double* x, double* y, std::size_t n)
{
    std::size_t i = 0;
    for (; i + 4 <= n; i += 4)
        _mm256_storeu_pd(y + i, _ZGVdN4v_sin(_mm256_loadu_pd(x + i)));
    if (i < n)
    {
        double lanes[4] = {1.0, 1.0, 1.0, 1.0};
        for (std::size_t k = 0; i + k < n; ++k)
            lanes[k] = x[i + k];
        _mm256_storeu_pd(lanes, _ZGVdN4v_sin(_mm256_loadu_pd(lanes)));
        for (std::size_t k = 0; i + k < n; ++k)
            y[i + k] = lanes[k];
    }
}

[[gnu::target("avx512f")]] void sineAvx512(const double* x, double* y, std::size_t n)
{
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8)
        _mm512_storeu_pd(y + i, _ZGVeN8v_sin(_mm512_loadu_pd(x + i)));
    if (i < n)
    {
        const auto mask = static_cast<__mmask8>((1u << (n - i)) - 1u);
        const __m512d tail = _ZGVeN8v_sin(_mm512_maskz_loadu_pd(mask, x + i));
        _mm512_mask_storeu_pd(y + i, mask, tail);
    }
}

void powersSse2(const double* x, const double* y, double* z, std::size_t n)
{
    std::size_t i = 0;
    for (; i + 2 <= n; i += 2)
        _mm_storeu_pd(z + i, _ZGVbN2v_exp2(_mm_mul_pd(_mm_loadu_pd(y + i),
                                                      _ZGVbN2v_log2(_mm_loadu_pd(x + i)))));
    if (i < n)
        z[i] = _mm_cvtsd_f64(
            _ZGVbN2v_exp2(_mm_mul_pd(_mm_set1_pd(y[i]), _ZGVbN2v_log2(_mm_set1_pd(x[i])))));
}

[[gnu::target("avx2,fma")]] void powersAvx2(const double* x, const double* y, double* z,
                                             std::size_t n)
{
    std::size_t i = 0;
    for (; i + 4 <= n; i += 4)
        _mm256_storeu_pd(z + i, _ZGVdN4v_exp2(_mm256_mul_pd(
                                    _mm256_loadu_pd(y + i), _ZGVdN4v_log2(_mm256_loadu_pd(x + i)))));
    if (i < n)
    {
        double a[4] = {1.0, 1.0, 1.0, 1.0};
        double b[4] = {1.0, 1.0, 1.0, 1.0};
        for (std::size_t k = 0; i + k < n; ++k)
        {
            a[k] = x[i + k];
            b[k] = y[i + k];
        }
        _mm256_storeu_pd(
            a, _ZGVdN4v_exp2(_mm256_mul_pd(_mm256_loadu_pd(b), _ZGVdN4v_log2(_mm256_loadu_pd(a)))));
        for (std::size_t k = 0; i + k < n; ++k)
            z[i + k] = a[k];
    }
}

[[gnu::target("avx512f")]] void powersAvx512(const double* x, const double* y, double* z,
                                              std::size_t n)
{
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8)
        _mm512_storeu_pd(z + i, _ZGVeN8v_exp2(_mm512_mul_pd(
                                    _mm512_loadu_pd(y + i), _ZGVeN8v_log2(_mm512_loadu_pd(x + i)))));
    if (i < n)
    {
        const auto mask = static_cast<__mmask8>((1u << (n - i)) - 1u);
        const __m512d one = _mm512_set1_pd(1.0);
        const __m512d base = _mm512_mask_loadu_pd(one, mask, x + i);
        const __m512d exponent = _mm512_mask_loadu_pd(one, mask, y + i);
        _mm512_mask_storeu_pd(z + i, mask,
                              _ZGVeN8v_exp2(_mm512_mul_pd(exponent, _ZGVeN8v_log2(base))));
    }
}

const VectorKernels kKernels[] = {
    {sineAvx512, powersAvx512, "avx512"},
    {sineAvx2, powersAvx2, "avx2"},
    {sineSse2, powersSse2, "sse2"},
};

// Chosen before any audio runs; changed afterwards only by selectVectorMathTarget.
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

const char* vectorMathTarget()
{
    return gChoice.kernels().name;
}

bool selectVectorMathTarget(const char* name)
{
    return gChoice.select(name);
}

} // namespace zt
