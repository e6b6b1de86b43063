// The per-layer amplitude envelope: delay, initial volume, attack, decay towards the
// decay volume, exponential sustain and release.
#pragma once

#include "engine/BaseProducer.h"
#include "engine/EngineShared.h"
#include "engine/RenderLanes.h"
#include "core/synthparameters.h"

#include <cmath>
#include <cstdint>

namespace zt {
inline namespace ZT_SINE_VARIANT {

// Yields one level per output sample. Stage boundaries are whole sample counts so that
// a stage lasts exactly as many samples at every block size.
class Envelope final : public BaseProducer
{
public:
    EnvelopeParameters settings{};
    double threshold = 0.0; // below this the envelope counts as ended
    std::uint32_t delayEnd = 0;
    std::uint32_t attackEnd = 0;
    std::uint32_t decayEnd = 0;
    double attackStep = 0.0;
    double decayStep = 0.0;
    double sustainFactor = 0.0;
    double releaseFactor = 0.0;

    std::uint32_t counter = 0; // samples since the note started
    double level = 0.0;        // the last level produced
    bool gate = false;         // true from note start until release

    // Takes new settings at once. A running note keeps counter, level and gate, so
    // turning a knob while a chord is held reshapes it without releasing it.
    // bits (16 or 24) sets the end threshold 2^-(bits-1). Activation or audio thread.
    void configure(unsigned bits, unsigned rate, const EnvelopeParameters& newSettings)
    {
        settings = newSettings;
        amplitude = settings.enabled ? 1.0 : 0.0;
        threshold = 1.0 / std::ldexp(1.0, static_cast<int>(bits) - 1);
        init(rate);

        const std::uint32_t delaySamples = toSamples(settings.delay);
        const std::uint32_t attackSamples = toSamples(settings.attack);
        const std::uint32_t decaySamples = toSamples(settings.decay);
        delayEnd = delaySamples;
        attackEnd = delayEnd + attackSamples;
        decayEnd = attackEnd + decaySamples;

        // Only read while an attack is running, i.e. when it has samples.
        attackStep = attackSamples != 0 ? (1.0 - settings.initialVolume) / attackSamples : 0.0;
        decayStep = (1.0 - settings.decayVolume) / (decaySamples + 1);
        sustainFactor = halvingFactor(settings.sustain);
        releaseFactor = halvingFactor(settings.release);
    }

    // The settings' on switch; the base test does not apply. Audio thread.
    bool isActive() const override { return settings.enabled; }

    // Advances one sample and returns the new level. Audio thread.
    double nextLevel()
    {
        const std::uint32_t n = counter++;
        if (!gate)
            level = level * releaseFactor;
        else if (n < delayEnd)
            level = 0.0;
        else if (n == delayEnd && n < attackEnd)
            level = settings.initialVolume;
        else if (n < attackEnd)
            level = level + attackStep;
        else if (n == attackEnd)
            level = 1.0;
        else if (n < decayEnd)
            level = level - decayStep;
        else
        {
            level = level * sustainFactor;
            if (threshold > level)
                gate = false;
        }
        return level;
    }

    // Note start; a disabled envelope is left alone. Audio thread.
    void start()
    {
        if (!settings.enabled)
            return;
        counter = 0;
        level = 0.0;
        gate = true;
    }

    // Note-off: the level now falls by the release factor. Audio thread.
    void release() { gate = false; }

    // Silences at once. Audio thread.
    void reset()
    {
        level = 0.0;
        gate = false;
    }

    // The envelope into layer lane l of the lane kernel (see RenderLanes). Audio thread.
    void loadLane(RenderLanes& s, unsigned l) const
    {
        s.envOn[l] = isActive();
        s.counter[l] = counter;
        s.level[l] = level;
        s.gate[l] = gate;
        s.threshold[l] = threshold;
        s.delayEnd[l] = delayEnd;
        s.attackEnd[l] = attackEnd;
        s.decayEnd[l] = decayEnd;
        s.initialVolume[l] = settings.initialVolume;
        s.attackStep[l] = attackStep;
        s.decayStep[l] = decayStep;
        s.sustainFactor[l] = sustainFactor;
        s.releaseFactor[l] = releaseFactor;
    }

    // Audio thread.
    void storeLane(const RenderLanes& s, unsigned l)
    {
        counter = std::uint32_t(s.counter[l]);
        level = s.level[l];
        gate = s.gate[l] != 0;
    }

private:
    // Milliseconds to whole samples, truncating. 64-bit: a 16-bit time at high rates
    // overflows a 32-bit product.
    std::uint32_t toSamples(std::uint16_t milliseconds) const
    {
        return static_cast<std::uint32_t>(std::uint64_t{milliseconds} * sampleRate / 1000u);
    }

    // Per-sample factor that halves the level after the given time; 0 for no time.
    double halvingFactor(std::uint16_t milliseconds) const
    {
        const std::uint32_t samples = toSamples(milliseconds);
        return samples == 0 ? 0.0 : scalarPower(0.5, 1.0 / samples);
    }
};

} // namespace ZT_SINE_VARIANT
} // namespace zt
