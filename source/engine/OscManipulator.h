// A low-frequency modulator: an oscillator whose output range is set for amplitude or
// frequency modulation.
#pragma once

#include "engine/BaseProducer.h"
#include "engine/EngineShared.h"
#include "engine/Oscilator.h"
#include "core/synthparameters.h"

#include <cmath>

namespace zt {
inline namespace ZT_SINE_VARIANT {

// Wraps one Oscilator<T> (a member, so the layer reads its values directly).
// T is the sample type (float or double), passed on to the oscillator.
template <typename T>
class OscManipulator final : public BaseProducer
{
public:
    Oscilator<T> oscillator;

    using BaseProducer::init;

    // A full-level sine running between 0 and 1, not yet with a frequency.
    // Activation thread.
    void init(T maxLevel, unsigned rate)
    {
        BaseProducer::init(rate);
        amplitude = 1.0;
        oscillator.init(maxLevel, rate);
        oscillator.amplitude = 1.0;
        oscillator.updateLevel();
        oscillator.targetMin = 0.0;
        oscillator.targetMax = 1.0;
        oscillator.scale = 1.0 / (oscillator.sourceMax - oscillator.sourceMin);
        oscillator.offset = 0.0 - oscillator.scale * oscillator.sourceMin;
    }

    // A modulator without frequency modulates nothing. Audio thread.
    bool isActive() const override
    {
        return sampleRate != 0 && amplitude != 0.0 && oscillator.isActive();
    }

    // Audio thread.
    void setFrequency(double hz) override { oscillator.setFrequency(hz); }

    // Amplitude modulation: the value swings between the record's bounds and the
    // layer multiplies its level by it. Audio thread.
    void configureAmplitude(const AmParameters& am)
    {
        oscillator.setWaveform(static_cast<unsigned>(am.type));
        setFrequency(am.frequency);
        oscillator.targetMin = am.lowerBound;
        oscillator.targetMax = am.upperBound;
        oscillator.scale =
            (am.upperBound - am.lowerBound) / (oscillator.sourceMax - oscillator.sourceMin);
        oscillator.offset = am.lowerBound - oscillator.scale * oscillator.sourceMin;
    }

    // Frequency modulation: the value swings between -b and b with b = r^range - 1, so
    // that the layer's factors 1 + v and 1 / (1 - v) reach exactly +-range semitones.
    // A relative rate follows the layer frequency. pow runs here only. Audio thread.
    void configureFrequency(const FmParameters& fm, double layerFrequency)
    {
        setFrequency(fm.relative ? layerFrequency * fm.frequency : fm.frequency);
        const double b = scalarPower(kSemitoneRatio, fm.range) - 1.0;
        oscillator.targetMin = -b;
        oscillator.targetMax = b;
        oscillator.scale = 2.0 * b / (oscillator.sourceMax - oscillator.sourceMin);
        oscillator.offset = -b - oscillator.scale * oscillator.sourceMin;
        oscillator.setWaveform(static_cast<unsigned>(fm.type));
    }
};

} // namespace ZT_SINE_VARIANT
} // namespace zt
