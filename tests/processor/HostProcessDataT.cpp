// The host's process data: buses and buffers sized from the component's bus layout.
#include "ProcessorTestSupport.h"

#include "public.sdk/source/vst/hosting/processdata.h"

#include <gtest/gtest.h>

namespace zt::test {
namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;

TEST(HostProcessData, PreparesTheComponentsBusesInEitherSampleSize)
{
    Owned<LoggingProcessor> processor;
    processor->initialize(nullptr);
    for (int32 size : {kSample32, kSample64})
    {
        SCOPED_TRACE(size);
        HostProcessData data;
        ASSERT_TRUE(data.prepare(*processor, 512, size));
        EXPECT_EQ(data.symbolicSampleSize, size);
        EXPECT_EQ(data.numInputs, 0);
        ASSERT_EQ(data.numOutputs, 1);
        ASSERT_EQ(data.outputs[0].numChannels, 2);
        EXPECT_EQ(data.getBufferSamples(), 512);
        if (size == kSample32)
        {
            float* left = data.outputChannel32(0, 0);
            float* right = data.outputChannel32(0, 1);
            ASSERT_NE(left, nullptr);
            ASSERT_NE(right, nullptr);
            EXPECT_EQ(data.outputs[0].channelBuffers32[1], right);
            EXPECT_GE(right - left, 512); // no overlap
            left[511] = 1.0f;
            EXPECT_EQ(data.outputChannel64(0, 0), nullptr);
        }
        else
        {
            double* left = data.outputChannel64(0, 0);
            ASSERT_NE(left, nullptr);
            EXPECT_EQ(data.outputs[0].channelBuffers64[0], left);
            left[511] = 1.0;
            EXPECT_EQ(data.outputChannel32(0, 0), nullptr);
        }
        EXPECT_EQ(data.outputChannel32(0, 2), nullptr);
        EXPECT_EQ(data.outputChannel32(1, 0), nullptr);
        data.numSamples = 512;
        data.clearOutputs();
        EXPECT_EQ(size == kSample32 ? double(data.outputChannel32(0, 0)[511])
                                    : data.outputChannel64(0, 0)[511],
                  0.0);

        data.unprepare();
        EXPECT_EQ(data.numOutputs, 0);
        EXPECT_EQ(data.outputs, nullptr);
    }
    HostProcessData refused;
    EXPECT_FALSE(refused.prepare(*processor, 64, 2));

    // Without sample storage the channel pointers are the caller's to set.
    HostProcessData bare;
    ASSERT_TRUE(bare.prepare(*processor, 0, kSample32));
    ASSERT_EQ(bare.numOutputs, 1);
    EXPECT_EQ(bare.outputs[0].channelBuffers32[0], nullptr);
    processor->terminate();
}

} // namespace
} // namespace zt::test
