// Deterministic noise from integer hashing rather than a library generator whose
// sequence may differ between standard libraries: the textures are the same on
// every build machine.
#pragma once

#include <cmath>
#include <cstdint>

namespace ztart {

inline std::uint32_t hash3(std::int32_t x, std::int32_t y, std::uint32_t seed)
{
    std::uint32_t h = seed * 0x9E3779B1u;
    h ^= static_cast<std::uint32_t>(x) * 0x85EBCA77u;
    h = (h << 13) | (h >> 19);
    h ^= static_cast<std::uint32_t>(y) * 0xC2B2AE3Du;
    h ^= h >> 16;
    h *= 0x7FEB352Du;
    h ^= h >> 15;
    h *= 0x846CA68Bu;
    h ^= h >> 16;
    return h;
}

// White noise in [-1, 1].
inline double whiteNoise(int x, int y, std::uint32_t seed)
{
    return hash3(x, y, seed) / 2147483647.5 - 1.0;
}

// Noise that varies smoothly along x with features about `length` pixels long,
// independent from row to row: the stroke of a brush across metal.
inline double streakNoise(double x, int row, double length, std::uint32_t seed)
{
    const double t = x / length;
    const int i = static_cast<int>(std::floor(t));
    const double f = t - i;
    const double s = f * f * (3.0 - 2.0 * f);
    const double a = whiteNoise(i, row, seed);
    const double b = whiteNoise(i + 1, row, seed);
    return a + (b - a) * s;
}

} // namespace ztart
