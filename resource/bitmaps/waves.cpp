// The wave-shape symbols, one frame per wave type in the engine's order: sine,
// ascending (rising) sawtooth, descending (falling) sawtooth, triangle, square.
#include "artwork.h"

#include <cmath>

namespace ztart {

namespace {

constexpr int kSize = 24;
constexpr int kShapes = 5;

// One period spans x 4..20 around the middle row, 6 pixels up and down.
constexpr double kLeft = 4, kRight = 20, kMid = 12, kAmp = 6;

void plate(cairo_t* cr)
{
    cairo_pattern_t* body = cairo_pattern_create_linear(0, 0, 0, kSize);
    cairo_pattern_add_color_stop_rgb(body, 0, 1.00, 0.90, 0.38);
    cairo_pattern_add_color_stop_rgb(body, 1, 0.95, 0.76, 0.08);
    cairo_set_source(cr, body);
    cairo_rectangle(cr, 0, 0, kSize, kSize);
    cairo_fill(cr);
    cairo_pattern_destroy(body);
    cairo_set_line_width(cr, 1);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.85);
    cairo_rectangle(cr, 0.5, 0.5, kSize - 1, kSize - 1);
    cairo_stroke(cr);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.5);
    cairo_move_to(cr, 1.5, kSize - 2);
    cairo_line_to(cr, 1.5, 1.5);
    cairo_line_to(cr, kSize - 2, 1.5);
    cairo_stroke(cr);
}

void sine(cairo_t* cr)
{
    for (int i = 0; i <= 64; ++i)
    {
        const double t = i / 64.0;
        const double x = kLeft + (kRight - kLeft) * t;
        const double y = kMid - kAmp * std::sin(2 * kPi * t);
        i == 0 ? cairo_move_to(cr, x, y) : cairo_line_to(cr, x, y);
    }
}

void ascending(cairo_t* cr)
{
    cairo_move_to(cr, kLeft, kMid + kAmp);
    cairo_line_to(cr, kMid, kMid - kAmp);
    cairo_line_to(cr, kMid, kMid + kAmp);
    cairo_line_to(cr, kRight, kMid - kAmp);
}

void descending(cairo_t* cr)
{
    cairo_move_to(cr, kLeft, kMid - kAmp);
    cairo_line_to(cr, kMid, kMid + kAmp);
    cairo_line_to(cr, kMid, kMid - kAmp);
    cairo_line_to(cr, kRight, kMid + kAmp);
}

void triangle(cairo_t* cr)
{
    const double quarter = (kRight - kLeft) / 4;
    cairo_move_to(cr, kLeft, kMid);
    cairo_line_to(cr, kLeft + quarter, kMid - kAmp);
    cairo_line_to(cr, kRight - quarter, kMid + kAmp);
    cairo_line_to(cr, kRight, kMid);
}

void square(cairo_t* cr)
{
    cairo_move_to(cr, kLeft, kMid);
    cairo_line_to(cr, kLeft, kMid - kAmp);
    cairo_line_to(cr, kMid, kMid - kAmp);
    cairo_line_to(cr, kMid, kMid + kAmp);
    cairo_line_to(cr, kRight, kMid + kAmp);
    cairo_line_to(cr, kRight, kMid);
}

} // namespace

RgbImage makeWaves()
{
    using Shape = void (*)(cairo_t*);
    const Shape shapes[kShapes] = {sine, ascending, descending, triangle, square};
    Canvas art(kSize, kSize * kShapes);
    cairo_t* cr = art.cr.get();
    for (int i = 0; i < kShapes; ++i)
    {
        cairo_save(cr);
        cairo_translate(cr, 0, i * kSize);
        plate(cr);
        shapes[i](cr);
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_set_line_width(cr, 1.6);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_stroke(cr);
        cairo_restore(cr);
    }
    return flattenOpaque(art);
}

} // namespace ztart
