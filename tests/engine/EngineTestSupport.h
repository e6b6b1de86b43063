// Small helpers for the engine tests: a block's event list and a stereo block.
#pragma once

#include "engine/NoteEvents.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace zt::test {

constexpr unsigned kRate = 44100;

// A block's events as a host lists them; next() fails from failFrom on, to model a list
// that cannot deliver. Each render reads it from the start.
class FakeEventList final : public NoteEventSource
{
public:
    std::vector<NoteEvent> events;
    int failFrom = -1;

    explicit FakeEventList(std::vector<NoteEvent> list = {}, int failingFrom = -1)
        : events(std::move(list)), failFrom(failingFrom)
    {
    }

    bool next(NoteEvent& e) override
    {
        if (index >= events.size() || (failFrom >= 0 && int(index) >= failFrom))
            return false;
        e = events[index++];
        return true;
    }
    void rewind() { index = 0; }

private:
    std::size_t index = 0;
};

inline NoteEvent noteOn(std::int32_t offset, std::int16_t pitch, float velocity = 1.0f)
{
    NoteEvent e;
    e.type = NoteEvent::NoteOn;
    e.frame = offset;
    e.pitch = pitch;
    e.velocity = velocity;
    return e;
}

inline NoteEvent noteOff(std::int32_t offset, std::int16_t pitch)
{
    NoteEvent e;
    e.type = NoteEvent::NoteOff;
    e.frame = offset;
    e.pitch = pitch;
    return e;
}

// Two output channels of one block and its events.
template <typename T>
struct StereoBlock
{
    std::vector<T> left, right;
    FakeEventList* events;

    explicit StereoBlock(int frames, FakeEventList* blockEvents = nullptr)
        : left(static_cast<size_t>(frames), T(-7)), right(static_cast<size_t>(frames), T(-7)),
          events(blockEvents)
    {
    }
    StereoBlock(const StereoBlock&) = delete;
    StereoBlock& operator=(const StereoBlock&) = delete;
};

// The block through an engine front, as a shell plays it.
template <typename Front, typename T>
bool renderBlock(Front& front, StereoBlock<T>& block)
{
    FakeEventList none;
    FakeEventList& events = block.events ? *block.events : none;
    events.rewind();
    return front.renderBlock(events, block.left.data(), block.right.data(),
                             static_cast<std::int32_t>(block.left.size()));
}

template <typename T>
bool allFinite(const std::vector<T>& samples)
{
    for (T s : samples)
        if (!std::isfinite(s))
            return false;
    return true;
}

} // namespace zt::test
