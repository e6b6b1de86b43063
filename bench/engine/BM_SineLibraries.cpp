// Which vector sine and power the engine uses, by measurement: libm against glibc's
// libmvec, SLEEF's 1-ulp sine and our own kernels (vector_math::sineOfEach and
// powerByLogarithmOfEach, in each instruction-set copy the processor runs), over a frame-sized array of
// arguments spread over the oscillators' range (powers: the loudness compensations'
// bases and exponents), with the largest difference from libm. libmvec is reached
// through libm (glibc's libm.so pulls it in as needed); Linux only, like SLEEF.
#include "engine/VectorMathKernels.h"

#include <benchmark/benchmark.h>

#include <immintrin.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <initializer_list>
#include <string>

extern "C"
{
    __m256d Sleef_sind4_u10avx2(__m256d);
    __m512d Sleef_sind8_u10avx512f(__m512d);
    __m256d _ZGVdN4v_sin(__m256d);
    __m512d _ZGVeN8v_sin(__m512d);
    __m256d _ZGVdN4v_exp2(__m256d);
    __m512d _ZGVeN8v_exp2(__m512d);
    __m256d _ZGVdN4v_log2(__m256d);
    __m512d _ZGVeN8v_log2(__m512d);
}

namespace {

constexpr std::size_t kCount = 192; // a full-polyphony frame's audio-oscillator sines
constexpr std::size_t kPowers = 64; // a full-polyphony frame's compensations (one per layer)

struct Arguments
{
    double x[kCount];
    double y[kCount];
    double reference[kCount];

    Arguments()
    {
        for (std::size_t i = 0; i < kCount; ++i)
            x[i] = 6.283185307179586 * double(i) / kCount;
    }

    // Moves the arguments a little, as the oscillators' positions do from frame to frame.
    void step()
    {
        for (double& v : x)
            v = v < 6.28 ? v + 0.001 : 0.0;
    }
};

void libmSine(const double* x, double* y, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i)
        y[i] = std::sin(x[i]);
}

[[gnu::target("avx2,fma")]] void libmvecAvx2(const double* x, double* y, std::size_t n)
{
    for (std::size_t i = 0; i + 4 <= n; i += 4)
        _mm256_storeu_pd(y + i, _ZGVdN4v_sin(_mm256_loadu_pd(x + i)));
}

[[gnu::target("avx512f")]] void libmvecAvx512(const double* x, double* y, std::size_t n)
{
    for (std::size_t i = 0; i + 8 <= n; i += 8)
        _mm512_storeu_pd(y + i, _ZGVeN8v_sin(_mm512_loadu_pd(x + i)));
}

void libmvecSine(const double* x, double* y, std::size_t n)
{
    if (__builtin_cpu_supports("avx512f"))
        libmvecAvx512(x, y, n);
    else
        libmvecAvx2(x, y, n);
}

[[gnu::target("avx2,fma")]] void sleefAvx2(const double* x, double* y, std::size_t n)
{
    for (std::size_t i = 0; i + 4 <= n; i += 4)
        _mm256_storeu_pd(y + i, Sleef_sind4_u10avx2(_mm256_loadu_pd(x + i)));
}

[[gnu::target("avx512f")]] void sleefAvx512(const double* x, double* y, std::size_t n)
{
    for (std::size_t i = 0; i + 8 <= n; i += 8)
        _mm512_storeu_pd(y + i, Sleef_sind8_u10avx512f(_mm512_loadu_pd(x + i)));
}

void sleefSine(const double* x, double* y, std::size_t n)
{
    if (__builtin_cpu_supports("avx512f"))
        sleefAvx512(x, y, n);
    else
        sleefAvx2(x, y, n);
}

template <void (*Sine)(const double*, double*, std::size_t)>
void BM_Sine(benchmark::State& state, const char* target)
{
    if (target != nullptr && !zt::vector_math::selectTarget(target))
    {
        state.SkipWithError("instruction set not supported here");
        return;
    }
    Arguments a;
    double largest = 0.0;
    for (int frame = 0; frame < 7000; ++frame)
    {
        Sine(a.x, a.y, kCount);
        libmSine(a.x, a.reference, kCount);
        for (std::size_t i = 0; i < kCount; ++i)
            largest = std::max(largest, std::fabs(a.y[i] - a.reference[i]));
        a.step();
    }
    for (auto _ : state)
    {
        Sine(a.x, a.y, kCount);
        benchmark::DoNotOptimize(a.y);
        a.step();
    }
    state.counters["sines"] =
        benchmark::Counter(double(kCount), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["max_diff"] = largest;
}

// The powers: exp2(y log2 x) by libmvec's log2 and exp2, as the engine took them before
// its own kernels.
void libmPower(const double* x, const double* y, double* z, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i)
        z[i] = std::pow(x[i], y[i]);
}

[[gnu::target("avx2,fma")]] void libmvecPowerAvx2(const double* x, const double* y, double* z,
                                                   std::size_t n)
{
    for (std::size_t i = 0; i + 4 <= n; i += 4)
        _mm256_storeu_pd(z + i, _ZGVdN4v_exp2(_mm256_mul_pd(_mm256_loadu_pd(y + i),
                                                            _ZGVdN4v_log2(_mm256_loadu_pd(x + i)))));
}

[[gnu::target("avx512f")]] void libmvecPowerAvx512(const double* x, const double* y, double* z,
                                                    std::size_t n)
{
    for (std::size_t i = 0; i + 8 <= n; i += 8)
        _mm512_storeu_pd(z + i, _ZGVeN8v_exp2(_mm512_mul_pd(_mm512_loadu_pd(y + i),
                                                            _ZGVeN8v_log2(_mm512_loadu_pd(x + i)))));
}

void libmvecPower(const double* x, const double* y, double* z, std::size_t n)
{
    if (__builtin_cpu_supports("avx512f"))
        libmvecPowerAvx512(x, y, z, n);
    else
        libmvecPowerAvx2(x, y, z, n);
}

template <void (*Power)(const double*, const double*, double*, std::size_t)>
void BM_Power(benchmark::State& state, const char* target)
{
    if (target != nullptr && !zt::vector_math::selectTarget(target))
    {
        state.SkipWithError("instruction set not supported here");
        return;
    }
    double base[kPowers], exponent[kPowers], z[kPowers], reference[kPowers];
    for (std::size_t i = 0; i < kPowers; ++i)
    {
        base[i] = 1.0 + 3.0 * double(i) / kPowers; // FM factors 1 + |v|
        exponent[i] = -2.0 + 4.0 * double(i % 7) / 6.0;
    }
    Power(base, exponent, z, kPowers);
    libmPower(base, exponent, reference, kPowers);
    double largest = 0.0;
    for (std::size_t i = 0; i < kPowers; ++i)
        largest = std::max(largest, std::fabs(z[i] - reference[i]) / reference[i]);
    for (auto _ : state)
    {
        Power(base, exponent, z, kPowers);
        benchmark::DoNotOptimize(z);
        base[0] = base[0] < 4.0 ? base[0] + 1e-3 : 1.0;
    }
    state.counters["powers"] =
        benchmark::Counter(double(kPowers), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["max_rel_diff"] = largest;
}

} // namespace

int main(int argc, char** argv)
{
    const char* const none = nullptr;
    benchmark::RegisterBenchmark("BM_Sine/libm", BM_Sine<libmSine>, none);
    benchmark::RegisterBenchmark("BM_Sine/libmvec", BM_Sine<libmvecSine>, none);
    benchmark::RegisterBenchmark("BM_Sine/sleef_u10", BM_Sine<sleefSine>, none);
    benchmark::RegisterBenchmark("BM_Power/libm_pow", BM_Power<libmPower>, none);
    benchmark::RegisterBenchmark("BM_Power/libmvec_exp2_log2", BM_Power<libmvecPower>, none);
    for (const char* target : {"avx512", "avx2", "sse2"})
    {
        benchmark::RegisterBenchmark((std::string("BM_Sine/ours_") + target).c_str(),
                                     BM_Sine<zt::vector_math::sineOfEach>, target);
        benchmark::RegisterBenchmark((std::string("BM_Power/ours_") + target).c_str(),
                                     BM_Power<zt::vector_math::powerByLogarithmOfEach>, target);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
