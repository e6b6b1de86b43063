// The real-time rule checked on the thread that runs process: no allocation, no free
// and no mutex lock inside a process call, over note bursts, automation of every
// parameter and state loads from another thread. The C library's allocator and the
// mutex lock are interposed in this executable and counted while a process call runs
// on the watching thread.
#include "ProcessorTestSupport.h"
#include "RealtimeWatch.h"

#include "vst3/componentstate.h"
#include "core/parametertable.h"
#include "core/parametervalues.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>

namespace zt::test {
namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;

TEST(Realtime, TheCountersSeeWhatTheyWatch)
{
    ASSERT_TRUE(mutexLockResolved());
    std::mutex m;
    const Counts seen = watched([&m] {
        int* volatile p = new int(1); // volatile: the pair may not be optimized away
        delete p;
        std::lock_guard<std::mutex> lock(m);
    });
    EXPECT_EQ(seen.allocations, 1);
    EXPECT_EQ(seen.frees, 1);
    EXPECT_EQ(seen.locks, 1);
}

// Two records far apart, so that every state load changes every part of the engine.
std::vector<std::uint8_t> stateWithAllValuesAt(double normalized)
{
    SynthParameters record = makeDefaultSynthParameters();
    for (const ParameterDescriptor& p : parameterTable())
        applyParameterValue(record, p.id, normalized);
    ByteStream stream;
    writeComponentState(&stream, record);
    return stream.bytes;
}

TEST(Realtime, ProcessNeverAllocatesFreesOrLocks)
{
    for (const int32 size : {kSample32, kSample64})
    {
        SCOPED_TRACE(size);
        Owned<Processor> processor;
        processor->initialize(nullptr);
        ProcessSetup setup = makeSetup(size, 48000.0, 512);
        setup.processMode = kOffline; // every voice in use
        ASSERT_EQ(processor->setupProcessing(setup), kResultOk);
        ASSERT_EQ(processor->setActive(true), kResultOk);

        const std::vector<std::uint8_t> states[2] = {stateWithAllValuesAt(0.3),
                                                     stateWithAllValuesAt(0.8)};
        std::atomic<bool> playing{true};
        std::thread loader([&] {
            for (int i = 0; playing; ++i)
            {
                ByteStream in(states[i % 2]);
                processor->setState(&in);
                ByteStream out;
                processor->getState(&out);
            }
        });

        TestBlock block(size, 256);
        Counts total{0, 0, 0};
        for (int b = 0; b < 200; ++b)
        {
            block.next(b % 7 == 0 ? 0 : 256); // now and then a parameter flush
            for (int n = 0; n < 32; ++n)
                block.note(b % 2 == 0, n * 8, static_cast<int16>((b * 5 + n * 3) % 128),
                           0.2f + 0.025f * float(n));
            for (const ParameterDescriptor& p : parameterTable())
                if ((p.flags & kFlagReadOnly) == 0)
                    block.change(p.id, b % 256, double((b + p.id) % 11) / 10.0);
            const Counts seen = watched([&] { processor->process(block.data); });
            total.allocations += seen.allocations;
            total.frees += seen.frees;
            total.locks += seen.locks;
        }
        playing = false;
        loader.join();
        EXPECT_EQ(total.allocations, 0);
        EXPECT_EQ(total.frees, 0);
        EXPECT_EQ(total.locks, 0);
    }
}

} // namespace
} // namespace zt::test
