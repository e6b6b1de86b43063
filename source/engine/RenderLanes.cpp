// The lane kernel. This file is compiled once per instruction set (ZT_LANES_TARGET names
// the namespace); the loops are written for the compiler to vectorise: whole arrays of
// 64-bit lanes, every branch of the per-layer code computed and then selected. IEEE
// + - * / and truncation give the same bits at every vector width, and the engine is
// built with -ffp-contract=off, so every lane computes exactly what the engine's objects
// compute one sample at a time (Oscilator, OscManipulator, Envelope, Synthesizer,
// StereoSynthesizer, MidiSynthesizer::renderFrame: the order of their operations is kept
// here step by step). Sums across layers and voices stay in their order, in T.
#include "engine/RenderLanes.h"

#include "engine/OutputStage.h"

#include <cmath>

#ifndef ZT_LANES_TARGET
#error "ZT_LANES_TARGET names the instruction set this copy is built for"
#endif

namespace zt::lanes::ZT_LANES_TARGET {
namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr double k2To32 = 4294967296.0;

// The shapes, as in Oscilator; held as doubles, because the compiler turns a chain of
// integer comparisons into a switch, which it then cannot vectorise.
constexpr double kSine = 0;
constexpr double kAscending = 1;
constexpr double kDescending = 2;
constexpr double kTriangle = 3;

// ++counter of a 32-bit counter (the envelope's).
inline double incremented(double x)
{
    const double y = x + 1.0;
    return y == k2To32 ? 0.0 : y;
}

// Oscilator::step: one sample on, wrapping at the exact period.
inline double stepped(double position, double exactPeriod)
{
    const double next = position + 1.0;
    return next >= exactPeriod ? next - exactPeriod : next;
}

// Per-call scratch, one lane per entry of the lists.
template <typename T>
struct Scratch
{
    // A layer's AM value at [layer], its FM value at [kLayers + layer].
    alignas(64) double layerModulation[RenderLanes::kModulators];
    alignas(64) double layerAmplitude[RenderLanes::kLayers];
    alignas(64) double layerFrequency[RenderLanes::kLayers];
    alignas(64) double oscLayerAmplitude[RenderLanes::kOscillators];
    alignas(64) double oscLayerFrequency[RenderLanes::kOscillators];
    alignas(64) double argument[RenderLanes::kOscillators];
    alignas(64) double sine[RenderLanes::kOscillators];
    alignas(64) double powerBase[RenderLanes::kOscillators];
    alignas(64) std::int64_t missing[RenderLanes::kOscillators];
    alignas(64) double powerArgument[RenderLanes::kOscillators];
    alignas(64) double powerExponent[RenderLanes::kOscillators];
    alignas(64) double power[RenderLanes::kOscillators];
    unsigned powerLane[RenderLanes::kOscillators];
    alignas(64) T term[RenderLanes::kOscillators + 2]; // 2: padding, see soundLayers
    alignas(64) T layerSound[RenderLanes::kLayers];
    alignas(64) T layerLeft[RenderLanes::kLayers];
    alignas(64) T layerRight[RenderLanes::kLayers];
};

// Whether every layer still sounds at the start of a frame (Synthesizer::isSounding).
bool allSounding(const RenderLanes& s)
{
    const unsigned n = s.layerCount;
    const std::int64_t* __restrict held = s.held;
    const std::int64_t* __restrict envOn = s.envOn;
    const std::int64_t* __restrict gate = s.gate;
    const double* __restrict level = s.level;
    const double* __restrict threshold = s.threshold;
    std::int64_t silent = 0;
#pragma GCC ivdep
    for (unsigned l = 0; l < n; ++l)
    {
        // Bitwise, not short-circuit: one path for every lane.
        const bool sounding =
            (held[l] != 0) | ((envOn[l] != 0) & ((gate[l] != 0) | (level[l] >= threshold[l])));
        silent |= sounding ? 0 : 1;
    }
    return silent == 0;
}

// Oscilator::nextValue of the modulators in lanes [first, first + n): one division per
// lane, its numerator and denominator chosen by shape (the sine's being its argument).
// Sines and output ranges follow in finishModulators.
void readModulators(RenderLanes& s, unsigned first, unsigned n, double* __restrict value)
{
    const std::int64_t* __restrict active = s.modActive + first;
    double* __restrict position = s.modPosition + first;
    const double* __restrict exactPeriod = s.modExactPeriod + first;
    const double* __restrict exactHalfPeriod = s.modExactHalfPeriod + first;
    const double* __restrict R = s.modRamp + first;
    const std::int64_t* __restrict ramps = s.modRamps + first;
    const double* __restrict shape = s.modShape + first;
    value += first;
#pragma GCC ivdep
    for (unsigned m = 0; m < n; ++m)
    {
        const double pos = position[m];
        const double p = exactPeriod[m];
        const double h = exactHalfPeriod[m];
        const double r = R[m];
        const bool ramped = ramps[m] != 0;
        const double down = p - pos;
        const double rest = p - r; // with ramps only

        // Each choice is one select, written as an overwrite so that the compiler keeps
        // the loop straight (a chain of ?: it may leave as branches).
        const bool ascendingEnd = pos > rest;
        double ascendingNum = ascendingEnd ? down : pos;
        double ascendingDen = ascendingEnd ? r : rest;
        ascendingNum = ramped ? ascendingNum : pos;
        ascendingDen = ramped ? ascendingDen : p;
        const bool descendingStart = pos < r;
        double descendingNum = descendingStart ? pos : down;
        double descendingDen = descendingStart ? r : rest;
        descendingNum = ramped ? descendingNum : down;
        descendingDen = ramped ? descendingDen : p;
        const double triangleNum = pos < h ? pos : down;
        const bool rising = pos < r;
        const bool high = pos < h;
        const bool low = pos >= h + r;
        double squareNum = r + h - pos;
        squareNum = low ? 0.0 : squareNum;
        squareNum = high ? 1.0 : squareNum;
        squareNum = rising ? pos : squareNum;
        const double squareEdge = high ? 1.0 : 0.0;
        squareNum = ramped ? squareNum : squareEdge;
        const bool whole = (!ramped) | ((!rising) & (high | low)); // 1 or 0: over 1
        const double squareDen = whole ? 1.0 : r;

        const double k = shape[m];
        double num = squareNum;
        double den = squareDen;
        num = k == kTriangle ? triangleNum : num;
        den = k == kTriangle ? h : den;
        num = k == kDescending ? descendingNum : num;
        den = k == kDescending ? descendingDen : den;
        num = k == kAscending ? ascendingNum : num;
        den = k == kAscending ? ascendingDen : den;
        num = k == kSine ? pos * kTwoPi : num;
        den = k == kSine ? p : den;
        value[m] = num / den;
        position[m] = ((p == 0.0) | (active[m] == 0)) ? pos : stepped(pos, p);
    }
}

// The output range of the modulators in lanes [first, first + n).
void finishModulators(RenderLanes& s, unsigned first, unsigned n, double* __restrict value)
{
    const double* __restrict P = s.modExactPeriod + first;
    const double* __restrict scale = s.modScale + first;
    const double* __restrict offset = s.modOffset + first;
    double* __restrict v = value + first;
#pragma GCC ivdep
    for (unsigned m = 0; m < n; ++m)
    {
        double x = v[m];
        x = scale[m] != 1.0 ? x * scale[m] : x;
        x = offset[m] != 0.0 ? x + offset[m] : x;
        v[m] = P[m] == 0.0 ? 0.0 : x;
    }
}

// Every modulator's value of this frame into `value` (AM of layer l at l, FM at
// kLayers + l), the sine-shaped ones through libm.
void readModulators(RenderLanes& s, double* __restrict value)
{
    const unsigned n = s.layerCount;
    readModulators(s, 0, n, value);
    readModulators(s, RenderLanes::kLayers, n, value);
    for (unsigned k = 0; k < s.sineModulatorCount; ++k)
    {
        const unsigned m = s.sineModulators[k];
        value[m] = std::sin(value[m]);
    }
    finishModulators(s, 0, n, value);
    finishModulators(s, RenderLanes::kLayers, n, value);
}

// Envelope::nextLevel where the envelope is on, then Synthesizer::modulate's amplitude
// and frequency of each layer.
void modulateLayers(RenderLanes& s, const double* __restrict layerModulation,
                    double* __restrict layerAmplitude, double* __restrict layerFrequency)
{
    const unsigned n = s.layerCount;
    double* __restrict counter = s.counter;
    double* __restrict level = s.level;
    std::int64_t* __restrict gate = s.gate;
    const std::int64_t* __restrict envOn = s.envOn;
    const std::int64_t* __restrict amOn = s.amOn;
    const double* __restrict delayEnd = s.delayEnd;
    const double* __restrict attackEnd = s.attackEnd;
    const double* __restrict decayEnd = s.decayEnd;
    const double* __restrict initialVolume = s.initialVolume;
    const double* __restrict attackStep = s.attackStep;
    const double* __restrict decayStep = s.decayStep;
    const double* __restrict sustainFactor = s.sustainFactor;
    const double* __restrict releaseFactor = s.releaseFactor;
    const double* __restrict threshold = s.threshold;
    const double* __restrict volume = s.volume;
    const double* __restrict frequency = s.frequency;
    const double* __restrict amValue = layerModulation;
    const double* __restrict fmValue = layerModulation + RenderLanes::kLayers;
#pragma GCC ivdep
    for (unsigned l = 0; l < n; ++l)
    {
        const double c = counter[l];
        const double before = level[l];
        const bool open = gate[l] != 0;
        // The stages from the last to the first, each one select (see readModulators).
        double next = before * sustainFactor[l];
        next = c < decayEnd[l] ? before - decayStep[l] : next;
        next = c == attackEnd[l] ? 1.0 : next;
        next = c < attackEnd[l] ? before + attackStep[l] : next;
        next = ((c == delayEnd[l]) & (c < attackEnd[l])) ? initialVolume[l] : next;
        next = c < delayEnd[l] ? 0.0 : next;
        next = open ? next : before * releaseFactor[l];
        const bool sustaining = open & !(c < decayEnd[l]) & !(c == attackEnd[l]) &
                                !(c < attackEnd[l]) & !(c < delayEnd[l]);
        const std::int64_t closes = threshold[l] > next ? 0 : 1;
        const bool env = envOn[l] != 0;
        counter[l] = env ? incremented(c) : c;
        level[l] = env ? next : before;
        gate[l] = (env & sustaining) ? closes : gate[l];

        double a = volume[l];
        a = amOn[l] != 0 ? a * amValue[l] : a;
        a = env ? a * next : a;
        layerAmplitude[l] = a;

        const double v = fmValue[l];
        const double factor = v < 0.0 ? 1.0 / (1.0 - v) : 1.0 + v;
        layerFrequency[l] = factor * frequency[l];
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
#pragma GCC ivdep
    for (unsigned o = 0; o < n; ++o)
    {
        const std::int64_t l = s.oscLayer[o];
        w.oscLayerAmplitude[o] = w.layerAmplitude[l];
        w.oscLayerFrequency[o] = w.layerFrequency[l];
    }
    const std::int64_t* __restrict changed = s.oscChanged;
    const std::int64_t* __restrict modulated = s.oscModulated;
    const double* __restrict volumeRatio = s.volumeRatio;
    const double* __restrict pitchRatio = s.pitchRatio;
    const double* __restrict layerAmplitude = w.oscLayerAmplitude;
    const double* __restrict layerFrequency = w.oscLayerFrequency;
    const double* __restrict maxLevel = s.maxLevel;
    const double* __restrict e = s.levelExponent;
    double* __restrict amplitude = s.amplitude;
    double* __restrict effective = s.effectiveAmplitude;
    double* __restrict frequency = s.oscFrequency;
    double* __restrict compensationValue = s.compensationValue;

    // Amplitude modulation and envelope: updateLevel at the frequency before this
    // frame's frequency modulation. A compensation not cached for it is rare (a
    // frequency just set): libm, as Oscilator::compensation.
    double* __restrict compensationFrequency = s.compensationFrequency;
    if (s.anyExponent)
    {
        std::int64_t stale = 0;
#pragma GCC ivdep
        for (unsigned o = 0; o < n; ++o)
            stale |= ((changed[o] != 0) & (e[o] != 0.0) & (frequency[o] != 0.0) &
                      (frequency[o] != compensationFrequency[o]))
                         ? 1
                         : 0;
        if (stale != 0)
            for (unsigned o = 0; o < n; ++o)
                if (changed[o] != 0 && e[o] != 0.0 && frequency[o] != 0.0 &&
                    frequency[o] != compensationFrequency[o])
                    compensateWithLibm(s, o, frequency[o]);
    }
#pragma GCC ivdep
    for (unsigned o = 0; o < n; ++o)
    {
        const bool change = changed[o] != 0;
        const double a = volumeRatio[o] * layerAmplitude[o];
        const double plain = a * maxLevel[o];
        const double g = compensationValue[o];
        const double compensated = g < 64.0 ? plain * g : 0.0;
        const bool uncompensated = (frequency[o] == 0.0) | (e[o] == 0.0);
        amplitude[o] = change ? a : amplitude[o];
        effective[o] = change ? (uncompensated ? plain : compensated) : effective[o];
    }

    // Frequency modulation: the compensations at the new frequencies first, through
    // the build's pow for those not cached (Oscilator::setModulatedFrequency). Under
    // frequency modulation nearly every one is new each frame: then the whole array
    // goes through pow (the results of the others unused), else only those.
    if (s.anyExponent)
    {
        double* __restrict hzOf = w.powerBase;
        std::int64_t* __restrict missing = w.missing;
        std::int64_t misses = 0;
#pragma GCC ivdep
        for (unsigned o = 0; o < n; ++o)
        {
            const double hz = pitchRatio[o] * layerFrequency[o];
            const bool miss = (modulated[o] != 0) & (hz != 0.0) & (e[o] != 0.0) &
                              (hz != compensationFrequency[o]);
            hzOf[o] = hz;
            missing[o] = miss ? 1 : 0;
            misses += miss ? 1 : 0;
        }
        if (misses * 2 >= std::int64_t(n))
        {
            math.powers(hzOf, e, w.power, n);
            const double* __restrict power = w.power;
            const double* __restrict exponentOf440 = s.exponentOf440;
#pragma GCC ivdep
            for (unsigned o = 0; o < n; ++o)
            {
                const bool miss = missing[o] != 0;
                compensationFrequency[o] = miss ? hzOf[o] : compensationFrequency[o];
                compensationValue[o] = miss ? exponentOf440[o] / power[o] : compensationValue[o];
            }
        }
        else if (misses != 0)
        {
            unsigned k = 0;
            for (unsigned o = 0; o < n; ++o)
                if (missing[o] != 0)
                {
                    w.powerLane[k] = o;
                    w.powerArgument[k] = hzOf[o];
                    w.powerExponent[k] = e[o];
                    ++k;
                }
            math.powers(w.powerArgument, w.powerExponent, w.power, k);
            for (unsigned j = 0; j < k; ++j)
            {
                const unsigned o = w.powerLane[j];
                compensationFrequency[o] = w.powerArgument[j];
                compensationValue[o] = s.exponentOf440[o] / w.power[j];
            }
        }
    }
    double* __restrict position = s.position;
    double* __restrict exactPeriod = s.exactPeriod;
    double* __restrict exactHalfPeriod = s.exactHalfPeriod;
    double* __restrict argument = w.argument;
    const double rate = s.sampleRate;
#pragma GCC ivdep
    for (unsigned o = 0; o < n; ++o)
    {
        const double pos = position[o];
        const double exact = exactPeriod[o];

        // Oscilator::retune(hz): nothing moves at 0 Hz but the frequency and period.
        const double hz = pitchRatio[o] * layerFrequency[o];
        const double g = compensationValue[o];
        const double compensated = g < 64.0 ? amplitude[o] * maxLevel[o] * g : 0.0;
        const double p = rate / hz;
        const double rescaled = p * (pos / exact);
        // A whole period of 1 or less, or none that fits 32 bits (Oscilator::retune).
        const bool silent = !((p >= 2.0) & (p < k2To32));
        const bool zero = hz == 0.0;
        const bool fm = modulated[o] != 0;
        const bool moves = fm & !zero;
        // Each choice one select, written as an overwrite (see readModulators).
        double newPos = exact == 0.0 ? 0.0 : rescaled;
        newPos = silent ? pos : newPos;
        const double nowPos = moves ? newPos : pos;
        const bool none = zero | silent;
        double nowExact = none ? 0.0 : p;
        nowExact = fm ? nowExact : exact;
        double nowFrequency = none ? 0.0 : hz;
        nowFrequency = fm ? nowFrequency : frequency[o];
        frequency[o] = nowFrequency;
        effective[o] = (moves & (e[o] != 0.0)) ? compensated : effective[o];
        exactPeriod[o] = nowExact;
        exactHalfPeriod[o] = moves ? p * 0.5 : exactHalfPeriod[o];

        // Oscilator::nextSineArgument.
        const double x = nowPos * kTwoPi / nowExact;
        argument[o] = nowExact == 0.0 ? 0.0 : x;
        position[o] = nowExact == 0.0 ? nowPos : stepped(nowPos, nowExact);
    }
}

// Oscilator::valueOfSine times the level, in T; then each layer's sound and its share of
// the voice's left and right (StereoSynthesizer's pan law).
template <typename T>
void soundLayers(const RenderLanes& s, Scratch<T>& w)
{
    const unsigned n = s.oscillatorCount;
    const double* __restrict sine = w.sine;
    const double* __restrict scale = s.oscScale;
    const double* __restrict offset = s.oscOffset;
    const double* __restrict exactPeriod = s.exactPeriod;
    const double* __restrict effective = s.effectiveAmplitude;
    T* __restrict term = w.term;
#pragma GCC ivdep
    for (unsigned o = 0; o < n; ++o)
    {
        double v = sine[o];
        v = scale[o] != 1.0 ? v * scale[o] : v;
        v = offset[o] != 0.0 ? v + offset[o] : v;
        v = exactPeriod[o] == 0.0 ? 0.0 : v;
        term[o] = T(v * effective[o]);
    }
    // Each layer's one to three terms in order, without a branch: the terms after its
    // last (the next layer's, or the padding) are added and then not chosen.
    term[n] = term[n + 1] = T(0);
    const std::int64_t* __restrict begin = s.layerOscillatorBegin;
    const std::int64_t* __restrict count = s.layerOscillatorCount;
#pragma GCC ivdep
    for (unsigned l = 0; l < s.layerCount; ++l)
    {
        const std::int64_t b = begin[l];
        T out = term[b];
        const T withSecond = out + term[b + 1];
        out = count[l] > 1 ? withSecond : out;
        const T withThird = out + term[b + 2];
        out = count[l] > 2 ? withThird : out;
        w.layerSound[l] = out;
    }
    const T* __restrict sound = w.layerSound;
    const double* __restrict pan = s.pan;
    T* __restrict left = w.layerLeft;
    T* __restrict right = w.layerRight;
#pragma GCC ivdep
    for (unsigned l = 0; l < s.layerCount; ++l)
    {
        const T out = sound[l];
        const double p = pan[l];
        const T towardsRight = T((1.0 - p) * out);
        const T towardsLeft = T((1.0 + p) * out);
        left[l] = p > 0.0 ? towardsRight : out;
        right[l] = p < 0.0 ? towardsLeft : out;
    }
}

template <typename T>
unsigned render(RenderLanes& s, T* left, T* right, unsigned frames, const LaneMath& math)
{
    Scratch<T> w;
    const T clip = T(s.clipLevel);
    for (unsigned frame = 0; frame < frames; ++frame)
    {
        if (!allSounding(s))
            return frame;
        readModulators(s, w.layerModulation);
        modulateLayers(s, w.layerModulation, w.layerAmplitude, w.layerFrequency);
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

        finishOutputFrame(l, r, clip, s.sampleRate, s.masterVolume, s.limiterGain, s.limiterStep);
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
