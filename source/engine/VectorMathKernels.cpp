// The vector math kernels, compiled once per instruction set (ZT_VECTOR_MATH_TARGET, with
// ZT_VECTOR_MATH_LANES doubles per vector; see source/CMakeLists.txt). Each function is
// written once as a template over the number type: GCC's vector extension for whole
// vectors, plain double for the ragged end. Only IEEE additions, multiplications,
// divisions and bit operations are used, none fused (-ffp-contract=off), so a lane's
// result does not depend on the vector width, the instruction set or the platform; the
// one fused multiply-subtract (productError) yields an exact result, which the SSE2 copy
// gets the same by Dekker's product.
// Loads and stores are unaligned (memcpy): callers' arrays need no alignment, and no
// vector ever lives in an aligned stack array (Windows x64 aligns the stack to 16 bytes
// only).
//
// The polynomial coefficients are near-minimax fits (Remez exchange or Chebyshev
// interpolation in 50- to 60-digit arithmetic) rounded to double; the largest error of
// each, after rounding, is given beside it.
#include "engine/VectorMathKernels.h"

#include <immintrin.h>

#include <cmath>
#include <cstdint>
#include <cstring>

#ifndef ZT_VECTOR_MATH_TARGET
#error "compile with ZT_VECTOR_MATH_TARGET and ZT_VECTOR_MATH_LANES set (source/CMakeLists.txt)"
#endif

namespace zt {
namespace vector_math {
namespace ZT_VECTOR_MATH_TARGET {
namespace {

constexpr std::size_t kLanes = ZT_VECTOR_MATH_LANES;
typedef double Doubles __attribute__((vector_size(kLanes * sizeof(double))));
typedef std::uint64_t Words __attribute__((vector_size(kLanes * sizeof(double))));

// The integer type of a number type's bits: uint64_t for double, Words for Doubles.
template <typename Real>
struct WordsOf;
template <>
struct WordsOf<double>
{
    using Type = std::uint64_t;
};
template <>
struct WordsOf<Doubles>
{
    using Type = Words;
};

template <typename To, typename From>
inline To bitCast(From from)
{
    static_assert(sizeof(To) == sizeof(From));
    To to;
    std::memcpy(&to, &from, sizeof to);
    return to;
}

template <typename Real>
inline typename WordsOf<Real>::Type wordsOf(Real x)
{
    return bitCast<typename WordsOf<Real>::Type>(x);
}

template <typename Real, typename W>
inline Real realOf(W w)
{
    return bitCast<Real>(w);
}

template <typename Real>
inline Real magnitude(Real x)
{
    return realOf<Real>(wordsOf(x) & 0x7fffffffffffffffu);
}

// Adding and taking away 1.5 * 2^52 rounds any |q| < 2^51 to the nearest integer (ties
// to even); the sum's lowest bits hold that integer.
constexpr double kRoundingShift = 0x1.8p52;
constexpr std::uint64_t kRoundingShiftBits = 0x4338000000000000u;

// --- sine ---------------------------------------------------------------------------

// x = n pi + r with n the nearest integer to x / pi, |r| <= pi / 2, and
// sin x = (-1)^n sin r. pi in four parts (Cody and Waite): the first three have at most
// 30 significant bits, so n times each is exact for |n| < 2^23, and the differences
// cancel exactly where x lies near a multiple of pi; the fourth carries pi to 2^-143.
constexpr double kInversePi = 0x1.45f306dc9c883p-2;
constexpr double kPiA = 0x1.921fb54p+1;
constexpr double kPiB = 0x1.10b46118p-29;
constexpr double kPiC = 0x1.313198ap-60;
constexpr double kPiD = 0x1.701b839a25205p-91;
// Beyond this the reduction above loses exactness (|n| would reach 2^23).
constexpr double kSineReach = 0x1p24;

// sin r = r + r^3 P(r^2) on |r| <= pi / 2; relative error of the fit 2.8e-19.
constexpr double kSine[] = {
    -0x1.5555555555555p-3, 0x1.11111111110c1p-7,  -0x1.a01a01a0148bcp-13,
    0x1.71de3a5287c58p-19, -0x1.ae6454cb566e7p-26, 0x1.6123cb28cb000p-33,
    -0x1.ae431d89a4dc9p-41, 0x1.8829a15d83b31p-49,
};

template <typename Real>
inline Real sineOf(Real x)
{
    // sin is odd: the magnitude's sine, given x's sign at the end, so that sin(-x) is
    // -sin(x) to the bit and sin(-0) is -0.
    const Real a = magnitude(x);
    const Real shifted = a * kInversePi + kRoundingShift;
    const Real n = shifted - kRoundingShift;
    Real r = a - n * kPiA;
    r = r - n * kPiB;
    r = r - n * kPiC;
    r = r - n * kPiD;
    const Real s = r * r;
    Real p = s * kSine[7] + kSine[6];
    p = p * s + kSine[5];
    p = p * s + kSine[4];
    p = p * s + kSine[3];
    p = p * s + kSine[2];
    p = p * s + kSine[1];
    p = p * s + kSine[0];
    const Real sine = r + r * s * p;
    // An odd n (the lowest bit of the shifted sum) flips the sign, and so does x's.
    const auto sign = (wordsOf(shifted) << 63) ^ (wordsOf(x) & 0x8000000000000000u);
    return realOf<Real>(wordsOf(sine) ^ sign);
}

// Arguments the reduction cannot take (finite, beyond kSineReach): such a lane keeps its
// argument in y for the pass through libm. Infinities and NaN go through the reduction
// and come out NaN.
template <typename Real>
inline auto outOfReach(Real x)
{
    const Real m = magnitude(x);
    return (m > kSineReach) & (m <= 0x1.fffffffffffffp1023);
}

void sinesOutOfReach(double* y, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i)
        if (outOfReach(y[i]))
            y[i] = std::sin(y[i]);
}

// --- exp2 (y log2 x) ----------------------------------------------------------------

// The tables (VectorMathTables.cpp), read per lane: by a gather where the instruction set
// has one, else lane by lane.
inline double lookUp(const double* table, std::uint64_t index)
{
    return table[index];
}

inline Doubles lookUp(const double* table, Words index)
{
#if defined(__AVX512F__) && ZT_VECTOR_MATH_LANES == 8
    // The masked form with a zeroed source: the plain one starts from an undefined
    // register, which GCC 12 warns about.
    return bitCast<Doubles>(
        _mm512_mask_i64gather_pd(_mm512_setzero_pd(), 0xff, bitCast<__m512i>(index), table, 8));
#elif defined(__AVX2__) && ZT_VECTOR_MATH_LANES == 4
    return bitCast<Doubles>(_mm256_i64gather_pd(table, bitCast<__m256i>(index), 8));
#else
    Doubles v;
    for (std::size_t k = 0; k < kLanes; ++k)
        v[k] = table[index[k]];
    return v;
#endif
}

// a b = product + error, exactly: by a fused multiply-subtract where the instruction set
// has one, else by Dekker's splitting of the factors; the error is exact either way, so
// every copy gets the same bits.
constexpr std::uint64_t kHigh26 = 0xfffffffff8000000u;

inline double productError(double a, double b, double product)
{
    const double aHigh = realOf<double>(wordsOf(a) & kHigh26);
    const double bHigh = realOf<double>(wordsOf(b) & kHigh26);
    const double aLow = a - aHigh;
    const double bLow = b - bHigh;
    return ((aHigh * bHigh - product) + aHigh * bLow + aLow * bHigh) + aLow * bLow;
}

inline Doubles productError(Doubles a, Doubles b, Doubles product)
{
#if defined(__AVX512F__) && ZT_VECTOR_MATH_LANES == 8
    return bitCast<Doubles>(_mm512_fmsub_pd(bitCast<__m512d>(a), bitCast<__m512d>(b),
                                            bitCast<__m512d>(product)));
#elif defined(__FMA__) && ZT_VECTOR_MATH_LANES == 4
    return bitCast<Doubles>(_mm256_fmsub_pd(bitCast<__m256d>(a), bitCast<__m256d>(b),
                                            bitCast<__m256d>(product)));
#else
    const Doubles aHigh = realOf<Doubles>(wordsOf(a) & kHigh26);
    const Doubles bHigh = realOf<Doubles>(wordsOf(b) & kHigh26);
    const Doubles aLow = a - aHigh;
    const Doubles bLow = b - bHigh;
    return ((aHigh * bHigh - product) + aHigh * bLow + aLow * bHigh) + aLow * bLow;
#endif
}

// log2 x = e + log2 c + log2(1 + r): x = 2^e m with m in [0.6875, 1.375), c the centre of
// m's 1/128th of that range, r = (m - c) / c (m - c exact), |r| < 2^-8. e + log2 c is
// kept exact (the table's high part is a multiple of 2^-41), so that log2 x is a sum
// hi + lo good to about 2^-62, and the product with y keeps pow's accuracy for large
// y log2 x.
constexpr std::uint64_t kLogOffset = 0x3fe6000000000000u;
constexpr std::uint64_t kExponentOne = std::uint64_t{0x3ff} << 52;
constexpr std::uint64_t kExponentField = std::uint64_t{0xfff} << 52;
constexpr std::uint64_t kTwoTo52Bits = 0x4330000000000000u;
constexpr std::uint64_t kIntervalBits = (std::uint64_t{1} << 45) - 1;
constexpr std::uint64_t kIntervalCentre = std::uint64_t{1} << 44;
constexpr double kInverseLn2 = 0x1.71547652b82fep+0;
// log2(1 + r) = r / ln 2 + r^2 L(r), |r| <= 2^-8; absolute error 2.2e-19.
constexpr double kLogarithm[] = {
    -0x1.71547652b82fep-1, 0x1.ec709dc36f6abp-2, -0x1.7154765279b8ap-2,
    0x1.2777c62e9f5e7p-2,  -0x1.ec727e157673cp-3,
};
// 2^g = 1 + g Q(g) on |g| <= 1/2; relative error of the fit 6.1e-18.
constexpr double kExponential[] = {
    0x1.62e42fefa39efp-1,  0x1.ebfbdff82c598p-3,  0x1.c6b08d704a052p-5, 0x1.3b2ab6fba1f4fp-7,
    0x1.5d87fe78c128bp-10, 0x1.430913091bdaep-13, 0x1.ffcbfbc9b53c7p-17, 0x1.62bfd557bcb3fp-20,
    0x1.b526636f657d8p-24, 0x1.e604b05266a1ep-28, 0x1.e79207693b299p-32,
};
// Where the kernel answers: x a positive normal number, and |y log2 x| small enough that
// 2^(y log2 x) is normal with room to spare.
constexpr double kSmallestNormal = 0x1p-1022;
constexpr double kLargest = 0x1.fffffffffffffp1023;
constexpr double kLargestExponent = 1000.0;

template <typename Real>
struct Power
{
    Real value;
    // Zero where the lane needs libm's pow (an int for double, a vector of masks else).
    decltype((Real() < Real()) & (Real() < Real())) answered;
};

template <typename Real>
inline Power<Real> powerByLogarithm(Real x, Real y)
{
    using W = typename WordsOf<Real>::Type;

    const W bits = wordsOf(x);
    const W fromOffset = bits - kLogOffset;
    const W interval = (fromOffset >> 45) & 127u;
    const W mBits = bits - (fromOffset & kExponentField);
    const Real m = realOf<Real>(mBits);
    const Real c = realOf<Real>((mBits & ~kIntervalBits) | kIntervalCentre);
    const Real e = realOf<Real>(((fromOffset + kExponentOne) >> 52) | kTwoTo52Bits) -
                   (0x1p52 + 1023.0);
    const Real r = (m - c) * lookUp(kLogInverse, interval);
    Real l = r * kLogarithm[4] + kLogarithm[3];
    l = l * r + kLogarithm[2];
    l = l * r + kLogarithm[1];
    l = l * r + kLogarithm[0];
    const Real logHigh = e + lookUp(kLogHigh, interval);
    const Real logLow = lookUp(kLogLow, interval) + (r * kInverseLn2 + (r * r) * l);

    // t = y log2 x as tHigh + tLow.
    const Real tHigh = y * logHigh;
    const Real tLow = productError(y, logHigh, tHigh) + y * logLow;
    const Real t = tHigh + tLow;

    // 2^t = 2^k 2^g, k the nearest integer to t, g = t - k (|g| <= 1/2): no table (a
    // gather costs more than the longer polynomial on some processors).
    const Real shifted = t + kRoundingShift;
    const Real k = shifted - kRoundingShift;
    const Real g = (tHigh - k) + tLow;
    Real q = g * kExponential[10] + kExponential[9];
    q = q * g + kExponential[8];
    q = q * g + kExponential[7];
    q = q * g + kExponential[6];
    q = q * g + kExponential[5];
    q = q * g + kExponential[4];
    q = q * g + kExponential[3];
    q = q * g + kExponential[2];
    q = q * g + kExponential[1];
    q = q * g + kExponential[0];
    const Real p = 1.0 + g * q;
    const Real power = realOf<Real>(wordsOf(p) + ((wordsOf(shifted) - kRoundingShiftBits) << 52));

    return {power,
            (x >= kSmallestNormal) & (x <= kLargest) & (magnitude(t) <= kLargestExponent)};
}

// Whether any lane of a comparison's mask is set: one instruction where the instruction
// set has a mask test.
typedef std::int64_t Mask __attribute__((vector_size(kLanes * sizeof(double))));

inline bool anyOf(Mask m)
{
#if defined(__AVX512F__) && ZT_VECTOR_MATH_LANES == 8
    return _mm512_test_epi64_mask(bitCast<__m512i>(m), bitCast<__m512i>(m)) != 0;
#elif defined(__AVX__) && ZT_VECTOR_MATH_LANES == 4
    return _mm256_movemask_pd(bitCast<__m256d>(m)) != 0;
#elif ZT_VECTOR_MATH_LANES == 2
    return _mm_movemask_pd(bitCast<__m128d>(m)) != 0;
#else
    std::int64_t any = 0;
    for (std::size_t k = 0; k < kLanes; ++k)
        any |= m[k];
    return any != 0;
#endif
}

// The lanes the power kernel left unanswered, through libm; out of the loop, so that the
// call does not cost the kernel its registers.
[[gnu::noinline, gnu::cold]] void powersByLibm(const double* x, const double* y, double* z,
                                               Mask answered)
{
    for (std::size_t k = 0; k < kLanes; ++k)
        if (answered[k] == 0)
            z[k] = std::pow(x[k], y[k]);
}

} // namespace

void sines(const double* x, double* y, std::size_t n)
{
    Mask anyOutOfReach{};
    std::size_t i = 0;
    for (; i + kLanes <= n; i += kLanes)
    {
        Doubles v;
        std::memcpy(&v, x + i, sizeof v);
        const Mask far = outOfReach(v);
        anyOutOfReach |= far;
        const Doubles sine = far ? v : sineOf(v);
        std::memcpy(y + i, &sine, sizeof sine);
    }
    bool any = anyOf(anyOutOfReach);
    for (; i < n; ++i)
    {
        const double v = x[i];
        const bool far = outOfReach(v);
        any |= far;
        y[i] = far ? v : sineOf(v);
    }
    if (any)
        sinesOutOfReach(y, n);
}

void powersByLogarithm(const double* x, const double* y, double* z, std::size_t n)
{
    std::size_t i = 0;
    for (; i + kLanes <= n; i += kLanes)
    {
        Doubles base;
        Doubles exponent;
        std::memcpy(&base, x + i, sizeof base);
        std::memcpy(&exponent, y + i, sizeof exponent);
        const Power<Doubles> power = powerByLogarithm(base, exponent);
        // Unanswered lanes are fixed in z, from x and y: z may be either of them, so the
        // fix comes first, from copies, when it is needed at all.
        if (anyOf(~power.answered)) [[unlikely]]
        {
            double bases[kLanes], exponents[kLanes], values[kLanes];
            std::memcpy(bases, &base, sizeof bases);
            std::memcpy(exponents, &exponent, sizeof exponents);
            std::memcpy(values, &power.value, sizeof values);
            powersByLibm(bases, exponents, values, power.answered);
            std::memcpy(z + i, values, sizeof values);
            continue;
        }
        std::memcpy(z + i, &power.value, sizeof power.value);
    }
    for (; i < n; ++i)
    {
        const double base = x[i];
        const double exponent = y[i];
        const Power<double> power = powerByLogarithm(base, exponent);
        z[i] = power.answered ? power.value : std::pow(base, exponent);
    }
}

} // namespace ZT_VECTOR_MATH_TARGET
} // namespace vector_math
} // namespace zt
