/*
 * Draws plain shapes through the context's own primitives, in a few fixed colours, so no image is
 * needed. The knob and the switch first fit a centred square into the given rectangle, while the
 * picture frame and the meter use that rectangle as it is. Each function sets the colours and line
 * width it needs before drawing and does not put the caller's colours back.
 */
#include "vstgui/lib/controls/standins.h"

#include <algorithm>
#include <cmath>

namespace VSTGUI {
namespace StandIn {

namespace {

constexpr CColor kBody(0x58, 0x5c, 0x60, 255);
constexpr CColor kEdge(0x20, 0x22, 0x24, 255);
constexpr CColor kMark(0xf0, 0xf0, 0xf0, 255);
constexpr CColor kLit(0xe8, 0xc8, 0x30, 255);
// Knobs without angles in the description turn like most hardware: from lower left
// (135°) through the top to lower right.
constexpr float kDefaultStart = 135.f / 180.f * 3.14159265f;
constexpr float kDefaultRange = 270.f / 180.f * 3.14159265f;

// The largest centred square inside r, a little inset.
CRect centredSquare(const CRect& r, CCoord inset)
{
    // Clamped at 0, so a rectangle too small for the inset gives an empty square at its centre,
    // not an inverted one. A 10 by 40 rectangle with inset 2 gives side 6, placed 2 from the left
    // and 17 from the top.
    const CCoord side = std::max(std::min(r.getWidth(), r.getHeight()) - 2 * inset, 0.0);
    const CCoord left = r.left + (r.getWidth() - side) / 2;
    const CCoord top = r.top + (r.getHeight() - side) / 2;
    return CRect(left, top, left + side, top + side);
}

} // namespace

void drawKnob(CDrawContext& context, const CRect& r, float value, float startAngle, float rangeAngle)
{
    // A range of exactly 0 means no angles were given; a start angle passed along with it is
    // replaced too.
    if (rangeAngle == 0.f)
    {
        startAngle = kDefaultStart;
        rangeAngle = kDefaultRange;
    }
    const CRect disc = centredSquare(r, 2);
    context.setFillColor(kBody);
    context.setFrameColor(kEdge);
    context.setLineWidth(1);
    context.drawEllipse(disc, kDrawFilledAndStroked);
    // With y growing downwards, larger angles turn clockwise. By default, value 0.5 gives 135 +
    // 135 = 270 degrees, where the sine is -1 and the pointer stands upright.
    const double angle = startAngle + std::clamp(value, 0.f, 1.f) * rangeAngle;
    const double radius = disc.getWidth() / 2 - 3;
    const CPoint centre(disc.left + disc.getWidth() / 2, disc.top + disc.getHeight() / 2);
    context.setFrameColor(kMark);
    context.setLineWidth(2);
    context.drawLine(centre, CPoint(centre.x + std::cos(angle) * radius,
                                    centre.y + std::sin(angle) * radius));
    context.setLineWidth(1);
}

void drawSwitch(CDrawContext& context, const CRect& r, bool on)
{
    const CRect box = centredSquare(r, 1);
    context.setFrameColor(kMark);
    context.setLineWidth(1);
    context.drawRect(box, kDrawStroked);
    if (on)
    {
        CRect inner = box;
        inner.inset(3, 3);
        context.setFillColor(kLit);
        context.drawRect(inner, kDrawFilled);
    }
}

void drawPicture(CDrawContext& context, const CRect& r)
{
    context.setFrameColor(kMark);
    context.setLineWidth(1);
    context.drawRect(r, kDrawStroked);
}

void drawMeter(CDrawContext& context, const CRect& r, const CRect& lit)
{
    context.setFillColor(kEdge);
    context.drawRect(r, kDrawFilled);
    if (!lit.isEmpty())
    {
        context.setFillColor(kLit);
        context.drawRect(lit, kDrawFilled);
    }
}

} // namespace StandIn
} // namespace VSTGUI
