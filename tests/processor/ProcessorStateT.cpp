// The processor's setState / getState: what a load changes, when the engine hears of
// it, and what getState reports while loads and process calls interleave.
#include "ProcessorTestSupport.h"
#include "StateImage.h"

#include "core/parameterids.h"
#include "core/parametervalues.h"

#include <gtest/gtest.h>

#include <limits>

namespace zt::test {
namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;

SynthParameters withUpperBounds(SynthParameters r)
{
    for (auto& layer : r.layers)
        layer.am.upperBound = 1.0;
    return r;
}

std::vector<std::uint8_t> bytesOf(const SynthParameters& r)
{
    return imageOf(r).bytes;
}

TEST(ProcessorState, RoundTripThroughTheProcessor)
{
    const SynthParameters stored = withUpperBounds(distinctRecord(4));
    Owned<LoggingProcessor> processor;
    ASSERT_EQ(loadState(*processor, bytesOf(stored)), kResultOk);
    EXPECT_EQ(stateOf(*processor), bytesOf(stored));

    // Loaded while inactive: the engine starts from it.
    ASSERT_EQ(processor->setActive(true), kResultOk);
    EXPECT_EQ(processor->log.updates, 1);
    EXPECT_TRUE(sameBits(processor->log.lastRecord, stored));
    EXPECT_EQ(stateOf(*processor), bytesOf(stored));

    // And back out of a second processor byte for byte.
    Owned<LoggingProcessor> second;
    ASSERT_EQ(loadState(*second, stateOf(*processor)), kResultOk);
    EXPECT_EQ(stateOf(*second), bytesOf(stored));
}

TEST(ProcessorState, VersionIsIgnored)
{
    Owned<LoggingProcessor> processor;
    ASSERT_EQ(loadState(*processor, imageOf(distinctRecord(), 7).bytes), kResultOk);
    EXPECT_EQ(stateOf(*processor), bytesOf(distinctRecord())); // written back as 0
}

TEST(ProcessorState, AFailedLoadChangesNothing)
{
    std::vector<std::vector<std::uint8_t>> bad;
    std::vector<std::uint8_t> shortStream = bytesOf(distinctRecord(5));
    shortStream.resize(571);
    bad.push_back(shortStream);
    StateImage nan = imageOf(distinctRecord(5));
    nan.f64(layerAt(3, kDecayVolumeAt), std::numeric_limits<double>::quiet_NaN());
    bad.push_back(nan.bytes);
    StateImage inf = imageOf(distinctRecord(5));
    inf.f64(8, std::numeric_limits<double>::infinity());
    bad.push_back(inf.bytes);
    bad.push_back({});

    for (bool active : {false, true})
        for (const auto& bytes : bad)
        {
            SCOPED_TRACE(testing::Message()
                         << (active ? "active, " : "inactive, ") << bytes.size() << " bytes");
            Owned<LoggingProcessor> processor;
            const SynthParameters before = withUpperBounds(distinctRecord(6));
            ASSERT_EQ(loadState(*processor, bytesOf(before)), kResultOk);
            if (active)
                processor->setActive(true);
            const int updates = processor->log.updates;

            EXPECT_EQ(loadState(*processor, bytes), kResultFalse);
            EXPECT_EQ(stateOf(*processor), bytesOf(before));
            TestBlock block;
            block.data.inputParameterChanges = nullptr;
            processor->process(block.data);
            // Nothing new for the engine; at activation it gets the old record.
            if (!active)
                processor->setActive(true);
            EXPECT_EQ(processor->log.updates, updates + (active ? 0 : 1));
            EXPECT_TRUE(sameBits(processor->log.lastRecord, before));
        }
    Owned<LoggingProcessor> processor;
    EXPECT_EQ(processor->setState(nullptr), kResultFalse);
}

TEST(ProcessorState, LoadWhileActiveReachesTheEngineAtTheNextProcessCall)
{
    Owned<LoggingProcessor> processor;
    processor->setActive(true);
    const SynthParameters loaded = withUpperBounds(distinctRecord(7));
    ASSERT_EQ(loadState(*processor, bytesOf(loaded)), kResultOk);
    EXPECT_EQ(processor->log.updates, 1); // not from the main thread
    // Hosts save right after loading: getState already tells the loaded values.
    EXPECT_EQ(stateOf(*processor), bytesOf(loaded));

    // No change list: the load alone earns the engine one update.
    TestBlock block;
    block.data.inputParameterChanges = nullptr;
    ASSERT_EQ(processor->process(block.data), kResultOk);
    EXPECT_EQ(processor->log.updates, 2);
    EXPECT_TRUE(sameBits(processor->log.lastRecord, loaded));

    // Taken once only.
    ASSERT_EQ(processor->process(block.data), kResultOk);
    EXPECT_EQ(processor->log.updates, 2);
}

TEST(ProcessorState, LoadGoesInBeforeTheChangesOfTheSameCall)
{
    Owned<LoggingProcessor> processor;
    processor->setActive(true);
    SynthParameters first = withUpperBounds(distinctRecord(1));
    SynthParameters second = withUpperBounds(distinctRecord(2));
    ASSERT_EQ(loadState(*processor, bytesOf(first)), kResultOk);
    ASSERT_EQ(loadState(*processor, bytesOf(second)), kResultOk); // the newer one wins
    TestBlock block;
    block.change(spiMasterVolume, 0, 0.125);
    ASSERT_EQ(processor->process(block.data), kResultOk);
    EXPECT_EQ(processor->log.updates, 2); // activation + one for this call

    SynthParameters expected = second;
    expected.masterVolume = 0.125;
    EXPECT_TRUE(sameBits(processor->log.lastRecord, expected));
    EXPECT_EQ(stateOf(*processor), bytesOf(expected));
}

TEST(ProcessorState, GetStateFollowsTheProcessCalls)
{
    Owned<LoggingProcessor> processor;
    processor->setActive(true);
    TestBlock block;
    block.change(layerParamId(0, kPitch), 0, 31.0 / 72);
    block.change(spiSynthEnabled3, 0, 0.5);
    ASSERT_EQ(processor->process(block.data), kResultOk);
    const std::vector<std::uint8_t> bytes = stateOf(*processor);
    ASSERT_EQ(bytes.size(), kStateBytes);
    EXPECT_EQ(bytes[layerAt(0, kPitchAt)], 0xFB);
    EXPECT_EQ(bytes[layerAt(0, kPitchAt) + 1], 0xFF);
    EXPECT_EQ(bytes[layerAt(2, kOnAt)], 1);

    // A load after those calls replaces them in getState at once.
    const SynthParameters loaded = withUpperBounds(distinctRecord(8));
    ASSERT_EQ(loadState(*processor, bytesOf(loaded)), kResultOk);
    EXPECT_EQ(stateOf(*processor), bytesOf(loaded));
    // A process call that carries no change keeps it so.
    block.next(256);
    ASSERT_EQ(processor->process(block.data), kResultOk);
    EXPECT_EQ(stateOf(*processor), bytesOf(loaded));
}

TEST(ProcessorState, LoadSurvivesADeactivationBeforeAnyProcessCall)
{
    Owned<LoggingProcessor> processor;
    processor->setActive(true);
    const SynthParameters loaded = withUpperBounds(distinctRecord(9));
    ASSERT_EQ(loadState(*processor, bytesOf(loaded)), kResultOk);
    processor->setActive(false);
    processor->setActive(true);
    EXPECT_TRUE(sameBits(processor->log.lastRecord, loaded));
    EXPECT_EQ(stateOf(*processor), bytesOf(loaded));
}

} // namespace
} // namespace zt::test
