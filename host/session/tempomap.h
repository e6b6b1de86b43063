// The times of a Standard MIDI File's ticks, in seconds from its start. Main thread.
#pragma once

#include "session/midistructure.h"

#include <cstdint>
#include <vector>

namespace zthost {

class TempoMap
{
public:
    // `division` as the header gives it, already checked (readMidiStructure). With ticks
    // per quarter note the tempo starts at 120 bpm and follows `changes`, from whichever
    // tracks they come; with time-code division a tick is a fixed fraction of a frame
    // and tempo changes do not move it.
    TempoMap(std::uint16_t division, std::vector<SmfTempoChange> changes);

    double seconds(std::uint64_t tick) const;

private:
    // From `tick` on, until the next stretch, each tick lasts `secondsPerTick`.
    struct Stretch
    {
        std::uint64_t tick;
        double seconds;
        double secondsPerTick;
    };
    std::vector<Stretch> stretches; // by tick, the first from tick 0
};

} // namespace zthost
