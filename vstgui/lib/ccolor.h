// 8-bit RGBA colours and the built-in colours UI descriptions name with "~ ".
#pragma once

#include <cstdint>

namespace VSTGUI {

// A colour given without an alpha is opaque, so CColor() equals kBlackCColor.
struct CColor
{
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    std::uint8_t alpha = 255;

    constexpr CColor() = default;
    constexpr CColor(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a = 255)
        : red(r), green(g), blue(b), alpha(a)
    {
    }
    // Alpha counts too: kTransparentCColor differs from kWhiteCColor although their red, green and
    // blue are the same. A fully transparent colour with other components is therefore unequal to
    // kTransparentCColor as well.
    constexpr bool operator==(const CColor& o) const
    {
        return red == o.red && green == o.green && blue == o.blue && alpha == o.alpha;
    }
    constexpr bool operator!=(const CColor& o) const { return !(*this == o); }
};

constexpr CColor kBlackCColor(0, 0, 0, 255);
constexpr CColor kWhiteCColor(255, 255, 255, 255);
constexpr CColor kGreyCColor(127, 127, 127, 255);
constexpr CColor kRedCColor(255, 0, 0, 255);
constexpr CColor kGreenCColor(0, 255, 0, 255);
constexpr CColor kBlueCColor(0, 0, 255, 255);
constexpr CColor kYellowCColor(255, 255, 0, 255);
constexpr CColor kCyanCColor(0, 255, 255, 255);
constexpr CColor kMagentaCColor(255, 0, 255, 255);
// White with alpha 0, so raising only the alpha fades towards white, not black.
constexpr CColor kTransparentCColor(255, 255, 255, 0);

} // namespace VSTGUI
