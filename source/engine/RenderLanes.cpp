// The lane kernel. This file is compiled once per instruction set (ZT_LANES_TARGET names
// the namespace); the loops are written for the compiler to vectorise: whole arrays of
// 64-bit lanes, every branch of the per-layer code computed and then selected. IEEE
// + - * / and truncation give the same bits at every vector width, and the engine is
// built with -ffp-contract=off, so every lane computes exactly what the engine's objects
// compute one sample at a time (Oscilator, OscManipulator, Envelope, Synthesizer,
// StereoSynthesizer, MidiSynthesizer::renderFrame: the order of their operations is kept
// here step by step). Sums across layers and voices stay in their order, in T.
#include "engine/RenderLanes.h"

#include <cmath>
#include <initializer_list>

#ifndef ZT_LANES_TARGET
#error "ZT_LANES_TARGET names the instruction set this copy is built for"
#endif

namespace zt::lanes::ZT_LANES_TARGET {
namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr double k2To32 = 4294967296.0;

// The shapes, as in Oscilator.
constexpr std::int64_t kSine = 0;
constexpr std::int64_t kAscending = 1;
constexpr std::int64_t kDescending = 2;
constexpr std::int64_t kTriangle = 3;
constexpr std::int64_t kSquare = 4;

// truncateToU32, as a whole number held in a double.
inline double truncated(double x)
{
    return (x >= 0.0 && x < k2To32) ? std::trunc(x) : 0.0;
}

// a - b of two 32-bit counters, wrapping as unsigned arithmetic does.
inline double wrappedDifference(double a, double b)
{
    const double d = a - b;
    return d < 0.0 ? d + k2To32 : d;
}

// ++counter of a 32-bit counter.
inline double incremented(double x)
{
    const double y = x + 1.0;
    return y == k2To32 ? 0.0 : y;
}

// Per-call scratch, one lane per entry of the lists.
template <typename T>
struct Scratch
{
    alignas(64) double modValue[RenderLanes::kModulators];
    alignas(64) double layerAmplitude[RenderLanes::kLayers];
    alignas(64) double layerFrequency[RenderLanes::kLayers];
    alignas(64) double argument[RenderLanes::kOscillators];
    alignas(64) double sine[RenderLanes::kOscillators];
    alignas(64) double powerBase[RenderLanes::kOscillators];
    alignas(64) double powerExponent[RenderLanes::kOscillators];
    alignas(64) double power[RenderLanes::kOscillators];
    unsigned powerLane[RenderLanes::kOscillators];
    alignas(64) T term[RenderLanes::kOscillators];
    alignas(64) T layerLeft[RenderLanes::kLayers];
    alignas(64) T layerRight[RenderLanes::kLayers];
};

// Whether every layer still sounds at the start of a frame (Synthesizer::isSounding).
bool allSounding(const RenderLanes& s)
{
    const unsigned n = s.layerCount;
    std::int64_t silent = 0;
    for (unsigned l = 0; l < n; ++l)
    {
        const bool sounding =
            s.held[l] != 0 || (s.envOn[l] != 0 && (s.gate[l] != 0 || s.level[l] >= s.threshold[l]));
        silent |= sounding ? 0 : 1;
    }
    return silent == 0;
}

// Oscilator::nextValue of every modulator: one division per lane, its numerator and
// denominator chosen by shape (the sine's being its argument), then libm's sine for the
// sine-shaped ones.
void readModulators(RenderLanes& s, double* __restrict value)
{
    const unsigned n = s.modulatorCount;
    double* __restrict position = s.modPosition;
    const double* __restrict P = s.modPeriod;
    const double* __restrict H = s.modHalfPeriod;
    const double* __restrict exact = s.modExactPeriod;
    const double* __restrict exactHalf = s.modExactHalfPeriod;
    const double* __restrict R = s.modRamp;
    const std::int64_t* __restrict ramps = s.modRamps;
    const std::int64_t* __restrict shape = s.modShape;
    for (unsigned m = 0; m < n; ++m)
    {
        const double pos = position[m];
        const double p = P[m];
        const double h = H[m];
        const double r = R[m];
        const bool ramped = ramps[m] != 0;
        const double down = wrappedDifference(p, pos); // P - pos
        double num = 0.0;
        double den = 1.0;
        switch (shape[m])
        {
        case kSine:
            num = pos * kTwoPi;
            den = exact[m];
            break;
        case kAscending:
            if (!ramped)
            {
                num = pos;
                den = exact[m];
            }
            else if (pos > p - r)
            {
                num = down;
                den = r;
            }
            else
            {
                num = pos;
                den = p - r;
            }
            break;
        case kDescending:
            if (!ramped)
            {
                num = down;
                den = exact[m];
            }
            else if (pos < r)
            {
                num = pos;
                den = r;
            }
            else
            {
                num = down;
                den = p - r;
            }
            break;
        case kTriangle:
            num = pos < h ? pos : down;
            den = exactHalf[m];
            break;
        default: // kSquare
            if (!ramped)
                num = pos < h ? 1.0 : 0.0;
            else if (pos < r)
            {
                num = pos;
                den = r;
            }
            else if (pos < h)
                num = 1.0;
            else if (pos >= h + r)
                num = 0.0;
            else
            {
                num = r + h - pos;
                den = r;
            }
            break;
        }
        value[m] = num / den;
        const double next = incremented(pos);
        const double stepped = next >= p ? next - p : next;
        position[m] = p == 0.0 ? pos : stepped;
    }
    for (unsigned k = 0; k < s.sineModulatorCount; ++k)
    {
        const unsigned m = s.sineModulators[k];
        value[m] = std::sin(value[m]);
    }
    const double* __restrict scale = s.modScale;
    const double* __restrict offset = s.modOffset;
    for (unsigned m = 0; m < n; ++m)
    {
        double v = value[m];
        v = scale[m] != 1.0 ? v * scale[m] : v;
        v = offset[m] != 0.0 ? v + offset[m] : v;
        value[m] = P[m] == 0.0 ? 0.0 : v;
    }
}

// Envelope::nextLevel where the envelope is on, then Synthesizer::modulate's amplitude
// and frequency of each layer.
void modulateLayers(RenderLanes& s, const double* __restrict modValue,
                    double* __restrict layerAmplitude, double* __restrict layerFrequency)
{
    const unsigned n = s.layerCount;
    double* __restrict counter = s.counter;
    double* __restrict level = s.level;
    std::int64_t* __restrict gate = s.gate;
    for (unsigned l = 0; l < n; ++l)
    {
        const double c = counter[l];
        const double before = level[l];
        const bool open = gate[l] != 0;
        double next;
        bool stillOpen = open;
        if (!open)
            next = before * s.releaseFactor[l];
        else if (c < s.delayEnd[l])
            next = 0.0;
        else if (c == s.delayEnd[l] && c < s.attackEnd[l])
            next = s.initialVolume[l];
        else if (c < s.attackEnd[l])
            next = before + s.attackStep[l];
        else if (c == s.attackEnd[l])
            next = 1.0;
        else if (c < s.decayEnd[l])
            next = before - s.decayStep[l];
        else
        {
            next = before * s.sustainFactor[l];
            stillOpen = !(s.threshold[l] > next);
        }
        const bool env = s.envOn[l] != 0;
        counter[l] = env ? incremented(c) : c;
        level[l] = env ? next : before;
        gate[l] = env ? std::int64_t(stillOpen) : gate[l];

        double a = s.volume[l];
        const double amValue = modValue[s.amModulator[l]];
        a = s.amOn[l] != 0 ? a * amValue : a;
        a = env ? a * next : a;
        layerAmplitude[l] = a;

        const double v = modValue[s.fmModulator[l]];
        const double factor = v < 0.0 ? 1.0 / (1.0 - v) : 1.0 + v;
        layerFrequency[l] = factor * s.frequency[l];
    }
}

// The loudness compensation of oscillator o at frequency hz with libm's pow, as
// Oscilator::compensation caches it.
inline void compensateWithLibm(RenderLanes& s, unsigned o, double hz)
{
    s.compensationFrequency[o] = hz;
    s.compensationValue[o] = s.exponentOf440[o] / std::pow(hz, s.levelExponent[o]);
}

// Synthesizer::modulate for the oscillators, then Oscilator::nextSineArgument.
template <typename T>
void modulateOscillators(RenderLanes& s, Scratch<T>& w, const LaneMath& math)
{
    const unsigned n = s.oscillatorCount;
    const std::int64_t* __restrict layer = s.oscLayer;
    double* __restrict amplitude = s.amplitude;
    double* __restrict effective = s.effectiveAmplitude;
    double* __restrict frequency = s.oscFrequency;
    const double* __restrict e = s.levelExponent;

    // Amplitude modulation and envelope: updateLevel at the frequency before this
    // frame's frequency modulation. A compensation not cached for it is rare (a
    // frequency just set): libm, as Oscilator::compensation.
    if (s.anyExponent)
        for (unsigned o = 0; o < n; ++o)
        {
            const std::int64_t l = layer[o];
            const bool changed = s.amOn[l] != 0 || s.envOn[l] != 0;
            if (changed && e[o] != 0.0 && frequency[o] != 0.0 &&
                frequency[o] != s.compensationFrequency[o])
                compensateWithLibm(s, o, frequency[o]);
        }
    for (unsigned o = 0; o < n; ++o)
    {
        const std::int64_t l = layer[o];
        const bool changed = s.amOn[l] != 0 || s.envOn[l] != 0;
        const double a = s.volumeRatio[o] * w.layerAmplitude[l];
        const double plain = a * s.maxLevel[o];
        const double g = s.compensationValue[o];
        const double compensated = g < 64.0 ? plain * g : 0.0;
        const bool uncompensated = frequency[o] == 0.0 || e[o] == 0.0;
        amplitude[o] = changed ? a : amplitude[o];
        effective[o] = changed ? (uncompensated ? plain : compensated) : effective[o];
    }

    // Frequency modulation: the compensations at the new frequencies first, through
    // the build's pow for those not cached (Oscilator::setModulatedFrequency).
    if (s.anyExponent)
    {
        unsigned misses = 0;
        for (unsigned o = 0; o < n; ++o)
        {
            const std::int64_t l = layer[o];
            const double hz = s.pitchRatio[o] * w.layerFrequency[l];
            if (s.fmOn[l] != 0 && hz != 0.0 && e[o] != 0.0 && hz != s.compensationFrequency[o])
            {
                w.powerLane[misses] = o;
                w.powerBase[misses] = hz;
                w.powerExponent[misses] = e[o];
                ++misses;
            }
        }
        if (misses != 0)
        {
            math.powers(w.powerBase, w.powerExponent, w.power, misses);
            for (unsigned k = 0; k < misses; ++k)
            {
                const unsigned o = w.powerLane[k];
                s.compensationFrequency[o] = w.powerBase[k];
                s.compensationValue[o] = s.exponentOf440[o] / w.power[k];
            }
        }
    }
    double* __restrict position = s.position;
    double* __restrict period = s.period;
    double* __restrict halfPeriod = s.halfPeriod;
    double* __restrict exactPeriod = s.exactPeriod;
    double* __restrict exactHalfPeriod = s.exactHalfPeriod;
    double* __restrict argument = w.argument;
    const double rate = s.sampleRate;
    for (unsigned o = 0; o < n; ++o)
    {
        const std::int64_t l = layer[o];
        double pos = position[o];
        double P = period[o];
        double exact = exactPeriod[o];
        double f = frequency[o];
        double effectiveNow = effective[o];
        double half = halfPeriod[o];
        double exactHalf = exactHalfPeriod[o];

        // Oscilator::retune(hz).
        const double hz = s.pitchRatio[o] * w.layerFrequency[l];
        const double g = s.compensationValue[o];
        const double compensated = g < 64.0 ? amplitude[o] * s.maxLevel[o] * g : 0.0;
        const double p = rate / hz;
        const double whole = truncated(p);
        const double rescaled = truncated(p * (pos / exact) + 0.5);
        double newPos = pos;
        double newP = whole;
        double newExact = p;
        double newF = hz;
        if (whole <= 1.0)
        {
            newExact = 0.0;
            newP = 0.0;
            newF = 0.0;
        }
        else if (exact == 0.0)
            newPos = 0.0;
        else
            newPos = rescaled;
        const double newHalf = std::trunc(whole * 0.5);
        const double newExactHalf = p * 0.5;
        const bool zero = hz == 0.0;
        if (s.fmOn[l] != 0)
        {
            effectiveNow = (!zero && e[o] != 0.0) ? compensated : effectiveNow;
            f = zero ? 0.0 : newF;
            exact = zero ? 0.0 : newExact;
            P = zero ? 0.0 : newP;
            pos = zero ? pos : newPos;
            half = zero ? half : newHalf;
            exactHalf = zero ? exactHalf : newExactHalf;
        }
        frequency[o] = f;
        effective[o] = effectiveNow;
        exactPeriod[o] = exact;
        period[o] = P;
        halfPeriod[o] = half;
        exactHalfPeriod[o] = exactHalf;

        // Oscilator::nextSineArgument.
        const double x = pos * kTwoPi / exact;
        const double next = incremented(pos);
        argument[o] = P == 0.0 ? 0.0 : x;
        position[o] = P == 0.0 ? pos : (next >= P ? next - P : next);
    }
}

// Oscilator::valueOfSine times the level, in T; then each layer's sound and its share of
// the voice's left and right (StereoSynthesizer's pan law).
template <typename T>
void soundLayers(const RenderLanes& s, Scratch<T>& w)
{
    const unsigned n = s.oscillatorCount;
    for (unsigned o = 0; o < n; ++o)
    {
        double v = w.sine[o];
        v = s.oscScale[o] != 1.0 ? v * s.oscScale[o] : v;
        v = s.oscOffset[o] != 0.0 ? v + s.oscOffset[o] : v;
        v = s.period[o] == 0.0 ? 0.0 : v;
        w.term[o] = T(v * s.effectiveAmplitude[o]);
    }
    unsigned o = 0;
    for (unsigned l = 0; l < s.layerCount; ++l)
    {
        T out = w.term[o++];
        for (; o < s.layerOscillatorEnd[l]; ++o)
            out = out + w.term[o];
        w.layerLeft[l] = out;
    }
    for (unsigned l = 0; l < s.layerCount; ++l)
    {
        const T out = w.layerLeft[l];
        const double p = s.pan[l];
        const T towardsRight = T((1.0 - p) * out);
        const T towardsLeft = T((1.0 + p) * out);
        w.layerLeft[l] = p > 0.0 ? towardsRight : out;
        w.layerRight[l] = p < 0.0 ? towardsLeft : out;
    }
}

template <typename T>
unsigned render(RenderLanes& s, T* left, T* right, unsigned frames, const LaneMath& math)
{
    Scratch<T> w;
    w.modValue[0] = 0.0; // read (and ignored) by layers without modulators
    const T clip = T(s.clipLevel);
    for (unsigned frame = 0; frame < frames; ++frame)
    {
        if (!allSounding(s))
            return frame;
        readModulators(s, w.modValue);
        modulateLayers(s, w.modValue, w.layerAmplitude, w.layerFrequency);
        modulateOscillators(s, w, math);
        math.sines(w.argument, w.sine, s.oscillatorCount);
        soundLayers(s, w);

        // StereoSynthesizer::mix, voice by voice, then the voices' sum.
        T l = T(0);
        T r = T(0);
        unsigned layer = 0;
        for (unsigned v = 0; v < s.voiceCount; ++v)
        {
            T vl = T(0);
            T vr = T(0);
            for (; layer < s.voiceLayerEnd[v]; ++layer)
            {
                vl = vl + w.layerLeft[layer];
                vr = vr + w.layerRight[layer];
            }
            T voiceLeft = T(0);
            T voiceRight = T(0);
            if (!s.voiceSilent[v])
            {
                voiceLeft = T(vl * s.voiceGain[v]);
                voiceRight = T(vr * s.voiceGain[v]);
            }
            l = l + voiceLeft;
            r = r + voiceRight;
        }

        // MidiSynthesizer::updateLimiter, then the master volume.
        const T a = std::fabs(l);
        const T b = std::fabs(r);
        for (const T peak : {a, b})
            if (peak > clip)
            {
                const double q = double(clip) / double(peak);
                if (s.limiterGain > q)
                {
                    s.limiterGain = q;
                    s.limiterStep = (1.0 - q) / s.sampleRate;
                }
            }
        if (clip > a && clip > b && s.limiterGain < 1.0)
            s.limiterGain = s.limiterGain + s.limiterStep;
        if (s.limiterGain < 1.0)
        {
            l = T(l * s.limiterGain);
            r = T(r * s.limiterGain);
        }
        const double m = s.masterVolume;
        if (m == 0.0)
            l = r = T(0);
        else if (m < 0.9999 || m > 1.0001)
        {
            l = T(l * m);
            r = T(r * m);
        }
        left[frame] = l;
        right[frame] = r;
    }
    return frames;
}

} // namespace

unsigned renderFloat(RenderLanes& s, float* left, float* right, unsigned frames,
                     const LaneMath& math)
{
    return render<float>(s, left, right, frames, math);
}

unsigned renderDouble(RenderLanes& s, double* left, double* right, unsigned frames,
                      const LaneMath& math)
{
    return render<double>(s, left, right, frames, math);
}

} // namespace zt::lanes::ZT_LANES_TARGET
