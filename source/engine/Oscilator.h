// One periodic waveform driven by a sample counter that runs through its exact cycle.
#pragma once

#include "engine/BaseProducer.h"
#include "engine/EngineShared.h"
#include "engine/RenderLanes.h"

#include <cmath>
#include <cstdint>

namespace zt {
inline namespace ZT_SINE_VARIANT {

// The shapes the modulator type settings select.
enum Waveform : std::uint32_t
{
    Sine = 0,
    Ascending = 1,
    Descending = 2,
    Triangle = 3,
    Square = 4,
};

// A waveform generator whose cycle is exactly sampleRate / frequency samples long: the
// position within the cycle is fractional, steps by one sample and wraps by taking the
// exact period away, so every frequency repeats at its own rate rather than at a whole
// number of samples. It has a phase offset, a linear output range and a loudness
// compensation (the presence exponent) around 440 Hz.
// T is the sample type (float or double); it only types the full-scale level, all
// arithmetic is double.
//
// The default build (kDivisionFree) keeps the reciprocal of the period beside it, so that
// what only reaches the output, the sine's argument and the AM value, is a
// multiplication instead of a division: within an ulp or so of the exact build's, as its
// vector sine is. What carries on from sample to sample (the position, and under FM the
// period and the FM modulator's quotient) keeps the exact build's arithmetic to the bit:
// an ulp there would grow with every sample of the note. The lane kernel gets those same
// bits without dividing (see RenderLanes.cpp).
template <typename T>
class Oscilator final : public BaseProducer
{
public:
    // Whole samples per cycle (truncated); 0 while silent. It decides whether the cycle
    // is long enough for ramped edges; the cycle itself is exactPeriod long.
    std::uint32_t period = 0;
    double exactPeriod = 0.0; // sampleRate / frequency; 0 while silent
    double exactHalfPeriod = 0.0;
    double frequency = 0.0; // Hz; 0 while silent
    T maxLevel = T(0);
    double effectiveAmplitude = 0.0; // amplitude x maxLevel x compensation
    double levelExponent = 0.0;
    double position = 0.0; // samples into the cycle, 0 <= position <= exactPeriod
    double phase = 0.0;    // radians
    // phase in samples of the current period. Frequency modulation leaves it to be
    // brought up to date at the next restart(), the only place that reads it.
    double phaseOffset = 0.0;
    std::uint32_t waveform = Sine; // as set, may be out of range
    Waveform waveFunction = Sine;  // the shape in effect
    double sourceMin = -1.0;
    double sourceMax = 1.0;
    double targetMin = -1.0;
    double targetMax = 1.0;
    double scale = 1.0;
    double offset = 0.0;

    // kDivisionFree only (left at 0 in the exact build). About 1 / exactPeriod, 0 while
    // silent: the quotient where the frequency was set, hz / sampleRate under FM.
    double inversePeriod = 0.0;
    double inverseRate = 0.0;       // 1 / sampleRate
    double inverseHalfPeriod = 0.0; // the AM shapes' denominators, inverted
    double inverseRamp = 0.0;
    double inverseRest = 0.0; // 1 / (exactPeriod - rampLength)
    // The frequency setFrequency gave, before FM, and its loudness compensation
    // 440^e / plainFrequency^e for the exponent e it was taken with (0 at 0 Hz).
    double plainFrequency = 0.0;
    double plainCompensation = 1.0;
    double plainCompensationFrequency = 0.0;
    double plainCompensationExponent = 0.0;

    // Activation thread.
    void init(unsigned rate) override
    {
        BaseProducer::init(rate);
        if constexpr (kDivisionFree)
        {
            inverseRate = 1.0 / double(sampleRate);
            inverseRamp = rampLength != 0 ? 1.0 / double(rampLength) : 0.0;
            updateReciprocals();
        }
    }

    // Back to a full-range sine with no amplitude and no compensation; frequency,
    // periods and phase are kept. Activation thread.
    void init(T level, unsigned rate)
    {
        maxLevel = level;
        init(rate);
        position = 0;
        amplitude = 0.0;
        updateLevel();
        waveform = Sine;
        waveFunction = Sine;
        sourceMin = targetMin = -1.0;
        sourceMax = targetMax = 1.0;
        scale = (targetMax - targetMin) * 0.5;
        offset = 0.0;
        levelExponent = 0.0;
    }

    // Recomputes effectiveAmplitude; owners call it after changing amplitude or
    // levelExponent. A compensation of 64 or more silences rather than boosts.
    // Audio thread; pow runs only when frequency or exponent changed since last time.
    ZT_HOT_INLINE void updateLevel()
    {
        effectiveAmplitude = amplitude * double(maxLevel);
        if (frequency == 0.0 || levelExponent == 0.0)
            return;
        const double g = compensation();
        effectiveAmplitude = g < 64.0 ? amplitude * double(maxLevel) * g : 0.0;
    }

    // New frequency keeping the fraction of the cycle already done. A cycle shorter
    // than two samples (or a frequency of 0) makes the oscillator silent. Audio thread.
    void setFrequency(double hz) override
    {
        retune(hz, false);
        if constexpr (kDivisionFree)
        {
            plainFrequency = hz;
            updateReciprocals();
        }
        updatePhaseOffset();
    }

    // setFrequency for frequency modulation, every sample: the phase offset, only read
    // at the next note start, is derived then from the same phase and period rather than
    // here. Audio thread.
    ZT_HOT_INLINE void setModulatedFrequency(double hz)
    {
        retuneModulated(hz, false);
        phaseOffsetPending = true;
    }

    // setModulatedFrequency (the default build's) that leaves a loudness compensation
    // needing a power to a batch: the oscillator joins `pending`, whose complete() sets
    // its level. hz is the plain frequency times FM's factor for the value fmValue, and
    // the compensation (440 / hz)^e is taken as the plain frequency's, kept, times the
    // factor's, (1 + |fmValue|)^-e upwards and ^e downwards: one power per layer rather
    // than per oscillator in the lane kernel, where the layer's oscillators share it.
    // Audio thread.
    template <typename Pending>
    ZT_HOT_INLINE void setModulatedFrequency(double hz, double fmValue, Pending& pending)
    {
        if (retuneModulated(hz, true))
        {
            if (plainCompensationFrequency != plainFrequency ||
                plainCompensationExponent != levelExponent)
                updatePlainCompensation();
            pending.add(this, hz, 1.0 + std::fabs(fmValue),
                        fmValue < 0.0 ? levelExponent : -levelExponent);
        }
        phaseOffsetPending = true;
    }

    // The end of a deferred level: `power` is the FM factor's compensation for the hz
    // handed to the batch (see setModulatedFrequency). Audio thread.
    ZT_HOT_INLINE void completeLevel(double hz, double power)
    {
        compensationFrequency = hz;
        compensationValue = plainCompensation * power;
        const double g = compensationValue;
        effectiveAmplitude = g < 64.0 ? amplitude * double(maxLevel) * g : 0.0;
    }

    // Jumps the running cycle by the whole new offset; restart() then aligns every
    // note with it. Audio thread.
    void setPhase(double radians)
    {
        phase = radians;
        updatePhaseOffset();
        position = reduced(position + phaseOffset);
    }

    // Selects a shape by type; an unknown type keeps the shape but takes the 0..1 raw
    // range. Audio thread.
    void setWaveform(unsigned type)
    {
        waveform = type;
        if (type == Sine)
        {
            waveFunction = Sine;
            sourceMin = -1.0;
        }
        else
        {
            if (type <= Square)
                waveFunction = static_cast<Waveform>(type);
            sourceMin = 0.0;
        }
        sourceMax = 1.0;
        scale = (targetMax - targetMin) / (1.0 - sourceMin);
        offset = targetMin - scale * sourceMin;
    }

    // Audio thread.
    bool isActive() const override
    {
        return frequency != 0.0 && sampleRate != 0 && amplitude != 0.0;
    }

    // The mapped value at the current position, then one step on. Silent (0, no step)
    // while there is no period. Audio thread.
    ZT_HOT_INLINE double nextValue()
    {
        if (period == 0)
            return 0.0;
        const double v = mapped(
            waveFunction == Sine ? modulatorSine(position * kTwoPi / exactPeriod) : rampValue());
        step();
        return v;
    }

    // nextValue() of a sine in two halves, as nextSineArgument() and valueOfSine(), for a
    // modulator whose value must keep its bits until the sine (FM: it sets periods): the
    // argument by division whatever the build. Audio thread.
    ZT_HOT_INLINE double nextExactSineArgument()
    {
        if (period == 0)
            return 0.0;
        const double x = position * kTwoPi / exactPeriod;
        step();
        return x;
    }

    // nextValue() for an AM modulator, whose values only scale levels: with kDivisionFree
    // by the reciprocals and the vector sine, within an ulp or so of nextValue().
    // Audio thread.
    ZT_HOT_INLINE double nextAmplitudeValue()
    {
        if constexpr (!kDivisionFree)
            return nextValue();
        if (period == 0)
            return 0.0;
        const double v = mapped(waveFunction == Sine ? vectorSine(position * inversePeriod * kTwoPi)
                                                     : rampValueByReciprocals());
        step();
        return v;
    }

    // nextValue() of a sine in two halves, so that a frame's sines can be evaluated
    // together: the argument at the current position, then one step on (0 and no step
    // while silent). Only for the audio oscillators, which are always sines. Audio thread.
    ZT_HOT_INLINE double nextSineArgument()
    {
        if (period == 0)
            return 0.0;
        double x;
        if constexpr (kDivisionFree)
            x = position * inversePeriod * kTwoPi;
        else
            x = position * kTwoPi / exactPeriod;
        step();
        return x;
    }

    // The second half: the mapped value for the sine of that argument. Audio thread.
    ZT_HOT_INLINE double valueOfSine(double sine) const { return period == 0 ? 0.0 : mapped(sine); }

    // Note start: the cycle begins at the phase. Audio thread.
    void restart()
    {
        if (phaseOffsetPending)
            updatePhaseOffset();
        position = phaseOffset;
    }

    // An audio oscillator's state into lane o of the lane kernel (see RenderLanes). The
    // compensation's exponent is brought up to date first, as its next use would.
    // Audio thread.
    void loadAudioLane(RenderLanes& s, unsigned o)
    {
        if (levelExponent != 0.0 && levelExponent != compensationExponent)
            changeCompensationExponent();
        if (kDivisionFree && levelExponent != 0.0 &&
            (plainCompensationFrequency != plainFrequency ||
             plainCompensationExponent != levelExponent))
            updatePlainCompensation();
        s.plainCompensation[o] = plainCompensation;
        s.position[o] = position;
        s.exactPeriod[o] = exactPeriod;
        s.exactHalfPeriod[o] = exactHalfPeriod;
        s.inversePeriod[o] = inversePeriod;
        s.oscFrequency[o] = frequency;
        s.amplitude[o] = amplitude;
        s.effectiveAmplitude[o] = effectiveAmplitude;
        s.maxLevel[o] = double(maxLevel);
        s.levelExponent[o] = levelExponent;
        s.exponentOf440[o] = exponentOf440;
        s.compensationFrequency[o] = compensationFrequency;
        s.compensationValue[o] = compensationValue;
        s.oscScale[o] = scale;
        s.oscOffset[o] = offset;
        s.anyExponent = s.anyExponent || levelExponent != 0.0;
    }

    // What the kernel changed; `modulated`: frequency modulation ran. Audio thread.
    void storeAudioLane(const RenderLanes& s, unsigned o, bool modulated)
    {
        position = s.position[o];
        exactPeriod = s.exactPeriod[o];
        period = truncateToU32(exactPeriod); // as retune derives it
        exactHalfPeriod = s.exactHalfPeriod[o];
        inversePeriod = s.inversePeriod[o];
        frequency = s.oscFrequency[o];
        amplitude = s.amplitude[o];
        effectiveAmplitude = s.effectiveAmplitude[o];
        compensationFrequency = s.compensationFrequency[o];
        compensationValue = s.compensationValue[o];
        if (modulated)
            phaseOffsetPending = true;
    }

    // A modulator's shape into lane m; only its position moves there, and only while
    // `active`. Audio thread.
    void loadModulatorLane(RenderLanes& s, unsigned m, bool active) const
    {
        s.modActive[m] = active;
        s.modPosition[m] = position;
        s.modExactPeriod[m] = exactPeriod;
        s.modExactHalfPeriod[m] = exactHalfPeriod;
        s.modRamp[m] = rampLength;
        s.modRamps[m] = rampLength != 0 && 16 * rampLength <= period;
        s.modShape[m] = waveFunction;
        s.modScale[m] = scale;
        s.modOffset[m] = offset;
        s.modInversePeriod[m] = inversePeriod;
        s.modInverseHalfPeriod[m] = inverseHalfPeriod;
        s.modInverseRamp[m] = inverseRamp;
        s.modInverseRest[m] = inverseRest;
        if (active && waveFunction == Sine)
            s.sineModulators[s.sineModulatorCount++] = static_cast<std::uint8_t>(m);
    }

    // Audio thread.
    void storeModulatorLane(const RenderLanes& s, unsigned m) { position = s.modPosition[m]; }

private:
    bool phaseOffsetPending = false; // set by setModulatedFrequency

    // Cache of the loudness compensation. It depends on frequency and exponent only,
    // and the layers re-apply amplitudes every sample; the cache keeps pow out of that.
    double compensationFrequency = 0.0;
    double compensationExponent = 0.0;
    double compensationValue = 1.0;
    double exponentOf440 = 1.0; // compensationPower(440, compensationExponent)

    ZT_COLD double compensation()
    {
        if (levelExponent != compensationExponent)
            changeCompensationExponent();
        if (frequency != compensationFrequency)
        {
            compensationFrequency = frequency;
            compensationValue = exponentOf440 / compensationPower(frequency, levelExponent);
        }
        return compensationValue;
    }

    // A raw shape value mapped to the output range. An offset of 0 is skipped, not added
    // (-0 + 0 is +0), here and in the lane kernel alike.
    ZT_HOT_INLINE double mapped(double v) const
    {
        if (scale != 1.0)
            v = v * scale;
        if (offset != 0.0)
            v = v + offset;
        return v;
    }

    // A modulator's sine: the vector sine in the default build, as the lane kernel and the
    // frame's batches take it (for FM too: its argument keeps its bits, and the vector
    // sine's few ulp move the phases that follow by about 1e-14 over a second, see
    // docs/performance.md), libm in the exact build.
    static double modulatorSine(double x)
    {
        if constexpr (kDivisionFree)
            return vectorSine(x);
        else
            return std::sin(x);
    }

    // The cold path of the compensation at the plain frequency (kDivisionFree).
    ZT_COLD void updatePlainCompensation()
    {
        if (levelExponent != compensationExponent)
            changeCompensationExponent();
        plainCompensationFrequency = plainFrequency;
        plainCompensationExponent = levelExponent;
        plainCompensation = plainFrequency > 0.0
                                ? exponentOf440 / compensationPower(plainFrequency, levelExponent)
                                : 0.0;
    }

    ZT_COLD void changeCompensationExponent()
    {
        compensationExponent = levelExponent;
        exponentOf440 = compensationPower(440.0, levelExponent);
        compensationFrequency = 0.0;
    }

    // The new frequency's period and position, and its level. With deferLevel a level
    // that needs pow is left undone and true returned.
    ZT_HOT_INLINE bool retune(double hz, bool deferLevel)
    {
        frequency = hz;
        if (hz == 0.0)
        {
            exactPeriod = 0.0;
            period = 0;
            return false;
        }
        bool deferred = false;
        if (levelExponent != 0.0)
        {
            if (levelExponent != compensationExponent)
                changeCompensationExponent();
            if (deferLevel && hz != compensationFrequency)
                deferred = true;
            else
                updateLevel();
        }
        const double oldExactPeriod = exactPeriod;
        const double p = sampleRate / hz;
        // A cycle beyond 2^32 samples (a few microhertz) or a negative frequency cannot
        // be counted; truncateToU32 gives 0, which silences like too high.
        period = truncateToU32(p);
        exactPeriod = p;
        exactHalfPeriod = p * 0.5;
        if (period <= 1)
        {
            exactPeriod = 0.0;
            period = 0;
            frequency = 0.0;
        }
        else if (oldExactPeriod == 0.0)
            position = 0;
        else
            position = p * (position / oldExactPeriod); // the same fraction, unrounded
        return deferred;
    }

    // retune for a frequency that FM set; with kDivisionFree the reciprocal follows as
    // hz / sampleRate.
    ZT_HOT_INLINE bool retuneModulated(double hz, bool deferLevel)
    {
        const bool deferred = retune(hz, deferLevel);
        if constexpr (kDivisionFree)
            inversePeriod = exactPeriod != 0.0 ? hz * inverseRate : 0.0;
        return deferred;
    }

    // The reciprocals of the periods just set (kDivisionFree), with 0 for a period of 0.
    void updateReciprocals()
    {
        const double P = exactPeriod;
        const double R = rampLength;
        inversePeriod = P != 0.0 ? 1.0 / P : 0.0;
        inverseHalfPeriod = exactHalfPeriod != 0.0 ? 1.0 / exactHalfPeriod : 0.0;
        inverseRest = P > R ? 1.0 / (P - R) : 0.0;
    }

    // One sample on, wrapping at the exact period: the fraction of a sample by which a
    // cycle overruns carries into the next.
    ZT_HOT_INLINE void step()
    {
        position = position + 1.0;
        if (position >= exactPeriod)
            position = position - exactPeriod;
    }

    void updatePhaseOffset()
    {
        phaseOffsetPending = false;
        const double samples = phase * exactPeriod / kTwoPi;
        phaseOffset = samples >= 0.0 ? reduced(samples) : 0.0; // NaN too
    }

    // samples (not negative) within one cycle.
    double reduced(double samples) const
    {
        return (exactPeriod != 0.0 && samples >= exactPeriod) ? std::fmod(samples, exactPeriod)
                                                              : samples;
    }

    // The modulator shapes over the exact cycle P and half cycle H.
    ZT_COLD double rampValue() const
    {
        const double pos = position;
        const double P = exactPeriod;
        const double H = exactHalfPeriod;
        const std::uint32_t R = rampLength;
        // Hard edges become R-sample ramps when the cycle is long enough to afford them.
        const bool ramps = R != 0 && 16 * R <= period;
        switch (waveFunction)
        {
        case Sine: break;
        case Ascending:
            if (!ramps)
                return pos / P;
            return pos > P - R ? (P - pos) / R : pos / (P - R);
        case Descending:
            if (!ramps)
                return (P - pos) / P;
            return pos < R ? pos / R : (P - pos) / (P - R);
        case Triangle: return pos < H ? pos / H : (P - pos) / H;
        case Square:
            if (!ramps)
                return pos < H ? 1.0 : 0.0;
            if (pos < R)
                return pos / R;
            if (pos < H)
                return 1.0;
            if (pos >= H + R)
                return 0.0;
            return (R + H - pos) / R;
        }
        return 0.0;
    }

    // rampValue with each division a multiplication by the kept reciprocal.
    ZT_COLD double rampValueByReciprocals() const
    {
        const double pos = position;
        const double P = exactPeriod;
        const double H = exactHalfPeriod;
        const double R = rampLength;
        const bool ramps = rampLength != 0 && 16 * rampLength <= period;
        switch (waveFunction)
        {
        case Sine: break;
        case Ascending:
            if (!ramps)
                return pos * inversePeriod;
            return pos > P - R ? (P - pos) * inverseRamp : pos * inverseRest;
        case Descending:
            if (!ramps)
                return (P - pos) * inversePeriod;
            return pos < R ? pos * inverseRamp : (P - pos) * inverseRest;
        case Triangle: return (pos < H ? pos : P - pos) * inverseHalfPeriod;
        case Square:
            if (!ramps)
                return pos < H ? 1.0 : 0.0;
            if (pos < R)
                return pos * inverseRamp;
            if (pos < H)
                return 1.0;
            if (pos >= H + R)
                return 0.0;
            return (R + H - pos) * inverseRamp;
        }
        return 0.0;
    }
};

} // namespace ZT_SINE_VARIANT
} // namespace zt
