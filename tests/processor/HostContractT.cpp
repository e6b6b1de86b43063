// What the processor does when a host breaks the call order or sends values no
// conforming host sends: a clear failure or a value brought into range, never a write
// past a buffer, never a non-finite, oversized or subnormal sample.
#include "ProcessorTestSupport.h"

#include "core/parameterids.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#if defined(__x86_64__)
#include <xmmintrin.h>
#endif

namespace zt::test {
namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;

// A real processor, initialized, set up and active.
struct LiveProcessor
{
    Owned<Processor> processor;

    explicit LiveProcessor(int32 sampleSize, int32 mode = kRealtime, double rate = 44100.0)
    {
        processor->initialize(nullptr);
        ProcessSetup setup = makeSetup(sampleSize, rate);
        setup.processMode = mode;
        EXPECT_EQ(processor->setupProcessing(setup), kResultOk);
        EXPECT_EQ(processor->setActive(true), kResultOk);
    }
};

// Finite, within full scale, and zero rather than subnormal in the sample's own type
// (a subnormal float is a normal double).
template <typename Sample>
void expectClean(Sample x, int channel, int32 frame)
{
    ASSERT_TRUE(std::isfinite(x)) << "channel " << channel << " frame " << frame;
    ASSERT_LE(std::fabs(x), Sample(1)) << "channel " << channel << " frame " << frame;
    ASSERT_TRUE(x == Sample(0) || std::isnormal(x)) << "channel " << channel << " frame " << frame;
}

void expectCleanOutput(const TestBlock& block)
{
    for (int c = 0; c < 2; ++c)
        for (int32 j = 0; j < block.data.numSamples; ++j)
        {
            if (block.data.symbolicSampleSize == kSample64)
                expectClean(block.channels64[c][j], c, j);
            else
                expectClean(block.channels32[c][j], c, j);
        }
}

TEST(HostContract, SetupProcessingWhileActiveIsRefused)
{
    Owned<LoggingProcessor> processor;
    ProcessSetup setup = makeSetup(kSample64, 48000.0);
    ASSERT_EQ(processor->setupProcessing(setup), kResultOk);
    ASSERT_EQ(processor->setActive(true), kResultOk);

    ProcessSetup other = makeSetup(kSample32, 96000.0);
    EXPECT_EQ(processor->setupProcessing(other), kResultFalse);
    EXPECT_EQ(processor->setup().symbolicSampleSize, kSample64);
    EXPECT_EQ(processor->setup().sampleRate, 48000.0);

    ASSERT_EQ(processor->setActive(false), kResultOk);
    EXPECT_EQ(processor->setupProcessing(other), kResultOk);
}

// 64-bit buffers read as 32-bit ones are twice too short, and the other way round
// half the frames go unwritten: nothing is written and nothing is taken from the call.
TEST(HostContract, ProcessRefusesTheOtherSampleSize)
{
    for (const int32 engineSize : {kSample32, kSample64})
    {
        SCOPED_TRACE(engineSize);
        const int32 callSize = engineSize == kSample32 ? kSample64 : kSample32;
        Owned<LoggingProcessor> processor;
        ProcessSetup setup = makeSetup(engineSize, 44100.0);
        processor->setupProcessing(setup);
        ASSERT_EQ(processor->setActive(true), kResultOk);
        processor->log.updates = 0;

        TestBlock block(callSize, 512);
        std::fill(block.samples32.begin(), block.samples32.end(), 7.0f);
        std::fill(block.samples64.begin(), block.samples64.end(), 7.0);
        block.change(spiMasterVolume, 0, 0.25);
        block.note(true, 0, 60);
        EXPECT_EQ(processor->process(block.data), kInvalidArgument);
        EXPECT_EQ(processor->log.updates, 0);
        EXPECT_EQ(processor->log.renders, 0);
        EXPECT_EQ(block.outputChanges->getParameterCount(), 0);
        for (float x : block.samples32)
            ASSERT_EQ(x, 7.0f);
        for (double x : block.samples64)
            ASSERT_EQ(x, 7.0);

        // The engine's own size still plays, and the refused change never went in.
        TestBlock good(engineSize, 64);
        EXPECT_EQ(processor->process(good.data), kResultOk);
        EXPECT_EQ(processor->log.lastRecord.masterVolume, 1.0);
    }
}

TEST(HostContract, OfflineProcessingUsesEveryVoice)
{
    const struct
    {
        int32 mode;
        VoiceLimit expected;
    } cases[] = {{kRealtime, VoiceLimit::Measured},
                 {kPrefetch, VoiceLimit::Measured},
                 {kOffline, VoiceLimit::AllVoices}};
    for (const auto& c : cases)
    {
        Owned<LoggingProcessor> processor;
        ProcessSetup setup = makeSetup(kSample32, 44100.0);
        setup.processMode = c.mode;
        processor->setupProcessing(setup);
        ASSERT_EQ(processor->setActive(true), kResultOk);
        EXPECT_EQ(processor->log.voiceLimit, c.expected) << "mode " << c.mode;
    }

    // Through the real engine: the limit reported to the host is 16.
    LiveProcessor offline(kSample64, kOffline);
    TestBlock block(kSample64, 32);
    ASSERT_EQ(offline.processor->process(block.data), kResultOk);
    EXPECT_EQ(block.output(spiMaxVoices), 1.0);
}

// Values a host may send or a state may hold that are in range but tiny: the mix
// must stay finite (a subnormal layer volume once made every sample NaN) and the
// output never subnormal.
TEST(HostContract, TinyValuesGiveCleanOutput)
{
    const double subnormal = std::numeric_limits<double>::denorm_min();
    const struct
    {
        const char* what;
        ParamID id;
        double value;
    } cases[] = {
        {"subnormal layer volume", layerParamId(0, kVolume), subnormal},
        {"master volume 2^-128", spiMasterVolume, std::ldexp(1.0, -128)},
        {"master volume 2^-1070", spiMasterVolume, std::ldexp(1.0, -1070)},
        {"subnormal sub-oscillator volume", layerParamId(0, kSub1Volume), subnormal},
        {"subnormal initial volume", layerParamId(0, kInitialVolume), subnormal},
    };
    for (const int32 size : {kSample32, kSample64})
        for (const auto& c : cases)
        {
            SCOPED_TRACE(testing::Message() << c.what << ", sample size " << size);
            LiveProcessor p(size);
            // A note from the old patch still sounds when the tiny value arrives.
            TestBlock first(size, 256);
            first.note(true, 0, 60);
            ASSERT_EQ(p.processor->process(first.data), kResultOk);
            TestBlock block(size, 256);
            block.change(c.id, 0, c.value);
            block.note(true, 0, 64, 1.0f);
            ASSERT_EQ(p.processor->process(block.data), kResultOk);
            expectCleanOutput(block);
        }
}

#if defined(__x86_64__)
TEST(HostContract, ProcessLeavesTheHostsFloatingPointModeAsItWas)
{
    LiveProcessor p(kSample32);
    const unsigned hostMode = _mm_getcsr() & ~0x3Fu; // without the sticky exception flags
    TestBlock block(kSample32, 128);
    block.note(true, 0, 60);
    ASSERT_EQ(p.processor->process(block.data), kResultOk);
    EXPECT_EQ(_mm_getcsr() & ~0x3Fu, hostMode);
}
#endif

} // namespace
} // namespace zt::test
