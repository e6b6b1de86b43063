// x^y as exp(y log x) in double-double arithmetic, one rounding at the end: first with
// short series (log x to about 2^-68 relative), and where that cannot tell the rounding,
// again with log x and the exponential to about 2^-94. Every step is an IEEE double
// operation whose result no compiler may change (-ffp-contract=off, no fused
// multiply-add; the exact products come from Dekker's splitting), so every platform
// gives the same bits; no libm function is called.
#include "engine/ScalarPower.h"

#include "engine/ScalarPowerTables.h"

#include <cstdint>
#include <cstring>
#include <limits>

namespace zt {
namespace {

namespace tables = scalar_power_tables;

struct DoubleDouble
{
    double high, low;
};

std::uint64_t bitsOf(double x)
{
    std::uint64_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    return bits;
}

double fromBits(std::uint64_t bits)
{
    double x;
    std::memcpy(&x, &bits, sizeof x);
    return x;
}

// 2^e for -1022 <= e <= 1023.
double powerOfTwo(std::int64_t e)
{
    return fromBits(std::uint64_t(e + 1023) << 52);
}

// a + b exactly.
DoubleDouble twoSum(double a, double b)
{
    const double s = a + b;
    const double bPart = s - a;
    const double aPart = s - bPart;
    return {s, (a - aPart) + (b - bPart)};
}

// a + b exactly, |a| >= |b| (or a == 0).
DoubleDouble fastTwoSum(double a, double b)
{
    const double s = a + b;
    return {s, b - (s - a)};
}

// x as two halves of at most 26 bits each.
DoubleDouble split(double x)
{
    const double c = 134217729.0 * x; // 2^27 + 1
    const double high = c - (c - x);
    return {high, x - high};
}

// a * b exactly (|a b| well inside the normal range).
DoubleDouble twoProduct(double a, double b)
{
    const double p = a * b;
    const DoubleDouble as = split(a);
    const DoubleDouble bs = split(b);
    const double error =
        ((as.high * bs.high - p) + as.high * bs.low + as.low * bs.high) + as.low * bs.low;
    return {p, error};
}

// c + a * r.
DoubleDouble multiplyAdd(DoubleDouble c, DoubleDouble a, double r)
{
    DoubleDouble p = twoProduct(a.high, r);
    p.low = p.low + a.low * r;
    const DoubleDouble s = twoSum(c.high, p.high);
    return fastTwoSum(s.high, s.low + (p.low + c.low));
}

// a * b, both double-doubles.
DoubleDouble multiply(DoubleDouble a, DoubleDouble b)
{
    const DoubleDouble p = twoProduct(a.high, b.high);
    return fastTwoSum(p.high, p.low + (a.high * b.low + a.low * b.high));
}

// 1/n as a double-double.
constexpr DoubleDouble kThird{0x1.5555555555555p-2, 0x1.5555555555555p-56};
constexpr DoubleDouble kFifth{0x1.999999999999ap-3, -0x1.999999999999ap-57};
constexpr DoubleDouble kSixth{0x1.5555555555555p-3, 0x1.5555555555555p-57};

// ln 2 in three parts of few bits, so that k ln 2 is exact in the first two for any
// exponent k of a double.
constexpr double kLn2High = 0x1.62e42fefa3800p-1;
constexpr double kLn2Middle = 0x1.ef35793c76800p-45;
constexpr double kLn2Low = -0x1.9ff0342542fc3p-90;

// log(1 + r) - r for |r| < 2^-8, r exact: Taylor's series to r^12, the terms beyond r^5
// in plain doubles (below 2^-45 relative to r).
DoubleDouble logOnePlusMinusIdentity(double r)
{
    double tail = 1.0 / 12.0;
    tail = -1.0 / 11.0 + r * tail;
    tail = 1.0 / 10.0 + r * tail;
    tail = -1.0 / 9.0 + r * tail;
    tail = 1.0 / 8.0 + r * tail;
    tail = -1.0 / 7.0 + r * tail;
    tail = 1.0 / 6.0 + r * tail;
    DoubleDouble u = fastTwoSum(kFifth.high, -r * tail + kFifth.low);
    u = multiplyAdd({-0.25, 0.0}, u, r);
    u = multiplyAdd(kThird, u, r);
    u = multiplyAdd({-0.5, 0.0}, u, r);
    return multiply(twoProduct(r, r), u);
}

// log(1 + r) - r for |r| < 2^-8, r exact, to about 2^-69 relative to log(1 + r): the
// square's half exact, the rest in plain doubles.
DoubleDouble quickLogOnePlusMinusIdentity(double r)
{
    double tail = -1.0 / 10.0;
    tail = 1.0 / 9.0 + r * tail;
    tail = -1.0 / 8.0 + r * tail;
    tail = 1.0 / 7.0 + r * tail;
    tail = -1.0 / 6.0 + r * tail;
    tail = 1.0 / 5.0 + r * tail;
    tail = -1.0 / 4.0 + r * tail;
    tail = 1.0 / 3.0 + r * tail;
    const DoubleDouble square = twoProduct(r, r);
    return fastTwoSum(-0.5 * square.high, -0.5 * square.low + square.high * (r * tail));
}

// log x for a positive finite x, as a double-double, log(1 + r) - r by Series.
template <DoubleDouble (*Series)(double)>
DoubleDouble logarithm(double x)
{
    std::uint64_t bits = bitsOf(x);
    std::int64_t k = 0;
    if (bits < (std::uint64_t{1} << 52)) // subnormal
    {
        bits = bitsOf(x * 0x1p52);
        k = -52;
    }
    // x = 2^k m with m in [0.70703125, 1.4140625), in interval i of 256.
    const std::uint64_t shifted = bits - tables::kLogOffset;
    const unsigned i =
        unsigned(shifted >> (52 - tables::kLogBits)) & ((1u << tables::kLogBits) - 1);
    k += std::int64_t(shifted) >> 52;
    const double m = fromBits(bits - (shifted & (std::uint64_t{0xfff} << 52)));
    const tables::LogRow& row = tables::kLog[i];

    // r = m c - 1 exactly: c has 9 significant bits, m's upper 44 bits times c and its
    // lower 9 bits times c are exact products, and r itself fits in a double.
    const double mHigh = fromBits(bitsOf(m) & ~std::uint64_t{0x1ff});
    const double mLow = m - mHigh;
    const double r = (mHigh * row.inverse - 1.0) + mLow * row.inverse;

    const double kd = double(k);
    const DoubleDouble q = Series(r);
    const DoubleDouble a = twoSum(kd * kLn2High, row.logHigh);
    const DoubleDouble b = twoSum(a.high, r);
    const DoubleDouble c = twoSum(b.high, q.high);
    const DoubleDouble d = twoSum(c.high, kd * kLn2Middle);
    const double tail = (a.low + b.low) + (c.low + d.low) + (row.logLow + q.low) + kd * kLn2Low;
    return fastTwoSum(d.high, tail);
}

// ln 2 / 256 in three parts; the first two of 34 bits, exact times any |j| < 2^19.
constexpr double kLn2By256High = 0x1.62e42fef80000p-9;
constexpr double kLn2By256Middle = 0x1.1cf79abc80000p-44;
constexpr double kLn2By256Low = 0x1.e3b39803f2f6bp-80;
constexpr double k256ByLn2 = 0x1.71547652b82fep+8;

// exp(r) - 1 for |r| < 2^-9.4: Taylor's series to r^8, the terms beyond r^3 in plain
// doubles.
DoubleDouble expMinusOne(double r)
{
    double tail = 1.0 / 40320.0;
    tail = 1.0 / 5040.0 + r * tail;
    tail = 1.0 / 720.0 + r * tail;
    tail = 1.0 / 120.0 + r * tail;
    tail = 1.0 / 24.0 + r * tail;
    DoubleDouble u = fastTwoSum(kSixth.high, r * tail + kSixth.low);
    u = multiplyAdd({0.5, 0.0}, u, r);
    const DoubleDouble squareTimesU = multiply(twoProduct(r, r), u);
    const DoubleDouble s = fastTwoSum(r, squareTimesU.high);
    return fastTwoSum(s.high, s.low + squareTimesU.low);
}

// exp(r) - 1 for |r| < 2^-9.4 to about 2^-79: the square's half exact, the rest in plain
// doubles.
DoubleDouble quickExpMinusOne(double r)
{
    double tail = 1.0 / 720.0;
    tail = 1.0 / 120.0 + r * tail;
    tail = 1.0 / 24.0 + r * tail;
    tail = 1.0 / 6.0 + r * tail;
    const DoubleDouble square = twoProduct(r, r);
    const DoubleDouble s = fastTwoSum(r, 0.5 * square.high);
    return fastTwoSum(s.high, s.low + (0.5 * square.low + square.high * (r * tail)));
}

// Rounds (high + low) 2^e, a subnormal or the least normals, to the subnormals' grid in
// one step: high + low in [0.99, 2), e <= -1022.
double roundSubnormal(double high, double low, std::int64_t e)
{
    // Adding 2^(-1022-e) puts the grid 2^(-1074-e) at the doubles' spacing.
    const double offset = fromBits(std::uint64_t(-1022 - e + 1023) << 52);
    const DoubleDouble s = twoSum(offset, high);
    const double onGrid = s.high + (s.low + low);
    return (onGrid - offset) * 0x1p-600 * powerOfTwo(e + 600);
}

// exp(z) before its scaling and last rounding: (high + tail) 2^exponent, high + tail in
// [0.99, 2).
struct ScaledPower
{
    double high, tail;
    std::int64_t exponent;
};

// exp(z) for z = high + low, |low| <= 2^-52 |high|, -746 < high < 710, exp(r) - 1 by
// Series.
template <DoubleDouble (*Series)(double)>
ScaledPower scaledExponential(DoubleDouble z)
{
    // z = j ln2/256 + r, j = 256 e + t.
    const double shift = 0x1.8p52;
    const double jd = (z.high * k256ByLn2 + shift) - shift;
    const std::int64_t j = std::int64_t(jd);
    const double r0 = z.high - jd * kLn2By256High; // exact (Sterbenz)
    const DoubleDouble r1 = twoSum(r0, -jd * kLn2By256Middle);
    const double rLow = (r1.low - jd * kLn2By256Low) + z.low;
    const DoubleDouble r = fastTwoSum(r1.high, rLow);

    // exp(r) = (1 + E)(1 + r.low), r.low below 2^-60.
    const DoubleDouble e = Series(r.high);
    const DoubleDouble f = twoSum(e.high, e.low + (r.low + r.low * e.high));

    const tables::ExpRow& row = tables::kExp[std::uint64_t(j) & ((1u << tables::kExpBits) - 1)];
    const DoubleDouble p = twoProduct(row.high, f.high);
    const DoubleDouble s = fastTwoSum(row.high, p.high);
    const double tail = s.low + (p.low + (row.low + (row.high * f.low + row.low * f.high)));
    return {s.high, tail, (j - std::int64_t(std::uint64_t(j) & 0xff)) / 256};
}

// The double nearest to a ScaledPower, subnormal or infinite as it falls.
double rounded(ScaledPower v)
{
    if (v.exponent < -1022)
        return roundSubnormal(v.high, v.tail, v.exponent);
    const double value = v.high + v.tail;
    if (v.exponent == -1022 && value < 1.0)
        return roundSubnormal(v.high, v.tail, v.exponent);
    if (v.exponent > 1023)
        return value * powerOfTwo(1023) * 2.0; // infinity when it rounded to 2^1024
    return value * powerOfTwo(v.exponent);
}

// y log x as a double-double.
DoubleDouble times(double y, DoubleDouble l)
{
    const DoubleDouble yl = twoProduct(y, l.high);
    return fastTwoSum(yl.high, yl.low + y * l.low);
}

// 2: y is an even integer, 1: an odd integer, 0: not an integer.
int integerKind(double y)
{
    const std::uint64_t bits = bitsOf(y);
    const int e = int((bits >> 52) & 0x7ff) - 1023;
    if (e < 0)
        return y == 0.0 ? 2 : 0;
    if (e > 52)
        return 2;
    const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
    if (e == 52)
        return (fraction & 1) != 0 ? 1 : 2;
    if ((fraction & ((std::uint64_t{1} << (52 - e)) - 1)) != 0)
        return 0;
    return e == 0 || ((fraction >> (52 - e)) & 1) != 0 ? 1 : 2;
}

constexpr double kInfinity = std::numeric_limits<double>::infinity();

// C's pow where x or y is 0, infinite or NaN (or |y| so large that the result is 0, 1
// or infinity): the exact IEEE results.
double specialPower(double x, double y)
{
    if (x != x || y != y)
        return x + y;
    const double ax = x < 0.0 ? -x : x;
    const double ay = y < 0.0 ? -y : y;
    if (ay == kInfinity || ay > 0x1p70)
    {
        if (ax == 1.0)
            return 1.0;
        return (ax < 1.0) == (y < 0.0) ? kInfinity : 0.0;
    }
    const bool odd = integerKind(y) == 1;
    const bool negative = x < 0.0 || (x == 0.0 && (bitsOf(x) >> 63) != 0);
    const bool small = x == 0.0; // 0 or -0; otherwise x is infinite
    const double magnitude = (y < 0.0) == small ? kInfinity : 0.0;
    return negative && odd ? -magnitude : magnitude;
}

} // namespace

double scalarPower(double x, double y)
{
    if (y == 0.0 || x == 1.0)
        return 1.0;
    const double ax = x < 0.0 ? -x : x;
    const double ay = y < 0.0 ? -y : y;
    if (x == 0.0 || ax == kInfinity || x != x || y != y || ay == kInfinity || ay > 0x1p70)
        return specialPower(x, y);
    double sign = 1.0;
    if (x < 0.0)
    {
        const int kind = integerKind(y);
        if (kind == 0)
            return std::numeric_limits<double>::quiet_NaN();
        sign = kind == 1 ? -1.0 : 1.0;
    }
    if (y == 2.0)
        return x * x; // the one rounding itself, even where x^2 lies on a boundary
    // First with the quick series; that gives the rounded result unless x^y lies within
    // their error of a rounding boundary (for the engine's arguments about once in a few
    // thousand calls). Where the rounding of both ends of that error agrees, it is the
    // rounding of anything between.
    const DoubleDouble quickZ = times(y, logarithm<quickLogOnePlusMinusIdentity>(ax));
    if (quickZ.high > 709.8)
        return sign * kInfinity;
    if (quickZ.high < -745.2)
        return sign * 0.0;
    const ScaledPower quick = scaledExponential<quickExpMinusOne>(quickZ);
    if (quick.exponent > -1022 && quick.exponent < 1024)
    {
        // The quick log within 2^-68.5 relative, the exponential within 2^-78.5 (measured
        // against 113-bit arithmetic), doubled for safety and for high + tail < 2.
        const double absZ = quickZ.high < 0.0 ? -quickZ.high : quickZ.high;
        const double margin = 0x1p-66 * absZ + 0x1p-75;
        const double below = quick.high + (quick.tail - margin);
        if (below == quick.high + (quick.tail + margin))
            return sign * below * powerOfTwo(quick.exponent);
    }
    const DoubleDouble z = times(y, logarithm<logOnePlusMinusIdentity>(ax));
    return sign * rounded(scaledExponential<expMinusOne>(z));
}

} // namespace zt
