// The shared look of the group panels. The window background paints every group's
// area with the same shading the group bitmap carries, so the 125-pixel group
// bitmap (drawn only at a group's top-left) joins the rest of the group without a
// seam, and keyed-out images can be blended against the very colours behind them.
#pragma once

#include "image.h"

namespace ztart {

// Where the groups sit in the window; all are kGroupHeight high and begin with a
// kHeaderHeight black header.
struct GroupArea
{
    int x, y, width;
};
constexpr GroupArea kGroups[] = {
    {5, 40, 520}, {5, 175, 520}, {10, 310, 185}, {205, 310, 235}, {10, 445, 510}};
constexpr int kGroupHeight = 125;
constexpr int kHeaderHeight = 25;

// Group-relative rows where the keyed images sit: every knob's top, every
// layer selector's top.
constexpr int kKnobRow = 50;
constexpr int kSelectorRow = 80;

// The panel colour at a group-relative pixel: darker under the header, lighter
// toward the bottom, finely brushed.
Rgb panelColour(int gx, int gy);

// The panel colour without the brushing: what a keyed image is blended against,
// since one image serves every column.
Rgb panelShade(int gy);

// Writes fn(x, y) into every pixel of the rectangle (clipped to the canvas).
template <typename Fn>
void paintPixels(Canvas& canvas, int x0, int y0, int w, int h, Fn fn);

// A backdrop for keyed images: rows of panelShade, each frame starting at groupRow.
Canvas panelBackdrop(int width, int frameHeight, int frames, int groupRow);

// ---------------------------------------------------------------------------

void storePixel(Canvas& canvas, int x, int y, Rgb c);

template <typename Fn>
void paintPixels(Canvas& canvas, int x0, int y0, int w, int h, Fn fn)
{
    cairo_surface_flush(canvas.surface.get());
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x)
            if (x >= 0 && y >= 0 && x < canvas.width && y < canvas.height)
                storePixel(canvas, x, y, fn(x, y));
    cairo_surface_mark_dirty(canvas.surface.get());
}

} // namespace ztart
