// Process calls as a careless or hostile host makes them: any block size, parameter
// points with any value (subnormal, huge, NaN, outside [0, 1]) for any ID, odd events,
// missing or odd buffers, the other sample size, state loads and set-up calls between
// blocks. Every call gives a clear result, never writes past the host's buffers (the
// buffers are exactly as long as declared), and every sample written is clean.
#include "FuzzHost.h"
#include "FuzzInput.h"
#include "FuzzTarget.h"

#include "core/parametertable.h"

#include "public.sdk/source/vst/hosting/eventlist.h"
#include "public.sdk/source/vst/hosting/parameterchanges.h"

#include <cstring>

namespace zt::fuzz {
namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;

constexpr double kRates[] = {8000.0, 22050.75, 44100.0, 48000.0, 96000.0, 192000.0};
constexpr int32 kMaxFrames = 1024;
constexpr float kCanary32 = 7.0f;
constexpr double kCanary64 = 7.0;

enum Op : unsigned
{
    kBlock,
    kRandomState,
    kPatchedState,
    kSetupWhileActive,
    kOpCount
};

ParamID pickId(FuzzInput& in)
{
    const unsigned choice = in.u8();
    if (choice < 220)
        return parameterTable()[choice % kParameterCount].id;
    return in.u32();
}

// A host's buffers for one bus: channelCount channels of frames samples of one size,
// filled with a canary so that untouched buffers can be told apart.
struct Buffers
{
    std::vector<std::vector<float>> f;
    std::vector<std::vector<double>> d;
    std::vector<float*> f32;
    std::vector<double*> d64;

    Buffers(int32 channelCount, int32 frames)
    {
        for (int32 c = 0; c < channelCount; ++c)
        {
            f.emplace_back(size_t(frames), kCanary32);
            d.emplace_back(size_t(frames), kCanary64);
        }
        for (auto& channel : f)
            f32.push_back(channel.data());
        for (auto& channel : d)
            d64.push_back(channel.data());
    }
    bool untouched() const
    {
        for (const auto& channel : f)
            for (float x : channel)
                if (x != kCanary32)
                    return false;
        for (const auto& channel : d)
            for (double x : channel)
                if (x != kCanary64)
                    return false;
        return true;
    }
};

void runBlock(Processor& processor, int32 engineSize, FuzzInput& in)
{
    const bool negative = in.u8() == 0xFF;
    const int32 frames = negative ? -1 - int32(in.u8()) : int32(in.below(kMaxFrames + 1));
    // Most blocks are laid out as a host should; one in four is odd in some way.
    const std::uint8_t shape = in.u8();
    const std::uint8_t layout = shape < 64 ? in.u8() : 0;
    static const int32 kOutputCounts[] = {1, 0, 2, 1};
    static const int32 kChannelCounts[] = {2, 1, 0, 3};
    const int32 outputCount = kOutputCounts[layout & 3];
    const int32 channelCount = kChannelCounts[(layout >> 2) & 3];
    const bool nullChannelArray = (layout & 0x10) != 0;
    const bool nullOneChannel = (layout & 0x20) != 0;
    const bool otherSize = (layout & 0x40) != 0;
    const bool nullOutputs = (layout & 0x80) != 0 && outputCount > 0;
    const int32 declaredSize =
        otherSize ? (engineSize == kSample32 ? kSample64 : kSample32) : engineSize;

    const std::uint8_t lists = shape < 64 ? in.u8() : 7;
    ParameterChanges inputChanges(32);
    ParameterChanges outputChanges(8);
    EventList events(64);

    const unsigned changeCount = in.below(24);
    for (unsigned i = 0; i < changeCount; ++i)
    {
        int32 index = 0;
        IParamValueQueue* queue = inputChanges.addParameterData(pickId(in), index);
        const unsigned points = 1 + in.below(3);
        for (unsigned p = 0; queue && p < points; ++p)
        {
            // Read in sequence: argument order is the compiler's choice.
            const int32 offset = int32(in.u16()) - 8;
            const double value = in.interestingDouble();
            queue->addPoint(offset, value, index);
        }
    }
    const unsigned eventCount = in.below(40);
    for (unsigned i = 0; i < eventCount; ++i)
    {
        Event e{};
        const unsigned kind = in.below(3);
        // Mostly inside the block, some before it and some beyond it.
        e.sampleOffset = int32(in.below(kMaxFrames + 64)) - 32;
        e.type = kind == 0   ? Event::kNoteOnEvent
                 : kind == 1 ? Event::kNoteOffEvent
                             : Event::kDataEvent;
        const auto pitch = static_cast<int16>(in.flag() ? in.u16() : in.u8() % 128);
        if (kind == 0)
        {
            e.noteOn.pitch = pitch;
            e.noteOn.velocity = in.flag() ? in.interestingFloat() : in.u8() / 127.0f;
            e.noteOn.noteId = -1;
        }
        else if (kind == 1)
        {
            e.noteOff.pitch = pitch;
            e.noteOff.noteId = -1;
        }
        events.addEvent(e);
    }

    const int32 bufferFrames = frames > 0 ? frames : 0;
    std::vector<Buffers> buses;
    std::vector<AudioBusBuffers> busBuffers(size_t(outputCount > 0 ? outputCount : 1));
    for (int32 b = 0; b < outputCount; ++b)
    {
        buses.emplace_back(channelCount, bufferFrames);
        AudioBusBuffers& bus = busBuffers[size_t(b)];
        bus.numChannels = channelCount;
        if (!nullChannelArray && channelCount > 0)
        {
            Buffers& buffers = buses.back();
            if (nullOneChannel)
                buffers.f32[0] = nullptr, buffers.d64[0] = nullptr;
            if (declaredSize == kSample64)
                bus.channelBuffers64 = buffers.d64.data();
            else
                bus.channelBuffers32 = buffers.f32.data();
        }
    }

    ProcessData data{};
    data.processMode = kRealtime;
    data.symbolicSampleSize = declaredSize;
    data.numSamples = frames;
    data.numOutputs = outputCount;
    data.outputs = nullOutputs || outputCount == 0 ? nullptr : busBuffers.data();
    data.inputParameterChanges = (lists & 1) ? &inputChanges : nullptr;
    data.outputParameterChanges = (lists & 2) ? &outputChanges : nullptr;
    data.inputEvents = (lists & 4) ? &events : nullptr;

    const tresult result = processor.process(data);
    check(result == kResultOk || result == kInvalidArgument, "process gave an odd result", result);
    if (otherSize || frames < 0)
    {
        check(result == kInvalidArgument, "a refusable call was accepted", frames);
        for (const Buffers& b : buses)
            check(b.untouched(), "a refused call wrote samples");
        return;
    }
    check(result == kResultOk, "a sound call was refused");
    for (Buffers& b : buses)
        for (size_t c = 0; c < b.f.size(); ++c)
            for (size_t j = 0; j < size_t(bufferFrames); ++j)
            {
                if (engineSize == kSample64 && b.d[c][j] != kCanary64)
                    checkSample(b.d[c][j]);
                if (engineSize == kSample32 && b.f[c][j] != kCanary32)
                    checkSample(b.f[c][j]);
            }
    for (int32 i = 0; i < outputChanges.getParameterCount(); ++i)
    {
        IParamValueQueue* queue = outputChanges.getParameterData(i);
        int32 offset = 0;
        ParamValue value = 0.0;
        if (queue && queue->getPoint(0, offset, value) == kResultTrue)
            check(std::isfinite(value) && value >= 0.0 && value <= 1.0, "odd output value", value);
    }
}

void loadState(Processor& processor, const Bytes& bytes)
{
    const Bytes before = stateOf(processor);
    const tresult result = processor.setState(streamOf(bytes));
    check(result == kResultOk || result == kResultFalse, "setState gave an odd result", result);
    if (result != kResultOk)
        check(stateOf(processor) == before, "a refused state changed the processor");
}

void patchedState(Processor& processor, FuzzInput& in)
{
    Bytes bytes = defaultState();
    const unsigned patches = 1 + in.below(4);
    for (unsigned i = 0; i < patches; ++i)
    {
        const size_t at = in.below(unsigned(bytes.size() - 7));
        const double v = in.interestingDouble();
        std::memcpy(bytes.data() + at, &v, sizeof v);
    }
    loadState(processor, bytes);
}

void setupWhileActive(Processor& processor, FuzzInput& in)
{
    const Bytes before = stateOf(processor);
    ProcessSetup setup{in.flag() ? kOffline : kRealtime, in.flag() ? kSample64 : kSample32,
                       int32(in.u16()), kRates[in.below(std::size(kRates))]};
    check(processor.setupProcessing(setup) == kResultFalse, "set-up accepted while active");
    check(stateOf(processor) == before, "a refused set-up changed the state");
}

// Writes programs in the format the target reads, for the built-in seeds.
class Program
{
public:
    Bytes bytes;

    explicit Program(int32 sampleSize, unsigned rateIndex, bool offline = false)
    {
        u8(std::uint8_t((sampleSize == kSample64 ? 1 : 0) | (rateIndex << 1) |
                        (offline ? 0x10 : 0)));
    }
    // A well-formed block with every list present.
    Program& block(unsigned frames)
    {
        u8(kBlock);
        u8(0);
        u16(std::uint16_t(frames));
        u8(0x80);
        return *this;
    }
    // A block with an odd layout (see runBlock) or a negative sample count.
    Program& oddBlock(int frames, std::uint8_t layout, std::uint8_t lists = 7)
    {
        u8(kBlock);
        if (frames < 0)
            u8(0xFF), u8(std::uint8_t(-frames - 1));
        else
            u8(0), u16(std::uint16_t(frames));
        u8(0);
        u8(layout);
        u8(lists);
        return *this;
    }
    Program& changes(std::initializer_list<std::pair<unsigned, double>> points)
    {
        u16(std::uint16_t(points.size()));
        for (const auto& [tableIndex, value] : points)
        {
            u8(std::uint8_t(tableIndex));
            u16(0); // one point
            u16(8); // at offset 0
            exactDouble(value);
        }
        return *this;
    }
    Program& notes(std::initializer_list<int> pitches)
    {
        u16(std::uint16_t(pitches.size()));
        for (int pitch : pitches)
        {
            u16(0);  // note-on
            u16(32); // at offset 0
            u8(0);   // a pitch in 0..127
            u8(std::uint8_t(pitch));
            u8(0); // a plain velocity
            u8(127);
        }
        return *this;
    }
    Program& patchedState(std::size_t at, double value)
    {
        u8(kPatchedState);
        u16(0); // one patch
        u16(std::uint16_t(at));
        exactDouble(value);
        return *this;
    }
    Program& setupWhileActive()
    {
        u8(kSetupWhileActive);
        u8(0), u8(1), u16(512), u16(2);
        return *this;
    }

private:
    void u8(std::uint8_t v) { bytes.push_back(v); }
    void u16(std::uint16_t v) { u8(std::uint8_t(v)), u8(std::uint8_t(v >> 8)); }
    void exactDouble(double v)
    {
        std::uint64_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        u8(64); // a raw bit pattern follows
        for (int i = 0; i < 8; ++i)
            u8(std::uint8_t(bits >> (8 * i)));
    }
};

} // namespace

std::vector<Bytes> builtInSeeds()
{
    auto indexOf = [](ParamID id) {
        const auto& table = parameterTable();
        for (unsigned i = 0; i < table.size(); ++i)
            if (table[i].id == id)
                return i;
        return 0u;
    };
    const unsigned layerAVolume = indexOf(layerParamId(0, kVolume));
    return {
        // A note, then a subnormal layer A volume arriving with another note: every
        // sample was once NaN.
        Program(kSample32, 2)
            .block(256)
            .changes({})
            .notes({60})
            .block(256)
            .changes({{layerAVolume, 4.9e-324}})
            .notes({64})
            .bytes,
        // Master volume DBL_MAX as a normalized point, in both sample sizes.
        Program(kSample64, 3)
            .block(512)
            .changes({{indexOf(spiMasterVolume), 1.7976931348623157e308}})
            .notes({45, 57})
            .bytes,
        Program(kSample32, 3)
            .block(512)
            .changes({{indexOf(spiMasterVolume), 1.7976931348623157e308}})
            .notes({45, 57})
            .bytes,
        // Master volume 2^-128: subnormal 32-bit samples.
        Program(kSample32, 2)
            .block(512)
            .changes({{indexOf(spiMasterVolume), 0x1p-128}})
            .notes({45})
            .bytes,
        // A 64-bit engine handed 32-bit buffers, then a set-up call while active.
        Program(kSample64, 2)
            .oddBlock(512, 0x40)
            .setupWhileActive()
            .block(64)
            .changes({})
            .notes({45})
            .bytes,
        // Master volume DBL_MAX through a state, then notes.
        Program(kSample32, 2)
            .patchedState(8, 1.7976931348623157e308)
            .block(256)
            .changes({})
            .notes({45})
            .bytes,
        // Negative sample count, missing buffers, one channel, no outputs.
        Program(kSample32, 1)
            .oddBlock(-5, 0)
            .oddBlock(128, 0x10)
            .oddBlock(128, 0x04)
            .oddBlock(128, 0x01)
            .bytes,
        // Offline at 192 kHz: a burst of notes on every voice.
        Program(kSample64, 5, true)
            .block(1024)
            .changes({})
            .notes({0, 12, 24, 36, 45, 48, 52, 55, 60, 64, 67, 72, 76, 79, 84, 96, 127})
            .bytes,
        Bytes{},
    };
}

} // namespace zt::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace zt::fuzz;
    using namespace Steinberg::Vst;
    FuzzInput in(data, size);
    const std::uint8_t config = in.u8();
    const int32 sampleSize = (config & 1) ? kSample64 : kSample32;
    const double rate = kRates[((config >> 1) & 7) % std::size(kRates)];
    const int32 mode = (config & 0x10) ? kOffline : kRealtime;
    zt::Processor& processor = activeProcessor(sampleSize, rate, mode);
    check(processor.setState(streamOf(defaultState())) == Steinberg::kResultOk,
          "default state refused");

    for (unsigned op = 0; op < 16 && !in.empty(); ++op)
    {
        switch (in.u8() % kOpCount)
        {
        case kBlock: runBlock(processor, sampleSize, in); break;
        case kRandomState: loadState(processor, in.take(in.below(700))); break;
        case kPatchedState: patchedState(processor, in); break;
        case kSetupWhileActive: setupWhileActive(processor, in); break;
        }
    }
    return 0;
}
