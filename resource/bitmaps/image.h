// Cairo surfaces as the artwork is drawn, and the 8-bit RGB images they become.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ztart {

struct Rgb
{
    std::uint8_t r, g, b;
    bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
};

// What goes into the PNG: opaque RGB pixels, and optionally the one colour a
// loader turns transparent (the PNG's tRNS key).
struct RgbImage
{
    int width = 0;
    int height = 0;
    std::vector<Rgb> pixels; // row-major
    std::optional<Rgb> key;

    Rgb at(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
};

struct SurfaceDeleter
{
    void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
struct ContextDeleter
{
    void operator()(cairo_t* c) const { cairo_destroy(c); }
};
using Surface = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;
using Context = std::unique_ptr<cairo_t, ContextDeleter>;

// A cleared ARGB surface and a drawing context on it.
struct Canvas
{
    Canvas(int width, int height);
    Surface surface;
    Context cr;
    int width;
    int height;
};

// Artwork that covers every pixel: the alpha channel is ignored.
RgbImage flattenOpaque(Canvas& art);

// Artwork with holes: pixels the drawing left (almost) untouched become the key;
// the rest is composited over the backdrop, the colour the loader will show behind
// the bitmap, so anti-aliased edges and soft shadows blend into their real
// surroundings instead of fringing toward the key. An opaque pixel that happens
// to equal the key is nudged off it, or it would punch a hole.
RgbImage flattenKeyed(Canvas& art, Canvas& backdrop, Rgb key);

} // namespace ztart
