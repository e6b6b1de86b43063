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

// The two-argument functions, lane by lane: powers by libmvec's pow, and exp2(y log2 x).
// Their ragged ends are padded so that no unused lane raises a floating-point exception
// of its own: with x = y = 1 (pow(1, 1)), or, two lanes wide, with the last pair again.

__m128d powerSse2(__m128d x, __m128d y)
{
    return _ZGVbN2vv_pow(x, y);
}

__m128d powerByLogarithmSse2(__m128d x, __m128d y)
{
    return _ZGVbN2v_exp2(_mm_mul_pd(y, _ZGVbN2v_log2(x)));
}

[[gnu::target("avx2,fma")]] __m256d powerAvx2(__m256d x, __m256d y)
{
    return _ZGVdN4vv_pow(x, y);
}

[[gnu::target("avx2,fma")]] __m256d powerByLogarithmAvx2(__m256d x, __m256d y)
{
    return _ZGVdN4v_exp2(_mm256_mul_pd(y, _ZGVdN4v_log2(x)));
}

[[gnu::target("avx512f")]] __m512d powerAvx512(__m512d x, __m512d y)
{
    return _ZGVeN8vv_pow(x, y);
}

[[gnu::target("avx512f")]] __m512d powerByLogarithmAvx512(__m512d x, __m512d y)
{
    return _ZGVeN8v_exp2(_mm512_mul_pd(y, _ZGVeN8v_log2(x)));
}

template <__m128d (*f)(__m128d, __m128d)>
void eachPairSse2(const double* x, const double* y, double* z, std::size_t n)
{
    std::size_t i = 0;
    for (; i + 2 <= n; i += 2)
        _mm_storeu_pd(z + i, f(_mm_loadu_pd(x + i), _mm_loadu_pd(y + i)));
    if (i < n)
        z[i] = _mm_cvtsd_f64(f(_mm_set1_pd(x[i]), _mm_set1_pd(y[i])));
}

template <__m256d (*f)(__m256d, __m256d)>
[[gnu::target("avx2,fma")]] void eachPairAvx2(const double* x, const double* y, double* z,
                                              std::size_t n)
{
    std::size_t i = 0;
    for (; i + 4 <= n; i += 4)
        _mm256_storeu_pd(z + i, f(_mm256_loadu_pd(x + i), _mm256_loadu_pd(y + i)));
    if (i < n)
    {
        alignas(32) double a[4] = {1.0, 1.0, 1.0, 1.0};
        alignas(32) double b[4] = {1.0, 1.0, 1.0, 1.0};
        for (std::size_t k = 0; i + k < n; ++k)
        {
            a[k] = x[i + k];
            b[k] = y[i + k];
        }
        _mm256_store_pd(a, f(_mm256_load_pd(a), _mm256_load_pd(b)));
        for (std::size_t k = 0; i + k < n; ++k)
            z[i + k] = a[k];
    }
}

template <__m512d (*f)(__m512d, __m512d)>
[[gnu::target("avx512f")]] void eachPairAvx512(const double* x, const double* y, double* z,
                                               std::size_t n)
{
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8)
        _mm512_storeu_pd(z + i, f(_mm512_loadu_pd(x + i), _mm512_loadu_pd(y + i)));
    if (i < n)
    {
        const auto mask = static_cast<__mmask8>((1u << (n - i)) - 1u);
        const __m512d one = _mm512_set1_pd(1.0);
        _mm512_mask_storeu_pd(
            z + i, mask,
            f(_mm512_mask_loadu_pd(one, mask, x + i), _mm512_mask_loadu_pd(one, mask, y + i)));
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
        return {sineAvx512, eachPairAvx512<powerAvx512>, eachPairAvx512<powerByLogarithmAvx512>,
                "avx512"};
    if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma"))
        return {sineAvx2, eachPairAvx2<powerAvx2>, eachPairAvx2<powerByLogarithmAvx2>, "avx2"};
    return {sineSse2, eachPairSse2<powerSse2>, eachPairSse2<powerByLogarithmSse2>, "sse2"};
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
