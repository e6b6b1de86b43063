/*
 * Hands out three-byte MIDI messages one at a time, straight from a run's atom sequence. The
 * constructor checks the sequence header and settles on the first wanted message. From there peek
 * leaves the cursor where it is, while advance steps on and settles again. The cursor holds
 * pointers into the sequence's buffer, so it must not outlive it.
 */
#include "midievents.h"

#include <lv2/atom/util.h>

namespace zt::lv2 {

namespace {

constexpr std::uint8_t kNoteOffStatus = 0x80;
constexpr std::uint8_t kNoteOnStatus = 0x90;
constexpr std::uint8_t kControllerStatus = 0xB0;

bool isDataByte(std::uint8_t b)
{
    return b < 0x80;
}

} // namespace

bool parseMidiMessage(const std::uint8_t* bytes, std::uint32_t size, MidiMessage& message)
{
    // The size test comes first so that nothing past a short message is read.
    if (size < 3 || !isDataByte(bytes[1]) || !isDataByte(bytes[2]))
        return false;
    // 0x93 splits into type 0x90 and channel 3. The fields are filled before the type is checked,
    // so a refused message may leave them changed.
    const std::uint8_t type = bytes[0] & 0xF0;
    message.channel = bytes[0] & 0x0F;
    message.data1 = bytes[1];
    message.data2 = bytes[2];
    switch (type)
    {
    case kNoteOnStatus:
        message.kind = bytes[2] > 0 ? MidiMessage::NoteOn : MidiMessage::NoteOff;
        return true;
    case kNoteOffStatus: message.kind = MidiMessage::NoteOff; return true;
    case kControllerStatus: message.kind = MidiMessage::Controller; return true;
    default: return false;
    }
}

MidiCursor::MidiCursor(const LV2_Atom_Sequence* sequence, LV2_URID sequenceType,
                       LV2_URID midiEventType, Wanted wantedKind, std::int64_t lastFrameOfRun)
    : midiEvent(midiEventType), wanted(wantedKind), lastFrame(lastFrameOfRun)
{
    // Anything but a sequence with at least its body header reads as an empty sequence.
    if (sequence == nullptr || sequence->atom.type != sequenceType ||
        sequence->atom.size < sizeof(LV2_Atom_Sequence_Body))
        return;
    const auto* body = reinterpret_cast<const std::uint8_t*>(&sequence->body);
    position = reinterpret_cast<const std::uint8_t*>(lv2_atom_sequence_begin(&sequence->body));
    // The atom's size counts the body header too, so the end is measured from the body, not from
    // the first event.
    end = body + sequence->atom.size;
    settle();
}

bool MidiCursor::peek(MidiMessage& message) const
{
    if (haveCurrent)
        message = current;
    return haveCurrent;
}

void MidiCursor::advance()
{
    if (!haveCurrent)
        return;
    position = reinterpret_cast<const std::uint8_t*>(
        lv2_atom_sequence_next(reinterpret_cast<const LV2_Atom_Event*>(position)));
    settle();
}

void MidiCursor::settle()
{
    haveCurrent = false;
    // An event's padding can carry position past end, so the whole header must fit before it is
    // read.
    while (position != nullptr && position + sizeof(LV2_Atom_Event) <= end)
    {
        const auto* event = reinterpret_cast<const LV2_Atom_Event*>(position);
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(event + 1);
        if (event->body.size > static_cast<std::uint64_t>(end - bytes))
            break;
        MidiMessage m;
        // Comparing the two booleans keeps note-ons and note-offs for a Notes cursor and
        // controllers for the other.
        if (event->body.type == midiEvent && parseMidiMessage(bytes, event->body.size, m) &&
            (m.kind == MidiMessage::Controller) == (wanted == Wanted::Controllers))
        {
            const std::int64_t frame = event->time.frames;
            m.frame = frame < 0 ? 0 : (frame > lastFrame ? lastFrame : frame);
            current = m;
            haveCurrent = true;
            return;
        }
        position = reinterpret_cast<const std::uint8_t*>(lv2_atom_sequence_next(event));
    }
    position = end; // malformed tail: nothing more is read
}

} // namespace zt::lv2
