// The processor component as a host sees it before any audio: buses, arrangements,
// sample sizes, the SDK defaults it keeps, activation and its life cycle.
#include "ProcessorTestSupport.h"

#include "core/parametervalues.h"
#include "vst3/pluginids.h"

#include "pluginterfaces/base/ustring.h"
#include "public.sdk/source/vst/hosting/hostclasses.h"
#include "pluginterfaces/vst/ivstaudioprocessor.h"

#include <gtest/gtest.h>

#include <string>

namespace zt::test {
namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;

// Narrows an SDK string one 16-bit unit at a time without encoding it, so the result is exact for
// ASCII names only. That is enough for the bus names compared here.
std::string utf8(const String128 text)
{
    std::string s;
    // The bound of 128 also ends the loop for a name that fills the whole array and leaves no room
    // for a terminator.
    for (int i = 0; i < 128 && text[i]; ++i)
        s += static_cast<char>(text[i]);
    return s;
}

TEST(Processor, BusesAsTheHostReadsThem)
{
    Owned<LoggingProcessor> processor;
    ASSERT_EQ(processor->initialize(nullptr), kResultOk);
    struct Case
    {
        MediaType media;
        BusDirection direction;
        int32 count;
        const char* name;
        int32 channels;
    };
    // The first two rows are the buses that must exist. The last two expect none, and their null
    // name is never read because the loop leaves such a row early.
    const Case cases[] = {
        {kAudio, kOutput, 1, "Audio Output", 2},
        {kEvent, kInput, 1, "Event Input", 1},
        {kAudio, kInput, 0, nullptr, 0},
        {kEvent, kOutput, 0, nullptr, 0},
    };
    // Hosts ask again and again; the answers must not drift.
    for (int round = 0; round < 3; ++round)
        for (const Case& c : cases)
        {
            SCOPED_TRACE(testing::Message() << c.media << "/" << c.direction);
            EXPECT_EQ(processor->getBusCount(c.media, c.direction), c.count);
            BusInfo info{};
            // With a count of 0 even index 0 is out of range, so the call must be refused and
            // there is no info to compare.
            if (c.count == 0)
            {
                EXPECT_EQ(processor->getBusInfo(c.media, c.direction, 0, info), kInvalidArgument);
                continue;
            }
            ASSERT_EQ(processor->getBusInfo(c.media, c.direction, 0, info), kResultTrue);
            EXPECT_EQ(utf8(info.name), c.name);
            EXPECT_EQ(info.channelCount, c.channels);
            EXPECT_EQ(info.busType, kMain);
            // Compared as a whole value: any further flag beside kDefaultActive would fail here
            // too.
            EXPECT_EQ(info.flags, static_cast<uint32>(BusInfo::kDefaultActive));
            EXPECT_EQ(info.mediaType, c.media);
            EXPECT_EQ(info.direction, c.direction);
            // With one bus only index 0 is valid; 1 and -1 are the nearest indexes outside on
            // either side.
            EXPECT_EQ(processor->getBusInfo(c.media, c.direction, 1, info), kInvalidArgument);
            EXPECT_EQ(processor->getBusInfo(c.media, c.direction, -1, info), kInvalidArgument);
        }
}

TEST(Processor, SecondInitializeIsRefusedAndAddsNoBus)
{
    HostApplication host; // not reference counted: lives as long as its owner
    // Runs the sequence once with a real host context and once with none. The casts give both list
    // elements the same type, which the loop needs to deduce it.
    for (FUnknown* context : {static_cast<FUnknown*>(&host), static_cast<FUnknown*>(nullptr)})
    {
        Owned<LoggingProcessor> processor;
        ASSERT_EQ(processor->initialize(context), kResultOk);
        // The refused call must also leave the first call's buses alone: a second set would make
        // the counts below 2.
        EXPECT_EQ(processor->initialize(context), kResultFalse);
        EXPECT_EQ(processor->getBusCount(kAudio, kOutput), 1);
        EXPECT_EQ(processor->getBusCount(kEvent, kInput), 1);
        // After terminate the component may be initialized again, with fresh buses.
        EXPECT_EQ(processor->terminate(), kResultOk);
        EXPECT_EQ(processor->initialize(context), kResultOk);
        EXPECT_EQ(processor->getBusCount(kAudio, kOutput), 1);
        processor->terminate();
    }
}

TEST(Processor, AcceptsOnlyNoInputsAndOneStereoOutput)
{
    struct Case
    {
        const char* what;
        std::vector<SpeakerArrangement> inputs;
        std::vector<SpeakerArrangement> outputs;
        tresult result;
    };
    // Besides the accepted row, each row breaks one side of the rule: a wrong layout, a wrong
    // number of outputs, or an input. An input of kEmpty still counts as an input bus.
    const Case cases[] = {
        {"stereo out", {}, {SpeakerArr::kStereo}, kResultTrue},
        {"mono out", {}, {SpeakerArr::kMono}, kResultFalse},
        {"5.1 out", {}, {SpeakerArr::k51}, kResultFalse},
        {"no output", {}, {}, kResultFalse},
        {"two outputs", {}, {SpeakerArr::kStereo, SpeakerArr::kStereo}, kResultFalse},
        {"stereo in, stereo out", {SpeakerArr::kStereo}, {SpeakerArr::kStereo}, kResultFalse},
        {"empty in, stereo out", {SpeakerArr::kEmpty}, {SpeakerArr::kStereo}, kResultFalse},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Owned<LoggingProcessor> processor;
        processor->initialize(nullptr);
        // setBusArrangements takes pointers to non-const, so the const table row is copied first.
        auto inputs = c.inputs;
        auto outputs = c.outputs;
        EXPECT_EQ(processor->setBusArrangements(inputs.data(), static_cast<int32>(inputs.size()),
                                                outputs.data(), static_cast<int32>(outputs.size())),
                  c.result);
        // Starts at 0, which is kEmpty, so a call that wrote nothing could not pass for stereo.
        // Whether the request was accepted or refused, the output must read as stereo with two
        // channels.
        SpeakerArrangement arrangement = 0;
        ASSERT_EQ(processor->getBusArrangement(kOutput, 0, arrangement), kResultTrue);
        EXPECT_EQ(arrangement, SpeakerArr::kStereo);
        BusInfo info{};
        processor->getBusInfo(kAudio, kOutput, 0, info);
        EXPECT_EQ(info.channelCount, 2);
    }
    Owned<LoggingProcessor> processor;
    processor->initialize(nullptr);
    // Announces one output but hands over no array; this has to come back as a refusal.
    EXPECT_EQ(processor->setBusArrangements(nullptr, 0, nullptr, 1), kResultFalse);
    SpeakerArrangement arrangement = 0;
    EXPECT_EQ(processor->getBusArrangement(kInput, 0, arrangement), kInvalidArgument);
    EXPECT_EQ(processor->getBusArrangement(kOutput, 1, arrangement), kInvalidArgument);
}

TEST(Processor, SampleSizes)
{
    struct Case
    {
        int32 size;
        tresult canProcess;
        tresult setup;
    };
    // kSample32 is 0 and kSample64 is 1, so 2 and -1 lie just outside the supported values.
    const Case cases[] = {{kSample32, kResultTrue, kResultOk},
                          {kSample64, kResultTrue, kResultOk},
                          {2, kResultFalse, kResultFalse},
                          {-1, kResultFalse, kResultFalse}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.size);
        Owned<LoggingProcessor> processor;
        EXPECT_EQ(processor->canProcessSampleSize(c.size), c.canProcess);
        // A valid set-up goes in first, so that a refusal can be told from an acceptance. For size
        // 2 at 96000 the record must still say kSample64 and 48000; for kSample32 it must say
        // kSample32 and 96000.
        ProcessSetup setup = makeSetup(kSample64, 48000);
        ASSERT_EQ(processor->setupProcessing(setup), kResultOk);
        setup = makeSetup(c.size, 96000);
        EXPECT_EQ(processor->setupProcessing(setup), c.setup);
        // A refused set-up leaves the stored one alone.
        const bool stored = c.setup == kResultOk;
        EXPECT_EQ(processor->setup().symbolicSampleSize, stored ? c.size : kSample64);
        EXPECT_EQ(processor->setup().sampleRate, stored ? 96000.0 : 48000.0);
    }
}

TEST(Processor, KeepsTheDefaultsOfTheSdkBase)
{
    Owned<LoggingProcessor> processor;
    processor->initialize(nullptr);
    EXPECT_EQ(processor->getLatencySamples(), 0u);
    EXPECT_EQ(processor->getTailSamples(), 0u);
    // kNotImplemented is the SDK base class's own answer for calls a plug-in does not override.
    EXPECT_EQ(processor->setProcessing(true), kNotImplemented);
    EXPECT_EQ(processor->setProcessing(false), kNotImplemented);
    EXPECT_EQ(processor->setIoMode(kAdvanced), kNotImplemented);
    RoutingInfo in{}, out{};
    EXPECT_EQ(processor->getRoutingInfo(in, out), kNotImplemented);
    EXPECT_EQ(processor->getProcessContextRequirements(), 0u);
    // No setupProcessing call has been made yet, so these four values are the ones the base class
    // starts with.
    EXPECT_EQ(processor->setup().processMode, kRealtime);
    EXPECT_EQ(processor->setup().symbolicSampleSize, kSample32);
    EXPECT_EQ(processor->setup().maxSamplesPerBlock, 1024);
    EXPECT_EQ(processor->setup().sampleRate, 44100.0);

    TUID cid;
    ASSERT_EQ(processor->getControllerClassId(cid), kResultTrue);
    // The host uses this ID to create the matching edit controller, so it must equal the
    // controller's own class ID.
    EXPECT_TRUE(FUID::fromTUID(cid) == kControllerUID);

    for (const FUID* iid :
         {&IAudioProcessor::iid, &IComponent::iid, &IProcessContextRequirements::iid,
          &IConnectionPoint::iid, &IPluginBase::iid})
    {
        // A successful queryInterface adds a reference. It is given back at once, otherwise the
        // release by Owned would not be the last one and the processor would leak.
        void* object = nullptr;
        ASSERT_EQ(processor->queryInterface(*iid, &object), kResultOk);
        static_cast<FUnknown*>(object)->release();
    }
    // Only output bus 0 exists on the audio side; output 1 and input 0 are out of range.
    EXPECT_EQ(processor->activateBus(kAudio, kOutput, 0, false), kResultTrue);
    EXPECT_EQ(processor->activateBus(kAudio, kOutput, 1, false), kInvalidArgument);
    EXPECT_EQ(processor->activateBus(kAudio, kInput, 0, true), kInvalidArgument);
}

TEST(Processor, CreatesItselfThroughTheFactoryFunction)
{
    // The new object comes with one reference, which belongs to the caller.
    FUnknown* created = Processor::createInstance(nullptr);
    ASSERT_NE(created, nullptr);
    IAudioProcessor* audio = nullptr;
    ASSERT_EQ(created->queryInterface(IAudioProcessor::iid, reinterpret_cast<void**>(&audio)),
              kResultOk);
    EXPECT_EQ(audio->canProcessSampleSize(kSample64), kResultTrue);
    audio->release();
    // After the queried interface is released only the creation reference is left, so this release
    // must return 0. A higher count would mean that something still holds the processor.
    EXPECT_EQ(created->release(), 0u);
}

TEST(Processor, ActivationBuildsTheEngineForTheStoredSetUp)
{
    struct Case
    {
        int32 size;
        double rate;
        tresult result;
        int created;
        unsigned engineRate;
    };
    // The engine takes a whole-number rate, cut off and not rounded: 22050.75 becomes 22050. A
    // rate of 0.5 would become 0 and is refused, as are negative, NaN and infinite rates.
    const Case cases[] = {
        {kSample32, 44100.0, kResultOk, 1, 44100},
        {kSample64, 48000.0, kResultOk, 1, 48000},
        {kSample32, 22050.75, kResultOk, 1, 22050},
        {kSample64, 1234.5678, kResultOk, 1, 1234},
        {kSample32, 1234567.8, kResultOk, 1, 1234567},
        {kSample32, 0.5, kInvalidArgument, 0, 0},
        {kSample32, -44100.0, kInvalidArgument, 0, 0},
        {kSample32, std::numeric_limits<double>::quiet_NaN(), kInvalidArgument, 0, 0},
        {kSample32, std::numeric_limits<double>::infinity(), kInvalidArgument, 0, 0},
        // Only a host that bypasses setupProcessing could get here.
        {7, 44100.0, kInvalidArgument, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.size << " at " << c.rate);
        Owned<LoggingProcessor> processor;
        // Written straight into the SDK record, because setupProcessing would refuse size 7 before
        // setActive could see it.
        processor->setup() = makeSetup(c.size, c.rate);
        EXPECT_EQ(processor->setActive(true), c.result);
        EXPECT_EQ(processor->log.created, c.created);
        // Without an engine the remaining log fields still hold their initial values, so there is
        // nothing to compare.
        if (c.created == 0)
            continue;
        EXPECT_EQ(processor->log.lastSampleSize, c.size);
        EXPECT_EQ(processor->log.lastSampleRate, c.engineRate);
        // The new engine starts from the record at once.
        EXPECT_EQ(processor->log.updates, 1);
        // No state was loaded, so the record handed over must be the default one bit for bit.
        EXPECT_TRUE(sameBits(processor->log.lastRecord, makeDefaultSynthParameters()));
    }
}

TEST(Processor, ActivationSequences)
{
    Owned<LoggingProcessor> processor;
    EngineLog& log = processor->log;
    EXPECT_EQ(processor->setActive(false), kResultOk); // inactive: nothing to do
    EXPECT_EQ(log.destroyed, 0);

    ProcessSetup setup = makeSetup(kSample64, 48000.0);
    processor->setupProcessing(setup);
    EXPECT_EQ(processor->setActive(true), kResultOk);
    // The second activation succeeds without building or updating anything, so both counts below
    // stay at 1.
    EXPECT_EQ(processor->setActive(true), kResultOk); // keeps the running engine
    EXPECT_EQ(log.created, 1);
    EXPECT_EQ(log.updates, 1);
    EXPECT_EQ(processor->setActive(false), kResultOk);
    EXPECT_EQ(log.destroyed, 1);

    // A new set-up counts from the next activation on.
    setup = makeSetup(kSample32, 96000.0);
    // Set while inactive; the old engine is already gone, and the next setActive(true) builds one
    // for 32-bit samples at 96000.
    processor->setupProcessing(setup);
    EXPECT_EQ(processor->setActive(true), kResultOk);
    EXPECT_EQ(log.created, 2);
    EXPECT_EQ(log.lastSampleSize, kSample32);
    EXPECT_EQ(log.lastSampleRate, 96000u);

    // terminate leaves the engine alone; the release at the end destroys it.
    EXPECT_EQ(processor->terminate(), kResultOk);
    // terminate removes the buses, yet destroyed stays at 1 against 2 created: the second engine
    // is still alive.
    EXPECT_EQ(processor->getBusCount(kAudio, kOutput), 0);
    EXPECT_EQ(log.destroyed, 1);
}

TEST(Processor, ReleasingAnActiveProcessorDestroysItsEngine)
{
    // Points into the processor itself, so it may be used only inside the inner scope. That is why
    // destroyed is not read after the release.
    EngineLog* log = nullptr;
    {
        Owned<LoggingProcessor> processor;
        processor->setActive(true);
        log = &processor->log;
        EXPECT_EQ(log->created, 1);
        EXPECT_EQ(log->destroyed, 0);
    }
    SUCCEED(); // the destructor ran; ASan reports a leaked engine otherwise
}

// Hosts and validators run the whole cycle many times, in both sample sizes, with the
// output bus switched off and on in between; the real engine is built every time.
TEST(Processor, RepeatedLifeCycles)
{
    // One object goes through all six cycles, so anything a terminate left behind would disturb
    // the next initialize.
    Owned<Processor> processor;
    for (int cycle = 0; cycle < 6; ++cycle)
    {
        SCOPED_TRACE(cycle);
        // Even cycles use 32-bit and odd ones 64-bit samples, while the rate climbs from 8000 to
        // 13000. The output bus is switched off in cycles 0 and 3, so each sample size meets that
        // case once.
        const int32 size = cycle % 2 == 0 ? kSample32 : kSample64;
        ASSERT_EQ(processor->initialize(nullptr), kResultOk);
        SpeakerArrangement stereo = SpeakerArr::kStereo;
        ASSERT_EQ(processor->setBusArrangements(nullptr, 0, &stereo, 1), kResultTrue);
        ProcessSetup setup = makeSetup(size, 8000.0 + 1000.0 * cycle, 512);
        ASSERT_EQ(processor->setupProcessing(setup), kResultOk);
        EXPECT_EQ(processor->activateBus(kAudio, kOutput, 0, cycle % 3 != 0), kResultTrue);
        EXPECT_EQ(processor->activateBus(kEvent, kInput, 0, true), kResultTrue);
        ASSERT_EQ(processor->setActive(true), kResultOk);

        TestBlock block(size, 512);
        // Starts at frame 0, so the note has the whole block of 512 frames to raise the level
        // checked below.
        block.note(true, 0, 60);
        ASSERT_EQ(processor->process(block.data), kResultOk);
        for (int32 frame = 0; frame < 512; ++frame)
            ASSERT_TRUE(std::isfinite(block.sample(0, frame)));
        // output() returns NaN when the processor sent no level, and NaN > 0 is false, so a
        // missing value fails here as well.
        EXPECT_GT(block.output(spiLeftLevel), 0.0);

        BusInfo info{};
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(processor->getBusInfo(kAudio, kOutput, 0, info), kResultTrue);
        // Deactivation has to come before terminate, which does not destroy the engine by itself.
        ASSERT_EQ(processor->setActive(false), kResultOk);
        ASSERT_EQ(processor->terminate(), kResultOk);
    }
}

} // namespace
} // namespace zt::test
