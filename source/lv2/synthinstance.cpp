/*
 * Drives the instrument core from the buffers a host connects. connect() only stores pointers;
 * run() reads them, taking control ports first, then rendering audio in pieces cut at controller
 * events, and writing the meters last. Two cursors walk the same MIDI sequence, one for notes and
 * one for controllers, so each keeps its own place. create() must have started the core before the
 * other calls, which is why it is the only way to get an instance.
 */
#include "synthinstance.h"

#include "vst3/midimapping.h"
#include "core/denormalguard.h"

#include <lv2/core/lv2_util.h>
#include <lv2/atom/atom.h>
#include <lv2/log/log.h>
#include <lv2/log/logger.h>
#include <lv2/midi/midi.h>
#include <lv2/urid/urid.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>

namespace zt::lv2 {

namespace {

constexpr double kVoices = 16; // the core's voice counts are over 16

// NaN would pass through clamp unchanged, so levels that are not finite read 0.
float meterLevel(double level)
{
    return std::isfinite(level) ? static_cast<float>(std::clamp(level, 0.0, 1.0)) : 0.0f;
}

// The block's notes for one engine call: those before `end`, at offsets from `start`.
class ChunkNotes final : public NoteEventSource
{
public:
    ChunkNotes(MidiCursor& cursor, std::uint32_t chunkStart, std::uint32_t chunkEnd)
        : notes(cursor), start(chunkStart), end(chunkEnd)
    {
    }

    // Peeks before consuming: a note at or after `end` stays in the cursor for the next chunk,
    // which shares it.
    bool next(NoteEvent& event) override
    {
        MidiMessage m;
        if (!notes.peek(m) || m.frame >= end)
            return false;
        notes.advance();
        // In a chunk starting at 8192, a note at frame 8200 gets offset 8. One stamped before the
        // chunk plays on its first frame.
        event.frame = static_cast<std::int32_t>(std::max<std::int64_t>(m.frame - start, 0));
        event.type = m.kind == MidiMessage::NoteOn ? NoteEvent::NoteOn : NoteEvent::NoteOff;
        event.pitch = m.data1;
        event.velocity = m.data2 / 127.0f;
        return true;
    }

private:
    MidiCursor& notes;
    std::int64_t start;
    std::int64_t end;
};

} // namespace

SynthInstance* SynthInstance::create(double sampleRate, const LV2_Feature* const* features)
{
    auto* map = static_cast<LV2_URID_Map*>(lv2_features_data(features, LV2_URID__map));
    auto* log = static_cast<LV2_Log_Log*>(lv2_features_data(features, LV2_LOG__log));
    LV2_Log_Logger logger;
    // Set up before the map is checked, so that a missing map can itself be reported.
    lv2_log_logger_init(&logger, map, log);
    if (map == nullptr)
    {
        lv2_log_error(&logger, "ztSynth: the host provides no urid:map; not loading\n");
        return nullptr;
    }
    if (!std::isfinite(sampleRate) || sampleRate < 1.0 ||
        sampleRate > double(std::numeric_limits<unsigned>::max()))
    {
        lv2_log_error(&logger, "ztSynth: sample rate %g Hz is not usable; not loading\n",
                      sampleRate);
        return nullptr;
    }
    const auto rate = static_cast<unsigned>(std::lround(sampleRate));
    std::unique_ptr<SynthInstance> instance;
    try
    {
        // Held by the unique_ptr while the engine starts, so an exception from there frees the
        // instance. On success the caller takes ownership.
        instance.reset(new SynthInstance(map->map(map->handle, LV2_ATOM__Sequence),
                                         map->map(map->handle, LV2_MIDI__MidiEvent)));
        instance->core.start(createEngineFront(SampleType::Float32, rate, VoiceLimit::Measured));
    }
    catch (const std::bad_alloc&)
    {
        lv2_log_error(&logger, "ztSynth: out of memory; not loading\n");
        return nullptr;
    }
    return instance.release();
}

SynthInstance::SynthInstance(LV2_URID sequence, LV2_URID midiEvent)
    : ports(portTable()), sequenceType(sequence), midiEventType(midiEvent),
      scratch(new float[2 * kMaxChunk])
{
    // No finite value has NaN's bits, so a port's first usable value counts as moved and reaches
    // the core.
    std::fill(std::begin(lastSeen), std::end(lastSeen), std::numeric_limits<float>::quiet_NaN());
}

// Control outputs are stored from 0, hence the subtraction. Indices past the right output are
// ignored.
void SynthInstance::connect(std::uint32_t port, void* data)
{
    if (port < kControlInputCount)
        controlInputs[port] = static_cast<const float*>(data);
    else if (port < kMidiInputIndex)
        controlOutputs[port - kControlInputCount] = static_cast<float*>(data);
    else if (port == kMidiInputIndex)
        midiInput = static_cast<const LV2_Atom_Sequence*>(data);
    else if (port == kLeftOutputIndex)
        left = static_cast<float*>(data);
    else if (port == kRightOutputIndex)
        right = static_cast<float*>(data);
}

void SynthInstance::reset()
{
    core.engine()->silenceAll();
}

void SynthInstance::readControlInputs()
{
    for (std::uint32_t i = 0; i < kControlInputCount; ++i)
    {
        if (controlInputs[i] == nullptr)
            continue;
        const float value = *controlInputs[i];
        // Only a port that moved overrides the record, so a controller's value holds
        // until its port changes. The bit pattern counts: NaN never equals itself.
        if (std::memcmp(&value, &lastSeen[i], sizeof value) == 0)
            continue;
        double normalized = 0.0;
        // A refused value is not recorded: a port going 0.5, NaN, 0.5 sets nothing on its return.
        if (!normalizedFromPlain(ports[i], value, normalized))
            continue;
        lastSeen[i] = value;
        core.setParameter(ports[i].parameter->id, normalized);
    }
}

// Consumes the controllers up to and including `frame`, in order. Those on another channel or
// without an assignment are dropped here, so they cannot hold up the cursor.
void SynthInstance::applyControllersUpTo(MidiCursor& controllers, std::int64_t frame)
{
    MidiMessage m;
    for (; controllers.peek(m) && m.frame <= frame; controllers.advance())
    {
        ParamId id = 0;
        if (m.channel == kMidiAssignedChannel && findMidiAssignment(m.data1, id))
            core.setParameter(id, m.data2 / 127.0);
    }
}

// The range must not exceed kMaxChunk frames, the length of each scratch half that stands in for
// an unconnected output.
void SynthInstance::renderChunk(MidiCursor& notes, std::uint32_t start, std::uint32_t end)
{
    const std::uint32_t count = end - start;
    float* l = left ? left + start : scratch.get();
    float* r = right ? right + start : scratch.get() + kMaxChunk;
    ChunkNotes chunkNotes(notes, start, end);
    core.render(chunkNotes, l, r, static_cast<std::int32_t>(count));
}

void SynthInstance::run(std::uint32_t frames)
{
    const DenormalGuard denormalsOff;
    // For 0 frames the unsigned subtraction would wrap to 4294967295.
    const std::int64_t lastFrame = frames > 0 ? frames - 1 : 0;
    MidiCursor notes(midiInput, sequenceType, midiEventType, MidiCursor::Wanted::Notes, lastFrame);
    MidiCursor controllers(midiInput, sequenceType, midiEventType, MidiCursor::Wanted::Controllers,
                           lastFrame);

    core.beginBlock(false);
    // Ports come before MIDI, so a controller at frame 0 is applied after a port that moved in the
    // same run.
    readControlInputs();
    std::uint32_t position = 0;
    // Controllers split the run: each one takes effect from its own frame on.
    for (;;)
    {
        applyControllersUpTo(controllers, position);
        core.endParameters();
        // Tested only after the controllers are applied, so a run of 0 frames still takes its
        // parameter changes.
        if (position >= frames)
            break;
        std::uint32_t end = std::min(frames, position + kMaxChunk);
        MidiMessage next;
        // Controllers up to `position` are already consumed, so this frame lies beyond it and no
        // piece is empty. With 256 frames and a controller at 100, the pieces are 0 to 100 and 100
        // to 256; 20000 frames without controllers give 8192, 8192 and 3616.
        if (controllers.peek(next) && next.frame < end)
            end = static_cast<std::uint32_t>(next.frame);
        renderChunk(notes, position, end);
        position = end;
    }
    writeControlOutputs();
}

void SynthInstance::writeControlOutputs()
{
    const InstrumentCore::Outputs out = core.outputs();
    // The core gives voice counts as fractions of 16: 0.25 becomes 4 voices.
    const float values[kControlOutputCount] = {
        static_cast<float>(out.activeVoices * kVoices), static_cast<float>(out.maxVoices * kVoices),
        meterLevel(out.leftLevel), meterLevel(out.rightLevel)};
    for (std::uint32_t i = 0; i < kControlOutputCount; ++i)
        if (controlOutputs[i])
            *controlOutputs[i] = values[i];
}

} // namespace zt::lv2
