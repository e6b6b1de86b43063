// The default build takes its oscillators' and modulators' sines from the vector library
// and multiplies by reciprocals where the exact build divides; this holds its output to
// the exact (libm, dividing) engine on random sessions, and on the sounds where the
// reciprocals differ most: float within one ulp on every sample, double within 1e-12.
#include "engine/VectorMath.h"

#include "ExactRender.h"
#include "RenderScenario.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

namespace zt {
namespace {

using test::Scenario;

// Distance in representable floats (0: the same value; +0 and -0 count as equal).
std::int64_t ulpDistance(float a, float b)
{
    const auto ordered = [](float x) {
        std::int32_t bits;
        std::memcpy(&bits, &x, sizeof bits);
        return bits < 0 ? std::int64_t(INT32_MIN) - bits : std::int64_t(bits);
    };
    const std::int64_t d = ordered(a) - ordered(b);
    return d < 0 ? -d : d;
}

// What a session's random records are overridden with.
enum class Sound
{
    Random,
    FastFmAtHighPitch, // see test::modulateFastAtHighPitch
    PresenceTwo,       // presence exponent 2, FM everywhere
    PresenceMinusTwo,  // presence exponent -2, FM everywhere
};

struct Session
{
    std::uint32_t seed;
    int blocks;
    Sound sound = Sound::Random;
};

void PrintTo(const Session& s, std::ostream* os)
{
    *os << "seed " << s.seed << ", " << s.blocks << " blocks, sound " << int(s.sound);
}

const Session kSessions[] = {
    {1, 120},
    {2, 120},
    {3, 120},
    {5, 200},
    {8, 200},
    {13, 120},
    {21, 120},
    {34, 250},
    {55, 250, Sound::FastFmAtHighPitch},
    {89, 120, Sound::FastFmAtHighPitch},
    {144, 150, Sound::PresenceTwo},
    {233, 150, Sound::PresenceMinusTwo},
};

test::Scenario scenarioOf(const Session& session)
{
    test::Scenario s = test::randomScenario(session.seed, session.blocks);
    switch (session.sound)
    {
    case Sound::Random: break;
    case Sound::FastFmAtHighPitch: test::modulateFastAtHighPitch(s); break;
    case Sound::PresenceTwo: test::modulateAtPresence(s, 0.0); break;
    case Sound::PresenceMinusTwo: test::modulateAtPresence(s, 1.0); break;
    }
    return s;
}

class VectorSineSession : public ::testing::TestWithParam<Session>
{
};

TEST_P(VectorSineSession, FloatIsWithinOneUlpOfExactSines)
{
    const Scenario s = scenarioOf(GetParam());
    const std::vector<float> vector = test::renderScenario<float>(s);
    const std::vector<float> exact = test::renderExactFloat(s);
    ASSERT_EQ(vector.size(), exact.size());
    std::int64_t worst = 0;
    std::size_t worstAt = 0;
    std::size_t nonZero = 0;
    for (std::size_t i = 0; i < exact.size(); ++i)
    {
        nonZero += exact[i] != 0.0f;
        const std::int64_t d = ulpDistance(vector[i], exact[i]);
        if (d > worst)
        {
            worst = d;
            worstAt = i;
        }
    }
    EXPECT_GT(nonZero, exact.size() / 10) << "the session should mostly sound";
    RecordProperty("largest_ulp_distance", ::testing::PrintToString(worst));
    EXPECT_LE(worst, 1) << "sample " << worstAt << ": " << vector[worstAt] << " vs "
                        << exact[worstAt];
}

TEST_P(VectorSineSession, DoubleIsWithin1e12OfExactSines)
{
    const Scenario s = scenarioOf(GetParam());
    const std::vector<double> vector = test::renderScenario<double>(s);
    const std::vector<double> exact = test::renderExactDouble(s);
    ASSERT_EQ(vector.size(), exact.size());
    double worst = 0.0;
    std::size_t worstAt = 0;
    for (std::size_t i = 0; i < exact.size(); ++i)
    {
        const double d = std::fabs(vector[i] - exact[i]);
        if (!(d <= worst))
        {
            worst = d;
            worstAt = i;
        }
    }
    EXPECT_LE(worst, 1e-12) << "sample " << worstAt;
    RecordProperty("largest_difference", ::testing::PrintToString(worst));
}

INSTANTIATE_TEST_SUITE_P(RandomSessions, VectorSineSession, ::testing::ValuesIn(kSessions),
                         [](const ::testing::TestParamInfo<Session>& session) {
                             return "seed" + std::to_string(session.param.seed);
                         });

// Each array length exercises the whole vectors and the ragged end of every instruction
// set (2, 4 and 8 lanes).
TEST(VectorMath, SineOfEachIsWithinFourUlpOfLibmAtEveryLength)
{
    for (std::size_t n = 0; n <= 19; ++n)
    {
        SCOPED_TRACE(n);
        std::vector<double> x(n), y(n + 1, -7.0);
        for (std::size_t i = 0; i < n; ++i)
            x[i] = -3.0 + 1.37 * double(i);
        sineOfEach(x.data(), y.data(), n);
        for (std::size_t i = 0; i < n; ++i)
            EXPECT_NEAR(y[i], std::sin(x[i]), 4 * std::ldexp(1.0, -52)) << x[i];
        EXPECT_EQ(y[n], -7.0) << "wrote past the end";
    }
}

// Both vector powers against libm's pow at every length up to two AVX-512 vectors and
// more (the ragged ends padded), none writing past the end: libmvec's pow within four
// ulp; exp2(y log2 x), the default build's loudness compensations, within 4e-15 over the
// frequencies and presence exponents they take.
TEST(VectorMath, PowersOfEachAreCloseToLibmAtEveryLength)
{
    struct Case
    {
        const char* name;
        void (*power)(const double*, const double*, double*, std::size_t);
        double firstBase, baseStep, firstExponent, exponentStep;
        double relativeTolerance;
    };
    const Case cases[] = {
        {"powerOfEach", powerOfEach, 20.0, 611.0, -2.0, 0.25, 4 * std::ldexp(1.0, -52)},
        {"powerByLogarithmOfEach", powerByLogarithmOfEach, 8.0, 1511.0, 2.0, -0.2, 4e-15},
    };
    for (const Case& c : cases)
        for (std::size_t n = 0; n <= 19; ++n)
        {
            SCOPED_TRACE(testing::Message() << c.name << ", " << n << " values");
            std::vector<double> x(n), e(n), z(n + 1, -7.0);
            for (std::size_t i = 0; i < n; ++i)
            {
                x[i] = c.firstBase + c.baseStep * double(i);
                e[i] = c.firstExponent + c.exponentStep * double(i);
            }
            c.power(x.data(), e.data(), z.data(), n);
            for (std::size_t i = 0; i < n; ++i)
            {
                const double expected = std::pow(x[i], e[i]);
                EXPECT_NEAR(z[i], expected, c.relativeTolerance * std::fabs(expected))
                    << x[i] << "^" << e[i];
            }
            EXPECT_EQ(z[n], -7.0) << "wrote past the end";
        }
}

} // namespace
} // namespace zt
