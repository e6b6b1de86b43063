// Shared pieces of the processor tests: an in-memory stream, a stand-in engine front
// that logs what the processor asks of it, and a processor that builds that stand-in.
#pragma once

#include "engine/SynthVoiceBase.h"
#include "vst3/processor.h"
#include "core/synthparameters.h"

#include "pluginterfaces/base/ibstream.h"
#include "public.sdk/source/vst/hosting/eventlist.h"
#include "public.sdk/source/vst/hosting/parameterchanges.h"

#include <cmath>
#include <limits>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

namespace zt::test {

// A byte stream in memory. Writes beyond writeLimit are cut short, as a full disk
// would; reads stop at the end of the bytes.
class ByteStream : public Steinberg::IBStream
{
public:
    std::vector<std::uint8_t> bytes;
    // Shared by reads and writes. A seek may put it past the end: a read then finds nothing, and a
    // write fills the gap with zeros.
    std::size_t cursor = 0;
    // An absolute position in the stream, not a number of bytes per call.
    std::size_t writeLimit = SIZE_MAX;

    ByteStream() = default;
    explicit ByteStream(std::vector<std::uint8_t> content) : bytes(std::move(content)) {}

    // Hands out what is left and reports kResultFalse when that is less than asked. With 571 bytes
    // and the cursor at 568, a read of 8 copies 3, sets numBytesRead to 3 and fails.
    Steinberg::tresult PLUGIN_API read(void* buffer, Steinberg::int32 numBytes,
                                       Steinberg::int32* numBytesRead) override
    {
        // A negative request counts as 0. The inner min keeps the unsigned subtraction from
        // wrapping when the cursor lies past the end.
        const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(std::max(numBytes, 0)),
                                                    bytes.size() - std::min(cursor, bytes.size()));
        // memcpy needs valid pointers even for zero bytes, and an empty vector may return null
        // from data().
        if (n > 0)
            std::memcpy(buffer, bytes.data() + cursor, n);
        cursor += n;
        if (numBytesRead)
            *numBytesRead = static_cast<Steinberg::int32>(n);
        // A request for 0 bytes succeeds. A negative one fails, since its cast gives a huge value
        // that never equals n.
        return n == static_cast<std::size_t>(numBytes) ? Steinberg::kResultOk
                                                       : Steinberg::kResultFalse;
    }
    Steinberg::tresult PLUGIN_API write(void* buffer, Steinberg::int32 numBytes,
                                        Steinberg::int32* numBytesWritten) override
    {
        // With writeLimit 100 and the cursor at 96, a write of 8 has room for 4: those 4 are
        // stored and the call returns kResultFalse.
        const std::size_t room = writeLimit > cursor ? writeLimit - cursor : 0;
        const std::size_t n =
            std::min<std::size_t>(static_cast<std::size_t>(std::max(numBytes, 0)), room);
        // Grows only when the write passes the end, so overwriting in the middle keeps the bytes
        // behind it.
        if (bytes.size() < cursor + n)
            bytes.resize(cursor + n);
        if (n > 0)
            std::memcpy(bytes.data() + cursor, buffer, n);
        cursor += n;
        if (numBytesWritten)
            *numBytesWritten = static_cast<Steinberg::int32>(n);
        return n == static_cast<std::size_t>(numBytes) ? Steinberg::kResultOk
                                                       : Steinberg::kResultFalse;
    }
    Steinberg::tresult PLUGIN_API seek(Steinberg::int64 pos, Steinberg::int32 mode,
                                       Steinberg::int64* result) override
    {
        // Any mode other than set and current counts from the end of the bytes.
        const auto base = mode == kIBSeekSet   ? 0
                          : mode == kIBSeekCur ? static_cast<Steinberg::int64>(cursor)
                                               : static_cast<Steinberg::int64>(bytes.size());
        // A target before the start is refused with the cursor unmoved and result unwritten. There
        // is no upper limit.
        if (base + pos < 0)
            return Steinberg::kResultFalse;
        cursor = static_cast<std::size_t>(base + pos);
        if (result)
            *result = static_cast<Steinberg::int64>(cursor);
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API tell(Steinberg::int64* pos) override
    {
        if (pos)
            *pos = static_cast<Steinberg::int64>(cursor);
        return Steinberg::kResultOk;
    }
    // Lives on the stack in the tests; the processor never keeps a reference.
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID, void** obj) override
    {
        *obj = nullptr;
        return Steinberg::kNoInterface;
    }
    // The constant counts let a caller pair addRef and release freely without ever deleting a
    // stack object.
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }
};

// What the stand-in engines of one processor were asked, across activations.
struct EngineLog
{
    // Counted in the engine's constructor and destructor; created minus destroyed is the number of
    // engines alive.
    int created = 0;
    int destroyed = 0;
    // -1 is no valid sample size and marks that no engine has been built yet.
    Steinberg::int32 lastSampleSize = -1;
    unsigned lastSampleRate = 0;
    VoiceLimit voiceLimit = VoiceLimit::Measured;
    int updates = 0;
    SynthParameters lastRecord{};
    int renders = 0;
    Steinberg::int32 lastRenderSamples = -1;

    // What the next engine reports.
    bool renderSucceeds = true;
    // Read again at each render, so a test may change the peaks while an engine is running. The
    // voice numbers below are likewise read at each call.
    double leftPeak = 0.0;
    double rightPeak = 0.0;
    unsigned maxVoices = 16;
    unsigned activeVoices = 0;
};

// Makes no sound: it reads no notes and leaves the output buffers as they are. It holds only a
// reference to the log, so the counts outlive the engine, but the log must outlive the engine too.
class FakeEngine : public SynthVoiceBase
{
public:
    FakeEngine(EngineLog& engineLog, Steinberg::int32 sampleSize, unsigned rate) : log(engineLog)
    {
        ++log.created;
        log.lastSampleSize = sampleSize;
        log.lastSampleRate = rate;
    }
    ~FakeEngine() override { ++log.destroyed; }

    // Both sample types end in logRender, so the log does not tell which overload was called.
    bool renderBlock(NoteEventSource&, float*, float*, std::int32_t frames) override
    {
        return logRender(frames);
    }
    bool renderBlock(NoteEventSource&, double*, double*, std::int32_t frames) override
    {
        return logRender(frames);
    }
    void updateParameters(const SynthParameters& parameters) override
    {
        ++log.updates;
        // Copied whole, so a test can compare the record later, even after the engine is gone.
        log.lastRecord = parameters;
    }
    unsigned getMaxVoices() override { return log.maxVoices; }
    unsigned getActiveVoices() override { return log.activeVoices; }
    void silenceAll() override {}

private:
    EngineLog& log;

    // Puts the peaks a test chose into the base class's level members, where the processor finds
    // them after a render. They are set even when the render is told to fail.
    bool logRender(std::int32_t frames)
    {
        ++log.renders;
        log.lastRenderSamples = frames;
        leftPeakLevel = log.leftPeak;
        rightPeakLevel = log.rightPeak;
        return log.renderSucceeds;
    }
};

// A processor whose engine front is the stand-in above.
class LoggingProcessor : public Processor
{
public:
    EngineLog log;

    // The SDK's set-up record, for cases a conforming host cannot produce.
    Steinberg::Vst::ProcessSetup& setup() { return processSetup; }

protected:
    // Called by the processor on activation. The returned engine belongs to the processor, which
    // deletes it on deactivation.
    SynthVoiceBase* createEngineFront(Steinberg::int32 sampleSize, unsigned rate,
                                      VoiceLimit voiceLimit) override
    {
        // Noted before the size check, so it is recorded even when no engine is built.
        log.voiceLimit = voiceLimit;
        if (sampleSize != Steinberg::Vst::kSample32 && sampleSize != Steinberg::Vst::kSample64)
            return nullptr;
        return new FakeEngine(log, sampleSize, rate);
    }
};

// Reference-counted objects made on the stack in tests are released by hand; this
// keeps them alive for the test's scope.
template <typename T>
struct Owned
{
    // Holds the one reference an object has after new, so T must start with a count of 1.
    T* object;
    template <typename... Args>
    explicit Owned(Args&&... args) : object(new T(std::forward<Args>(args)...))
    {
    }
    // Gives back that single reference; the object lives on if someone else still holds one.
    ~Owned() { object->release(); }
    // A copy would release the same reference twice.
    Owned(const Owned&) = delete;
    Owned& operator=(const Owned&) = delete;
    // Constness stops at the holder, so const methods of TestBlock can still call the SDK lists'
    // non-const methods.
    T* operator->() const { return object; }
    T& operator*() const { return *object; }
};

// One process call's data as a host prepares it: a stereo output bus with its own
// buffers in either sample size, input and output parameter lists and an event list.
struct TestBlock
{
    // Upper limit for frames in the constructor and in next(). Nothing checks it, and a larger
    // value would run past the buffers.
    static constexpr Steinberg::int32 kMaxFrames = 8192;

    // Both channels share one vector: channel 0 starts at 0 and channel 1 at 8192. The vectors
    // must stay declared before the pointer arrays that are initialized from them, and must not be
    // resized.
    std::vector<float> samples32 = std::vector<float>(2 * kMaxFrames, 0.0f);
    std::vector<double> samples64 = std::vector<double>(2 * kMaxFrames, 0.0);
    float* channels32[2] = {samples32.data(), samples32.data() + kMaxFrames};
    double* channels64[2] = {samples64.data(), samples64.data() + kMaxFrames};
    Steinberg::Vst::AudioBusBuffers bus;
    Owned<Steinberg::Vst::ParameterChanges> inputChanges{64};
    Owned<Steinberg::Vst::ParameterChanges> outputChanges{16};
    Owned<Steinberg::Vst::EventList> events{256};
    Steinberg::Vst::ProcessData data;

    explicit TestBlock(Steinberg::int32 sampleSize = Steinberg::Vst::kSample32,
                       Steinberg::int32 frames = 256)
    {
        bus.numChannels = 2;
        // The SDK keeps both pointers in a union, so only the one that matches the sample size may
        // be set.
        if (sampleSize == Steinberg::Vst::kSample64)
            bus.channelBuffers64 = channels64;
        else
            bus.channelBuffers32 = channels32;
        data.symbolicSampleSize = sampleSize;
        data.numSamples = frames;
        data.numOutputs = 1;
        data.outputs = &bus;
        data.inputParameterChanges = inputChanges.object;
        data.outputParameterChanges = outputChanges.object;
        data.inputEvents = events.object;
    }
    // bus and data point into this very object; a copy would still point at the original's buffers
    // and lists.
    TestBlock(const TestBlock&) = delete;
    TestBlock& operator=(const TestBlock&) = delete;

    // Empties the lists and the silence flags for the next call.
    void next(Steinberg::int32 frames)
    {
        // Only the lists and flags start afresh. The sample buffers keep the last call's audio,
        // and the sample size stays as constructed.
        data.numSamples = frames;
        inputChanges->clearQueue();
        outputChanges->clearQueue();
        events->clear();
        bus.silenceFlags = 0;
    }
    void change(Steinberg::Vst::ParamID id, Steinberg::int32 offset, double value)
    {
        // Receives first the queue's index and then the point's, neither of which is needed. A
        // second change of the same ID joins the existing queue.
        Steinberg::int32 index = 0;
        if (auto* queue = inputChanges->addParameterData(id, index))
            queue->addPoint(offset, value, index);
    }
    void note(bool on, Steinberg::int32 offset, Steinberg::int16 pitch, float velocity = 1.0f)
    {
        Steinberg::Vst::Event e{};
        e.sampleOffset = offset;
        if (on)
        {
            e.type = Steinberg::Vst::Event::kNoteOnEvent;
            e.noteOn.pitch = pitch;
            e.noteOn.velocity = velocity;
            // -1 means that the host gives no note ID, so a note-off is matched by pitch and
            // channel.
            e.noteOn.noteId = -1;
        }
        else
        {
            e.type = Steinberg::Vst::Event::kNoteOffEvent;
            e.noteOff.pitch = pitch;
            e.noteOff.velocity = velocity;
            e.noteOff.noteId = -1;
        }
        events->addEvent(e);
    }
    // The IDs of the output queues in the order the processor added them.
    std::vector<Steinberg::Vst::ParamID> outputIds() const
    {
        std::vector<Steinberg::Vst::ParamID> ids;
        for (Steinberg::int32 i = 0; i < outputChanges->getParameterCount(); ++i)
            ids.push_back(outputChanges->getParameterData(i)->getParameterId());
        return ids;
    }
    // The value sent for an output ID (its last point), NaN when none was sent.
    double output(Steinberg::Vst::ParamID id) const
    {
        for (Steinberg::int32 i = 0; i < outputChanges->getParameterCount(); ++i)
        {
            auto* queue = outputChanges->getParameterData(i);
            Steinberg::int32 offset = 0;
            double value = 0.0;
            // A queue without points is passed over, so an ID that was added but given no value
            // also ends in NaN.
            if (queue->getParameterId() == id && queue->getPointCount() > 0 &&
                queue->getPoint(queue->getPointCount() - 1, offset, value) ==
                    Steinberg::kResultTrue)
                return value;
        }
        return std::numeric_limits<double>::quiet_NaN();
    }
    double sample(int channel, Steinberg::int32 frame) const
    {
        return data.symbolicSampleSize == Steinberg::Vst::kSample64
                   ? channels64[channel][frame]
                   : double(channels32[channel][frame]);
    }
};

// Checks nothing, so tests can ask for sizes and rates that must be refused. The default block
// size equals TestBlock::kMaxFrames.
inline Steinberg::Vst::ProcessSetup makeSetup(Steinberg::int32 sampleSize, double rate,
                                              Steinberg::int32 maxBlock = 8192)
{
    Steinberg::Vst::ProcessSetup setup{};
    setup.processMode = Steinberg::Vst::kRealtime;
    setup.symbolicSampleSize = sampleSize;
    setup.maxSamplesPerBlock = maxBlock;
    setup.sampleRate = rate;
    return setup;
}

// The processor's state as bytes.
inline std::vector<std::uint8_t> stateOf(Processor& processor)
{
    ByteStream stream;
    processor.getState(&stream);
    return stream.bytes;
}

// The stream ends with this call, so the processor must read all it needs inside setState. Its
// result is passed on unchanged, for tests that expect a refusal.
inline Steinberg::tresult loadState(Processor& processor, std::vector<std::uint8_t> bytes)
{
    ByteStream stream(std::move(bytes));
    return processor.setState(&stream);
}

} // namespace zt::test
