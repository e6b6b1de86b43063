// Loudness compensations of one frame collected from every frequency-modulated
// oscillator, so that their pow runs as one vector call.
#pragma once

#include "engine/EngineShared.h"
#include "engine/Oscilator.h"

namespace zt {
inline namespace ZT_SINE_VARIANT {

// The oscillators whose frequency modulation moved them this frame, with pow's
// arguments; Oscilator::setModulatedFrequency(hz, pending) adds to it. T: the
// oscillators' sample type (float or double). Capacity: the most oscillators that can
// join in one frame.
template <typename T, unsigned Capacity>
struct PendingLevels
{
    Oscilator<T>* oscillators[Capacity];
    alignas(64) double frequencies[Capacity];
    alignas(64) double exponents[Capacity];
    alignas(64) double powers[Capacity];
    unsigned count = 0;

    // Audio thread.
    ZT_HOT_INLINE void add(Oscilator<T>* oscillator, double hz, double exponent)
    {
        oscillators[count] = oscillator;
        frequencies[count] = hz;
        // Negated where the level multiplies by the power rather than divide (see
        // Oscilator::completeLevel).
        exponents[count] = kDivisionFree ? -exponent : exponent;
        ++count;
    }

    // Every gathered level, through the vector pow; empties the batch. Audio thread.
    void complete()
    {
        if (count == 0)
            return;
        powerByLogarithmOfEach(frequencies, exponents, powers, count); // as the lane kernel
        for (unsigned i = 0; i < count; ++i)
            oscillators[i]->completeLevel(frequencies[i], powers[i]);
        count = 0;
    }
};

} // namespace ZT_SINE_VARIANT
} // namespace zt
