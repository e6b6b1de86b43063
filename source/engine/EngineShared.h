// Constants and the clock that every part of the engine shares.
#pragma once

#include "engine/RenderLanes.h"
#include "engine/ScalarPower.h"
#include "engine/VectorMath.h"

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstddef>

// Per-sample helpers the compiler might otherwise leave as calls inside the big render
// loops, and rare paths kept out of them.
#if defined(__GNUC__)
#define ZT_HOT_INLINE [[gnu::always_inline]] inline
#define ZT_COLD [[gnu::noinline]]
#else
#define ZT_HOT_INLINE inline
#define ZT_COLD
#endif

// How the audio oscillators' sines are evaluated. The default build hands them, a frame's
// worth at a time, to a vector sine (within a few ulp of libm; their values only go to
// the output). Defining ZT_EXACT_SINE evaluates every sine with libm, which keeps the
// output identical to the bit on every machine. The engine's classes live in an inline
// namespace named after the choice, so that one program (a test comparing the two, a
// benchmark) can hold both without the definitions clashing.
#ifdef ZT_EXACT_SINE
#define ZT_SINE_VARIANT exact_sine
#else
#define ZT_SINE_VARIANT vector_sine
#endif

namespace zt {

// Ratio of one equal-tempered semitone. Computed once when the module loads so that
// every note and pitch factor derives from the very same bits, on every platform.
inline const double kSemitoneRatio = scalarPower(2.0, 1.0 / 12.0);

inline constexpr double kPi = 3.141592653589793;
inline constexpr double kTwoPi = 6.283185307179586;

namespace detail {
inline const std::chrono::steady_clock::time_point kClockOrigin = std::chrono::steady_clock::now();
} // namespace detail

// Elapsed wall-clock milliseconds since the module was loaded, as a signed 32-bit
// value. Release stamps use 0 for "still held", so the reading starts at 1 and skips 0
// when it wraps. A monotonic clock, not CPU time: the DAW's other threads must not
// age our notes. Any thread; no allocation, no lock (a vDSO read on Linux).
inline std::int32_t millisecondClock()
{
    using namespace std::chrono;
    const auto elapsed = duration_cast<milliseconds>(steady_clock::now() - detail::kClockOrigin);
    const auto reading = static_cast<std::uint32_t>(elapsed.count() + 1);
    return reading == 0 ? 1 : static_cast<std::int32_t>(reading);
}

inline namespace ZT_SINE_VARIANT {

// y[i] = sin(x[i]) for i < n: the audio oscillators' sines of one frame. Audio thread;
// no allocation, no lock.
ZT_HOT_INLINE void oscillatorSines(const double* x, double* y, std::size_t n)
{
#ifdef ZT_EXACT_SINE
    for (std::size_t i = 0; i < n; ++i)
        y[i] = std::sin(x[i]);
#else
    sineOfEach(x, y, n);
#endif
}

// The exact build's lane math: libm, one value at a time.
inline void libmSines(const double* x, double* y, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i)
        y[i] = std::sin(x[i]);
}

inline void libmPowers(const double* x, const double* y, double* z, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i)
        z[i] = std::pow(x[i], y[i]);
}

inline double libmPower(double x, double y) { return std::pow(x, y); }

// The power of the loudness compensations (Oscilator::compensation and its lanes). The
// default build takes ours, the same bits on every platform. The exact build takes libm's:
// under frequency modulation it takes one for every oscillator and sample, where ours
// costs about ten times as much; its output is the same on every machine of one platform
// (its sines are libm's too), not across platforms. Any thread; no allocation, no lock.
inline double compensationPower(double x, double y)
{
#ifdef ZT_EXACT_SINE
    return std::pow(x, y);
#else
    return scalarPower(x, y);
#endif
}

// Whether the per-sample arithmetic multiplies by reciprocals kept beside the periods
// instead of dividing (see Oscilator). The default build does: a division waits many
// times longer than a multiplication, and it ran three times per oscillator and sample.
// The exact build divides as it always has, so its output keeps every bit.
#ifdef ZT_EXACT_SINE
inline constexpr bool kDivisionFree = false;
#else
inline constexpr bool kDivisionFree = true;
#endif

// One sine through the vector sine, as sineOfEach gives it for any lane of an array: the
// frame-by-frame rendering's modulators, which the lane kernel takes in batches.
// Audio thread; no allocation, no lock.
inline double vectorSine(double x)
{
    double y;
    sineOfEach(&x, &y, 1);
    return y;
}

// The audio oscillators' and modulators' sines, the powers of the loudness compensations
// under frequency modulation, and the arithmetic, as this build evaluates them in the
// lane kernel.
#ifdef ZT_EXACT_SINE
inline constexpr LaneMath kLaneMath{libmSines, libmPowers, libmPower, false};
#else
inline constexpr LaneMath kLaneMath{sineOfEach, powerByLogarithmOfEach, scalarPower, true};
#endif

} // namespace ZT_SINE_VARIANT

// double -> unsigned 32-bit, truncating toward zero like a plain cast where that cast
// is defined; out-of-range inputs (only reachable with values outside the parameter
// ranges) give 0 instead of undefined behaviour.
inline std::uint32_t truncateToU32(double x)
{
    return (x >= 0.0 && x < 4294967296.0) ? static_cast<std::uint32_t>(x) : 0u;
}

} // namespace zt
