// Which vector sine the audio oscillators use: libm against glibc's libmvec (what the
// engine calls) and SLEEF's 1-ulp sine, per sine over a frame-sized array of arguments
// spread over the oscillators' range, with the largest difference from libm.
#include "engine/VectorMath.h"

#include <benchmark/benchmark.h>

#include <immintrin.h>

#include <algorithm>
#include <cmath>
#include <cstddef>

extern "C"
{
    __m256d Sleef_sind4_u10avx2(__m256d);
    __m512d Sleef_sind8_u10avx512f(__m512d);
}

namespace {

constexpr std::size_t kCount = 192; // a full-polyphony frame's audio-oscillator sines

struct Arguments
{
    alignas(64) double x[kCount];
    alignas(64) double y[kCount];
    alignas(64) double reference[kCount];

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

[[gnu::target("avx2,fma")]] void sleefAvx2(const double* x, double* y, std::size_t n)
{
    for (std::size_t i = 0; i + 4 <= n; i += 4)
        _mm256_store_pd(y + i, Sleef_sind4_u10avx2(_mm256_load_pd(x + i)));
}

[[gnu::target("avx512f")]] void sleefAvx512(const double* x, double* y, std::size_t n)
{
    for (std::size_t i = 0; i + 8 <= n; i += 8)
        _mm512_store_pd(y + i, Sleef_sind8_u10avx512f(_mm512_load_pd(x + i)));
}

void sleefSine(const double* x, double* y, std::size_t n)
{
    if (__builtin_cpu_supports("avx512f"))
        sleefAvx512(x, y, n);
    else
        sleefAvx2(x, y, n);
}

template <void (*Sine)(const double*, double*, std::size_t)>
void BM_Sine(benchmark::State& state)
{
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

BENCHMARK_TEMPLATE(BM_Sine, libmSine)->Name("BM_Sine/libm");
BENCHMARK_TEMPLATE(BM_Sine, zt::sineOfEach)->Name("BM_Sine/libmvec");
BENCHMARK_TEMPLATE(BM_Sine, sleefSine)->Name("BM_Sine/sleef_u10");

} // namespace

BENCHMARK_MAIN();
