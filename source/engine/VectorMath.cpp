// The vector functions are called through glibc's vector-function ABI names; each
// caller below is compiled for the instruction set its arguments need, and only the
// one the processor supports is ever called.
#include "engine/VectorMath.h"

#include <immintrin.h>

extern "C"
{
    __m128d _ZGVbN2v_sin(__m128d);
    __m256d _ZGVdN4v_sin(__m256d);
    __m512d _ZGVeN8v_sin(__m512d);
    __m128d _ZGVbN2vv_pow(__m128d, __m128d);
    __m256d _ZGVdN4vv_pow(__m256d, __m256d);
    __m512d _ZGVeN8vv_pow(__m512d, __m512d);
    __m128d _ZGVbN2v_exp2(__m128d);
    __m256d _ZGVdN4v_exp2(__m256d);
    __m512d _ZGVeN8v_exp2(__m512d);
    __m128d _ZGVbN2v_log2(__m128d);
    __m256d _ZGVdN4v_log2(__m256d);
    __m512d _ZGVeN8v_log2(__m512d);
}

namespace zt {
namespace {

// The ragged end of an array goes through a zero-padded full vector: libmvec has no
// masked entry points, and one extra lane costs less than a scalar libm call.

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
        alignas(32) double lanes[4] = {};
        for (std::size_t k = 0; i + k < n; ++k)
            lanes[k] = x[i + k];
        _mm256_store_pd(lanes, _ZGVdN4v_sin(_mm256_load_pd(lanes)));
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

void powerSse2(const double* x, const double* y, double* z, std::size_t n)
{
    std::size_t i = 0;
    for (; i + 2 <= n; i += 2)
        _mm_storeu_pd(z + i, _ZGVbN2vv_pow(_mm_loadu_pd(x + i), _mm_loadu_pd(y + i)));
    if (i < n)
        z[i] = _mm_cvtsd_f64(_ZGVbN2vv_pow(_mm_set_sd(x[i]), _mm_set_sd(y[i])));
}

[[gnu::target("avx2,fma")]] void powerAvx2(const double* x, const double* y, double* z,
                                           std::size_t n)
{
    std::size_t i = 0;
    for (; i + 4 <= n; i += 4)
        _mm256_storeu_pd(z + i, _ZGVdN4vv_pow(_mm256_loadu_pd(x + i), _mm256_loadu_pd(y + i)));
    if (i < n)
    {
        // Padding with pow(1, 1): no lane raises a floating-point exception.
        alignas(32) double a[4] = {1.0, 1.0, 1.0, 1.0};
        alignas(32) double b[4] = {1.0, 1.0, 1.0, 1.0};
        for (std::size_t k = 0; i + k < n; ++k)
        {
            a[k] = x[i + k];
            b[k] = y[i + k];
        }
        _mm256_store_pd(a, _ZGVdN4vv_pow(_mm256_load_pd(a), _mm256_load_pd(b)));
        for (std::size_t k = 0; i + k < n; ++k)
            z[i + k] = a[k];
    }
}

[[gnu::target("avx512f")]] void powerAvx512(const double* x, const double* y, double* z,
                                            std::size_t n)
{
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8)
        _mm512_storeu_pd(z + i, _ZGVeN8vv_pow(_mm512_loadu_pd(x + i), _mm512_loadu_pd(y + i)));
    if (i < n)
    {
        const auto mask = static_cast<__mmask8>((1u << (n - i)) - 1u);
        const __m512d one = _mm512_set1_pd(1.0);
        const __m512d tail = _ZGVeN8vv_pow(_mm512_mask_loadu_pd(one, mask, x + i),
                                           _mm512_mask_loadu_pd(one, mask, y + i));
        _mm512_mask_storeu_pd(z + i, mask, tail);
    }
}

// exp2(y log2 x), padded like the powers (x = y = 1 in the unused lanes).

void powerByLogarithmSse2(const double* x, const double* y, double* z, std::size_t n)
{
    std::size_t i = 0;
    for (; i + 2 <= n; i += 2)
        _mm_storeu_pd(z + i, _ZGVbN2v_exp2(_mm_mul_pd(_mm_loadu_pd(y + i),
                                                      _ZGVbN2v_log2(_mm_loadu_pd(x + i)))));
    if (i < n)
        z[i] = _mm_cvtsd_f64(
            _ZGVbN2v_exp2(_mm_mul_pd(_mm_set_sd(y[i]), _ZGVbN2v_log2(_mm_set1_pd(x[i])))));
}

[[gnu::target("avx2,fma")]] void powerByLogarithmAvx2(const double* x, const double* y, double* z,
                                                      std::size_t n)
{
    std::size_t i = 0;
    for (; i + 4 <= n; i += 4)
        _mm256_storeu_pd(z + i,
                         _ZGVdN4v_exp2(_mm256_mul_pd(_mm256_loadu_pd(y + i),
                                                     _ZGVdN4v_log2(_mm256_loadu_pd(x + i)))));
    if (i < n)
    {
        alignas(32) double a[4] = {1.0, 1.0, 1.0, 1.0};
        alignas(32) double b[4] = {1.0, 1.0, 1.0, 1.0};
        for (std::size_t k = 0; i + k < n; ++k)
        {
            a[k] = x[i + k];
            b[k] = y[i + k];
        }
        _mm256_store_pd(
            a, _ZGVdN4v_exp2(_mm256_mul_pd(_mm256_load_pd(b), _ZGVdN4v_log2(_mm256_load_pd(a)))));
        for (std::size_t k = 0; i + k < n; ++k)
            z[i + k] = a[k];
    }
}

[[gnu::target("avx512f")]] void powerByLogarithmAvx512(const double* x, const double* y, double* z,
                                                       std::size_t n)
{
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8)
        _mm512_storeu_pd(z + i,
                         _ZGVeN8v_exp2(_mm512_mul_pd(_mm512_loadu_pd(y + i),
                                                     _ZGVeN8v_log2(_mm512_loadu_pd(x + i)))));
    if (i < n)
    {
        const auto mask = static_cast<__mmask8>((1u << (n - i)) - 1u);
        const __m512d one = _mm512_set1_pd(1.0);
        const __m512d tail =
            _ZGVeN8v_exp2(_mm512_mul_pd(_mm512_mask_loadu_pd(one, mask, y + i),
                                        _ZGVeN8v_log2(_mm512_mask_loadu_pd(one, mask, x + i))));
        _mm512_mask_storeu_pd(z + i, mask, tail);
    }
}

struct Kernels
{
    void (*sine)(const double*, double*, std::size_t);
    void (*power)(const double*, const double*, double*, std::size_t);
    void (*powerByLogarithm)(const double*, const double*, double*, std::size_t);
    const char* name;
};

Kernels chooseKernels()
{
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx512f"))
        return {sineAvx512, powerAvx512, powerByLogarithmAvx512, "avx512"};
    if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma"))
        return {sineAvx2, powerAvx2, powerByLogarithmAvx2, "avx2"};
    return {sineSse2, powerSse2, powerByLogarithmSse2, "sse2"};
}

// Chosen before any audio runs; read-only afterwards.
const Kernels kKernels = chooseKernels();

} // namespace

void sineOfEach(const double* x, double* y, std::size_t n)
{
    kKernels.sine(x, y, n);
}

void powerOfEach(const double* x, const double* y, double* z, std::size_t n)
{
    kKernels.power(x, y, z, n);
}

void powerByLogarithmOfEach(const double* x, const double* y, double* z, std::size_t n)
{
    kKernels.powerByLogarithm(x, y, z, n);
}

const char* vectorMathTarget()
{
    return kKernels.name;
}

} // namespace zt
