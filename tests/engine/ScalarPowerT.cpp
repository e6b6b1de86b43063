// The engine's own power (ScalarPower.h) to the bit, on every platform: a table of the
// engine's kinds of arguments and of edge cases with their correctly rounded results
// (50-digit arithmetic). Where glibc's pow is 1 ulp off, the case says so; the C
// libraries' pow differ in such last bits, which is why the engine has its own.
#include "engine/ScalarPower.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace zt {
namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Copying the bytes with memcpy is the defined way to read a double's bits. Comparing bits rather
// than values also tells -0.0 from 0.0, which == calls equal and which several of the special
// cases depend on.
std::uint64_t bitsOf(double x)
{
    std::uint64_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    return bits;
}

// One row of a table: scalarPower(x, y) must give `expected`, and `what` names the row in the
// failure message. The finite arguments of the first table are mostly hexadecimal literals, which
// name one exact double, so that no decimal conversion can move a last bit.
struct PowerCase
{
    const char* what;
    double x, y, expected;
};

// Runs every row even after one fails, because EXPECT does not leave the function. Failures print
// both values in hexadecimal, where a difference of one last bit can be seen.
void expectPowers(const PowerCase* cases, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i)
    {
        const PowerCase& c = cases[i];
        const double power = scalarPower(c.x, c.y);
        // NaN has many bit patterns and C does not fix which one pow returns, so a NaN result is
        // accepted by its class. Every other row has to match in all 64 bits.
        if (std::isnan(c.expected))
            EXPECT_TRUE(std::isnan(power)) << c.what << ": " << power;
        else
            EXPECT_EQ(bitsOf(power), bitsOf(c.expected))
                << c.what << ": " << std::hexfloat << power << " against " << c.expected;
    }
}

TEST(ScalarPowerT, CorrectlyRoundedOnEveryPlatform)
{
    // The expected values belong to the exact doubles given, not to the ideal numbers behind them.
    // The semitone ratio is already rounded, so its twelfth power is 0x1.0000000000002p+1, two
    // last places above 2, and a result of exactly 2 would fail. The square is a tie: x is 2^27 -
    // 1, its square 2^54 - 2^28 + 1 lies midway between two doubles, and the even one, 2^54 -
    // 2^28, is expected. With x = 1 + 2^-30 and y = 2^35 the result is near e^32, and an error in
    // the logarithm grows by y. The least subnormal comes from 2^-1074.5, about 0.71 of it, which
    // rounds up rather than to 0.
    const PowerCase cases[] = {
        {"the semitone ratio", 0x1.0000000000000p+1, 0x1.5555555555555p-4, 0x1.0f38f92d97963p+0},
        {"twelve semitones", 0x1.0f38f92d97963p+0, 0x1.8000000000000p+3, 0x1.0000000000002p+1},
        {"an FM range of 7 semitones", 0x1.0f38f92d97963p+0, 0x1.c000000000000p+2,
         0x1.7f910d768cfb2p+0},
        {"a sub-oscillator 3.5 semitones down", 0x1.0f38f92d97963p+0, -0x1.c000000000000p+1,
         0x1.a248487c197b7p-1},
        {"a halving over one second at 44.1 kHz", 0x1.0000000000000p-1, 0x1.7c6f8c751f177p-16,
         0x1.fffdf09bb4d0ap-1},
        {"a halving over 532 samples (glibc: 1 ulp low)", 0x1.0000000000000p-1,
         0x1.ecc07b301ecc0p-10, 0x1.ff55561f54bb9p-1},
        {"a halving over 2071 samples (glibc: 1 ulp low)", 0x1.0000000000000p-1,
         0x1.fa5059001fa50p-12, 0x1.ffd4237a792b9p-1},
        {"61 semitones down less 1/64 (glibc: 1 ulp low)", 0x1.0f38f92d97963p+0,
         -0x1.e7a0000000000p+5, 0x1.e492ebaf4f938p-6},
        {"presence at 440 Hz", 0x1.b800000000000p+8, 0x1.0000000000000p-1, 0x1.4f9e6bbc4ecb3p+4},
        {"a small presence at 440 Hz (glibc: 1 ulp off)", 0x1.b800000000000p+8,
         0x1.dd00000000000p-8, 0x1.0b98aa4f54847p+0},
        {"a compensation at 11 Hz (glibc: 1 ulp off)", 0x1.6010549cb19d4p+3, 0x1.1c28f5c28f5c3p+0,
         0x1.ca55cfbec06d9p+3},
        {"a compensation at 1 kHz", 0x1.f400000000000p+9, -0x1.4cccccccccccdp+0,
         0x1.08040b1c10b11p-13},
        {"a compensation at 20 kHz", 0x1.3880000000000p+14, 0x1.8000000000000p-1,
         0x1.a472bdbc2b2b7p+10},
        {"an exact root", 0x1.0000000000000p+2, 0x1.0000000000000p-1, 0x1.0000000000000p+1},
        {"an exact power", 0x1.4000000000000p+3, 0x1.8000000000000p+1, 0x1.f400000000000p+9},
        {"a square (one rounding)", 0x1.ffffffc000000p+26, 0x1.0000000000000p+1,
         0x1.ffffff8000000p+53},
        {"x near 1, large y", 0x1.0000000400000p+0, 0x1.0000000000000p+35, 0x1.1f43fc7ce563ap+46},
        {"a subnormal result", 0x1.8000000000000p+1, -0x1.4a00000000000p+9,
         0x0.000000f2fd48dp-1022},
        {"the least subnormal", 0x1.0000000000000p+1, -0x1.0ca0000000000p+10,
         0x0.0000000000001p-1022},
        {"a subnormal x", 0x0.0000000000018p-1022, -0x1.47ae147ae147bp-7, 0x1.9e30bf5d9b7b6p+10},
        {"underflow to 0", 0x1.4000000000000p+3, -0x1.9000000000000p+8, 0x0.0p+0},
        {"overflow", 0x1.4000000000000p+3, 0x1.9000000000000p+8, kInfinity},
        {"negative x, odd y", -0x1.0000000000000p+1, 0x1.8000000000000p+1, -0x1.0000000000000p+3},
        {"negative x, even y", -0x1.8000000000000p+0, -0x1.0000000000000p+2, 0x1.948b0fcd6e9e0p-3},
    };
    expectPowers(cases, std::size(cases));
}

// C's pow where x or y is 0, infinite or NaN, and x negative.
TEST(ScalarPowerT, SpecialValuesAsC)
{
    // The first two rows expect 1 although one argument is NaN, so y = 0 and x = 1 have to be
    // settled before NaN is passed on. The rows with -0 and -infinity check that an odd y keeps
    // the sign of x and an even y drops it; for zero results only the comparison of bits can show
    // this.
    const PowerCase cases[] = {
        {"y = 0, x NaN", kNaN, 0.0, 1.0},
        {"x = 1, y NaN", 1.0, kNaN, 1.0},
        {"x NaN", kNaN, 1.0, kNaN},
        {"y NaN", 2.0, kNaN, kNaN},
        {"0, negative y", 0.0, -1.0, kInfinity},
        {"-0, negative odd y", -0.0, -3.0, -kInfinity},
        {"-0, positive odd y", -0.0, 3.0, -0.0},
        {"-0, positive even y", -0.0, 2.0, 0.0},
        {"infinity, negative y", kInfinity, -2.0, 0.0},
        {"-infinity, odd y", -kInfinity, 3.0, -kInfinity},
        {"-infinity, negative odd y", -kInfinity, -3.0, -0.0},
        {"-1, infinite y", -1.0, kInfinity, 1.0},
        {"|x| < 1, y = infinity", 0.5, kInfinity, 0.0},
        {"|x| < 1, y = -infinity", 0.5, -kInfinity, kInfinity},
        {"|x| > 1, y = -infinity", 2.0, -kInfinity, 0.0},
        {"negative x, y not an integer", -2.0, 0.5, kNaN},
        {"y beyond 2^70", 1.5, 0x1p80, kInfinity},
    };
    expectPowers(cases, std::size(cases));
}

} // namespace
} // namespace zt
