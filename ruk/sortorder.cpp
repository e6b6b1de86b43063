#include "ruk/sortorder.h"

#include <array>
#include <cstdint>

namespace ruk {

namespace {

using Weights = std::array<std::uint8_t, 256>;

constexpr bool isAsciiLetter(int byte)
{
    return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z');
}

// Byte 0 weighs least, so a text sorts before every longer text it begins.
constexpr Weights buildWeights(bool foldCase)
{
    Weights weights{};
    int next = 0;
    for (int byte = 0; byte < 'A'; ++byte)
        weights[static_cast<std::size_t>(byte)] = static_cast<std::uint8_t>(next++);
    for (int upper = 'A'; upper <= 'Z'; ++upper)
    {
        weights[static_cast<std::size_t>(upper)] = static_cast<std::uint8_t>(next++);
        if (foldCase)
            weights[static_cast<std::size_t>(upper + 32)] =
                weights[static_cast<std::size_t>(upper)];
        else
            weights[static_cast<std::size_t>(upper + 32)] = static_cast<std::uint8_t>(next++);
    }
    for (int byte = 'Z' + 1; byte < 256; ++byte)
        if (!isAsciiLetter(byte))
            weights[static_cast<std::size_t>(byte)] = static_cast<std::uint8_t>(next++);
    return weights;
}

constexpr Weights kCaseSensitive = buildWeights(false);
constexpr Weights kCaseInsensitive = buildWeights(true);

int compareBy(const Weights& weights, const char* a, const char* b)
{
    const auto* left = reinterpret_cast<const unsigned char*>(a ? a : "");
    const auto* right = reinterpret_cast<const unsigned char*>(b ? b : "");
    for (;; ++left, ++right)
    {
        const int difference = weights[*left] - weights[*right];
        if (difference != 0 || *left == 0)
            return difference;
    }
}

} // namespace

int compare(const char* a, const char* b)
{
    return compareBy(kCaseSensitive, a, b);
}

int compareNoCase(const char* a, const char* b)
{
    return compareBy(kCaseInsensitive, a, b);
}

} // namespace ruk
