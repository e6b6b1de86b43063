// The processor's parameter record in engine units. Plain data with no SDK types:
// the engine reads it, the component state stores it, the processor fills it.
#pragma once

#include "parameterids.h"

#include <cstdint>
#include <cstring>

namespace zt {

struct SubOscillatorParameters
{
    double phase;  // radians
    double volume; // 0..1, relative to the layer volume
    double pitch;  // semitones, may be fractional
};

struct AmParameters
{
    std::int32_t type; // Waveform value
    double frequency;  // Hz
    double lowerBound; // 1 - AM range
    double upperBound; // always 1.0; not stored in the state
};

struct FmParameters
{
    std::int32_t type; // Waveform value
    double frequency;  // Hz, or a multiple of the layer frequency when relative
    bool relative;
    double range; // semitones
};

struct EnvelopeParameters
{
    bool enabled;
    std::uint16_t delay; // ms
    double initialVolume;
    std::uint16_t attack; // ms
    std::uint16_t decay;  // ms
    double decayVolume;
    std::uint16_t sustain; // half-life, ms
    std::uint16_t release; // half-life, ms
};

struct LayerParameters
{
    bool enabled;
    double volume;
    double pan;         // 0..1, 0.5 centre
    std::int16_t pitch; // whole semitones
    double phase;       // fraction of a cycle
    SubOscillatorParameters subOscillators[2];
    AmParameters am;
    FmParameters fm;
    EnvelopeParameters envelope;
};

struct SynthParameters
{
    double masterVolume;
    double presence;
    LayerParameters layers[kLayerCount];
};

// Field-by-field bit comparison. Padding bytes take no part, so records that were
// copied member-wise still compare equal when every value has the same bits.
namespace detail {
template <typename T>
inline bool sameBits(const T& a, const T& b)
{
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}
} // namespace detail

inline bool sameBits(const SubOscillatorParameters& a, const SubOscillatorParameters& b)
{
    using detail::sameBits;
    return sameBits(a.phase, b.phase) && sameBits(a.volume, b.volume) && sameBits(a.pitch, b.pitch);
}

inline bool sameBits(const AmParameters& a, const AmParameters& b)
{
    using detail::sameBits;
    return a.type == b.type && sameBits(a.frequency, b.frequency) &&
           sameBits(a.lowerBound, b.lowerBound) && sameBits(a.upperBound, b.upperBound);
}

inline bool sameBits(const FmParameters& a, const FmParameters& b)
{
    using detail::sameBits;
    return a.type == b.type && sameBits(a.frequency, b.frequency) && a.relative == b.relative &&
           sameBits(a.range, b.range);
}

inline bool sameBits(const EnvelopeParameters& a, const EnvelopeParameters& b)
{
    using detail::sameBits;
    return a.enabled == b.enabled && a.delay == b.delay &&
           sameBits(a.initialVolume, b.initialVolume) && a.attack == b.attack &&
           a.decay == b.decay && sameBits(a.decayVolume, b.decayVolume) && a.sustain == b.sustain &&
           a.release == b.release;
}

inline bool sameBits(const LayerParameters& a, const LayerParameters& b)
{
    using detail::sameBits;
    return a.enabled == b.enabled && sameBits(a.volume, b.volume) && sameBits(a.pan, b.pan) &&
           a.pitch == b.pitch && sameBits(a.phase, b.phase) &&
           sameBits(a.subOscillators[0], b.subOscillators[0]) &&
           sameBits(a.subOscillators[1], b.subOscillators[1]) && sameBits(a.am, b.am) &&
           sameBits(a.fm, b.fm) && sameBits(a.envelope, b.envelope);
}

inline bool sameBits(const SynthParameters& a, const SynthParameters& b)
{
    using detail::sameBits;
    if (!sameBits(a.masterVolume, b.masterVolume) || !sameBits(a.presence, b.presence))
        return false;
    for (int i = 0; i < kLayerCount; ++i)
        if (!sameBits(a.layers[i], b.layers[i]))
            return false;
    return true;
}

} // namespace zt
