#include "session/tempomap.h"

#include <algorithm>
#include <iterator>

namespace zthost {

namespace {

constexpr double kDefaultMicrosecondsPerQuarter = 500000.0; // 120 bpm, until a tempo event

// Frames a second of a time-code division; 29 stands for NTSC's 29.97 (drop-frame).
double framesPerSecond(std::uint16_t division)
{
    const int rate = -static_cast<std::int8_t>(division >> 8);
    return rate == 29 ? 30000.0 / 1001.0 : rate;
}

} // namespace

TempoMap::TempoMap(std::uint16_t division, std::vector<SmfTempoChange> changes)
{
    if (division & 0x8000)
    {
        stretches.push_back({0, 0.0, 1.0 / (framesPerSecond(division) * (division & 0xFF))});
        return;
    }
    const double quarterTicks = division;
    stretches.push_back({0, 0.0, kDefaultMicrosecondsPerQuarter * 1e-6 / quarterTicks});
    // Tracks are read one after another: put their changes in time order, the later
    // track's winning at the same tick.
    std::stable_sort(
        changes.begin(), changes.end(),
        [](const SmfTempoChange& a, const SmfTempoChange& b) { return a.tick < b.tick; });
    for (const SmfTempoChange& change : changes)
    {
        const double secondsPerTick = change.microsecondsPerQuarter * 1e-6 / quarterTicks;
        if (change.tick == stretches.back().tick)
            stretches.back().secondsPerTick = secondsPerTick;
        else
            stretches.push_back({change.tick, seconds(change.tick), secondsPerTick});
    }
}

double TempoMap::seconds(std::uint64_t tick) const
{
    const auto after =
        std::upper_bound(stretches.begin(), stretches.end(), tick,
                         [](std::uint64_t t, const Stretch& stretch) { return t < stretch.tick; });
    const Stretch& stretch = *std::prev(after); // the first stretch starts at tick 0
    return stretch.seconds + double(tick - stretch.tick) * stretch.secondsPerTick;
}

} // namespace zthost
