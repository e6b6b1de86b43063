// The window background and the group bitmap.
#include "artwork.h"
#include "engraving.h"
#include "noise.h"
#include "panel.h"

#include <algorithm>
#include <cmath>

namespace ztart {

namespace {

constexpr int kWidth = 560;
constexpr int kHeight = 580;

std::uint8_t clampByte(double v)
{
    return static_cast<std::uint8_t>(std::clamp(std::lround(v), 0L, 255L));
}

// Light brushed aluminium: long horizontal strokes of slightly different brightness,
// and two broad soft reflections such a surface throws across its width.
Rgb metalColour(int x, int y)
{
    const double sheen = 9.0 * std::exp(-std::pow((x - 150.0) / 150.0, 2)) +
                         6.0 * std::exp(-std::pow((x - 450.0) / 110.0, 2)) - 4.0 * y / kHeight;
    const double strokes = 4.0 * streakNoise(x, y, 61.0, 1) + 2.5 * streakNoise(x, y, 17.0, 2) +
                           1.5 * whiteNoise(0, y, 3) + 1.2 * whiteNoise(x, y, 4);
    const double level = 188.0 + sheen + strokes;
    return {clampByte(level - 1.0), clampByte(level), clampByte(level + 2.0)};
}

void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r)
{
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -kPi / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, kPi / 2);
    cairo_arc(cr, x + r, y + h - r, r, kPi / 2, kPi);
    cairo_arc(cr, x + r, y + r, r, kPi, 3 * kPi / 2);
    cairo_close_path(cr);
}

// A soft shadow below and right of a rectangle, as if the plate stood off the metal.
void dropShadow(cairo_t* cr, double x, double y, double w, double h)
{
    constexpr int kSteps = 5;
    for (int i = kSteps; i >= 1; --i)
    {
        cairo_set_source_rgba(cr, 0, 0, 0, 0.045);
        roundedRect(cr, x + 1.0 - i * 0.4, y + 1.5 - i * 0.4, w + i * 0.8 + 1.0, h + i * 0.8 + 1.0,
                    i * 0.8);
        cairo_fill(cr);
    }
}

// A 1-pixel rim just outside a rectangle: light on top and left, dark below and right.
void rim(cairo_t* cr, double x, double y, double w, double h)
{
    cairo_set_line_width(cr, 1.0);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.35);
    cairo_move_to(cr, x - 0.5, y + h);
    cairo_line_to(cr, x - 0.5, y - 0.5);
    cairo_line_to(cr, x + w, y - 0.5);
    cairo_stroke(cr);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.45);
    cairo_move_to(cr, x + w + 0.5, y);
    cairo_line_to(cr, x + w + 0.5, y + h + 0.5);
    cairo_line_to(cr, x, y + h + 0.5);
    cairo_stroke(cr);
}

// The channel the two meters sit in: a dark recess with an inner shadow.
void meterWell(cairo_t* cr)
{
    constexpr double x = 527, y = 37, w = 31, h = 536;
    cairo_set_source_rgb(cr, 0.24, 0.245, 0.255);
    roundedRect(cr, x, y, w, h, 3);
    cairo_fill(cr);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.5);
    cairo_set_line_width(cr, 1);
    roundedRect(cr, x + 0.5, y + 0.5, w - 1, h - 1, 2.5);
    cairo_stroke(cr);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.5);
    cairo_move_to(cr, x + 3, y + h + 0.5);
    cairo_line_to(cr, x + w - 3, y + h + 0.5);
    cairo_stroke(cr);
}

} // namespace

RgbImage makeBackground()
{
    Canvas canvas(kWidth, kHeight);
    paintPixels(canvas, 0, 0, kWidth, kHeight, metalColour);
    cairo_t* cr = canvas.cr.get();
    for (const GroupArea& g : kGroups)
        dropShadow(cr, g.x, g.y, g.width, kGroupHeight);
    for (const GroupArea& g : kGroups)
        paintPixels(canvas, g.x, g.y, g.width, kGroupHeight,
                    [&](int x, int y) { return panelColour(x - g.x, y - g.y); });
    for (const GroupArea& g : kGroups)
        rim(cr, g.x, g.y, g.width, kGroupHeight);
    meterWell(cr);
    engraveLegends(cr);
    engraveMark(cr);
    return flattenOpaque(canvas);
}

RgbImage makeGroupFrame()
{
    constexpr int kSize = 125;
    Canvas canvas(kSize, kSize);
    paintPixels(canvas, 0, 0, kSize, kSize, panelColour);
    return flattenOpaque(canvas);
}

} // namespace ztart
