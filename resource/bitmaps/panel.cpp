#include "panel.h"

#include "noise.h"

#include <algorithm>
#include <cmath>

namespace ztart {

namespace {

std::uint8_t clampByte(double v)
{
    return static_cast<std::uint8_t>(std::clamp(std::lround(v), 0L, 255L));
}

// Grey level of the smooth shading, from just under the header to the bottom edge.
double shadeLevel(int gy)
{
    constexpr double kTop = 146.0;
    constexpr double kBottom = 198.0;
    const double t =
        std::clamp((gy - kHeaderHeight) / double(kGroupHeight - 1 - kHeaderHeight), 0.0, 1.0);
    // Eased, so the darkening reads as the header's shadow rather than a ramp.
    const double eased = 0.5 * t + 0.5 * (1.0 - (1.0 - t) * (1.0 - t));
    return kTop + (kBottom - kTop) * eased;
}

Rgb tinted(double level)
{
    // A slightly cool aluminium grey.
    return {clampByte(level - 1.5), clampByte(level), clampByte(level + 2.5)};
}

} // namespace

Rgb panelShade(int gy)
{
    return tinted(shadeLevel(gy));
}

Rgb panelColour(int gx, int gy)
{
    const double brushed = 1.6 * streakNoise(gx, gy, 23.0, 7) + 0.9 * whiteNoise(0, gy, 8) +
                           0.6 * whiteNoise(gx, gy, 9);
    return tinted(shadeLevel(gy) + brushed);
}

void storePixel(Canvas& canvas, int x, int y, Rgb c)
{
    unsigned char* row = cairo_image_surface_get_data(canvas.surface.get()) +
                         y * cairo_image_surface_get_stride(canvas.surface.get());
    reinterpret_cast<std::uint32_t*>(row)[x] =
        0xff000000u | (std::uint32_t(c.r) << 16) | (std::uint32_t(c.g) << 8) | c.b;
}

Canvas panelBackdrop(int width, int frameHeight, int frames, int groupRow)
{
    Canvas backdrop(width, frameHeight * frames);
    paintPixels(backdrop, 0, 0, width, backdrop.height,
                [&](int, int y) { return panelShade(groupRow + y % frameHeight); });
    return backdrop;
}

} // namespace ztart
