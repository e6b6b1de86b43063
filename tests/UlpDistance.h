// How far apart two floats are in representable values: the unit the tests hold rendered
// sound to where two ways of computing it may differ in the last bit.
#pragma once

#include <cstdint>
#include <cstring>

namespace test {

// 0: the same value (+0 and -0 count as equal); 1: neighbours.
inline std::int64_t ulpDistance(float a, float b)
{
    const auto ordered = [](float x) {
        std::int32_t bits;
        std::memcpy(&bits, &x, sizeof bits);
        return bits < 0 ? std::int64_t(INT32_MIN) - bits : std::int64_t(bits);
    };
    const std::int64_t d = ordered(a) - ordered(b);
    return d < 0 ? -d : d;
}

} // namespace test
