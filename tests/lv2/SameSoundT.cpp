// The LV2 plug-in and the VST 3 processor are two shells over one core: the same notes
// and settings give the same float samples, block for block.
#include "LilvTestHost.h"

#include "../processor/ProcessorTestSupport.h"
#include "vst3/processor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

namespace zt::lv2::test {
namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;

const PortDescriptor& portOf(const char* symbol)
{
    for (const PortDescriptor& p : portTable())
        if (std::strcmp(p.symbol, symbol) == 0)
            return p;
    ADD_FAILURE() << "no port " << symbol;
    return portTable()[0];
}

// The VST 3 processor on the engine, 32-bit, as a host drives it.
class VstInstrument
{
public:
    explicit VstInstrument(double rate)
    {
        processor->initialize(nullptr);
        SpeakerArrangement stereo = SpeakerArr::kStereo;
        processor->setBusArrangements(nullptr, 0, &stereo, 1);
        ProcessSetup setup = zt::test::makeSetup(kSample32, rate);
        processor->setupProcessing(setup);
        EXPECT_EQ(processor->setActive(true), kResultOk);
    }
    ~VstInstrument()
    {
        processor->setActive(false);
        processor->terminate();
    }

    zt::test::Owned<Processor> processor;
    zt::test::TestBlock block{kSample32, 8192};
};

struct Block
{
    std::vector<std::pair<const char*, float>> settings; // plain port values
    std::vector<TimedEvent> notes;                       // note-ons and note-offs
};

TEST(Lv2SameSound, AsTheVst3ProcessorBlockForBlock)
{
    constexpr double kRate = 48000.0;
    constexpr std::uint32_t kFrames = 256;
    // One note at a time, so that the two instances' measured voice limits never matter.
    const std::vector<Block> blocks = {
        {{}, {noteOn(10, 45, 100)}},
        {{{"a_pan", -30.0f}, {"a_subosc_1_vol", 40.0f}, {"a_subosc_1_pitch", 7.2f}}, {}},
        {{{"a_am_lfo_type", 3.0f}, {"a_am_frequency", 6.5f}, {"a_am_range", 50.0f}}, {}},
        {{}, {noteOff(30, 45), noteOn(31, 57, 64)}},
        {{{"synth_b", 1.0f}, {"b_pitch", 12.0f}, {"a_envelope", 1.0f}, {"a_release", 120.0f}}, {}},
        {{{"master_volume", 70.0f}, {"presence", 1.0f}}, {noteOff(200, 57)}},
        {{}, {noteOn(0, 69, 127)}},
        {{{"a_fm_frequency", 3.0f}, {"a_fm_range", 2.0f}}, {}},
        {{}, {}},
        {{}, {noteOff(5, 69)}},
        {{}, {}},
    };

    BundleWorld bundle;
    Synth lv2(bundle, kRate);
    ASSERT_NE(lv2.instance, nullptr);
    VstInstrument vst(kRate);
    float loudest = 0.0f;
    for (std::size_t b = 0; b < blocks.size(); ++b)
    {
        SCOPED_TRACE(b);
        auto& block = vst.block;
        block.next(kFrames);
        for (const auto& [symbol, plain] : blocks[b].settings)
        {
            const PortDescriptor& port = portOf(symbol);
            lv2.controls[port.index] = plain;
            double normalized = 0.0;
            ASSERT_TRUE(normalizedFromPlain(port, plain, normalized));
            block.change(port.parameter->id, 0, normalized);
        }
        for (const TimedEvent& e : blocks[b].notes)
        {
            const bool on = (e.bytes[0] & 0xF0) == 0x90;
            block.note(on, int32(e.frame), int16(e.bytes[1]), e.bytes[2] / 127.0f);
        }
        ASSERT_EQ(vst.processor->process(block.data), kResultOk);
        const std::vector<float> left = lv2.run(kFrames, blocks[b].notes);
        for (std::uint32_t j = 0; j < kFrames; ++j)
        {
            ASSERT_EQ(left[j], block.channels32[0][j]) << j;
            ASSERT_EQ(lv2.right[j], block.channels32[1][j]) << j;
            loudest = std::max(loudest, std::fabs(left[j]));
        }
    }
    EXPECT_GT(loudest, 0.3f); // the two were compared playing, not silent
}

} // namespace
} // namespace zt::lv2::test
