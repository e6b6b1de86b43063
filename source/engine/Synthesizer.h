// One synth layer: a main sine, sub-oscillators, AM, FM and an envelope, as one mono
// sample stream.
#pragma once

#include "engine/BaseProducer.h"
#include "engine/EngineShared.h"
#include "engine/Envelope.h"
#include "engine/OscManipulator.h"
#include "engine/Oscilator.h"
#include "core/synthparameters.h"

#include <cmath>
#include <type_traits>

namespace zt {
inline namespace ZT_SINE_VARIANT {

// T: the sample type, float or double (float ends its envelopes at 2^-15, double at
// 2^-23). SubCount: the number of sub-oscillators (2 in this instrument).
// The inherited amplitude is the layer volume.
template <typename T, unsigned SubCount>
class Synthesizer final : public BaseProducer
{
    static_assert(std::is_floating_point_v<T>, "samples are floating point");

public:
    Oscilator<T> mainOscillator;
    Oscilator<T> subOscillators[SubCount];
    OscManipulator<T> amModulator;
    OscManipulator<T> fmModulator;
    Envelope envelope;
    double frequency = 0.0; // note frequency x the voice's pitch factor
    bool held = false;      // from note start until note-off or silencing
    bool disabled = false;
    SubOscillatorParameters subSettings[SubCount]{};
    FmParameters fmSettings{};
    AmParameters amSettings{0, 0.0, 1.0, 1.0};
    T maxLevel = T(0);
    unsigned bits = 0;

    Synthesizer()
    {
        for (double& factor : subPitchFactor)
            factor = 1.0; // pitch 0
    }

    using BaseProducer::init;

    // Activation thread.
    void init(T level, unsigned rate)
    {
        mainOscillator.init(level, rate);
        for (auto& sub : subOscillators)
            sub.init(level, rate);
        amModulator.init(level, rate);
        fmModulator.init(level, rate);
        maxLevel = level;
        bits = std::is_same_v<T, float> ? 16 : 24;
        BaseProducer::init(rate);
        amplitude = 1.0;
        mainOscillator.amplitude = 1.0;
        mainOscillator.updateLevel();
        for (unsigned k = 0; k < SubCount; ++k)
        {
            subOscillators[k].amplitude = subSettings[k].volume;
            subOscillators[k].updateLevel();
        }
    }

    // Sets the unmodulated frequencies of every oscillator (and a relative FM rate).
    // Sub-oscillators follow even while muted so they are in tune when unmuted.
    // Audio thread.
    void setFrequency(double hz) override
    {
        frequency = hz;
        mainOscillator.setFrequency(hz);
        for (unsigned k = 0; k < SubCount; ++k)
            subOscillators[k].setFrequency(subPitchFactor[k] * hz);
        if (fmSettings.relative)
            fmModulator.setFrequency(hz * fmSettings.frequency);
    }

    // Layer volume; also restores the unmodulated oscillator levels. Audio thread.
    void setVolume(double volume)
    {
        amplitude = volume;
        mainOscillator.amplitude = volume;
        mainOscillator.updateLevel();
        for (unsigned k = 0; k < SubCount; ++k)
        {
            subOscillators[k].amplitude = volume * subSettings[k].volume;
            subOscillators[k].updateLevel();
        }
    }

    // Audio thread; k beyond the sub-oscillators is ignored. pow runs here, not per
    // sample: FM needs the pitch factor on every sample.
    void setSubOscillator(unsigned k, const SubOscillatorParameters& s)
    {
        if (k >= SubCount)
            return;
        subSettings[k] = s;
        Oscilator<T>& sub = subOscillators[k];
        sub.setPhase(s.phase);
        sub.amplitude = s.volume * amplitude;
        sub.updateLevel();
        subPitchFactor[k] = scalarPower(kSemitoneRatio, s.pitch);
        sub.setFrequency(subPitchFactor[k] * frequency);
    }

    // Audio thread.
    void setAmplitudeModulation(const AmParameters& am)
    {
        amSettings = am;
        amModulator.configureAmplitude(am);
        setVolume(amplitude);
    }

    // Audio thread. A relative rate is taken from the current layer frequency.
    void setFrequencyModulation(const FmParameters& fm)
    {
        fmSettings = fm;
        fmModulator.configureFrequency(fm, frequency);
    }

    // Audio thread. The envelope keeps a running note's position and gate.
    void setEnvelope(const EnvelopeParameters& settings)
    {
        envelope.configure(bits, sampleRate, settings);
        setVolume(amplitude);
    }

    // Audio thread.
    void setEnabled(bool on) { disabled = !on; }

    // Whether the layer takes part in the voice: a held key, or an envelope still
    // above its end threshold. Audio thread.
    bool isSounding() const
    {
        if (disabled)
            return false;
        if (held)
            return true;
        if (!envelope.isActive())
            return false;
        return envelope.gate || envelope.level >= envelope.threshold;
    }

    // One mono sample: readModulators(), modulate(), sound(). Audio thread.
    T renderSample()
    {
        readModulators();
        modulate();
        return sound();
    }

    // A sample comes in three steps so that a voice, and the synthesizer above it, can
    // take each step for every sounding layer before the next: the layers share no
    // state, and the long chains of sin and divisions then run side by side instead of
    // one after the other. Each layer still sees its own steps in the designed order.

    // Step one: the AM and FM modulators' values for this sample. Audio thread.
    void readModulators()
    {
        amOn = amModulator.isActive();
        if (amOn)
            amValue = amModulator.oscillator.nextAmplitudeValue();
        readFmModulator();
    }

    // readModulators() that leaves sine-shaped modulators' sines to a batch of the
    // frame's (the default build; see PendingModulatorSines), which sets the AM and FM
    // values when it completes. Audio thread.
    template <typename PendingSines>
    ZT_HOT_INLINE void readModulators(PendingSines& pending)
    {
        amOn = amModulator.isActive();
        if (amOn)
        {
            Oscilator<T>& am = amModulator.oscillator;
            if (am.waveFunction == Sine)
                pending.add(&am, am.nextSineArgument(), &amValue);
            else
                amValue = am.nextAmplitudeValue();
        }
        fmOn = fmModulator.isActive();
        if (fmOn)
        {
            Oscilator<T>& fm = fmModulator.oscillator;
            if (fm.waveFunction == Sine)
                pending.add(&fm, fm.nextExactSineArgument(), &fmValue);
            else
                fmValue = fm.nextValue();
        }
    }

    // Step two: AM, envelope and FM set this sample's amplitudes and frequencies.
    // Modulation overwrites the oscillators' values; setVolume and setFrequency bring
    // the plain ones back. Audio thread.
    void modulate() { modulate(static_cast<NoPendingLevels*>(nullptr)); }

    // modulate() leaving the loudness compensations that need pow to `pending` (see
    // Oscilator::setModulatedFrequency); their levels are set when it completes.
    // Audio thread.
    template <typename Pending>
    ZT_HOT_INLINE void modulate(Pending* pending)
    {
        double a = amplitude;
        bool changed = false;
        if (amOn)
        {
            a = a * amValue;
            changed = true;
        }
        if (envelope.isActive())
        {
            a = a * envelope.nextLevel();
            changed = true;
        }
        if (changed)
        {
            mainOscillator.amplitude = a;
            mainOscillator.updateLevel();
            for (unsigned k = 0; k < SubCount; ++k)
                if (subSettings[k].volume != 0.0)
                {
                    subOscillators[k].amplitude = subSettings[k].volume * a;
                    subOscillators[k].updateLevel();
                }
        }
        if (fmOn)
        {
            const double v = fmValue;
            const double factor = v < 0.0 ? 1.0 / (1.0 - v) : 1.0 + v;
            const double f = factor * frequency;
            retuneModulated(mainOscillator, f, v, pending);
            for (unsigned k = 0; k < SubCount; ++k)
                if (subSettings[k].volume != 0.0)
                    retuneModulated(subOscillators[k], subPitchFactor[k] * f, v, pending);
        }
    }

    // Step three: the main oscillator (always) and the audible sub-oscillators, each
    // term converted to T before it is added. Audio thread.
    T sound()
    {
        T out = T(mainOscillator.nextValue() * mainOscillator.effectiveAmplitude);
        for (unsigned k = 0; k < SubCount; ++k)
            if (subSettings[k].volume != 0.0)
                out = out + T(subOscillators[k].nextValue() * subOscillators[k].effectiveAmplitude);
        return out;
    }

    // sound() in two halves around a batch of sines evaluated for many layers at once.
    // queueSines() steps the audible oscillators, writes their sine arguments (main
    // first) and returns how many; soundOfSines() takes the sines of those arguments in
    // the same order, advances `sines` past them and returns sound()'s sample. Audio
    // thread.
    ZT_HOT_INLINE unsigned queueSines(double* arguments)
    {
        unsigned n = 0;
        arguments[n++] = mainOscillator.nextSineArgument();
        for (unsigned k = 0; k < SubCount; ++k)
            if (subSettings[k].volume != 0.0)
                arguments[n++] = subOscillators[k].nextSineArgument();
        return n;
    }

    ZT_HOT_INLINE T soundOfSines(const double*& sines) const
    {
        T out = T(mainOscillator.valueOfSine(*sines++) * mainOscillator.effectiveAmplitude);
        for (unsigned k = 0; k < SubCount; ++k)
            if (subSettings[k].volume != 0.0)
                out = out + T(subOscillators[k].valueOfSine(*sines++) *
                              subOscillators[k].effectiveAmplitude);
        return out;
    }

    // Note start: every oscillator back to its phase, the envelope from its start.
    // Muted sub-oscillators keep their position. Audio thread.
    void start()
    {
        held = true;
        mainOscillator.restart();
        for (unsigned k = 0; k < SubCount; ++k)
            if (subSettings[k].volume != 0.0)
                subOscillators[k].restart();
        envelope.start();
        if (amModulator.isActive())
            amModulator.oscillator.restart();
        if (fmModulator.isActive())
            fmModulator.oscillator.restart();
    }

    // Note-off. Audio thread.
    void stop()
    {
        held = false;
        envelope.release();
    }

    // Ends the sound at once. Audio thread.
    void silence()
    {
        envelope.reset();
        held = false;
    }

    // Appends this (sounding) layer to the lane kernel's lists: the layer, its active
    // modulators and its audible oscillators, main first (see RenderLanes). Audio thread.
    void loadLanes(RenderLanes& s, double pan)
    {
        const unsigned l = s.layerCount++;
        s.volume[l] = amplitude;
        s.frequency[l] = frequency;
        s.pan[l] = pan;
        s.held[l] = held;
        envelope.loadLane(s, l);
        s.amOn[l] = amModulator.isActive();
        amModulator.oscillator.loadModulatorLane(s, l, s.amOn[l] != 0);
        s.fmOn[l] = fmModulator.isActive();
        fmModulator.oscillator.loadModulatorLane(s, RenderLanes::kLayers + l, s.fmOn[l] != 0);
        unsigned count = 0;
        addOscillatorLane(s, l, count++, mainOscillator, 1.0, 1.0);
        for (unsigned k = 0; k < SubCount; ++k)
            if (subSettings[k].volume != 0.0)
                addOscillatorLane(s, l, count++, subOscillators[k], subPitchFactor[k],
                                  subSettings[k].volume);
        s.layerOscillatorCount[l] = count;
    }

    // Takes back what the kernel changed in layer lane l (the planes packed). Audio thread.
    void storeLanes(const RenderLanes& s, unsigned l)
    {
        envelope.storeLane(s, l);
        if (s.amOn[l] != 0)
            amModulator.oscillator.storeModulatorLane(s, l);
        if (s.fmOn[l] != 0)
            fmModulator.oscillator.storeModulatorLane(s, RenderLanes::kLayers + l);
        const bool modulated = s.fmOn[l] != 0;
        unsigned count = 0;
        mainOscillator.storeAudioLane(s, s.oscillatorLane(count++, l), modulated);
        for (unsigned k = 0; k < SubCount; ++k)
            if (subSettings[k].volume != 0.0)
                subOscillators[k].storeAudioLane(s, s.oscillatorLane(count++, l), modulated);
    }

private:
    struct NoPendingLevels
    {
    };

    ZT_HOT_INLINE void readFmModulator()
    {
        fmOn = fmModulator.isActive();
        if (fmOn)
            fmValue = fmModulator.oscillator.nextValue();
    }

    template <typename Pending>
    ZT_HOT_INLINE static void retuneModulated(Oscilator<T>& oscillator, double hz, double fmValue,
                                              Pending* pending)
    {
        if constexpr (std::is_same_v<Pending, NoPendingLevels>)
            oscillator.setModulatedFrequency(hz);
        else
            oscillator.setModulatedFrequency(hz, fmValue, *pending);
    }

    // The layer's k-th audible oscillator into its plane. Audio thread.
    static void addOscillatorLane(RenderLanes& s, unsigned l, unsigned k, Oscilator<T>& oscillator,
                                  double pitchRatio, double volumeRatio)
    {
        const unsigned o = RenderLanes::unpackedOscillatorLane(k, l);
        s.oscChanged[o] = s.amOn[l] != 0 || s.envOn[l] != 0;
        s.oscModulated[o] = s.fmOn[l];
        s.pitchRatio[o] = pitchRatio;
        s.volumeRatio[o] = volumeRatio;
        oscillator.loadAudioLane(s, o);
    }

    // pow(r, pitch) of each sub-oscillator, kept with its settings.
    double subPitchFactor[SubCount];
    // Handed from readModulators() to modulate().
    bool amOn = false;
    bool fmOn = false;
    double amValue = 0.0;
    double fmValue = 0.0;
};

} // namespace ZT_SINE_VARIANT
} // namespace zt
