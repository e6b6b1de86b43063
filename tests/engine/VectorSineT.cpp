// The default build takes its oscillators' and modulators' sines from our vector kernels
// (VectorMath, tested on their own in VectorMathT.cpp) and multiplies by reciprocals where
// the exact build divides; this holds its output to the exact (libm, dividing) engine on
// random sessions, and on the sounds where the reciprocals differ most: float within one
// ulp on every sample, double within 1e-12.
#include "ExactRender.h"
#include "RenderScenario.h"

#include "UlpDistance.h"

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
        const std::int64_t d = ::test::ulpDistance(vector[i], exact[i]);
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

} // namespace
} // namespace zt
