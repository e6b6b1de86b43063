// The engine's vector sines and powers (libmvec on Linux, ours elsewhere) and our own
// kernels on every platform: against libm at every array length (the ragged ends of 2,
// 4 and 8 lanes); ours also against a long double reference over dense sweeps of the
// arguments the engine passes, in lanes they leave to libm, and to the recorded bits in
// every instruction-set copy the processor runs: where they serve the engine it must
// sound the same on every machine, so a change of any bit here is a change of the sound.
#include "engine/VectorMath.h"
#include "engine/VectorMathKernels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace zt {
namespace {

constexpr double kTwoPi = 6.283185307179586;

// The exact value's distance from y in units of the last place of the exact value
// rounded to double (normal results only).
double ulpError(double y, long double exact)
{
    const double rounded = double(exact);
    const long double ulp = std::ldexp(1.0L, std::ilogb(rounded) - 52);
    return double(std::fabs(static_cast<long double>(y) - exact) / ulp);
}

// sin with 64-bit precision for |x| < 16 pi: x reduced by a multiple of pi in two parts
// (the first with 60 significant bits, so that n times it is exact), then sinl of at most
// pi / 2, where even the x87's sinl is accurate.
long double referenceSine(double x)
{
    constexpr long double kInversePi = 0xa2f9836e4e44152ap-65L;
    constexpr long double kPiHigh = 0xc90fdaa22168c230p-62L;
    constexpr long double kPiLow = 0x9898cc51701b839ap-123L;
    const long double n = std::nearbyint(static_cast<long double>(x) * kInversePi);
    const long double r = (static_cast<long double>(x) - n * kPiHigh) - n * kPiLow;
    const long double sine = std::sin(r);
    return std::fmod(n, 2.0L) != 0.0L ? -sine : sine;
}

// The oscillators' arguments: [0, 2 pi] and a little beyond (the argument is the position
// times the reciprocal of the period), densely, and the neighbours of pi and 2 pi.
std::vector<double> oscillatorArguments()
{
    constexpr int kSteps = 1 << 20;
    std::vector<double> x;
    for (int i = 0; i <= kSteps; ++i)
        x.push_back(kTwoPi * (1.0 + 0x1p-30) * double(i) / kSteps);
    for (const double multiple : {kTwoPi / 2, kTwoPi})
    {
        double below = multiple;
        double above = multiple;
        for (int k = 0; k < 64; ++k)
        {
            x.push_back(below = std::nextafter(below, 0.0));
            x.push_back(above = std::nextafter(above, 10.0));
        }
    }
    return x;
}

// The loudness compensations' bases and exponents: FM factors 1 + |v| and frequencies,
// [1, 65536) in every binade, against presence exponents in [-2, 2]. Exact arithmetic
// only (no libm), so that every platform sweeps the same operands.
void compensationOperands(std::vector<double>& base, std::vector<double>& exponent)
{
    constexpr int kBases = 1024;
    constexpr int kExponents = 1024;
    for (int i = 0; i < kBases; ++i)
        for (int j = 0; j < kExponents; ++j)
        {
            base.push_back(std::ldexp(1.0 + (i + 0.37) / kBases, i % 16));
            exponent.push_back(-2.0 + 4.0 * (j + 0.61) / kExponents);
        }
}

// FNV-1a over the values' bits.
std::uint64_t hashOf(const std::vector<double>& values)
{
    std::uint64_t h = 0xcbf29ce484222325u;
    for (const double v : values)
    {
        std::uint64_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        for (int byte = 0; byte < 8; ++byte)
        {
            h ^= (bits >> (8 * byte)) & 0xffu;
            h *= 0x100000001b3u;
        }
    }
    return h;
}

bool sameBits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

struct Implementation
{
    const char* name;
    void (*sines)(const double*, double*, std::size_t);
    void (*powers)(const double*, const double*, double*, std::size_t);
};

const Implementation kImplementations[] = {
    {"the engine's", sineOfEach, powerByLogarithmOfEach},
    {"ours", vector_math::sineOfEach, vector_math::powerByLogarithmOfEach},
};

// Each array length exercises the whole vectors and the ragged end of every instruction
// set (2, 4 and 8 lanes).
TEST(VectorMath, SineOfEachIsWithinFourUlpOfLibmAtEveryLength)
{
    for (const Implementation& implementation : kImplementations)
        for (std::size_t n = 0; n <= 19; ++n)
        {
            SCOPED_TRACE(testing::Message() << implementation.name << ", " << n << " values");
            std::vector<double> x(n), y(n + 1, -7.0);
            for (std::size_t i = 0; i < n; ++i)
                x[i] = -3.0 + 1.37 * double(i);
            implementation.sines(x.data(), y.data(), n);
            for (std::size_t i = 0; i < n; ++i)
                EXPECT_NEAR(y[i], std::sin(x[i]), 4 * std::ldexp(1.0, -52)) << x[i];
            EXPECT_EQ(y[n], -7.0) << "wrote past the end";
        }
}

// exp2(y log2 x), the default build's loudness compensations, against libm's pow at every
// length up to two AVX-512 vectors and more, over the frequencies and presence exponents
// the compensations take.
TEST(VectorMath, PowersByLogarithmAreCloseToLibmAtEveryLength)
{
    for (const Implementation& implementation : kImplementations)
        for (std::size_t n = 0; n <= 19; ++n)
        {
            SCOPED_TRACE(testing::Message() << implementation.name << ", " << n << " values");
            std::vector<double> x(n), e(n), z(n + 1, -7.0);
            for (std::size_t i = 0; i < n; ++i)
            {
                x[i] = 8.0 + 1511.0 * double(i);
                e[i] = 2.0 - 0.2 * double(i);
            }
            implementation.powers(x.data(), e.data(), z.data(), n);
            for (std::size_t i = 0; i < n; ++i)
            {
                const double expected = std::pow(x[i], e[i]);
                EXPECT_NEAR(z[i], expected, 4e-15 * expected) << x[i] << "^" << e[i];
            }
            EXPECT_EQ(z[n], -7.0) << "wrote past the end";
        }
}

TEST(OurVectorMath, SineOverTheOscillatorsRangeIsWithinTwoUlpAndOdd)
{
    std::vector<double> x = oscillatorArguments();
    std::vector<double> y(x.size());
    vector_math::sineOfEach(x.data(), y.data(), x.size());
    double worst = 0.0;
    double worstAt = 0.0;
    for (std::size_t i = 0; i < x.size(); ++i)
    {
        const double error = x[i] == 0.0 ? std::fabs(y[i]) : ulpError(y[i], referenceSine(x[i]));
        if (error > worst)
        {
            worst = error;
            worstAt = x[i];
        }
    }
    RecordProperty("largest_ulp_error", ::testing::PrintToString(worst));
    EXPECT_LE(worst, 2.0) << "at " << worstAt;

    std::vector<double> negated(x.size());
    for (double& v : x)
        v = -v;
    vector_math::sineOfEach(x.data(), negated.data(), x.size());
    for (std::size_t i = 0; i < x.size(); ++i)
        ASSERT_TRUE(sameBits(negated[i], -y[i])) << x[i];
}

TEST(OurVectorMath, PowersOverTheCompensationsRangeAreWithinTwoUlp)
{
    std::vector<double> base, exponent;
    compensationOperands(base, exponent);
    std::vector<double> z(base.size());
    vector_math::powerByLogarithmOfEach(base.data(), exponent.data(), z.data(), z.size());
    double worst = 0.0;
    std::size_t worstAt = 0;
    for (std::size_t i = 0; i < z.size(); ++i)
    {
        const double error = ulpError(
            z[i], std::pow(static_cast<long double>(base[i]), static_cast<long double>(exponent[i])));
        if (error > worst)
        {
            worst = error;
            worstAt = i;
        }
    }
    RecordProperty("largest_ulp_error", ::testing::PrintToString(worst));
    EXPECT_LE(worst, 2.0) << base[worstAt] << "^" << exponent[worstAt];
}

// Lanes the kernels leave to libm, or answer without it, among ordinary ones in one
// array, so that every position of a vector and of the ragged end meets them.
// How far the C library's own sine may be from ours: within four ulp, except that the
// Windows C runtime's sine loses about a dozen bits by 2^24 (its range reduction is
// short of pi's bits), where ours keeps them.
double libmSineTolerance(double x)
{
#if defined(_WIN32)
    if (std::fabs(x) >= 0x1p20)
        return 1e-13;
#endif
    (void)x;
    return 4 * std::ldexp(1.0, -52);
}

TEST(OurVectorMath, SpecialLanesGetLibmsAnswerOrNaN)
{
    constexpr double kInfinity = std::numeric_limits<double>::infinity();
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    struct Case
    {
        double x;
        double exponent;
    };
    const Case cases[] = {
        {0.0, 0.0},      {-0.0, 2.0},    {kInfinity, 1.0},        {-kInfinity, 1.0},
        {kNaN, kNaN},    {0x1p24, 1e10}, {0x1.0000000000001p24, -1e10}, {1e300, 3.0},
        {-1e300, 0.5},   {1e-310, 1.0},  {-2.0, 2.0},             {2.0, -kInfinity},
    };
    const double ordinary = 1.25;
    const double ordinaryExponent = 0.75;
    double ordinarySine;
    double ordinaryPower;
    vector_math::sineOfEach(&ordinary, &ordinarySine, 1);
    vector_math::powerByLogarithmOfEach(&ordinary, &ordinaryExponent, &ordinaryPower, 1);
    for (const Case& c : cases)
        for (std::size_t at = 0; at < 19; ++at)
        {
            SCOPED_TRACE(testing::Message() << c.x << ", " << c.exponent << " at " << at);
            std::vector<double> x(19, ordinary), e(19, ordinaryExponent), y(19), z(19);
            x[at] = c.x;
            e[at] = c.exponent;
            vector_math::sineOfEach(x.data(), y.data(), x.size());
            vector_math::powerByLogarithmOfEach(x.data(), e.data(), z.data(), x.size());
            if (!std::isfinite(c.x))
                EXPECT_TRUE(std::isnan(y[at])) << y[at];
            else if (c.x == 0.0 || std::fabs(c.x) > 0x1p24)
                EXPECT_TRUE(sameBits(y[at], std::sin(c.x))) << y[at];
            else
                EXPECT_NEAR(y[at], std::sin(c.x), libmSineTolerance(c.x));
            const double power = std::pow(c.x, c.exponent);
            EXPECT_TRUE(sameBits(z[at], power) || (std::isnan(z[at]) && std::isnan(power)))
                << z[at] << " against " << power;
            for (std::size_t i = 0; i < x.size(); ++i)
                if (i != at)
                {
                    EXPECT_TRUE(sameBits(y[i], ordinarySine)) << "sine lane " << i << " disturbed";
                    EXPECT_TRUE(sameBits(z[i], ordinaryPower)) << "power lane " << i << " disturbed";
                }
        }
}

// The sines and powers of the sweeps above to the bit, in every copy the processor runs.
// The same figures hold on Linux and Windows (checked under wine); a deliberate change of
// the kernels records new ones.
TEST(OurVectorMath, EveryInstructionSetGivesTheRecordedBits)
{
    constexpr std::uint64_t kSineBits = 0x1dc4e730822b611bu;
    constexpr std::uint64_t kPowerBits = 0xa86b5da85e7fb527u;
    const std::vector<double> x = oscillatorArguments();
    std::vector<double> base, exponent;
    compensationOperands(base, exponent);
    const std::string chosen = vector_math::target();
    for (const char* target : {"avx512", "avx2", "sse2"})
    {
        if (!vector_math::selectTarget(target))
            continue;
        SCOPED_TRACE(target);
        std::vector<double> y(x.size()), z(base.size());
        vector_math::sineOfEach(x.data(), y.data(), x.size());
        vector_math::powerByLogarithmOfEach(base.data(), exponent.data(), z.data(), z.size());
        EXPECT_EQ(hashOf(y), kSineBits);
        EXPECT_EQ(hashOf(z), kPowerBits);
    }
    vector_math::selectTarget(chosen.c_str());
}

} // namespace
} // namespace zt
