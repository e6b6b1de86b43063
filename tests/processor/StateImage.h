// The component state's byte layout written out by offset, independently of the code
// under test, so that a field in the wrong place or order shows up as a wrong byte.
#pragma once

#include "core/synthparameters.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace zt::test {

// The size is the header plus four layer blocks with no padding: 24 + 4 * 137 = 572. A changed
// field width has to be carried through here, into kLayerBytes and into each later offset, because
// none of them is computed from the others.
constexpr std::size_t kStateBytes = 572;
// Three eight-byte values, as imageOf writes them: the version at 0, the master volume at 8 and
// the presence at 16.
constexpr std::size_t kHeaderBytes = 24;
constexpr std::size_t kLayerBytes = 137;

// Offsets inside a layer block.
enum LayerField : std::size_t
{
    // Each offset is the previous one plus that field's width: 1 for flags and types, 2 for 16-bit
    // integers, 8 for doubles. The two-byte pitch at 17 puts the phase at 19, so most doubles lie
    // unaligned and have to be written bytewise.
    kOnAt = 0,
    kVolumeAt = 1,
    kPanAt = 9,
    kPitchAt = 17,
    kPhaseAt = 19,
    kSub1PhaseAt = 27,
    kSub1VolumeAt = 35,
    kSub1PitchAt = 43,
    kSub2PhaseAt = 51,
    kSub2VolumeAt = 59,
    kSub2PitchAt = 67,
    kAmTypeAt = 75,
    kAmFrequencyAt = 76,
    kAmLowerAt = 84,
    kFmTypeAt = 92,
    kFmRelativeAt = 93,
    kFmFrequencyAt = 94,
    kFmRangeAt = 102,
    kEnvelopeOnAt = 110,
    kDelayAt = 111,
    kInitialVolumeAt = 113,
    kAttackAt = 121,
    kDecayAt = 123,
    kDecayVolumeAt = 125,
    kSustainAt = 133,
    // The last field takes two bytes, 135 + 2 = 137, which is kLayerBytes.
    kReleaseAt = 135,
};

// Gives the position in the whole stream: the pitch of layer 2 is at 24 + 137 * 2 + 17 = 315.
constexpr std::size_t layerAt(int layer, std::size_t field)
{
    return kHeaderBytes + kLayerBytes * static_cast<std::size_t>(layer) + field;
}

// Every double's offset in the stream.
inline std::vector<std::size_t> doubleOffsets()
{
    // The header's two doubles come first; the version at 0 is an integer and stays out. With 15
    // doubles in each of four layers the list has 62 entries, and a double added to the layout
    // must be added here too.
    std::vector<std::size_t> offsets{8, 16};
    for (int l = 0; l < 4; ++l)
        for (std::size_t f :
             {kVolumeAt, kPanAt, kPhaseAt, kSub1PhaseAt, kSub1VolumeAt, kSub1PitchAt, kSub2PhaseAt,
              kSub2VolumeAt, kSub2PitchAt, kAmFrequencyAt, kAmLowerAt, kFmFrequencyAt, kFmRangeAt,
              kInitialVolumeAt, kDecayVolumeAt})
            offsets.push_back(layerAt(l, f));
    return offsets;
}

struct StateImage
{
    // Full size from the start, since the writers below store by index and never grow the vector.
    // A write must end within kStateBytes.
    std::vector<std::uint8_t> bytes = std::vector<std::uint8_t>(kStateBytes, 0);

    // Little-endian whatever the machine: byte by byte from the value's bits.
    void put(std::size_t at, std::uint64_t bits, int size)
    {
        // The lowest byte goes first: an int16 of -30 has the bits 0xFFE2 and is stored as E2, FF.
        // Size may be 8 at most, as a shift by 64 or more is undefined.
        for (int i = 0; i < size; ++i)
            bytes[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(bits >> (8 * i));
    }
    void f64(std::size_t at, double v)
    {
        std::uint64_t bits;
        // Copies the double's bit pattern; a cast to an integer would convert the value and drop
        // its fraction.
        std::memcpy(&bits, &v, 8);
        put(at, bits, 8);
    }
    void i64(std::size_t at, std::int64_t v) { put(at, static_cast<std::uint64_t>(v), 8); }
    void i16(std::size_t at, std::int16_t v) { put(at, static_cast<std::uint16_t>(v), 2); }
    void u16(std::size_t at, std::uint16_t v) { put(at, v, 2); }
    void u8(std::size_t at, std::uint8_t v) { bytes[at] = v; }
};

inline StateImage imageOf(const SynthParameters& r, std::int64_t version = 0)
{
    StateImage image;
    image.i64(0, version);
    image.f64(8, r.masterVolume);
    image.f64(16, r.presence);
    for (int l = 0; l < 4; ++l)
    {
        const LayerParameters& p = r.layers[l];
        auto at = [l](std::size_t field) { return layerAt(l, field); };
        image.u8(at(kOnAt), p.enabled ? 1 : 0);
        image.f64(at(kVolumeAt), p.volume);
        image.f64(at(kPanAt), p.pan);
        image.i16(at(kPitchAt), p.pitch);
        image.f64(at(kPhaseAt), p.phase);
        image.f64(at(kSub1PhaseAt), p.subOscillators[0].phase);
        image.f64(at(kSub1VolumeAt), p.subOscillators[0].volume);
        image.f64(at(kSub1PitchAt), p.subOscillators[0].pitch);
        image.f64(at(kSub2PhaseAt), p.subOscillators[1].phase);
        image.f64(at(kSub2VolumeAt), p.subOscillators[1].volume);
        image.f64(at(kSub2PitchAt), p.subOscillators[1].pitch);
        image.u8(at(kAmTypeAt), static_cast<std::uint8_t>(p.am.type));
        image.f64(at(kAmFrequencyAt), p.am.frequency);
        image.f64(at(kAmLowerAt), p.am.lowerBound);
        image.u8(at(kFmTypeAt), static_cast<std::uint8_t>(p.fm.type));
        // The stream has this flag before the frequency, while the fm member lists the frequency
        // first, so the order of the struct is no guide to the offsets.
        image.u8(at(kFmRelativeAt), p.fm.relative ? 1 : 0);
        image.f64(at(kFmFrequencyAt), p.fm.frequency);
        image.f64(at(kFmRangeAt), p.fm.range);
        image.u8(at(kEnvelopeOnAt), p.envelope.enabled ? 1 : 0);
        image.u16(at(kDelayAt), p.envelope.delay);
        image.f64(at(kInitialVolumeAt), p.envelope.initialVolume);
        image.u16(at(kAttackAt), p.envelope.attack);
        image.u16(at(kDecayAt), p.envelope.decay);
        image.f64(at(kDecayVolumeAt), p.envelope.decayVolume);
        image.u16(at(kSustainAt), p.envelope.sustain);
        image.u16(at(kReleaseAt), p.envelope.release);
    }
    return image;
}

// A record where every stored field has its own value, so no two fields can be
// swapped unnoticed. Seed varies the values between records.
inline SynthParameters distinctRecord(int seed = 0)
{
    SynthParameters r{};
    double next = 0.001 * (seed + 1);
    // Steps before it returns: with seed 0 the master volume is 0.014 and the presence 0.027. The
    // 62 calls end near 0.807, so the raw values stay below 1. One more seed shifts each by 0.001,
    // less than the 0.013 step.
    auto value = [&next]() { return next += 0.013; };
    r.masterVolume = value();
    r.presence = value();
    for (int l = 0; l < 4; ++l)
    {
        LayerParameters& p = r.layers[l];
        p.enabled = (l + seed) % 2 == 0;
        p.volume = value();
        p.pan = value();
        p.pitch = static_cast<std::int16_t>(-30 + 7 * l + seed % 5);
        p.phase = value();
        for (auto& sub : p.subOscillators)
        {
            sub.phase = value();
            sub.volume = value();
            sub.pitch = value() - 0.5;
        }
        // Braced lists evaluate left to right, which fixes the value each member draws. The
        // closing 1.0 is constant because imageOf has no place for that member.
        p.am = {l % 5, value() * 100, value(), 1.0};
        p.fm = {(l + 2) % 5, value() * 100, l % 2 == 1, value() * 10};
        p.envelope = {l % 2 == 0,
                      static_cast<std::uint16_t>(100 + l + seed),
                      value(),
                      static_cast<std::uint16_t>(200 + l),
                      static_cast<std::uint16_t>(300 + l),
                      value(),
                      static_cast<std::uint16_t>(400 + l),
                      static_cast<std::uint16_t>(500 + l)};
    }
    return r;
}

} // namespace zt::test
