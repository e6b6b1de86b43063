// Loudness compensations of one frame collected from every frequency-modulated
// oscillator, so that their powers run as one vector call (the default build).
#pragma once

#include "engine/EngineShared.h"
#include "engine/Oscilator.h"

namespace zt {
inline namespace ZT_SINE_VARIANT {

// The oscillators whose frequency modulation moved them this frame, with the powers
// their levels wait for; Oscilator::setModulatedFrequency(hz, fmValue, pending) adds to
// it. T: the oscillators' sample type (float or double). Capacity: the most oscillators
// that can join in one frame.
template <typename T, unsigned Capacity>
struct PendingLevels
{
    Oscilator<T>* oscillators[Capacity];
    alignas(64) double frequencies[Capacity];
    alignas(64) double bases[Capacity];
    alignas(64) double exponents[Capacity];
    alignas(64) double powers[Capacity];
    unsigned count = 0;

    // The level at frequency hz waits for base^exponent. Audio thread.
    ZT_HOT_INLINE void add(Oscilator<T>* oscillator, double hz, double base, double exponent)
    {
        oscillators[count] = oscillator;
        frequencies[count] = hz;
        bases[count] = base;
        exponents[count] = exponent;
        ++count;
    }

    // Every gathered level, through the vector logarithm and exponential as the lane
    // kernel takes them; empties the batch. Audio thread.
    void complete()
    {
        if (count == 0)
            return;
        powerByLogarithmOfEach(bases, exponents, powers, count);
        for (unsigned i = 0; i < count; ++i)
            oscillators[i]->completeLevel(frequencies[i], powers[i]);
        count = 0;
    }
};

// The sine-shaped modulators of one frame, their sines taken in one vector call (the
// default build): one call per modulator costs the whole vector's work and more than
// libm's sine. Synthesizer::readModulators(pending) adds to it. T: the modulators'
// sample type. Capacity: the most modulators in one frame.
template <typename T, unsigned Capacity>
struct PendingModulatorSines
{
    Oscilator<T>* modulators[Capacity];
    double* values[Capacity];
    alignas(64) double arguments[Capacity];
    alignas(64) double sines[Capacity];
    unsigned count = 0;

    // The modulator's value goes to *value once complete() runs; `argument` is its
    // nextSineArgument(). Audio thread.
    ZT_HOT_INLINE void add(Oscilator<T>* modulator, double argument, double* value)
    {
        modulators[count] = modulator;
        values[count] = value;
        arguments[count] = argument;
        ++count;
    }

    // Every gathered value, as Oscilator::nextAmplitudeValue and nextValue give it;
    // empties the batch. Audio thread.
    void complete()
    {
        if (count == 0)
            return;
        sineOfEach(arguments, sines, count);
        for (unsigned i = 0; i < count; ++i)
            *values[i] = modulators[i]->valueOfSine(sines[i]);
        count = 0;
    }
};

} // namespace ZT_SINE_VARIANT
} // namespace zt
