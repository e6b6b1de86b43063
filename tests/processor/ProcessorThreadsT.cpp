// setState / getState on one thread while another thread processes: built and run
// under ThreadSanitizer (label "tsan"), which reports any unordered access; the test
// itself checks that getState never returns a torn record and always the newest load.
#include "ProcessorTestSupport.h"

#include "vst3/componentstate.h"
#include "core/parameterids.h"
#include "core/parametervalues.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>

namespace zt::test {
namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;

// Loads tie master volume and every layer volume to one value; the audio thread only
// ever changes presence. A record mixing two loads shows as unequal volumes.
SynthParameters loadRecord(int i)
{
    SynthParameters r = makeDefaultSynthParameters();
    r.masterVolume = 0.25 + (i % 1000) / 2000.0;
    for (auto& layer : r.layers)
        layer.volume = r.masterVolume;
    r.presence = 0.9;
    r.layers[1].enabled = i % 2 == 0;
    return r;
}

constexpr double kProcessedPresence[] = {0.1, 0.2, 0.3, 0.4};

TEST(ProcessorThreads, StateCallsWhileAnotherThreadProcesses)
{
    Owned<Processor> processor;
    processor->initialize(nullptr);
    SpeakerArrangement stereo = SpeakerArr::kStereo;
    processor->setBusArrangements(nullptr, 0, &stereo, 1);
    ProcessSetup setup = makeSetup(kSample32, 22050.0, 256);
    processor->setupProcessing(setup);
    ASSERT_EQ(processor->setActive(true), kResultOk);

    std::atomic<bool> stop{false};
    std::atomic<int> processCalls{0};
    std::atomic<bool> processFailed{false};
    std::thread audio([&] {
        TestBlock block(kSample32, 64);
        for (int call = 0; !stop.load(std::memory_order_relaxed); ++call)
        {
            block.next(call % 7 == 0 ? 0 : 64);
            block.change(spiMasterPresence, 0, kProcessedPresence[call % 4]);
            if (call % 50 == 0)
                block.note(true, 0, static_cast<int16>(40 + call % 40));
            if (call % 50 == 25)
                block.note(false, 0, static_cast<int16>(40 + (call - 25) % 40));
            if (processor->process(block.data) != kResultOk)
                processFailed = true;
            processCalls.fetch_add(1, std::memory_order_relaxed);
        }
    });

    int torn = 0, stale = 0, unreadable = 0, lastLoad = 0;
    const std::set<double> presences = {0.9, 0.1, 0.2, 0.3, 0.4};
    for (int i = 0; i < 4000 || processCalls.load() < 5000; ++i)
    {
        const SynthParameters loaded = loadRecord(i);
        lastLoad = i;
        ByteStream in;
        writeComponentState(&in, loaded);
        in.cursor = 0;
        ASSERT_EQ(processor->setState(&in), kResultOk);

        ByteStream out;
        ASSERT_EQ(processor->getState(&out), kResultOk);
        out.cursor = 0;
        SynthParameters saved = makeDefaultSynthParameters();
        if (!readComponentState(&out, saved))
        {
            ++unreadable;
            continue;
        }
        for (const auto& layer : saved.layers)
            if (layer.volume != saved.masterVolume)
                ++torn;
        if (saved.masterVolume != loaded.masterVolume ||
            saved.layers[1].enabled != loaded.layers[1].enabled)
            ++stale;
        if (presences.count(saved.presence) == 0)
            ++torn;
    }
    stop = true;
    audio.join();

    EXPECT_FALSE(processFailed);
    EXPECT_EQ(torn, 0);
    EXPECT_EQ(stale, 0);
    EXPECT_EQ(unreadable, 0);
    EXPECT_GE(processCalls.load(), 5000);

    // Once the audio thread has caught up, getState shows what it made of the last load.
    TestBlock last(kSample32, 64);
    last.change(spiMasterPresence, 0, 0.3);
    ASSERT_EQ(processor->process(last.data), kResultOk);
    ByteStream out;
    processor->getState(&out);
    out.cursor = 0;
    SynthParameters saved = makeDefaultSynthParameters();
    ASSERT_TRUE(readComponentState(&out, saved));
    EXPECT_EQ(saved.presence, 0.3);
    EXPECT_EQ(saved.masterVolume, loadRecord(lastLoad).masterVolume);
    processor->setActive(false);
    processor->terminate();
}

} // namespace
} // namespace zt::test
