// One voice: the synth layers of a note, each with its pitch factor and pan, mixed
// into a stereo frame.
#pragma once

#include "engine/BaseProducer.h"
#include "engine/EngineShared.h"
#include "engine/Synthesizer.h"

#include <limits>

namespace zt {
inline namespace ZT_SINE_VARIANT {

// T: the sample type, float or double. LayerCount: layers per voice (4, Synth A to D).
// SubCount: sub-oscillators per layer, passed on to Synthesizer<T, SubCount>.
// The inherited amplitude is the note's velocity level.
template <typename T, unsigned LayerCount, unsigned SubCount>
class StereoSynthesizer final : public BaseProducer
{
public:
    Synthesizer<T, SubCount> layers[LayerCount];
    double pan[LayerCount] = {};         // -1 left .. 0 centre .. +1 right
    double pitchFactor[LayerCount] = {}; // set to 1.0 by the constructor
    double frequency = 0.0;              // the note frequency

    StereoSynthesizer()
    {
        for (double& factor : pitchFactor)
            factor = 1.0;
    }

    using BaseProducer::init;

    // Activation thread.
    void init(T maxLevel, unsigned rate)
    {
        for (auto& layer : layers)
            layer.init(maxLevel, rate);
    }

    // The note frequency; each layer plays it times its pitch factor. Audio thread.
    void setFrequency(double hz) override
    {
        frequency = hz;
        for (unsigned i = 0; i < LayerCount; ++i)
            layers[i].setFrequency(hz * pitchFactor[i]);
    }

    // Retunes the layer at once, even while the voice is silent. Audio thread.
    void setLayerPitchFactor(unsigned i, double factor)
    {
        pitchFactor[i] = factor;
        layers[i].setFrequency(factor * frequency);
    }

    // Audio thread.
    void setLayerPan(unsigned i, double position) { pan[i] = position; }

    // Presence: the loudness exponent of every layer's main and sub-oscillators (not the
    // modulators). Audio thread.
    void setLoudnessExponent(double e)
    {
        for (auto& layer : layers)
        {
            layer.mainOscillator.levelExponent = e;
            layer.mainOscillator.updateLevel();
            for (auto& sub : layer.subOscillators)
            {
                sub.levelExponent = e;
                sub.updateLevel();
            }
        }
    }

    // Audio thread.
    void start()
    {
        for (auto& layer : layers)
            layer.start();
    }

    // Audio thread.
    void stop()
    {
        for (auto& layer : layers)
            layer.stop();
    }

    // Audio thread.
    void silence()
    {
        for (auto& layer : layers)
            layer.silence();
    }

    // Audio thread.
    bool isBusy() const
    {
        for (const auto& layer : layers)
            if (layer.isSounding())
                return true;
        return false;
    }

    // One stereo frame: beginFrame(), modulateFrame(), finishFrame(). Audio thread.
    void renderFrame(T& left, T& right)
    {
        const unsigned sounding = beginFrame();
        modulateFrame(sounding);
        finishFrame(sounding, left, right);
    }

    // Picks the sounding layers (bit i for layer i; 0 means the voice is idle) and
    // reads their modulators. Audio thread.
    unsigned beginFrame()
    {
        unsigned sounding = 0;
        for (unsigned i = 0; i < LayerCount; ++i)
            if (layers[i].isSounding())
            {
                sounding |= 1u << i;
                layers[i].readModulators();
            }
        return sounding;
    }

    // beginFrame() leaving the sine-shaped AM modulators' sines to `pending` (see
    // Synthesizer::readModulators). Audio thread.
    template <typename PendingSines>
    unsigned beginFrame(PendingSines& pending)
    {
        unsigned sounding = 0;
        for (unsigned i = 0; i < LayerCount; ++i)
            if (layers[i].isSounding())
            {
                sounding |= 1u << i;
                layers[i].readModulators(pending);
            }
        return sounding;
    }

    // Applies the modulation of the layers beginFrame() picked. Audio thread.
    void modulateFrame(unsigned sounding)
    {
        for (unsigned i = 0; i < LayerCount; ++i)
            if (sounding & (1u << i))
                layers[i].modulate();
    }

    // modulateFrame() leaving the loudness compensations that need pow to `pending`
    // (see Synthesizer::modulate). Audio thread.
    template <typename Pending>
    void modulateFrame(unsigned sounding, Pending& pending)
    {
        for (unsigned i = 0; i < LayerCount; ++i)
            if (sounding & (1u << i))
                layers[i].modulate(&pending);
    }

    // Mixes the layers beginFrame() picked with a linear balance pan law: the side a
    // layer leans to keeps full level, the other is scaled by 1 - |pan|. Dividing by
    // the summed volumes makes the layer volumes a balance and the velocity the
    // loudness. Audio thread.
    void finishFrame(unsigned sounding, T& left, T& right)
    {
        mix(
            sounding, [](Synthesizer<T, SubCount>& layer) { return layer.sound(); }, left, right);
    }

    // finishFrame() in two halves around a batch of sines shared with other voices:
    // queueSines() appends the sine arguments of the layers beginFrame() picked and
    // returns how many; finishFrameWithSines() takes their sines in the same order,
    // advances `sines` past them and mixes as finishFrame() does. Audio thread.
    unsigned queueSines(unsigned sounding, double* arguments)
    {
        unsigned n = 0;
        for (unsigned i = 0; i < LayerCount; ++i)
            if (sounding & (1u << i))
                n += layers[i].queueSines(arguments + n);
        return n;
    }

    void finishFrameWithSines(unsigned sounding, const double*& sines, T& left, T& right)
    {
        mix(
            sounding,
            [&sines](Synthesizer<T, SubCount>& layer) { return layer.soundOfSines(sines); }, left,
            right);
    }

    // Appends the sounding layers to the lane kernel's lists and, if there are any, the
    // voice with the gain mix() would use (its cache updated as mix() updates it).
    // `index`: the voice's place in the instrument. Audio thread.
    void loadLanes(RenderLanes& s, unsigned index)
    {
        const unsigned first = s.layerCount;
        double weight = 0.0;
        for (unsigned i = 0; i < LayerCount; ++i)
            if (layers[i].isSounding())
            {
                s.layerIndex[s.layerCount] = static_cast<std::uint8_t>(i);
                layers[i].loadLanes(s, pan[i]);
                weight = weight + layers[i].amplitude;
            }
        if (s.layerCount == first)
            return;
        const unsigned v = s.voiceCount++;
        s.voiceIndex[v] = static_cast<std::uint8_t>(index);
        s.voiceLayerEnd[v] = s.layerCount;
        double g = 0.0;
        s.voiceSilent[v] = !gainFor(weight, g);
        s.voiceGain[v] = g;
    }

    // Takes back the layers' state from lane `layer` on (voice v's). Audio thread.
    void storeLanes(const RenderLanes& s, unsigned v, unsigned& layer)
    {
        for (; layer < s.voiceLayerEnd[v]; ++layer)
            layers[s.layerIndex[layer]].storeLanes(s, layer);
    }

private:
    template <typename LayerSound>
    ZT_HOT_INLINE void mix(unsigned sounding, LayerSound layerSound, T& left, T& right)
    {
        T l = T(0);
        T r = T(0);
        double weight = 0.0;
        for (unsigned i = 0; i < LayerCount; ++i)
        {
            if ((sounding & (1u << i)) == 0)
                continue;
            Synthesizer<T, SubCount>& layer = layers[i];
            const T s = layerSound(layer);
            weight = weight + layer.amplitude;
            const double p = pan[i];
            if (p > 0.0)
            {
                l = l + T((1.0 - p) * s);
                r = r + s;
            }
            else if (p < 0.0)
            {
                l = l + s;
                r = r + T((1.0 + p) * s);
            }
            else
            {
                l = l + s;
                r = r + s;
            }
        }
        left = right = T(0);
        double g;
        if (!gainFor(weight, g))
            return;
        left = T(l * g);
        right = T(r * g);
    }

    // The voice's gain for summed layer volumes `weight`: velocity / weight. False when
    // the voice mixes to silence: below the smallest normal double the quotient
    // overflows to infinity, and 0 x infinity is NaN; volumes that small are silence in
    // all but name (the editor shows them as 0), so they mix like a zero weight, or a
    // zero gain.
    bool gainFor(double weight, double& g)
    {
        if (!(weight >= std::numeric_limits<double>::min()))
            return false;
        // Velocity and volumes rarely change within a note: keep the division for when
        // they do.
        if (amplitude != gainAmplitude || weight != gainWeight)
        {
            gainAmplitude = amplitude;
            gainWeight = weight;
            gain = amplitude / weight;
        }
        g = gain;
        return g != 0.0;
    }

    double gainAmplitude = 0.0;
    double gainWeight = 0.0;
    double gain = 0.0; // gainAmplitude / gainWeight
};

} // namespace ZT_SINE_VARIANT
} // namespace zt
