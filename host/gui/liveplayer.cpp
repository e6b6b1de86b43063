/*
 * Turns elapsed time into a count of frames due and renders whole blocks until the count is
 * reached. Each block takes the queued parameter values and the notes that fall inside it, runs
 * the processor, then hands the reported parameters to the controller. framesDone is the position
 * all of this shares; loopStart and next place the sequence relative to it.
 */
#include "gui/liveplayer.h"

#include "core/errors.h"
#include "session/processblock.h"

#include <cmath>

namespace zthost {

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {
// A pause between two passes of the sequence, so that notes ring out.
constexpr double kGapSeconds = 1.0;
// After a stall (a debugger, a slow machine) the player skips ahead instead of racing.
constexpr double kMaxLagSeconds = 0.25;
} // namespace

// The clock starts here, not at the first tick.
LivePlayer::LivePlayer(Instrument& i, MidiSequence s, double sampleRate, int32 size)
    : instrument(i), sequence(std::move(s)), rate(sampleRate), blockSize(size),
      block(std::make_unique<ProcessBlock>(256, 256)), started(std::chrono::steady_clock::now())
{
    block->prepare(instrument, blockSize, kSample32, kRealtime);
}

LivePlayer::~LivePlayer() = default;

void LivePlayer::send(ParamID id, double value)
{
    pending.emplace_back(id, value);
}

void LivePlayer::tick()
{
    const double elapsed =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    // At 48000 Hz with blocks of 512, 25 ms makes 1200 frames due: two blocks are rendered and the
    // other 176 frames wait for a later tick. A lag above 12000 frames moves framesDone to one
    // block before due, so just one block is rendered.
    auto due = static_cast<std::int64_t>(elapsed * rate);
    if (due - framesDone > static_cast<std::int64_t>(kMaxLagSeconds * rate))
        framesDone = due - blockSize;
    while (framesDone + blockSize <= due)
        renderBlock();
}

void LivePlayer::renderBlock()
{
    ProcessBlock& b = *block;
    b.clear();
    b.data.numSamples = blockSize;

    for (const auto& [id, value] : pending)
        addChange(*b.inputChanges, id, 0, value);
    pending.clear();

    const std::int64_t passFrames =
        static_cast<std::int64_t>((sequence.lengthSeconds + kGapSeconds) * rate);
    // Checked once a block, so a new pass begins on a block boundary.
    if (framesDone - loopStart >= passFrames)
    {
        loopStart = framesDone;
        next = 0;
    }
    const std::int64_t blockEnd = framesDone + blockSize;
    for (; next < sequence.messages.size(); ++next)
    {
        const MidiMessage& m = sequence.messages[next];
        // With 48000 Hz, a first pass and blocks of 512, a note at 0.5 s is frame 24000. It falls
        // in the block that starts at 23552, at offset 448.
        const auto frame = loopStart + static_cast<std::int64_t>(std::floor(m.seconds * rate));
        // Left for a later block; next stays on this message. This relies on the messages being in
        // time order.
        if (frame >= blockEnd)
            break;
        if (m.kind() != 0x90 && m.kind() != 0x80)
            continue;
        Event e{};
        // Messages passed over by a skip have a negative distance and go out at the start of the
        // block.
        e.sampleOffset = static_cast<int32>(std::max<std::int64_t>(frame - framesDone, 0));
        // In MIDI, a note-on with velocity 0 means note-off.
        const bool on = m.kind() == 0x90 && m.data2 > 0;
        e.type = on ? Event::kNoteOnEvent : Event::kNoteOffEvent;
        if (on)
            e.noteOn = {m.channel(), m.data1, 0.f, m.data2 / 127.f, 0, -1};
        else
            e.noteOff = {m.channel(), m.data1, m.data2 / 127.f, -1, 0.f};
        b.events->addEvent(e);
    }

    instrument.audioProcessor().process(b.data);
    framesDone = blockEnd;

    // What the processor reports goes to its controller, as a DAW passes it on.
    IEditController* controller = instrument.controller();
    if (!controller)
        return;
    for (int32 i = 0; i < b.outputChanges->getParameterCount(); ++i)
    {
        IParamValueQueue* queue = b.outputChanges->getParameterData(i);
        int32 offset = 0;
        double value = 0.0;
        // Only the last point of each queue is passed on: the newest value in the block.
        if (queue && queue->getPointCount() > 0 &&
            queue->getPoint(queue->getPointCount() - 1, offset, value) == kResultTrue)
            controller->setParamNormalized(queue->getParameterId(), value);
    }
}

} // namespace zthost
