/*
 * Parses the bytes of a Standard MIDI File into channel messages, tempo changes and a last tick,
 * all counted in ticks. readMidiStructure checks the header, then walks the chunks and hands each
 * track to readTrack, which appends to the shared SmfContents; messages therefore stand track
 * after track, not in time order. Every read goes through a Reader that stops at the end of its
 * range. Errors travel back as text, and an empty text means success.
 */
#include "session/midistructure.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace zthost {

namespace {

// A cursor over a byte range it does not own. A read that would pass the end returns false;
// quantity and big32 may have consumed some bytes by then, so a failed read ends the parse.
class Reader
{
public:
    Reader(const unsigned char* begin, const unsigned char* end) : p(begin), end(end) {}

    bool atEnd() const { return p == end; }
    bool byte(std::uint8_t& b)
    {
        if (p == end)
            return false;
        b = *p++;
        return true;
    }
    bool skip(std::uint32_t n)
    {
        // The remaining size is compared, rather than p + n with end, because a pointer moved past
        // the buffer would already be invalid.
        if (std::uint64_t(end - p) < n)
            return false;
        p += n;
        return true;
    }
    // A variable-length quantity: at most four bytes, seven bits each.
    bool quantity(std::uint32_t& value)
    {
        value = 0;
        for (int i = 0; i < 4; ++i)
        {
            std::uint8_t b = 0;
            if (!byte(b))
                return false;
            // The bytes 0x81 0x48 give (1 << 7) | 0x48 = 200; the clear top bit of the second ends
            // the value.
            value = (value << 7) | (b & 0x7F);
            if ((b & 0x80) == 0)
                return true;
        }
        // A fourth byte that still announces another is refused.
        return false;
    }
    bool big32(std::uint32_t& value)
    {
        value = 0;
        for (int i = 0; i < 4; ++i)
        {
            std::uint8_t b = 0;
            if (!byte(b))
                return false;
            value = (value << 8) | b;
        }
        return true;
    }
    const unsigned char* position() const { return p; }

private:
    const unsigned char* p;
    const unsigned char* end;
};

// Program change and channel pressure carry one data byte, the other channel messages two. Expects
// a channel status, below 0xF0.
int dataBytesOf(std::uint8_t status)
{
    const std::uint8_t kind = status & 0xF0;
    return kind == 0xC0 || kind == 0xD0 ? 1 : 2;
}

constexpr std::uint8_t kMetaEndOfTrack = 0x2F;
constexpr std::uint8_t kMetaTempo = 0x51;

// A tempo event's value: three bytes, microseconds per quarter note; 0 when it is
// shorter than that.
std::uint32_t tempoOf(const unsigned char* data, std::uint32_t length)
{
    // The bytes 0x07 0xA1 0x20 give 500000, which is 120 quarter notes a minute.
    return length < 3 ? 0 : std::uint32_t(data[0]) << 16 | std::uint32_t(data[1]) << 8 | data[2];
}

// The Reader is passed by value and covers one track's data only. Reading stops at the first
// end-of-track event; on an error, contents keeps what was added before it.
std::string readTrack(Reader track, SmfContents& contents)
{
    std::uint64_t tick = 0;
    // Kept across meta and system-exclusive events, though the format says they end it:
    // a reader that ended it would lose the notes of files that go on in running status
    // after a track name or a marker.
    std::uint8_t runningStatus = 0;
    // The tick at which this track last started each note, by channel and pitch.
    constexpr std::uint64_t kNever = ~std::uint64_t(0);
    std::vector<std::uint64_t> startedAt(16 * 128, kNever);
    while (!track.atEnd())
    {
        std::uint32_t delta = 0;
        std::uint8_t first = 0;
        if (!track.quantity(delta) || !track.byte(first))
            return "an event is cut off by the end of its track";
        // Times are stored as deltas, so each event moves the tick on, including those skipped
        // below.
        tick += delta;
        if (first == 0xFF)
        {
            std::uint8_t type = 0;
            std::uint32_t length = 0;
            if (!track.byte(type) || !track.quantity(length))
                return "a meta event is cut off by the end of its track";
            const unsigned char* data = track.position();
            if (!track.skip(length))
                return "a meta event is cut off by the end of its track";
            if (type == kMetaEndOfTrack)
            {
                // The longest track decides, whatever the order of the tracks.
                contents.lastTick = std::max(contents.lastTick, tick);
                return {};
            }
            // A tempo of 0 or a value that is too short adds no change.
            if (type == kMetaTempo && tempoOf(data, length) > 0)
                contents.tempoChanges.push_back({tick, tempoOf(data, length)});
            continue;
        }
        if (first == 0xF0 || first == 0xF7)
        {
            std::uint32_t length = 0;
            if (!track.quantity(length) || !track.skip(length))
                return "a system exclusive event is cut off by the end of its track";
            continue;
        }
        if (first >= 0xF0)
            return "a track holds a system message that files cannot carry";
        std::uint8_t status = first;
        std::uint8_t data[2] = {0, 0};
        int dataRead = 0;
        if (first & 0x80)
            runningStatus = first;
        else if (runningStatus == 0)
            return "a data byte comes before any status byte";
        else
        {
            // In running status the byte just read is already the first data byte. After 0x90 0x3C
            // 0x40, a next event of 0x3C 0x00 is the same note at velocity 0, so a note-off.
            status = runningStatus;
            data[dataRead++] = first;
        }
        for (; dataRead < dataBytesOf(status); ++dataRead)
        {
            if (!track.byte(data[dataRead]))
                return "a channel message is cut off by the end of its track";
            // A set top bit marks a status byte. Refusing it also keeps data[0] below 128, which
            // the index into startedAt relies on.
            if (data[dataRead] & 0x80)
                return "a channel message is missing data bytes";
        }
        const bool noteOn = (status & 0xF0) == 0x90 && data[1] > 0;
        const bool noteOff = (status & 0xF0) == 0x80 || ((status & 0xF0) == 0x90 && data[1] == 0);
        std::uint64_t& started = startedAt[std::size_t(status & 0x0F) * 128 + data[0]];
        // The flag must be worked out before started is updated below. A note started at tick 0
        // and ended at 480 gets true, one started and ended at 480 gets false; a note-off without
        // any start compares with kNever and gets true.
        contents.messages.push_back({tick, status, data[0], data[1], noteOff && started != tick});
        if (noteOn)
        {
            started = tick;
            ++contents.noteOns;
        }
    }
    return "a track ends without an end-of-track event";
}

// Ticks per quarter note above 0, or a time-code rate the format defines (24, 25, 29.97
// drop-frame written as 29, or 30 frames a second) with ticks per frame above 0.
bool usableDivision(std::uint16_t division)
{
    if ((division & 0x8000) == 0)
        return division > 0;
    // The high byte is the negated frame rate: 0xE728 has 0xE7, which is -25, so 25 frames a
    // second with 0x28 = 40 ticks each.
    const int framesPerSecond = -static_cast<std::int8_t>(division >> 8);
    const bool knownRate = framesPerSecond == 24 || framesPerSecond == 25 ||
                           framesPerSecond == 29 || framesPerSecond == 30;
    return knownRate && (division & 0xFF) > 0;
}

} // namespace

std::string readMidiStructure(const unsigned char* bytes, std::size_t size, SmfContents& contents)
{
    contents = SmfContents{};
    Reader file(bytes, bytes + size);
    const unsigned char* chunkId = file.position();
    std::uint32_t headerLength = 0;
    // The size test comes first, as 14 bytes hold the chunk's name, its length and the six header
    // bytes read below.
    if (size < 14 || std::string(reinterpret_cast<const char*>(chunkId), 4) != "MThd" ||
        !file.skip(4) || !file.big32(headerLength) || headerLength < 6)
        return "no MIDI file header";
    const unsigned char* header = file.position();
    // Skipping the stated length, not six, steps over a longer header. The track count in
    // header[2] and header[3] is not consulted; the chunks found decide.
    if (!file.skip(headerLength))
        return "no MIDI file header";
    contents.format = header[0] << 8 | header[1];
    contents.division = static_cast<std::uint16_t>(header[4] << 8 | header[5]);
    if (!usableDivision(contents.division))
        return "the header's division is neither ticks per quarter note nor a time-code rate";
    while (!file.atEnd())
    {
        const unsigned char* id = file.position();
        std::uint32_t length = 0;
        if (!file.skip(4) || !file.big32(length))
            return "a chunk header is cut off";
        const unsigned char* data = file.position();
        if (!file.skip(length))
            return "a chunk is longer than the file";
        if (std::string(reinterpret_cast<const char*>(id), 4) == "MTrk")
        {
            // The track gets its own Reader, so a damaged one cannot read on into the next chunk.
            // Chunks of another type have already been stepped over.
            const std::string problem = readTrack(Reader(data, data + length), contents);
            if (!problem.empty())
                return problem;
        }
    }
    return {};
}

} // namespace zthost
