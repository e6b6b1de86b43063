#include "image.h"

#include <stdexcept>

namespace ztart {

namespace {

// Cairo ARGB32 is premultiplied, native-endian 32-bit words.
struct Argb
{
    unsigned a, r, g, b;
};

Argb pixelAt(cairo_surface_t* s, int x, int y)
{
    const unsigned char* row =
        cairo_image_surface_get_data(s) + y * cairo_image_surface_get_stride(s);
    const std::uint32_t p = reinterpret_cast<const std::uint32_t*>(row)[x];
    return {p >> 24, (p >> 16) & 0xffu, (p >> 8) & 0xffu, p & 0xffu};
}

// A pixel whose coverage rounds below this shows nothing a viewer could tell from
// the backdrop, so it may as well be transparent.
constexpr unsigned kKeyedBelowAlpha = 3;

} // namespace

Canvas::Canvas(int w, int h)
    : surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h)),
      cr(cairo_create(surface.get())), width(w), height(h)
{
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS)
        throw std::runtime_error("cannot create a drawing surface");
}

RgbImage flattenOpaque(Canvas& art)
{
    cairo_surface_flush(art.surface.get());
    RgbImage image{art.width, art.height, {}, std::nullopt};
    image.pixels.reserve(static_cast<std::size_t>(art.width * art.height));
    for (int y = 0; y < art.height; ++y)
        for (int x = 0; x < art.width; ++x)
        {
            // Premultiplied over black: an unintended hole shows dark, not garbage.
            const Argb p = pixelAt(art.surface.get(), x, y);
            image.pixels.push_back({static_cast<std::uint8_t>(p.r), static_cast<std::uint8_t>(p.g),
                                    static_cast<std::uint8_t>(p.b)});
        }
    return image;
}

RgbImage flattenKeyed(Canvas& art, Canvas& backdrop, Rgb key)
{
    if (art.width != backdrop.width || art.height != backdrop.height)
        throw std::logic_error("artwork and backdrop differ in size");
    cairo_surface_flush(art.surface.get());
    cairo_surface_flush(backdrop.surface.get());
    RgbImage image{art.width, art.height, {}, key};
    image.pixels.reserve(static_cast<std::size_t>(art.width * art.height));
    for (int y = 0; y < art.height; ++y)
        for (int x = 0; x < art.width; ++x)
        {
            const Argb p = pixelAt(art.surface.get(), x, y);
            if (p.a < kKeyedBelowAlpha)
            {
                image.pixels.push_back(key);
                continue;
            }
            const Argb under = pixelAt(backdrop.surface.get(), x, y);
            const auto over = [&](unsigned top, unsigned bottom) {
                return static_cast<std::uint8_t>(top + (bottom * (255 - p.a) + 127) / 255);
            };
            Rgb out{over(p.r, under.r), over(p.g, under.g), over(p.b, under.b)};
            if (out == key)
                out.b = static_cast<std::uint8_t>(key.b > 0 ? key.b - 1 : 1);
            image.pixels.push_back(out);
        }
    return image;
}

} // namespace ztart
