// Reading a fuzzer's bytes as a sequence of choices. Once the bytes run out every read
// gives zero, so any input, however short, is a complete program.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

namespace zt::fuzz {

class FuzzInput
{
public:
    FuzzInput(const std::uint8_t* data, std::size_t size) : bytes(data), left(size) {}

    bool empty() const { return left == 0; }

    std::uint8_t u8() { return left > 0 ? (--left, *bytes++) : 0; }

    // Little-endian; each part read in its own statement, since the order in which the
    // operands of | are evaluated is the compiler's choice.
    std::uint16_t u16()
    {
        const unsigned low = u8();
        return static_cast<std::uint16_t>(low | (unsigned(u8()) << 8));
    }

    std::uint32_t u32()
    {
        const std::uint32_t low = u16();
        return low | (std::uint32_t(u16()) << 16);
    }

    std::uint64_t u64()
    {
        const std::uint64_t low = u32();
        return low | (std::uint64_t(u32()) << 32);
    }

    bool flag() { return (u8() & 1) != 0; }

    // A whole number in [0, count).
    unsigned below(unsigned count) { return count == 0 ? 0 : u16() % count; }

    std::vector<std::uint8_t> take(std::size_t n)
    {
        n = n < left ? n : left;
        std::vector<std::uint8_t> out(bytes, bytes + n);
        bytes += n;
        left -= n;
        return out;
    }

    // Mostly the values that break arithmetic (zero, subnormals, the extremes, NaN,
    // infinities, values just outside [0, 1]), else any bit pattern or a plain fraction.
    double interestingDouble()
    {
        static const double kValues[] = {
            0.0,
            1.0,
            0.5,
            -1.0,
            2.0,
            std::numeric_limits<double>::denorm_min(),
            std::numeric_limits<double>::min(),
            std::numeric_limits<double>::max(),
            -std::numeric_limits<double>::max(),
            std::numeric_limits<double>::quiet_NaN(),
            std::numeric_limits<double>::infinity(),
            -std::numeric_limits<double>::infinity(),
            1e-310,
            0x1p-128,
            1.0 + std::numeric_limits<double>::epsilon(),
            -0.0,
        };
        const std::uint8_t choice = u8();
        if (choice < 2 * std::size(kValues))
            return kValues[choice % std::size(kValues)];
        if (choice < 96)
        {
            const std::uint64_t bits = u64();
            double v;
            std::memcpy(&v, &bits, sizeof v);
            return v;
        }
        return u16() / 65535.0;
    }

    float interestingFloat() { return static_cast<float>(interestingDouble()); }

private:
    const std::uint8_t* bytes;
    std::size_t left;
};

} // namespace zt::fuzz
