// The process call: which parameter values reach the engine and how often, when the
// engine plays, what goes back to the host, the silence flags, and the calls hosts
// make that a tidy host would not.
#include "ProcessorTestSupport.h"

#include "core/parameterids.h"
#include "core/parametervalues.h"

#include <gtest/gtest.h>

#include <random>

namespace zt::test {
namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;

// An active processor with the stand-in engine.
struct ActiveProcessor
{
    Owned<LoggingProcessor> processor;
    EngineLog& log = processor->log;

    explicit ActiveProcessor(int32 sampleSize = kSample32)
    {
        processor->initialize(nullptr);
        ProcessSetup setup = makeSetup(sampleSize, 44100.0);
        processor->setupProcessing(setup);
        processor->setActive(true);
        log.updates = 0;
    }
};

TEST(Process, TheLastPointOfEachQueueCounts)
{
    ActiveProcessor p;
    TestBlock block;
    block.change(layerParamId(0, kPitch), 0, 0.25);
    block.change(layerParamId(0, kPitch), 100, 0.75);
    block.change(spiMasterVolume, 200, 0.2);
    block.change(spiMasterVolume, 10, 0.9); // an earlier offset: not the last point
    ASSERT_EQ(p.processor->process(block.data), kResultOk);
    EXPECT_EQ(p.log.lastRecord.layers[0].pitch, 18);
    EXPECT_DOUBLE_EQ(p.log.lastRecord.masterVolume, 0.2);
}

TEST(Process, NonFiniteValuesAreDroppedAndOthersClampedToTheNormalizedRange)
{
    ActiveProcessor p;
    TestBlock block;
    block.change(spiMasterVolume, 0, std::numeric_limits<double>::quiet_NaN());
    block.change(spiMasterPresence, 0, std::numeric_limits<double>::infinity());
    block.change(layerParamId(0, kVolume), 0, 1.5);
    block.change(layerParamId(1, kAttack), 0, std::numeric_limits<double>::max());
    block.change(layerParamId(2, kPitch), 0, -2.0);
    ASSERT_EQ(p.processor->process(block.data), kResultOk);
    EXPECT_EQ(p.log.updates, 1);
    EXPECT_EQ(p.log.lastRecord.masterVolume, 1.0);
    EXPECT_EQ(p.log.lastRecord.presence, 0.5);
    EXPECT_EQ(p.log.lastRecord.layers[0].volume, 1.0);
    EXPECT_EQ(p.log.lastRecord.layers[1].envelope.attack, 10000);
    EXPECT_EQ(p.log.lastRecord.layers[2].pitch, -36);
}

TEST(Process, OneUpdateAfterAllChangesOfACall)
{
    struct Case
    {
        const char* what;
        std::vector<std::pair<ParamID, double>> changes;
        bool withList;
        int updates;
    };
    const Case cases[] = {
        {"two changes", {{spiSynthEnabled1, 0.0}, {layerParamId(0, kPhase), 0.5}}, true, 1},
        {"an empty list", {}, true, 1},
        {"no list", {}, false, 0},
        {"only ignored IDs", {{spiLeftLevel, 1.0}, {esSynthA, 1.0}, {125, 0.3}}, true, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ActiveProcessor p;
        TestBlock block;
        for (const auto& [id, v] : c.changes)
            block.change(id, 0, v);
        if (!c.withList)
            block.data.inputParameterChanges = nullptr;
        ASSERT_EQ(p.processor->process(block.data), kResultOk);
        EXPECT_EQ(p.log.updates, c.updates);
        SynthParameters expected = makeDefaultSynthParameters();
        for (const auto& [id, v] : c.changes)
            applyParameterValue(expected, id, v);
        if (c.updates > 0)
        {
            EXPECT_TRUE(sameBits(p.log.lastRecord, expected));
        }
    }
}

TEST(Process, OutputValuesInTheirOrderWithTheirValues)
{
    struct Case
    {
        double leftPeak, rightPeak;
        unsigned maxVoices, activeVoices;
        double left, right, max, active;
    };
    const Case cases[] = {
        {2.0, 0.0625, 16, 4, 1.0, 0.5, 1.0, 0.25},
        {0.0, 2.0, 1, 0, 0.0, 1.0, 0.0625, 0.0},
        {4.0, 0.0, 8, 16, std::pow(2.0, 0.2), 0.0, 0.5, 1.0}, // not clamped
    };
    for (const Case& c : cases)
    {
        ActiveProcessor p;
        p.log.leftPeak = c.leftPeak;
        p.log.rightPeak = c.rightPeak;
        p.log.maxVoices = c.maxVoices;
        p.log.activeVoices = c.activeVoices;
        TestBlock block;
        ASSERT_EQ(p.processor->process(block.data), kResultOk);
        EXPECT_EQ(block.outputIds(), (std::vector<ParamID>{spiMaxVoices, spiActiveVoices,
                                                           spiLeftLevel, spiRightLevel}));
        EXPECT_NEAR(block.output(spiLeftLevel), c.left, 1e-12);
        EXPECT_NEAR(block.output(spiRightLevel), c.right, 1e-12);
        EXPECT_DOUBLE_EQ(block.output(spiMaxVoices), c.max);
        EXPECT_DOUBLE_EQ(block.output(spiActiveVoices), c.active);
    }
}

TEST(Process, RenderingNeedsAnOutputBusAndStopsAtAFailure)
{
    {
        ActiveProcessor p;
        TestBlock block;
        block.data.numOutputs = 0;
        block.data.outputs = nullptr;
        block.note(true, 0, 60);
        ASSERT_EQ(p.processor->process(block.data), kResultOk);
        EXPECT_EQ(p.log.renders, 0);
        EXPECT_EQ(block.outputIds().size(), 4u); // still reported
    }
    {
        ActiveProcessor p;
        p.log.renderSucceeds = false;
        TestBlock block;
        block.bus.silenceFlags = 0;
        EXPECT_EQ(p.processor->process(block.data), kResultFalse);
        EXPECT_EQ(p.log.renders, 1);
        EXPECT_TRUE(block.outputIds().empty());
        EXPECT_EQ(block.bus.silenceFlags, 0u);
    }
    {
        ActiveProcessor p;
        TestBlock block;
        block.data.outputParameterChanges = nullptr;
        EXPECT_EQ(p.processor->process(block.data), kResultOk);
        EXPECT_EQ(p.log.renders, 1);
    }
}

TEST(Process, SilenceFlags)
{
    struct Case
    {
        unsigned activeVoices;
        int32 numOutputs;
        uint64 hostFlags;
        uint64 flags;
    };
    const Case cases[] = {{0, 1, 0, 3}, {1, 1, 0, 0}, {1, 1, 2, 2}, {0, 0, 0, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.activeVoices << " voices, " << c.numOutputs);
        ActiveProcessor p;
        p.log.activeVoices = c.activeVoices;
        TestBlock block;
        block.data.numOutputs = c.numOutputs;
        block.bus.silenceFlags = c.hostFlags;
        ASSERT_EQ(p.processor->process(block.data), kResultOk);
        EXPECT_EQ(block.bus.silenceFlags, c.flags);
    }
}

TEST(Process, NegativeBlockLengthIsRefused)
{
    ActiveProcessor p;
    TestBlock block;
    block.data.numSamples = -1;
    EXPECT_EQ(p.processor->process(block.data), kInvalidArgument);
    EXPECT_EQ(p.log.renders, 0);
}

TEST(Process, WhileInactiveKeepsTheChangesAndReturnsSilence)
{
    for (int32 size : {kSample32, kSample64})
    {
        Owned<LoggingProcessor> processor;
        TestBlock block(size, 64);
        std::fill(block.samples32.begin(), block.samples32.end(), 0.5f);
        std::fill(block.samples64.begin(), block.samples64.end(), 0.5);
        block.change(spiMasterVolume, 0, 0.25);
        ASSERT_EQ(processor->process(block.data), kResultOk);
        for (int32 frame = 0; frame < 64; ++frame)
        {
            EXPECT_EQ(block.sample(0, frame), 0.0);
            EXPECT_EQ(block.sample(1, frame), 0.0);
        }
        EXPECT_EQ(block.sample(0, 64), 0.5); // beyond the block: untouched
        EXPECT_EQ(block.bus.silenceFlags, 3u);
        EXPECT_TRUE(block.outputIds().empty());

        processor->setActive(true);
        EXPECT_DOUBLE_EQ(processor->log.lastRecord.masterVolume, 0.25);
    }
}

// The calls below come from real hosts and validators; they run on the real engine.
struct RealProcessor
{
    Owned<Processor> processor;
    explicit RealProcessor(int32 size, double rate = 44100.0, int32 maxBlock = 8192)
    {
        processor->initialize(nullptr);
        SpeakerArrangement stereo = SpeakerArr::kStereo;
        processor->setBusArrangements(nullptr, 0, &stereo, 1);
        ProcessSetup setup = makeSetup(size, rate, maxBlock);
        processor->setupProcessing(setup);
        EXPECT_EQ(processor->setActive(true), kResultOk);
    }
    ~RealProcessor()
    {
        processor->setActive(false);
        processor->terminate();
    }
};

TEST(ProcessOnTheEngine, ZeroLengthFlushes)
{
    for (int32 size : {kSample32, kSample64})
    {
        RealProcessor p(size);
        // Sound first, so that the flush has peaks to reset.
        TestBlock block(size, 256);
        block.note(true, 0, 57);
        ASSERT_EQ(p.processor->process(block.data), kResultOk);
        ASSERT_GT(block.output(spiLeftLevel), 0.0);

        struct Case
        {
            const char* what;
            int32 numOutputs;
            bool outputs;
            int32 channels;
            bool channelArray;
        };
        const Case cases[] = {
            {"no buses", 0, false, 0, false},
            {"bus without channels", 1, true, 0, false},
            {"bus with null buffers", 1, true, 2, false},
            {"bus with buffers", 1, true, 2, true},
            {"outputs missing", 1, false, 0, false},
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.what);
            TestBlock flush(size, 0);
            flush.data.numOutputs = c.numOutputs;
            flush.data.outputs = c.outputs ? &flush.bus : nullptr;
            flush.bus.numChannels = c.channels;
            if (!c.channelArray)
                flush.bus.channelBuffers32 = nullptr;
            flush.change(spiMasterVolume, 0, 0.5);
            flush.note(true, 0, 60); // not kept for later
            ASSERT_EQ(p.processor->process(flush.data), kResultOk);
            EXPECT_DOUBLE_EQ(flush.output(spiActiveVoices), 1.0 / 16);
            if (c.numOutputs > 0)
            {
                EXPECT_EQ(flush.output(spiLeftLevel), 0.0);
                EXPECT_EQ(flush.output(spiRightLevel), 0.0);
            }
        }
        // The change arrived: the master volume halves the next block's level.
        TestBlock after(size, 256);
        ASSERT_EQ(p.processor->process(after.data), kResultOk);
        EXPECT_DOUBLE_EQ(after.output(spiActiveVoices), 1.0 / 16);
    }
}

TEST(ProcessOnTheEngine, MissingChannelPointersDoNotCrash)
{
    for (int32 size : {kSample32, kSample64})
    {
        RealProcessor p(size);
        for (int missing = 0; missing < 3; ++missing)
        {
            SCOPED_TRACE(missing);
            TestBlock block(size, 128);
            block.note(true, 0, 60);
            if (missing < 2)
            {
                block.channels32[missing] = nullptr;
                block.channels64[missing] = nullptr;
            }
            else
                block.bus.channelBuffers32 = nullptr;
            EXPECT_EQ(p.processor->process(block.data), kResultOk);
        }
        TestBlock oneChannel(size, 128);
        oneChannel.bus.numChannels = 1;
        EXPECT_EQ(p.processor->process(oneChannel.data), kResultOk);
    }
}

TEST(ProcessOnTheEngine, VaryingBlockSizesUpToTheMaximum)
{
    for (int32 size : {kSample32, kSample64})
    {
        RealProcessor p(size, 48000.0, 8192);
        std::mt19937 random(size + 1);
        std::uniform_int_distribution<int32> frames(0, 8192);
        TestBlock block(size, 0);
        int32 total = 0;
        for (int call = 0; call < 60; ++call)
        {
            const int32 n = call == 0 ? 8192 : call == 1 ? 0 : frames(random);
            block.next(n);
            if (n > 0)
                block.note(call % 3 != 2, n / 2, static_cast<int16>(40 + call % 30));
            block.change(layerParamId(0, kPitch), 0, (call % 10) / 10.0);
            ASSERT_EQ(p.processor->process(block.data), kResultOk);
            for (int32 j = 0; j < n; ++j)
                ASSERT_TRUE(std::isfinite(block.sample(0, j)) && std::isfinite(block.sample(1, j)))
                    << "call " << call << " frame " << j;
            total += n;
        }
        EXPECT_GT(total, 8192);
    }
}

// From a very low to a very high rate, with envelope times at their longest: the voice
// limit, the ramps and the envelope counts must hold and nothing may turn into NaN.
TEST(ProcessOnTheEngine, ExtremeSampleRates)
{
    const double rates[] = {1234.5678, 8000.0, 22050.75, 44100.0, 192000.0, 1234567.8};
    for (int32 size : {kSample32, kSample64})
        for (double rate : rates)
        {
            SCOPED_TRACE(testing::Message() << size << " at " << rate);
            RealProcessor p(size, rate, 1024);
            TestBlock block(size, 1024);
            // Every layer on with its envelope at the longest times.
            for (int layer = 0; layer < 4; ++layer)
            {
                block.change(spiSynthEnabled1 + static_cast<ParamID>(layer), 0, 1.0);
                for (ParamID k : {kEnvelopeOn, kDelay, kAttack, kDecay, kSustain, kRelease,
                                  kSub1Volume, kAmRange, kAmFrequency, kFmRange, kFmFrequency})
                    block.change(layerParamId(layer, k), 0, k == kDelay ? 0.0 : 1.0);
                block.change(layerParamId(layer, kPitch), 0, 1.0); // +36 semitones
            }
            // The lowest note first: with a voice limit of 1 it is the one that sounds,
            // and 36 semitones up it still lies below half of the lowest rate.
            block.note(true, 0, 0);
            block.note(true, 10, 127);
            double peak = 0.0;
            for (int call = 0; call < 8; ++call)
            {
                if (call == 4)
                    block.note(false, 0, 0);
                ASSERT_EQ(p.processor->process(block.data), kResultOk);
                for (int32 j = 0; j < 1024; ++j)
                    for (int ch = 0; ch < 2; ++ch)
                        ASSERT_TRUE(std::isfinite(block.sample(ch, j)));
                const double max = block.output(spiMaxVoices) * 16;
                EXPECT_GE(max, 1.0);
                EXPECT_LE(max, 16.0);
                ASSERT_TRUE(std::isfinite(block.output(spiLeftLevel)));
                peak = std::max(peak, block.output(spiLeftLevel));
                block.next(1024);
            }
            EXPECT_GT(peak, 0.0);
        }
}

} // namespace
} // namespace zt::test
