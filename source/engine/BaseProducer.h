// The common base of everything in the engine that produces samples or levels.
#pragma once

#include <cstdint>

namespace zt {

// Holds the sample rate, the half-millisecond ramp length the waveforms use and the
// producer's level. Derived classes override the virtual slots in this order:
// destructor, init, isActive, setFrequency.
class BaseProducer
{
public:
    std::uint32_t sampleRate = 0; // 0 until init
    std::uint32_t rampLength = 0; // samples in half a millisecond
    double amplitude = 0.0;

    virtual ~BaseProducer() = default;

    // Activation or audio thread (whoever owns the engine).
    virtual void init(unsigned rate)
    {
        sampleRate = rate;
        rampLength = rate / 2000;
    }

    // Audio thread.
    virtual bool isActive() const { return sampleRate != 0 && amplitude != 0.0; }

    // Audio thread. Producers without a pitch ignore it.
    virtual void setFrequency(double /*hz*/) {}
};

} // namespace zt
