// The oscillator planes of the lane kernel's lists, packed once per run of frames.
#include "engine/RenderLanes.h"

#include <cstdint>
#include <cstring>

namespace zt {
namespace {

// Each per-oscillator list with the value that makes a lane inert: silent (no period, no
// frequency, no level), unmodulated and unchanged, so that the kernel computes it without
// a fault and nothing reads its result.
template <typename F>
void forEachOscillatorList(RenderLanes& s, F f)
{
    f(s.oscChanged, std::int64_t(0));
    f(s.oscModulated, std::int64_t(0));
    f(s.pitchRatio, 0.0);
    f(s.volumeRatio, 0.0);
    f(s.position, 0.0);
    f(s.exactPeriod, 0.0);
    f(s.exactHalfPeriod, 0.0);
    f(s.inversePeriod, 0.0);
    f(s.oscFrequency, 0.0);
    f(s.amplitude, 0.0);
    f(s.effectiveAmplitude, 0.0);
    f(s.maxLevel, 0.0);
    f(s.levelExponent, 0.0);
    f(s.exponentOf440, 1.0);
    f(s.compensationFrequency, 0.0);
    f(s.compensationValue, 1.0);
    f(s.plainCompensation, 0.0);
    f(s.oscScale, 1.0);
    f(s.oscOffset, 0.0);
}

} // namespace

void RenderLanes::packPlanes()
{
    planeCount = 0;
    for (unsigned l = 0; l < layerCount; ++l)
        if (unsigned(layerOscillatorCount[l]) > planeCount)
            planeCount = unsigned(layerOscillatorCount[l]);
    oscillatorCount = planeCount * layerCount;
    for (unsigned k = 0; k < planeCount; ++k)
        for (unsigned l = 0; l < layerCount; ++l)
            oscLayer[oscillatorLane(k, l)] = l;
    forEachOscillatorList(*this, [this](auto* list, auto inert) {
        for (unsigned k = 1; k < planeCount; ++k)
        {
            // Plane k - 1 is in place, and plane k moves down onto lanes no plane holds now.
            std::memmove(list + oscillatorLane(k, 0), list + unpackedOscillatorLane(k, 0),
                         layerCount * sizeof(*list));
            for (unsigned l = 0; l < layerCount; ++l)
                if (unsigned(layerOscillatorCount[l]) <= k)
                    list[oscillatorLane(k, l)] = inert;
        }
    });
}

} // namespace zt
