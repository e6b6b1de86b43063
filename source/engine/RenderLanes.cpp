// The lane kernel. This file is compiled once per instruction set (ZT_LANES_TARGET names
// the namespace); the loops are written for the compiler to vectorise: whole arrays of
// 64-bit lanes, every branch of the per-layer code computed and then selected. IEEE
// + - * / and truncation give the same bits at every vector width, and the engine is
// built with -ffp-contract=off, so every lane computes exactly what the engine's objects
// compute one sample at a time (Oscilator, OscManipulator, Envelope, Synthesizer,
// StereoSynthesizer, MidiSynthesizer::renderFrame: the order of their operations is kept
// here step by step). Sums across layers and voices stay in their order, in T.
//
// A run is rendered a chunk of frames at a time (RenderLanes::Rows), each step of a frame
// for every frame of the chunk before the next step: the envelopes (which alone decide
// where the run must end), the modulators, the layers' levels and frequencies, the
// oscillators, the sines, the mix, the limiter. A lane's state only ever depends on its
// own earlier values and on the steps before it in the same frame, so the order of the
// steps across frames changes no bit, and the sines and powers of a whole chunk go
// through the vector math in one call. What the run's layers do not need is skipped for
// all its frames: with no modulator and no envelope anywhere (a new instance's sound)
// only the oscillators' positions move. Few lanes are stepped through all frames one
// lane after the other, their state in registers, rather than one frame after the other
// through loops of one or two lanes.
//
// The kernel comes in two arithmetics, as the engine's objects do (LaneMath::divisionFree,
// kDivisionFree): the exact build's, and the default build's, which divides nowhere per
// oscillator and sample. There, what only reaches the output (the sine's argument, the AM
// value) is a multiplication by a kept reciprocal, and the loudness compensation under FM
// the plain frequency's times one power of the FM factor per layer, as the objects
// compute them; what carries on from sample to sample (an FM oscillator's period and
// position, the FM modulator's quotient) must keep the exact build's bits, and gets them
// without a division: the quotient from a reciprocal within a few ulp and one
// correction step with fused multiply-adds (correctedQuotient). Each arithmetic is its
// own instantiation of the loops below (template parameter DivisionFree).
//
// Lanes written back unchanged go through blend rather than ?:, and every operand of a
// loop is read before its selects: masked loads and stores are slow on some processors.
//
// What a loop needs to be vectorised (checked with -fopt-info-vec, see
// docs/performance.md): one trip count known at its start, unit-stride arrays marked
// __restrict (the lanes do not overlap), no call and no early exit inside, and every
// choice a select (?: of two computed values), with -fno-trapping-math so that the
// compiler may compute both sides. Reading another list's lane by index (oscLayer) is a
// gather, kept out of the per-frame loops: the oscillators' planes line up with the
// layers instead (see RenderLanes), and the oscillator loops run plane by plane, reading
// the layer's values at the same lane (Plane). A lane offset the compiler cannot prove
// free of wrap-around (unsigned arithmetic) also makes a gather: each plane's lists are
// taken as pointers to its first lane.
#include "engine/RenderLanes.h"

#include "engine/OutputStage.h"

#include <algorithm>
#include <cmath>
#include <cstring>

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

// c ? a : b by bit operations, for a value written back to the array it was read from
// unless it changed. Written as ?: the compiler stores only the lanes that change, with
// a masked store, which some processors run as a slow microcoded sequence (a fifth of
// the kernel's time in one loop on AMD Zen 3); this way the store is one plain vector
// store of a blend. The same bits either way.
template <typename V>
inline V blend(bool c, V a, V b)
{
    static_assert(sizeof(V) == sizeof(std::uint64_t), "64-bit lanes");
    const std::uint64_t mask = 0 - std::uint64_t(c);
    std::uint64_t x, y;
    std::memcpy(&x, &a, sizeof x);
    std::memcpy(&y, &b, sizeof y);
    const std::uint64_t bits = (x & mask) | (y & ~mask);
    V out;
    std::memcpy(&out, &bits, sizeof out);
    return out;
}

// ++counter of a 32-bit counter (the envelope's).
inline double incremented(double x)
{
    const double y = x + 1.0;
    return y == k2To32 ? 0.0 : y;
}

// a / b, rounded as the division rounds it, from y within a few ulp of 1 / b: the
// residual a - b q of the first guess q = a y is exact in a fused multiply-add, and one
// correction q + r y lands on the correctly rounded quotient (Markstein's theorem; y need
// not be the correctly rounded reciprocal when the correction is this small: 5e7 random
// cases with y up to 4 ulp off gave every quotient's bits). Two fused multiply-adds and
// a multiplication in place of a division that waits many times longer (with -mfma in the
// AVX2 and AVX-512 copies; the baseline copy calls libm's exact fma).
inline double correctedQuotient(double a, double b, double y)
{
    const double q = a * y;
    return std::fma(std::fma(-b, q, a), y, q);
}

// Oscilator::step: one sample on, wrapping at the exact period.
inline double stepped(double position, double exactPeriod)
{
    const double next = position + 1.0;
    return next >= exactPeriod ? next - exactPeriod : next;
}

// The oscillator loops run plane by plane: lane l of a plane is layer l's oscillator, so
// the layer's values are read at l, unit-stride beside the oscillator's (see
// RenderLanes). Each such loop takes the plane's first lane and the layer count.
struct Plane
{
    unsigned first; // the plane's first oscillator lane
    unsigned lanes; // one per layer
};

Plane planeOf(const RenderLanes& s, unsigned k)
{
    return {s.oscillatorLane(k, 0), s.layerCount};
}

// Per-call scratch, one lane per entry of the lists.
template <typename T>
struct Scratch
{
    // 1 / (pitch ratio x layer frequency) of each oscillator, set once per call: with
    // 1 / the FM factor, the reciprocal from which correctedQuotient gives the period.
    alignas(64) double oscInversePlainFrequency[RenderLanes::kOscillators];
    alignas(64) double powerBase[RenderLanes::kOscillators];
    alignas(64) std::int64_t missing[RenderLanes::kOscillators];
    alignas(64) double powerArgument[RenderLanes::kOscillators];
    alignas(64) double powerExponent[RenderLanes::kOscillators];
    alignas(64) std::int64_t strayExponent[RenderLanes::kOscillators];
    alignas(64) double power[RenderLanes::kOscillators];
    unsigned powerLane[RenderLanes::kOscillators];
    alignas(64) T layerLeft[RenderLanes::kLayers];
    alignas(64) T layerRight[RenderLanes::kLayers];
    // The chunk's frames as the voices mix them, before the limiter and master volume.
    alignas(64) T left[RenderLanes::kMaxChunkFrames];
    alignas(64) T right[RenderLanes::kMaxChunkFrames];
    // One layer's and one voice's frames, mixed layer by layer (mixLayerByLayer).
    alignas(64) T layerSound[RenderLanes::kMaxChunkFrames];
    alignas(64) T voiceLeft[RenderLanes::kMaxChunkFrames];
    alignas(64) T voiceRight[RenderLanes::kMaxChunkFrames];
};

// One frame's rows of the chunk (see RenderLanes::Rows): layer rows layerCount lanes
// apart, oscillator rows oscillatorCount apart, the modulation rows twice layerCount.
struct Frame
{
    double* modulation;
    double* envelope;
    double* amplitude;
    double* frequency;
    double* inverseFactor;
    double* factorBase;
    std::int64_t* factorDown;
    double* powerExponent;
    double* power;
    double* argument;
    double* effective;
    double* period;
};

// Frame f's rows. A step that does not run in this run leaves one row of inert values,
// its frame given as 0, for every frame (modulationFrame, envelopeFrame).
Frame frameOf(RenderLanes& s, unsigned f, unsigned modulationFrame, unsigned envelopeFrame)
{
    RenderLanes::Rows& r = s.rows;
    const unsigned layer = s.layerCount * f;
    const unsigned oscillator = s.oscillatorCount * f;
    return {r.modulation + 2 * s.layerCount * modulationFrame,
            r.envelope + s.layerCount * envelopeFrame,
            r.amplitude + layer,
            r.frequency + layer,
            r.inverseFactor + layer,
            r.factorBase + layer,
            r.factorDown + layer,
            r.powerExponent + layer,
            r.power + layer,
            r.argument + oscillator,
            r.effective + oscillator,
            r.period + oscillator};
}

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

// How a modulator's shape value num / den is taken: by the division (the exact build),
// to the same bits without it (correctedQuotient; the default build's FM modulators,
// whose values carry on), or as num times the kept reciprocal (the default build's AM
// modulators, Oscilator::rampValueByReciprocals).
enum class Quotient
{
    divided,
    corrected,
    byReciprocal,
};

// Oscilator::nextValue of the modulators in lanes [first, first + n) into value[0, n),
// before the sine and the output range (mapped): the numerator and denominator chosen by
// shape, the sine's being its argument (by reciprocal: its argument over 2 pi), and their
// quotient as Q says. What Q does not use the compiler leaves out.
template <Quotient Q>
void readModulators(RenderLanes& s, unsigned first, unsigned n, double* __restrict value)
{
    const std::int64_t* __restrict active = s.modActive + first;
    double* __restrict position = s.modPosition + first;
    const double* __restrict exactPeriod = s.modExactPeriod + first;
    const double* __restrict exactHalfPeriod = s.modExactHalfPeriod + first;
    const double* __restrict R = s.modRamp + first;
    const std::int64_t* __restrict ramps = s.modRamps + first;
    const double* __restrict shape = s.modShape + first;
    const double* __restrict inverseP = s.modInversePeriod + first;
    const double* __restrict inverseH = s.modInverseHalfPeriod + first;
    const double* __restrict inverseR = s.modInverseRamp + first;
    const double* __restrict inverseRest = s.modInverseRest + first;
#pragma GCC ivdep
    for (unsigned m = 0; m < n; ++m)
    {
        const double pos = position[m];
        const double p = exactPeriod[m];
        const double h = exactHalfPeriod[m];
        const double r = R[m];
        const double overP = inverseP[m];
        const double overR = inverseR[m];
        const double overRest = inverseRest[m];
        const double overH = inverseH[m];
        const bool ramped = ramps[m] != 0;
        const double down = p - pos;
        const double rest = p - r; // with ramps only

        // Each choice is one select, written as an overwrite so that the compiler keeps
        // the loop straight (a chain of ?: it may leave as branches).
        const bool ascendingEnd = pos > rest;
        double ascendingNum = ascendingEnd ? down : pos;
        double ascendingDen = ascendingEnd ? r : rest;
        double ascendingInv = ascendingEnd ? overR : overRest;
        ascendingNum = ramped ? ascendingNum : pos;
        ascendingDen = ramped ? ascendingDen : p;
        ascendingInv = ramped ? ascendingInv : overP;
        const bool descendingStart = pos < r;
        double descendingNum = descendingStart ? pos : down;
        double descendingDen = descendingStart ? r : rest;
        double descendingInv = descendingStart ? overR : overRest;
        descendingNum = ramped ? descendingNum : down;
        descendingDen = ramped ? descendingDen : p;
        descendingInv = ramped ? descendingInv : overP;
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
        const double squareInv = whole ? 1.0 : overR;

        const double k = shape[m];
        double num = squareNum;
        double den = squareDen;
        double inv = squareInv;
        num = k == kTriangle ? triangleNum : num;
        den = k == kTriangle ? h : den;
        inv = k == kTriangle ? overH : inv;
        num = k == kDescending ? descendingNum : num;
        den = k == kDescending ? descendingDen : den;
        inv = k == kDescending ? descendingInv : inv;
        num = k == kAscending ? ascendingNum : num;
        den = k == kAscending ? ascendingDen : den;
        inv = k == kAscending ? ascendingInv : inv;
        num = k == kSine ? (Q == Quotient::byReciprocal ? pos : pos * kTwoPi) : num;
        den = k == kSine ? p : den;
        inv = k == kSine ? overP : inv;
        if constexpr (Q == Quotient::divided)
            value[m] = num / den;
        else if constexpr (Q == Quotient::corrected)
            value[m] = correctedQuotient(num, den, inv);
        else
            value[m] = num * inv;
        position[m] = ((p == 0.0) | (active[m] == 0)) ? pos : stepped(pos, p);
    }
}

// A shape's value in its output range, 0 while silent (Oscilator::mapped and its period
// check): the modulators' values and the audio oscillators' sines alike.
inline double mapped(double x, double scale, double offset, double exactPeriod)
{
    x = scale != 1.0 ? x * scale : x;
    x = offset != 0.0 ? x + offset : x;
    return exactPeriod == 0.0 ? 0.0 : x;
}

// Every modulator's value for each frame of the chunk into its modulation row (AM of
// layer l at l, FM at layers + l), before its output range (mapped, in layerValues). The
// AM modulators as Oscilator::nextAmplitudeValue (with DivisionFree by the reciprocals);
// the FM modulators as nextValue, whose quotients keep their bits in either build (with
// DivisionFree through correctedQuotient): their values set periods, which carry on. A
// modulator's value does not feed back into its position, so the sines of the chunk's
// frames go through the build's sine in one batch (libm in the exact build, the same
// bits as one call each).
template <bool DivisionFree>
void readModulators(RenderLanes& s, unsigned frames, const LaneMath& math)
{
    const unsigned n = s.layerCount;
    for (unsigned f = 0; f < frames; ++f)
    {
        double* row = s.rows.modulation + 2 * n * f;
        if constexpr (DivisionFree)
        {
            readModulators<Quotient::byReciprocal>(s, 0, n, row);
            readModulators<Quotient::corrected>(s, RenderLanes::kLayers, n, row + n);
        }
        else
        {
            readModulators<Quotient::divided>(s, 0, n, row);
            readModulators<Quotient::divided>(s, RenderLanes::kLayers, n, row + n);
        }
    }
    const unsigned sines = s.sineModulatorCount;
    if (sines == 0)
        return;
    const unsigned width = 2 * n;
    const std::size_t values = std::size_t(sines) * frames;
    if (sines == width)
    {
        // Every lane an active sine: whole rows, in loops without a gather. Each frame's
        // rows as pointers to their first lane: an offset from the lists' starts in
        // unsigned arithmetic, which might wrap around, would make gathers of the loops.
        for (unsigned f = 0; f < frames; ++f)
        {
            const double* __restrict row = s.rows.modulation + std::size_t(width) * f;
            double* __restrict argument = s.rows.modulatorArgument + std::size_t(width) * f;
            // With DivisionFree an AM sine's value is its argument over 2 pi.
#pragma GCC ivdep
            for (unsigned l = 0; l < n; ++l)
                argument[l] = DivisionFree ? row[l] * kTwoPi : row[l];
#pragma GCC ivdep
            for (unsigned l = n; l < width; ++l)
                argument[l] = row[l];
        }
        math.sines(s.rows.modulatorArgument, s.rows.modulatorSine, values);
        for (unsigned f = 0; f < frames; ++f)
        {
            double* __restrict row = s.rows.modulation + std::size_t(width) * f;
            const double* __restrict sine = s.rows.modulatorSine + std::size_t(width) * f;
#pragma GCC ivdep
            for (unsigned i = 0; i < width; ++i)
                row[i] = sine[i];
        }
        return;
    }
    // Only the active sines, gathered: a sine costs more than the gather.
    unsigned* __restrict at = s.rows.modulatorSineLane;
    double* __restrict factor = s.rows.modulatorSineFactor;
    for (unsigned k = 0; k < sines; ++k)
    {
        const unsigned m = s.sineModulators[k];
        const bool am = m < RenderLanes::kLayers;
        at[k] = am ? m : n + (m - RenderLanes::kLayers);
        // With DivisionFree an AM sine's value is its argument over 2 pi (times 1 is exact).
        factor[k] = (DivisionFree && am) ? kTwoPi : 1.0;
    }
    for (unsigned f = 0; f < frames; ++f)
    {
        const double* __restrict row = s.rows.modulation + std::size_t(width) * f;
        double* __restrict argument = s.rows.modulatorArgument + std::size_t(sines) * f;
        for (unsigned k = 0; k < sines; ++k)
            argument[k] = row[at[k]] * factor[k];
    }
    math.sines(s.rows.modulatorArgument, s.rows.modulatorSine, values);
    for (unsigned f = 0; f < frames; ++f)
    {
        double* __restrict row = s.rows.modulation + std::size_t(width) * f;
        const double* __restrict sine = s.rows.modulatorSine + std::size_t(sines) * f;
        for (unsigned k = 0; k < sines; ++k)
            row[at[k]] = sine[k];
    }
}

// Envelope::nextLevel where the envelope is on, its level into the frame's row.
inline void advanceEnvelopes(RenderLanes& s, double* __restrict levelRow)
{
    const unsigned n = s.layerCount;
    double* __restrict counter = s.counter;
    double* __restrict level = s.level;
    std::int64_t* __restrict gate = s.gate;
    const std::int64_t* __restrict envOn = s.envOn;
    const double* __restrict delayEnd = s.delayEnd;
    const double* __restrict attackEnd = s.attackEnd;
    const double* __restrict decayEnd = s.decayEnd;
    const double* __restrict initialVolume = s.initialVolume;
    const double* __restrict attackStep = s.attackStep;
    const double* __restrict decayStep = s.decayStep;
    const double* __restrict sustainFactor = s.sustainFactor;
    const double* __restrict releaseFactor = s.releaseFactor;
    const double* __restrict threshold = s.threshold;
#pragma GCC ivdep
    for (unsigned l = 0; l < n; ++l)
    {
        // Every operand read first, whatever the selects below take: a read that only
        // one side of a choice makes becomes a masked load, and a write back of the
        // value read a masked store, both slow (microcoded on some processors).
        const double c = counter[l];
        const double before = level[l];
        const std::int64_t gateBefore = gate[l];
        const double delay = delayEnd[l];
        const double attack = attackEnd[l];
        const double decay = decayEnd[l];
        const double initial = initialVolume[l];
        const double rise = attackStep[l];
        const double fall = decayStep[l];
        const double sustain = sustainFactor[l];
        const double release = releaseFactor[l];
        const bool open = gateBefore != 0;
        // The stages from the last to the first, each one select (see readModulators).
        double next = before * sustain;
        next = c < decay ? before - fall : next;
        next = c == attack ? 1.0 : next;
        next = c < attack ? before + rise : next;
        next = ((c == delay) & (c < attack)) ? initial : next;
        next = c < delay ? 0.0 : next;
        next = open ? next : before * release;
        const bool sustaining = open & !(c < decay) & !(c == attack) & !(c < attack) & !(c < delay);
        const std::int64_t closes = threshold[l] > next ? 0 : 1;
        const bool env = envOn[l] != 0;
        counter[l] = blend(env, incremented(c), c);
        level[l] = blend(env, next, before);
        gate[l] = blend(env & sustaining, closes, gateBefore);
        levelRow[l] = next;
    }
}

// Synthesizer::modulate's amplitude and frequency of each layer in one frame (and with
// DivisionFree 1 / the FM factor), from the frame's modulator values and envelope levels.
template <bool DivisionFree>
void layerValues(const RenderLanes& s, const Frame& frame)
{
    const unsigned n = s.layerCount;
    const double* __restrict amValue = frame.modulation;
    const double* __restrict fmValue = frame.modulation + n;
    const double* __restrict envelope = frame.envelope;
    double* __restrict layerAmplitude = frame.amplitude;
    double* __restrict layerFrequency = frame.frequency;
    double* __restrict layerInverseFactor = frame.inverseFactor;
    double* __restrict factorBase = frame.factorBase;
    std::int64_t* __restrict factorDown = frame.factorDown;
    const std::int64_t* __restrict envOn = s.envOn;
    const std::int64_t* __restrict amOn = s.amOn;
    const double* __restrict volume = s.volume;
    const double* __restrict frequency = s.frequency;
    const double* __restrict amScale = s.modScale;
    const double* __restrict fmScale = s.modScale + RenderLanes::kLayers;
    const double* __restrict amOffset = s.modOffset;
    const double* __restrict fmOffset = s.modOffset + RenderLanes::kLayers;
    const double* __restrict amPeriod = s.modExactPeriod;
    const double* __restrict fmPeriod = s.modExactPeriod + RenderLanes::kLayers;
#pragma GCC ivdep
    for (unsigned l = 0; l < n; ++l)
    {
        const double am = mapped(amValue[l], amScale[l], amOffset[l], amPeriod[l]);
        const double next = envelope[l];
        double a = volume[l];
        a = amOn[l] != 0 ? a * am : a;
        a = envOn[l] != 0 ? a * next : a;
        layerAmplitude[l] = a;

        const double v = mapped(fmValue[l], fmScale[l], fmOffset[l], fmPeriod[l]);
        if constexpr (DivisionFree)
        {
            // The same factor from the one division, and its reciprocal: 1 + |v| is
            // 1 - v to the bit for a negative v.
            const double base = 1.0 + std::fabs(v);
            const double d = 1.0 / base;
            const double factor = v < 0.0 ? d : 1.0 + v;
            layerInverseFactor[l] = v < 0.0 ? 1.0 - v : d;
            factorBase[l] = base;
            factorDown[l] = v < 0.0 ? 1 : 0;
            layerFrequency[l] = factor * frequency[l];
        }
        else
        {
            const double factor = v < 0.0 ? 1.0 / (1.0 - v) : 1.0 + v;
            layerFrequency[l] = factor * frequency[l];
        }
    }
}

// Oscilator::retune (setModulatedFrequency) where FM runs, then nextSineArgument, for the
// oscillators of one plane. With DivisionFree without a division, to the same bits: the
// period rate / hz and the fraction of the cycle done, position / old period, as
// correctedQuotient gives them (from 1 / the plain frequency times 1 / the FM factor, and
// the kept reciprocal of the old period); the sine's argument is the position times the
// new reciprocal, hz / sampleRate, times 2 pi (Oscilator::nextSineArgument with
// kDivisionFree).
// Levels: what comes before the retune, done here in the same pass or not:
// - set: setLevels and the compensations at the new frequencies ran before;
// - uncompensated: no oscillator has a loudness compensation (RenderLanes::anyExponent);
//   the levels of setLevels are set here, as they would be before: with no exponent the
//   retune leaves them as they are;
// - compensated (the default build): setLevels here, and where FM leaves a compensation
//   not cached, the plain frequency's times the layer's power (compensateByLayers when
//   every oscillator shares its layer's exponent).
// The frame's sine arguments, levels and periods go into its oscillator rows.
enum class Levels
{
    set,
    uncompensated,
    compensated,
};

template <bool DivisionFree, Levels L, typename T>
void retune(RenderLanes& s, Scratch<T>& w, const Frame& frame, Plane plane)
{
    const unsigned n = plane.lanes;
    const unsigned first = plane.first;
    const std::int64_t* __restrict modulated = s.oscModulated + first;
    const double* __restrict pitchRatio = s.pitchRatio + first;
    const double* __restrict layerFrequency = frame.frequency;
    const double* __restrict inverseFactor = frame.inverseFactor;
    const double* __restrict inversePlain = w.oscInversePlainFrequency + first;
    const double* __restrict maxLevel = s.maxLevel + first;
    const double* __restrict e = s.levelExponent + first;
    double* __restrict amplitude = s.amplitude + first;
    double* __restrict effective = s.effectiveAmplitude + first;
    double* __restrict frequency = s.oscFrequency + first;
    double* __restrict compensationValue = s.compensationValue + first;
    double* __restrict compensationFrequency = s.compensationFrequency + first;
    const double* __restrict plainCompensation = s.plainCompensation + first;
    const double* __restrict layerPower = frame.power;
    const std::int64_t* __restrict changed = s.oscChanged + first;
    const double* __restrict volumeRatio = s.volumeRatio + first;
    const double* __restrict layerAmplitude = frame.amplitude;
    double* __restrict position = s.position + first;
    double* __restrict exactPeriod = s.exactPeriod + first;
    double* __restrict exactHalfPeriod = s.exactHalfPeriod + first;
    double* __restrict inversePeriod = s.inversePeriod + first;
    double* __restrict argument = frame.argument + first;
    double* __restrict effectiveRow = frame.effective + first;
    double* __restrict periodRow = frame.period + first;
    const double rate = s.sampleRate;
    const double inverseRate = s.inverseRate;
#pragma GCC ivdep
    for (unsigned o = 0; o < n; ++o)
    {
        // Every operand read first (see advanceEnvelopes).
        const double pos = position[o];
        const double exact = exactPeriod[o];
        const double inverse = inversePeriod[o];
        const double frequencyBefore = frequency[o];
        const double effectiveBefore = effective[o];
        const double halfBefore = exactHalfPeriod[o];
        const double exponent = e[o];

        // Oscilator::retune(hz): nothing moves at 0 Hz but the frequency and period.
        const double hz = pitchRatio[o] * layerFrequency[o];
        double p, rescaled;
        if constexpr (DivisionFree)
        {
            p = correctedQuotient(rate, hz, inversePlain[o] * inverseFactor[o]);
            rescaled = p * correctedQuotient(pos, exact, inverse);
        }
        else
        {
            p = rate / hz;
            rescaled = p * (pos / exact);
        }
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
        double nowInverse = none ? 0.0 : hz * inverseRate;
        nowInverse = fm ? nowInverse : inverse;
        double nowFrequency = none ? 0.0 : hz;
        nowFrequency = fm ? nowFrequency : frequencyBefore;
        frequency[o] = nowFrequency;
        double nowEffective;
        if constexpr (L == Levels::uncompensated)
        {
            // setLevels, uncompensated.
            const bool change = changed[o] != 0;
            const double amplitudeBefore = amplitude[o];
            const double a = volumeRatio[o] * layerAmplitude[o];
            amplitude[o] = blend(change, a, amplitudeBefore);
            nowEffective = blend(change, a * maxLevel[o], effectiveBefore);
        }
        else
        {
            double amplitudeNow = amplitude[o];
            double effectiveNow = effectiveBefore;
            double g = compensationValue[o];
            if constexpr (L == Levels::compensated)
            {
                // setLevels at the frequency before this frame's FM.
                const bool change = changed[o] != 0;
                const double a = volumeRatio[o] * layerAmplitude[o];
                const double plain = a * maxLevel[o];
                const double compensatedBefore = g < 64.0 ? plain * g : 0.0;
                const bool uncompensated = (frequencyBefore == 0.0) | (exponent == 0.0);
                amplitudeNow = blend(change, a, amplitudeNow);
                effectiveNow =
                    blend(change, uncompensated ? plain : compensatedBefore, effectiveNow);
                amplitude[o] = amplitudeNow;
                // findMissingCompensations and compensateByLayers.
                const double cachedFrequency = compensationFrequency[o];
                const bool miss = fm & (hz != 0.0) & (exponent != 0.0) & (hz != cachedFrequency);
                g = blend(miss, plainCompensation[o] * layerPower[o], g);
                compensationFrequency[o] = blend(miss, hz, cachedFrequency);
                compensationValue[o] = g;
            }
            const double scaled = amplitudeNow * maxLevel[o] * g;
            const double compensated = g < 64.0 ? scaled : 0.0;
            nowEffective = blend(moves & (exponent != 0.0), compensated, effectiveNow);
        }
        effective[o] = nowEffective;
        effectiveRow[o] = nowEffective;
        periodRow[o] = nowExact;
        exactPeriod[o] = nowExact;
        if constexpr (DivisionFree)
            inversePeriod[o] = nowInverse;
        exactHalfPeriod[o] = blend(moves, p * 0.5, halfBefore);

        // Oscilator::nextSineArgument.
        const double x = DivisionFree ? nowPos * nowInverse * kTwoPi : nowPos * kTwoPi / nowExact;
        argument[o] = nowExact == 0.0 ? 0.0 : x;
        position[o] = nowExact == 0.0 ? nowPos : stepped(nowPos, nowExact);
    }
}

// The loudness compensation of oscillator o at frequency hz, as Oscilator::compensation
// caches it.
inline void compensateAt(RenderLanes& s, unsigned o, double hz, const LaneMath& math)
{
    s.compensationFrequency[o] = hz;
    s.compensationValue[o] = s.exponentOf440[o] / math.power(hz, s.levelExponent[o]);
}

// Each oscillator's frequency under this frame's FM into w.powerBase, and whether its
// compensation there is not cached into w.missing (Oscilator::setModulatedFrequency); the
// number of those.
template <typename T>
std::int64_t findMissingCompensations(RenderLanes& s, Scratch<T>& w, const Frame& frame)
{
    std::int64_t misses = 0;
    for (unsigned k = 0; k < s.planeCount; ++k)
    {
        const Plane plane = planeOf(s, k);
        const unsigned n = plane.lanes;
        const unsigned first = plane.first;
        const std::int64_t* __restrict modulated = s.oscModulated + first;
        const double* __restrict pitchRatio = s.pitchRatio + first;
        const double* __restrict layerFrequency = frame.frequency;
        const double* __restrict e = s.levelExponent + first;
        const double* __restrict compensationFrequency = s.compensationFrequency + first;
        double* __restrict hzOf = w.powerBase + first;
        std::int64_t* __restrict missing = w.missing + first;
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
    }
    return misses;
}

// The exact build's compensations under FM: pow of each oscillator's new frequency.
// Under frequency modulation nearly every one is new each frame: then the whole array
// goes through pow (the results of the others unused), else only those.
template <typename T>
void compensateByPowers(RenderLanes& s, Scratch<T>& w, const Frame& frame, const LaneMath& math)
{
    const unsigned n = s.oscillatorCount;
    const std::int64_t misses = findMissingCompensations(s, w, frame);
    const double* __restrict e = s.levelExponent;
    double* __restrict compensationFrequency = s.compensationFrequency;
    double* __restrict compensationValue = s.compensationValue;
    const double* __restrict hzOf = w.powerBase;
    const std::int64_t* __restrict missing = w.missing;
    const double* __restrict exponentOf440 = s.exponentOf440;
    if (misses * 2 >= std::int64_t(n))
    {
        math.powers(hzOf, e, w.power, n);
        const double* __restrict power = w.power;
#pragma GCC ivdep
        for (unsigned o = 0; o < n; ++o)
        {
            const bool miss = missing[o] != 0;
            const double frequencyBefore = compensationFrequency[o];
            const double valueBefore = compensationValue[o];
            compensationFrequency[o] = blend(miss, hzOf[o], frequencyBefore);
            compensationValue[o] = blend(miss, exponentOf440[o] / power[o], valueBefore);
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
            compensationValue[o] = exponentOf440[o] / w.power[j];
        }
    }
}

// The exponents of the layers' compensation powers for each frame of the chunk and the
// powers themselves, in one batch (the default build under FM, see compensateByLayers):
// the layer's oscillators share the FM factor and, in practice, the exponent, taken as its
// first oscillator's, (1 + |v|)^-e upwards and ^e downwards. Frames in which every
// compensation is cached do not read theirs.
void layerPowers(RenderLanes& s, unsigned frames, const LaneMath& math)
{
    const unsigned n = s.layerCount * frames;
    const unsigned layers = s.layerCount;
    const std::int64_t* down = s.rows.factorDown;
    double* exponent = s.rows.powerExponent;
    // Plane 0 holds each layer's first oscillator.
    const double* __restrict firstExponent = s.levelExponent;
    for (unsigned f = 0; f < frames; ++f)
    {
        // Rows as pointers (see readModulators).
        const std::int64_t* __restrict downRow = down + std::size_t(layers) * f;
        double* __restrict exponentRow = exponent + std::size_t(layers) * f;
#pragma GCC ivdep
        for (unsigned l = 0; l < layers; ++l)
            exponentRow[l] = downRow[l] != 0 ? firstExponent[l] : -firstExponent[l];
    }
    math.powers(s.rows.factorBase, exponent, s.rows.power, n);
}

// The default build's compensations under FM (Oscilator::setModulatedFrequency with a
// batch): the plain frequency's, kept, times the FM factor's, the layer's power from
// layerPowers; an oscillator with another exponent than its layer's first gets its own.
// Either way the power of the same base and exponent, so the same bits as the objects'
// one power per oscillator.
template <typename T>
void compensateByLayers(RenderLanes& s, Scratch<T>& w, const Frame& frame, const LaneMath& math)
{
    if (findMissingCompensations(s, w, frame) == 0)
        return;

    const std::int64_t* __restrict down = frame.factorDown;
    std::int64_t strays = 0;
    for (unsigned k = 0; k < s.planeCount; ++k)
    {
        const Plane plane = planeOf(s, k);
        const unsigned n = plane.lanes;
        const unsigned first = plane.first;
        const double* __restrict e = s.levelExponent + first;
        const double* __restrict plainCompensation = s.plainCompensation + first;
        const double* __restrict hzOf = w.powerBase + first;
        const std::int64_t* __restrict missing = w.missing + first;
        double* __restrict compensationFrequency = s.compensationFrequency + first;
        double* __restrict compensationValue = s.compensationValue + first;
        std::int64_t* __restrict stray = w.strayExponent + first;
        const double* __restrict sharedExponent = frame.powerExponent;
        const double* __restrict layerPower = frame.power;
#pragma GCC ivdep
        for (unsigned o = 0; o < n; ++o)
        {
            const double own = down[o] != 0 ? e[o] : -e[o];
            const bool miss = missing[o] != 0;
            const bool shared = own == sharedExponent[o];
            const double frequencyBefore = compensationFrequency[o];
            const double valueBefore = compensationValue[o];
            compensationFrequency[o] = blend(miss & shared, hzOf[o], frequencyBefore);
            compensationValue[o] =
                blend(miss & shared, plainCompensation[o] * layerPower[o], valueBefore);
            stray[o] = (miss & !shared) ? 1 : 0;
            strays += (miss & !shared) ? 1 : 0;
        }
    }
    if (strays == 0)
        return;
    const unsigned n = s.oscillatorCount;
    unsigned k = 0;
    for (unsigned o = 0; o < n; ++o)
        if (w.strayExponent[o] != 0)
        {
            const std::int64_t l = s.oscLayer[o];
            w.powerLane[k] = o;
            w.powerArgument[k] = frame.factorBase[l];
            w.powerExponent[k] = down[l] != 0 ? s.levelExponent[o] : -s.levelExponent[o];
            ++k;
        }
    math.powers(w.powerArgument, w.powerExponent, w.power, k);
    for (unsigned j = 0; j < k; ++j)
    {
        const unsigned o = w.powerLane[j];
        s.compensationFrequency[o] = w.powerBase[o];
        s.compensationValue[o] = s.plainCompensation[o] * w.power[j];
    }
}

// Synthesizer::modulate's levels of the oscillators of one plane (updateLevel at the
// frequency before this frame's frequency modulation).
void setLevels(RenderLanes& s, const Frame& frame, Plane plane)
{
    const unsigned n = plane.lanes;
    const unsigned first = plane.first;
    const std::int64_t* __restrict changed = s.oscChanged + first;
    const double* __restrict volumeRatio = s.volumeRatio + first;
    const double* __restrict layerAmplitude = frame.amplitude;
    const double* __restrict maxLevel = s.maxLevel + first;
    const double* __restrict e = s.levelExponent + first;
    double* __restrict amplitude = s.amplitude + first;
    double* __restrict effective = s.effectiveAmplitude + first;
    const double* __restrict frequency = s.oscFrequency + first;
    const double* __restrict compensationValue = s.compensationValue + first;
#pragma GCC ivdep
    for (unsigned o = 0; o < n; ++o)
    {
        // Every operand read first (see advanceEnvelopes).
        const bool change = changed[o] != 0;
        const double amplitudeBefore = amplitude[o];
        const double effectiveBefore = effective[o];
        const double hz = frequency[o];
        const double exponent = e[o];
        const double a = volumeRatio[o] * layerAmplitude[o];
        const double plain = a * maxLevel[o];
        const double g = compensationValue[o];
        const double compensated = g < 64.0 ? plain * g : 0.0;
        const bool uncompensated = (hz == 0.0) | (exponent == 0.0);
        amplitude[o] = blend(change, a, amplitudeBefore);
        effective[o] = blend(change, uncompensated ? plain : compensated, effectiveBefore);
    }
}

// How a run's oscillators are modulated, the same for all its frames.
struct RunShape
{
    // The default build with compensations under FM, where every modulated oscillator
    // shares its layer's exponent: retune in Levels::compensated.
    bool sharedCompensations;
};

// Synthesizer::modulate for the oscillators, then Oscilator::nextSineArgument, in one
// frame; `first`: the run's first frame.
template <bool DivisionFree, typename T>
void modulateOscillators(RenderLanes& s, Scratch<T>& w, const Frame& frame, const LaneMath& math,
                         RunShape shape, bool first)
{
    // Amplitude modulation and envelope: the levels at the frequency before this frame's
    // frequency modulation. A compensation not cached for it is rare (a frequency set
    // before the run; within it FM caches the compensation of every frequency it sets):
    // math.power, as Oscilator::compensation.
    if (s.anyExponent && first)
    {
        const unsigned n = s.oscillatorCount;
        const std::int64_t* __restrict changed = s.oscChanged;
        const double* __restrict e = s.levelExponent;
        const double* __restrict frequency = s.oscFrequency;
        const double* __restrict compensationFrequency = s.compensationFrequency;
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
                    compensateAt(s, o, frequency[o], math);
    }
    if constexpr (DivisionFree)
    {
        if (!s.anyExponent || shape.sharedCompensations)
        {
            // No compensation anywhere, or each layer's by its one power: the levels in
            // the retune's pass.
            for (unsigned k = 0; k < s.planeCount; ++k)
            {
                if (s.anyExponent)
                    retune<true, Levels::compensated>(s, w, frame, planeOf(s, k));
                else
                    retune<true, Levels::uncompensated>(s, w, frame, planeOf(s, k));
            }
            return;
        }
    }
    for (unsigned k = 0; k < s.planeCount; ++k)
        setLevels(s, frame, planeOf(s, k));

    // Frequency modulation: the compensations at the new frequencies first, for those
    // not cached (Oscilator::setModulatedFrequency).
    if (s.anyExponent)
    {
        if constexpr (DivisionFree)
            compensateByLayers(s, w, frame, math);
        else
            compensateByPowers(s, w, frame, math);
    }
    for (unsigned k = 0; k < s.planeCount; ++k)
        retune<DivisionFree, Levels::set>(s, w, frame, planeOf(s, k));
}

// Oscilator::nextSineArgument of every oscillator for each frame of the chunk, where no
// layer is modulated and no envelope runs: periods and levels stay as they are through
// the run, and only the positions move (modulateOscillators with nothing to change).
// steadyArguments for N oscillators, fewer than the widest vector's lanes: their
// positions kept in registers through all frames rather than stored and loaded again
// every frame, which would lengthen the chain of additions each waits for.
template <bool DivisionFree, unsigned N>
void steadyArgumentsOfFew(RenderLanes& s, unsigned frames)
{
    double pos[N], exact[N], inverse[N];
    for (unsigned o = 0; o < N; ++o)
    {
        pos[o] = s.position[o];
        exact[o] = s.exactPeriod[o];
        inverse[o] = s.inversePeriod[o];
    }
    for (unsigned f = 0; f < frames; ++f)
    {
        double* __restrict argument = s.rows.argument + std::size_t(N) * f;
        for (unsigned o = 0; o < N; ++o)
        {
            const double x =
                DivisionFree ? pos[o] * inverse[o] * kTwoPi : pos[o] * kTwoPi / exact[o];
            argument[o] = exact[o] == 0.0 ? 0.0 : x;
            pos[o] = exact[o] == 0.0 ? pos[o] : stepped(pos[o], exact[o]);
        }
    }
    for (unsigned o = 0; o < N; ++o)
        s.position[o] = pos[o];
}

template <bool DivisionFree>
void steadyArguments(RenderLanes& s, unsigned frames)
{
    const unsigned n = s.oscillatorCount;
    double* __restrict position = s.position;
    const double* __restrict exactPeriod = s.exactPeriod;
    const double* __restrict inversePeriod = s.inversePeriod;
    switch (n)
    {
    case 1: return steadyArgumentsOfFew<DivisionFree, 1>(s, frames);
    case 2: return steadyArgumentsOfFew<DivisionFree, 2>(s, frames);
    case 3: return steadyArgumentsOfFew<DivisionFree, 3>(s, frames);
    case 4: return steadyArgumentsOfFew<DivisionFree, 4>(s, frames);
    case 5: return steadyArgumentsOfFew<DivisionFree, 5>(s, frames);
    case 6: return steadyArgumentsOfFew<DivisionFree, 6>(s, frames);
    case 7: return steadyArgumentsOfFew<DivisionFree, 7>(s, frames);
    default: break;
    }
    for (unsigned f = 0; f < frames; ++f)
    {
        double* __restrict argument = s.rows.argument + n * f;
#pragma GCC ivdep
        for (unsigned o = 0; o < n; ++o)
        {
            const double pos = position[o];
            const double exact = exactPeriod[o];
            const double x = DivisionFree ? pos * inversePeriod[o] * kTwoPi : pos * kTwoPi / exact;
            argument[o] = exact == 0.0 ? 0.0 : x;
            position[o] = exact == 0.0 ? pos : stepped(pos, exact);
        }
    }
}

// What Oscilator::valueOfSine reads, for the oscillators of one plane in one frame: lane
// l is layer l's. Pointers into the lists rather than offsets from their starts, which
// the compiler could not prove free of wrap-around.
struct PlaneSines
{
    const double* __restrict sine;
    const double* __restrict scale;
    const double* __restrict offset;
    const double* __restrict exactPeriod;
    const double* __restrict effective;

    // The frame's periods and levels: its rows, or the lanes' own where they stay.
    PlaneSines(const RenderLanes& s, const double* sines, const double* periods,
               const double* levels, unsigned plane)
    {
        const unsigned first = s.oscillatorLane(plane, 0);
        sine = sines + first;
        scale = s.oscScale + first;
        offset = s.oscOffset + first;
        exactPeriod = periods + first;
        effective = levels + first;
    }

    // Oscilator::valueOfSine times the level, in T.
    template <typename T>
    T term(unsigned l) const
    {
        return T(mapped(sine[l], scale[l], offset[l], exactPeriod[l]) * effective[l]);
    }
};

// Each layer's sound in one frame, the sum of its oscillators' terms in order from the
// Planes that hold any (a hole's term is added and then not chosen), and its share of
// the voice's left and right (StereoSynthesizer's pan law).
template <unsigned Planes, typename T>
void soundLayers(const RenderLanes& s, Scratch<T>& w, const double* sines, const double* periods,
                 const double* levels)
{
    const unsigned layers = s.layerCount;
    const PlaneSines first(s, sines, periods, levels, 0);
    const PlaneSines second(s, sines, periods, levels, Planes > 1 ? 1 : 0);
    const PlaneSines third(s, sines, periods, levels, Planes > 2 ? 2 : 0);
    const std::int64_t* __restrict count = s.layerOscillatorCount;
    const double* __restrict pan = s.pan;
    T* __restrict left = w.layerLeft;
    T* __restrict right = w.layerRight;
#pragma GCC ivdep
    for (unsigned l = 0; l < layers; ++l)
    {
        T out = first.term<T>(l);
        if constexpr (Planes > 1)
        {
            const T withSecond = out + second.term<T>(l);
            out = count[l] > 1 ? withSecond : out;
        }
        if constexpr (Planes > 2)
        {
            const T withThird = out + third.term<T>(l);
            out = count[l] > 2 ? withThird : out;
        }
        const double p = pan[l];
        const T towardsRight = T((1.0 - p) * out);
        const T towardsLeft = T((1.0 + p) * out);
        left[l] = p > 0.0 ? towardsRight : out;
        right[l] = p < 0.0 ? towardsLeft : out;
    }
}

// StereoSynthesizer::mix of every voice for each frame of the chunk, then the voices'
// sum, into w.left and w.right. steady: the periods and levels are the lanes' own.
template <unsigned Planes, typename T>
void mixFrames(RenderLanes& s, Scratch<T>& w, unsigned frames, bool steady)
{
    const unsigned n = s.oscillatorCount;
    for (unsigned f = 0; f < frames; ++f)
    {
        const double* periods = steady ? s.exactPeriod : s.rows.period + n * f;
        const double* levels = steady ? s.effectiveAmplitude : s.rows.effective + n * f;
        soundLayers<Planes>(s, w, s.rows.sine + n * f, periods, levels);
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
        w.left[f] = l;
        w.right[f] = r;
    }
}

// mixFrames of a steady run (levels and periods the lanes' own) layer by layer, each
// over all frames of the chunk, for fewer layers than a vector holds lanes: the same sums
// in the same order, without a pass over the layers for every frame.
template <typename T>
void mixLayerByLayer(RenderLanes& s, Scratch<T>& w, unsigned frames)
{
    const unsigned n = s.oscillatorCount;
    T* __restrict outLeft = w.left;
    T* __restrict outRight = w.right;
    T* __restrict voiceLeft = w.voiceLeft;
    T* __restrict voiceRight = w.voiceRight;
    for (unsigned f = 0; f < frames; ++f)
        outLeft[f] = outRight[f] = T(0);
    unsigned layer = 0;
    for (unsigned v = 0; v < s.voiceCount; ++v)
    {
        for (unsigned f = 0; f < frames; ++f)
            voiceLeft[f] = voiceRight[f] = T(0);
        for (; layer < s.voiceLayerEnd[v]; ++layer)
        {
            // The layer's sound, oscillator by oscillator through all frames: each term in
            // T, added in the oscillators' order.
            T* __restrict sound = w.layerSound;
            const unsigned count = unsigned(s.layerOscillatorCount[layer]);
            for (unsigned k = 0; k < count; ++k)
            {
                const unsigned o = s.oscillatorLane(k, layer);
                const double scale = s.oscScale[o];
                const double offset = s.oscOffset[o];
                const double period = s.exactPeriod[o];
                const double level = s.effectiveAmplitude[o];
                const double* __restrict sine = s.rows.sine + o;
                for (unsigned f = 0; f < frames; ++f)
                {
                    const T term =
                        T(mapped(sine[std::size_t(n) * f], scale, offset, period) * level);
                    sound[f] = k == 0 ? term : sound[f] + term;
                }
            }
            const double p = s.pan[layer];
            for (unsigned f = 0; f < frames; ++f)
            {
                const T out = sound[f];
                const T towardsRight = T((1.0 - p) * out);
                const T towardsLeft = T((1.0 + p) * out);
                voiceLeft[f] = voiceLeft[f] + (p > 0.0 ? towardsRight : out);
                voiceRight[f] = voiceRight[f] + (p < 0.0 ? towardsLeft : out);
            }
        }
        const bool silent = s.voiceSilent[v];
        const double gain = s.voiceGain[v];
        for (unsigned f = 0; f < frames; ++f)
        {
            outLeft[f] = outLeft[f] + (silent ? T(0) : T(voiceLeft[f] * gain));
            outRight[f] = outRight[f] + (silent ? T(0) : T(voiceRight[f] * gain));
        }
    }
}

template <typename T>
void mixFrames(RenderLanes& s, Scratch<T>& w, unsigned frames, bool steady)
{
    // Fewer layers than the widest vector's lanes (eight doubles), each layer's levels and
    // periods the same in every frame: with modulation, reading them from the frames'
    // rows one lane at a time measured slower than the frame-by-frame loops.
    if (steady && s.layerCount < 8)
        mixLayerByLayer(s, w, frames);
    else if (s.planeCount == 3)
        mixFrames<3>(s, w, frames, steady);
    else if (s.planeCount == 2)
        mixFrames<2>(s, w, frames, steady);
    else
        mixFrames<1>(s, w, frames, steady);
}

// finishOutputFrame of each mixed frame of the chunk into the output. While the limiter
// rests (its gain at 1) and no sample reaches beyond the clip level, the limiter does
// nothing in any of them, and only the master volume is applied.
template <typename T>
void finishOutput(RenderLanes& s, const Scratch<T>& w, T* __restrict left, T* __restrict right,
                  unsigned frames)
{
    const T clip = T(s.clipLevel);
    const T* __restrict mixedLeft = w.left;
    const T* __restrict mixedRight = w.right;
    std::int64_t beyond = 0;
    for (unsigned f = 0; f < frames; ++f)
        beyond |= ((std::fabs(mixedLeft[f]) > clip) | (std::fabs(mixedRight[f]) > clip)) ? 1 : 0;
    if (beyond != 0 || s.limiterGain < 1.0)
    {
        for (unsigned f = 0; f < frames; ++f)
        {
            T l = mixedLeft[f];
            T r = mixedRight[f];
            finishOutputFrame(l, r, clip, s.sampleRate, s.masterVolume, s.limiterGain,
                              s.limiterStep);
            left[f] = l;
            right[f] = r;
        }
        return;
    }
    const double m = s.masterVolume;
    if (m == 0.0)
        for (unsigned f = 0; f < frames; ++f)
            left[f] = right[f] = T(0);
    else if (m < 0.9999 || m > 1.0001)
        for (unsigned f = 0; f < frames; ++f)
        {
            left[f] = T(mixedLeft[f] * m);
            right[f] = T(mixedRight[f] * m);
        }
    else
        for (unsigned f = 0; f < frames; ++f)
        {
            left[f] = mixedLeft[f];
            right[f] = mixedRight[f];
        }
}

template <bool DivisionFree, typename T>
unsigned render(RenderLanes& s, T* left, T* right, unsigned frames, const LaneMath& math)
{
    Scratch<T> w;
    const unsigned layers = s.layerCount;
    const unsigned oscillators = s.oscillatorCount;
    // What the run needs, the same for all its frames.
    bool anyModulator = false;
    bool anyFm = false;
    bool anyEnvelope = false;
    bool anyReleased = false; // a layer that sounds by its envelope, which may end
    for (unsigned l = 0; l < layers; ++l)
    {
        anyModulator |= s.amOn[l] != 0 || s.fmOn[l] != 0;
        anyFm |= s.fmOn[l] != 0;
        anyEnvelope |= s.envOn[l] != 0;
        anyReleased |= s.held[l] == 0;
    }
    // Nothing changes a level or a period within the run: only the positions move.
    const bool steady = !anyModulator && !anyEnvelope;
    RunShape shape{DivisionFree && anyFm && s.anyExponent};
    for (unsigned o = 0; o < oscillators && shape.sharedCompensations; ++o)
        shape.sharedCompensations =
            s.oscModulated[o] == 0 || s.levelExponent[o] == s.levelExponent[s.oscLayer[o]];
    if constexpr (DivisionFree)
        if (anyFm)
            for (unsigned o = 0; o < oscillators; ++o)
            {
                const double plain = s.pitchRatio[o] * s.frequency[s.oscLayer[o]];
                w.oscInversePlainFrequency[o] = plain != 0.0 ? 1.0 / plain : 0.0;
            }
    // The rows of a step that does not run: one of inert values for every frame.
    if (!anyModulator)
        std::fill(s.rows.modulation, s.rows.modulation + 2 * layers, 0.0);
    if (!anyEnvelope)
        std::fill(s.rows.envelope, s.rows.envelope + layers, 0.0);

    const unsigned chunk =
        std::max(1u, std::min(RenderLanes::kMaxChunkFrames,
                              RenderLanes::kChunkValues / std::max(oscillators, 1u)));
    unsigned done = 0;
    while (done < frames)
    {
        unsigned count = std::min(chunk, frames - done);
        bool ends = false;
        // The envelopes first: they alone decide where a layer stops sounding, before
        // which frame the run ends.
        if (anyReleased || anyEnvelope)
            for (unsigned f = 0; f < count; ++f)
            {
                if (anyReleased && !allSounding(s))
                {
                    count = f;
                    ends = true;
                    break;
                }
                if (anyEnvelope)
                    advanceEnvelopes(s, s.rows.envelope + layers * f);
            }
        if (count == 0)
            break;
        if (steady)
            steadyArguments<DivisionFree>(s, count);
        else
        {
            if (anyModulator)
                readModulators<DivisionFree>(s, count, math);
            for (unsigned f = 0; f < count; ++f)
                layerValues<DivisionFree>(s,
                                          frameOf(s, f, anyModulator ? f : 0, anyEnvelope ? f : 0));
            if (DivisionFree && anyFm && s.anyExponent)
                layerPowers(s, count, math);
            for (unsigned f = 0; f < count; ++f)
                modulateOscillators<DivisionFree>(
                    s, w, frameOf(s, f, anyModulator ? f : 0, anyEnvelope ? f : 0), math, shape,
                    done + f == 0);
        }
        math.sines(s.rows.argument, s.rows.sine, std::size_t(count) * oscillators);
        mixFrames(s, w, count, steady);
        finishOutput(s, w, left + done, right + done, count);
        done += count;
        if (ends)
            break;
    }
    return done;
}

} // namespace

unsigned renderFloat(RenderLanes& s, float* left, float* right, unsigned frames,
                     const LaneMath& math)
{
    return math.divisionFree ? render<true>(s, left, right, frames, math)
                             : render<false>(s, left, right, frames, math);
}

unsigned renderDouble(RenderLanes& s, double* left, double* right, unsigned frames,
                      const LaneMath& math)
{
    return math.divisionFree ? render<true>(s, left, right, frames, math)
                             : render<false>(s, left, right, frames, math);
}

} // namespace zt::lanes::ZT_LANES_TARGET
