// The 572-byte component state: its bytes, the reader's tolerance and refusals, and
// the processor's getState / setState around it.
#include "ProcessorTestSupport.h"
#include "StateImage.h"

#include "vst3/componentstate.h"
#include "core/parametervalues.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace zt::test {
namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;

// Checks the layout twice: against an image put together from the named offsets, then against
// bytes written out by hand, which do not depend on those offsets.
TEST(ComponentState, FreshProcessorWritesTheDefaultRecordByteForByte)
{
    Owned<LoggingProcessor> processor;
    const std::vector<std::uint8_t> bytes = stateOf(*processor);

    // Sets just the fields whose default is not zero; the rest of the state has to be zero bytes.
    StateImage expected;
    expected.f64(8, 1.0);
    expected.f64(16, 0.5);
    for (int l = 0; l < 4; ++l)
    {
        expected.u8(layerAt(l, kOnAt), l == 0 ? 1 : 0);
        expected.f64(layerAt(l, kVolumeAt), 1.0);
        expected.f64(layerAt(l, kPanAt), 0.5);
        expected.f64(layerAt(l, kAmLowerAt), 1.0);
        expected.f64(layerAt(l, kDecayVolumeAt), 1.0);
        expected.u16(layerAt(l, kSustainAt), 10000);
    }
    EXPECT_EQ(bytes, expected.bytes);

    // Doubles are stored low byte first: 1.0 is 0x3FF0000000000000, so it ends in F0 3F, and 0.5
    // ends in E0 3F. The on byte of layer A is at 24 and its volume follows at 25, so the fields
    // are packed without padding.
    const std::vector<std::uint8_t> head = {0,    0,    0, 0,    0,    0, 0, 0, 0, 0,    0,
                                            0,    0,    0, 0xF0, 0x3F, 0, 0, 0, 0, 0,    0,
                                            0xE0, 0x3F, 1, 0,    0,    0, 0, 0, 0, 0xF0, 0x3F};
    ASSERT_EQ(bytes.size(), 572u);
    EXPECT_TRUE(std::equal(head.begin(), head.end(), bytes.begin()));
    // 10000 is 0x2710, stored low byte first as 10 27.
    EXPECT_EQ(bytes[layerAt(0, kSustainAt)], 0x10);
    EXPECT_EQ(bytes[layerAt(0, kSustainAt) + 1], 0x27);
}

// Compares the complete output with an image built separately from the same record, so two swapped
// fields fail just as a wrong offset does.
TEST(ComponentState, WriterPutsEveryFieldAtItsOffset)
{
    const SynthParameters record = distinctRecord();
    ByteStream stream;
    ASSERT_TRUE(writeComponentState(&stream, record));
    EXPECT_EQ(stream.bytes, imageOf(record).bytes);
}

TEST(ComponentState, ReaderTakesEveryFieldFromItsOffsetAndKeepsTheUpperBound)
{
    const SynthParameters stored = distinctRecord(3);
    ByteStream stream(imageOf(stored).bytes);
    SynthParameters read = makeDefaultSynthParameters();
    // Differs from the default of 1.0, so a reader that resets the field instead of leaving it
    // alone is noticed.
    for (auto& layer : read.layers)
        layer.am.upperBound = 0.75; // the reader's own value, not in the stream
    ASSERT_TRUE(readComponentState(&stream, read));

    SynthParameters expected = stored;
    for (auto& layer : expected.layers)
        layer.am.upperBound = 0.75;
    EXPECT_TRUE(sameBits(read, expected));
}

// Unusual values that must load without a refusal. Each case lays a few bytes over the image of
// the default record.
TEST(ComponentState, OddButReadableStreams)
{
    struct Case
    {
        const char* what;
        std::size_t at;
        std::vector<std::uint8_t> bytes;
        // Checks on the record read.
        void (*check)(const SynthParameters&);
    };
    // Pitch is a signed 16-bit number, so -5 is 0x10000 - 5 = 0xFFFB, stored as FB FF. The two
    // switches accept any byte but zero as on, and a different version number does not change how
    // the fields after it are read.
    const Case cases[] = {
        {"pitch -5 is FB FF",
         layerAt(1, kPitchAt),
         {0xFB, 0xFF},
         [](const SynthParameters& r) { EXPECT_EQ(r.layers[1].pitch, -5); }},
        {"version 7 reads as any other",
         0,
         {7},
         [](const SynthParameters& r) { EXPECT_DOUBLE_EQ(r.masterVolume, 1.0); }},
        {"any non-zero on byte is on",
         layerAt(1, kOnAt),
         {0x80},
         [](const SynthParameters& r) { EXPECT_TRUE(r.layers[1].enabled); }},
        {"relative byte 2 is on",
         layerAt(0, kFmRelativeAt),
         {2},
         [](const SynthParameters& r) { EXPECT_TRUE(r.layers[0].fm.relative); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::vector<std::uint8_t> bytes = imageOf(makeDefaultSynthParameters()).bytes;
        std::copy(c.bytes.begin(), c.bytes.end(), bytes.begin() + static_cast<long>(c.at));
        ByteStream stream(bytes);
        SynthParameters r = makeDefaultSynthParameters();
        ASSERT_TRUE(readComponentState(&stream, r));
        c.check(r);
    }
}

// Damaged or foreign files must not drive the engine beyond full scale: values outside
// a parameter's range load as the nearest end of it, and everything else keeps its bits.
TEST(ComponentState, OutOfRangeValuesLoadClampedIntoTheirRanges)
{
    // Being constexpr, both constants can be used in the lambdas below without a capture, which
    // the plain function pointers of Case would not allow.
    constexpr double kMax = std::numeric_limits<double>::max();
    // The smallest positive double. It lies between 0 and 1, so it must come back with its bits
    // unchanged and not be flushed to zero.
    constexpr double kSubnormal = std::numeric_limits<double>::denorm_min();
    struct Case
    {
        const char* what;
        void (*store)(StateImage&);
        void (*expect)(SynthParameters&);
    };
    // The integer cases also fix the signs. A type byte is signed: 0xFF is -1 and 0x80 is -128, so
    // both load as 0, while 9 loads as 4. Times are unsigned: 60000 loads as 10000, whereas read
    // as a signed number it would be -5536 and end at 0.
    const Case cases[] = {
        {"master volume DBL_MAX", [](StateImage& i) { i.f64(8, kMax); },
         [](SynthParameters& r) { r.masterVolume = 1.0; }},
        {"presence -3", [](StateImage& i) { i.f64(16, -3.0); },
         [](SynthParameters& r) { r.presence = 0.0; }},
        {"layer volume -1", [](StateImage& i) { i.f64(layerAt(1, kVolumeAt), -1.0); },
         [](SynthParameters& r) { r.layers[1].volume = 0.0; }},
        {"pitch +100", [](StateImage& i) { i.i16(layerAt(2, kPitchAt), 100); },
         [](SynthParameters& r) { r.layers[2].pitch = 36; }},
        {"sub-oscillator pitch -1000", [](StateImage& i) { i.f64(layerAt(0, kSub2PitchAt), -1e3); },
         [](SynthParameters& r) { r.layers[0].subOscillators[1].pitch = -36.0; }},
        {"sub-oscillator phase 100 rad",
         [](StateImage& i) { i.f64(layerAt(3, kSub1PhaseAt), 100); },
         [](SynthParameters& r) { r.layers[3].subOscillators[0].phase = 2.0 * 3.141592653589793; }},
        {"AM type byte 0xFF", [](StateImage& i) { i.u8(layerAt(2, kAmTypeAt), 0xFF); },
         [](SynthParameters& r) { r.layers[2].am.type = 0; }},
        {"AM type 9", [](StateImage& i) { i.u8(layerAt(0, kAmTypeAt), 9); },
         [](SynthParameters& r) { r.layers[0].am.type = 4; }},
        {"FM type byte 0x80", [](StateImage& i) { i.u8(layerAt(3, kFmTypeAt), 0x80); },
         [](SynthParameters& r) { r.layers[3].fm.type = 0; }},
        {"AM lower bound 5", [](StateImage& i) { i.f64(layerAt(0, kAmLowerAt), 5.0); },
         [](SynthParameters& r) { r.layers[0].am.lowerBound = 1.0; }},
        {"AM lower bound -5", [](StateImage& i) { i.f64(layerAt(0, kAmLowerAt), -5.0); },
         [](SynthParameters& r) { r.layers[0].am.lowerBound = 0.0; }},
        {"FM frequency 1e300 Hz", [](StateImage& i) { i.f64(layerAt(1, kFmFrequencyAt), 1e300); },
         [](SynthParameters& r) { r.layers[1].fm.frequency = 800.0; }},
        {"FM range 37", [](StateImage& i) { i.f64(layerAt(1, kFmRangeAt), 37.0); },
         [](SynthParameters& r) { r.layers[1].fm.range = 36.0; }},
        {"release 60000 ms", [](StateImage& i) { i.u16(layerAt(0, kReleaseAt), 60000); },
         [](SynthParameters& r) { r.layers[0].envelope.release = 10000; }},
        {"decay volume 2", [](StateImage& i) { i.f64(layerAt(2, kDecayVolumeAt), 2.0); },
         [](SynthParameters& r) { r.layers[2].envelope.decayVolume = 1.0; }},
        {"a subnormal volume is in range",
         [](StateImage& i) { i.f64(layerAt(0, kVolumeAt), kSubnormal); },
         [](SynthParameters& r) { r.layers[0].volume = kSubnormal; }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Starts from a record other than the default, so a field that falls back to its default
        // during clamping is noticed too.
        const SynthParameters stored = distinctRecord(2);
        StateImage image = imageOf(stored);
        c.store(image);
        ByteStream stream(image.bytes);
        SynthParameters read = makeDefaultSynthParameters();
        ASSERT_TRUE(readComponentState(&stream, read));
        SynthParameters expected = stored;
        // The upper bound is not part of the stream, so the expectation takes over whatever the
        // reader left there; the other fields stay under test.
        for (int l = 0; l < kLayerCount; ++l)
            expected.layers[l].am.upperBound = read.layers[l].am.upperBound;
        c.expect(expected);
        EXPECT_TRUE(sameBits(read, expected));
    }
}

// The reader must stop right behind its own 572 bytes and leave whatever follows unread. The final
// comparison includes the AM upper bound, so it relies on distinctRecord() holding the default
// there.
TEST(ComponentState, ReadsOnly572BytesOfALongerStream)
{
    std::vector<std::uint8_t> bytes = imageOf(distinctRecord()).bytes;
    bytes.resize(700, 0xAA);
    ByteStream stream(bytes);
    SynthParameters r = makeDefaultSynthParameters();
    ASSERT_TRUE(readComponentState(&stream, r));
    EXPECT_EQ(stream.cursor, 572u);
    EXPECT_TRUE(sameBits(r, distinctRecord()));
}

// Reading is all or nothing: a refused stream must not leave a half-loaded record, even when it
// fails at the last byte. The new values may reach the caller's record only after the whole stream
// has been read and checked.
TEST(ComponentState, RefusedStreamsChangeNothing)
{
    const SynthParameters before = distinctRecord(1);
    std::vector<std::vector<std::uint8_t>> refused;
    // The cuts fall before the first byte, inside and right behind the version, just before the
    // first layer, within the layers, and one byte short of the full 572.
    for (std::size_t size : {0, 1, 8, 24, 100, 571})
    {
        std::vector<std::uint8_t> bytes = imageOf(distinctRecord(2)).bytes;
        bytes.resize(size);
        refused.push_back(bytes);
    }
    // NaN and the infinities are refused at each offset that holds a double. This differs from
    // finite values out of range, which load clamped.
    for (std::size_t at : doubleOffsets())
        for (double bad :
             {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
              -std::numeric_limits<double>::infinity()})
        {
            // Made with another argument than the record held before, so that values taken over
            // from the stream would show in the comparison.
            StateImage image = imageOf(distinctRecord(2));
            image.f64(at, bad);
            refused.push_back(image.bytes);
        }
    for (const auto& bytes : refused)
    {
        ByteStream stream(bytes);
        SynthParameters r = before;
        EXPECT_FALSE(readComponentState(&stream, r)) << bytes.size() << " bytes";
        EXPECT_TRUE(sameBits(r, before)) << bytes.size() << " bytes";
    }
    SynthParameters r = before;
    EXPECT_FALSE(readComponentState(nullptr, r));
}

// A stream that stops accepting bytes must make the writer report failure, wherever in the state
// that happens.
TEST(ComponentState, WriterStopsAtTheFirstRefusedValue)
{
    // Covers a stream that takes nothing, one that ends inside the first eight bytes, one that
    // ends exactly behind them, and one that lacks just the last byte.
    for (std::size_t limit : {0, 7, 8, 571})
    {
        ByteStream stream;
        stream.writeLimit = limit;
        EXPECT_FALSE(writeComponentState(&stream, distinctRecord())) << limit;
        EXPECT_LE(stream.bytes.size(), limit);
    }
    // The processor has to pass the writer's failure on to the host as kResultFalse, and it
    // answers a null stream the same way.
    Owned<LoggingProcessor> processor;
    ByteStream full;
    full.writeLimit = 300;
    EXPECT_EQ(processor->getState(&full), kResultFalse);
    EXPECT_EQ(processor->getState(nullptr), kResultFalse);
}

} // namespace
} // namespace zt::test
