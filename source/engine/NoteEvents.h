// Note events as the engine takes them, whatever plug-in format delivered them.
#pragma once

#include <cstdint>

namespace zt {

struct NoteEvent
{
    enum Type : std::uint8_t
    {
        NoteOn,
        NoteOff,
        Other, // any other event of the host's list: it takes its place in the order only
    };

    std::int32_t frame = 0; // offset in the block
    Type type = Other;
    std::int16_t pitch = 0; // as the host gave it; the engine reads its low bits
    float velocity = 0.0f;  // note-on velocity, 0..1
};

// A block's events in the host's order, one at a time. A shell implements it over its
// format's event list, so that nothing is copied or allocated. Audio thread.
class NoteEventSource
{
public:
    // The next event; false when there is none (or the list cannot give it).
    virtual bool next(NoteEvent& event) = 0;

protected:
    ~NoteEventSource() = default;
};

} // namespace zt
