// A Standard MIDI File taken apart: its header and, from every track, the events a
// render needs (channel messages and tempo changes) at their tick. Read here rather
// than by a MIDI file library because Debian's (libsmf 1.3) loses or mistimes the notes
// of valid files: it refuses time-code division, misreads meta events of 128 bytes or
// more, ends a track at a running status after a meta event, drops the last track after
// an unknown chunk, aborts on system-exclusive continuation packets, and after loading
// from memory leaves its read position at the end whenever a later track holds a tempo
// or time signature. Main thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace zthost {

struct SmfChannelMessage
{
    std::uint64_t tick; // from the start of the file, in the header's division
    std::uint8_t status;
    std::uint8_t data1;
    std::uint8_t data2; // 0 for messages with one data byte
    // A note-off of a note its track started at an earlier tick. Sequencers play these
    // first among the messages of a tick, so that a note one track ends where another
    // starts the same note is not cut. A note-off of a note started at the same tick (a
    // note of no length) keeps its place after its note-on.
    bool endsEarlierNote;
};

struct SmfTempoChange
{
    std::uint64_t tick;
    std::uint32_t microsecondsPerQuarter; // never 0: such changes are left out
};

struct SmfContents
{
    int format = 0;
    std::uint16_t division = 0; // ticks per quarter note, or time code when the top bit is set
    // Track after track, each in the file's order (readMidiFile merges them).
    std::vector<SmfChannelMessage> messages;
    std::vector<SmfTempoChange> tempoChanges;
    std::uint64_t lastTick = 0; // of the latest end of track
    int noteOns = 0;            // note-on messages with a velocity above 0
};

// Fills `contents` and returns an empty string when the header is whole, its division
// usable, every chunk lies inside the file and every track is a sequence of whole,
// well-formed events ending in an end-of-track event; otherwise returns what is wrong.
// Chunks other than tracks are stepped over, as the format asks of readers.
std::string readMidiStructure(const unsigned char* bytes, std::size_t size, SmfContents& contents);

} // namespace zthost
