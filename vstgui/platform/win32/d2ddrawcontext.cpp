/*
 * Draws rectangles, ellipses, lines and bitmaps on a Direct2D target, with one template serving
 * both kinds of context. Shapes add the base's offset and share one brush, which brushOf()
 * recolours for each use; bitmaps come from D2DBitmap::bitmapFor(). The context keeps at most one
 * clip of its own on the target, tracked by clipPushed: resume() pushes it after BeginDraw,
 * applyClip() replaces it and finish() removes it before EndDraw. Aliased drawing is the resting
 * state, and methods that smooth their edges restore it.
 */
#include "vstgui/platform/win32/d2ddrawcontext.h"

#include "vstgui/platform/win32/d2dbitmap.h"

#include <algorithm>
#include <cmath>

namespace VSTGUI {
namespace Win32 {

namespace {

D2D1_RECT_F rectF(double left, double top, double right, double bottom)
{
    return D2D1::RectF(static_cast<float>(left), static_cast<float>(top),
                       static_cast<float>(right), static_cast<float>(bottom));
}

} // namespace

template <typename Base>
D2DContext<Base>::D2DContext(ID2D1RenderTarget* t, const CPoint& size, double scale)
    : Base(size, scale), target(t)
{
    // If this fails, brush stays null: shapes are then skipped, while bitmaps, which need no
    // brush, are still drawn.
    target->CreateSolidColorBrush(D2D1::ColorF(0, 0, 0, 1), &brush);
    // This already pushes a clip, so BeginDraw has to be called before the context is constructed.
    resume();
}

template <typename Base>
void D2DContext<Base>::resume()
{
    // Everything is given in view pixels; the transform makes them the target's.
    const auto s = static_cast<float>(this->getScale());
    target->SetTransform(D2D1::Matrix3x2F::Scale(s, s));
    // Rectangles are axis-aligned: without antialiasing their edges cover whole
    // pixels, as cairo's do at whole-pixel coordinates.
    target->SetAntialiasMode(D2D1_ANTIALIAS_MODE_ALIASED);
    // The flag is cleared without a pop because finish() took the old clip off before EndDraw. The
    // transform is set earlier because Direct2D applies the current one to a clip as it is pushed.
    clipPushed = false;
    applyClip(this->getClipRect());
}

template <typename Base>
void D2DContext<Base>::finish()
{
    // The flag lets finish() be called twice in a row and still pop once.
    if (clipPushed)
        target->PopAxisAlignedClip();
    clipPushed = false;
}

template <typename Base>
void D2DContext<Base>::applyClip(const CRect& clip)
{
    // Direct2D intersects nested clips, so the old one is popped first. Otherwise a clip 10 wide
    // followed by one 50 wide would still cut at 10.
    if (clipPushed)
        target->PopAxisAlignedClip();
    target->PushAxisAlignedClip(rectF(clip.left, clip.top, clip.right, clip.bottom),
                                D2D1_ANTIALIAS_MODE_ALIASED);
    clipPushed = true;
}

template <typename Base>
ID2D1SolidColorBrush* D2DContext<Base>::brushOf(const CColor& c)
{
    // Brush colours are given with straight alpha; Direct2D premultiplies them.
    if (brush)
        brush->SetColor(D2D1::ColorF(c.red / 255.f, c.green / 255.f, c.blue / 255.f,
                                     c.alpha / 255.f));
    // The next call changes this same brush, so draw with it before asking for another colour.
    return brush.Get();
}

template <typename Base>
void D2DContext<Base>::fill(double left, double top, double right, double bottom,
                            const CColor& color)
{
    // Empty and inverted rectangles draw nothing, so callers need not test their bands.
    if (right > left && bottom > top)
        if (ID2D1SolidColorBrush* b = brushOf(color))
            target->FillRectangle(rectF(left, top, right, bottom), b);
}

template <typename Base>
void D2DContext<Base>::drawRect(const CRect& r, CDrawStyle style)
{
    const double left = r.left + this->offset.x;
    const double top = r.top + this->offset.y;
    const double right = left + r.getWidth();
    const double bottom = top + r.getHeight();
    // The fill covers all of r and comes first, so a translucent frame blends over it.
    if (style != kDrawStroked)
        fill(left, top, right, bottom, this->fillColor);
    if (style == kDrawFilled)
        return;
    // The frame's lines run inside r (centred half a line in, as the cairo stroke
    // does). Drawn as four bands that do not overlap, a translucent frame's corners
    // are not blended twice, and the covered pixels are exactly the stroke's.
    const double w = this->lineWidth;
    if (w <= 0)
        return;
    // When the lines meet or overlap, one fill covers the lot. With w = 2, a height of 3 is within
    // 2 * w = 4, and separate bands would blend the middle twice.
    if (right - left <= 2 * w || bottom - top <= 2 * w)
    {
        fill(left, top, right, bottom, this->frameColor);
        return;
    }
    // For a 10 by 10 rectangle at 0 with w = 1, top and bottom cover rows 0 to 1 and 9 to 10 at
    // full width, and the sides run from 1 to 9 between them.
    fill(left, top, right, top + w, this->frameColor);
    fill(left, bottom - w, right, bottom, this->frameColor);
    fill(left, top + w, left + w, bottom - w, this->frameColor);
    fill(right - w, top + w, right, bottom - w, this->frameColor);
}

template <typename Base>
void D2DContext<Base>::drawEllipse(const CRect& r, CDrawStyle style)
{
    // Curves are smoothed, as cairo smooths them.
    target->SetAntialiasMode(D2D1_ANTIALIAS_MODE_PER_PRIMITIVE);
    const auto centre = D2D1::Point2F(static_cast<float>(r.left + this->offset.x + r.getWidth() / 2),
                                      static_cast<float>(r.top + this->offset.y + r.getHeight() / 2));
    // The inset shrinks both radii, never below zero. A width of 10 with a line of 2 gives radius
    // 4, so the stroke spans 3 to 5 and ends on r's edge.
    const auto ellipse = [&](double inset) {
        return D2D1::Ellipse(centre, static_cast<float>(std::max(r.getWidth() / 2 - inset, 0.0)),
                             static_cast<float>(std::max(r.getHeight() / 2 - inset, 0.0)));
    };
    if (style != kDrawStroked)
        if (ID2D1SolidColorBrush* b = brushOf(this->fillColor))
            target->FillEllipse(ellipse(0), b);
    // The outline runs inside r, half a line in.
    if (style != kDrawFilled && this->lineWidth > 0)
        if (ID2D1SolidColorBrush* b = brushOf(this->frameColor))
            target->DrawEllipse(ellipse(this->lineWidth / 2), b,
                                static_cast<float>(this->lineWidth));
    target->SetAntialiasMode(D2D1_ANTIALIAS_MODE_ALIASED);
}

template <typename Base>
void D2DContext<Base>::drawLine(const CPoint& from, const CPoint& to)
{
    // The style comes from the target's own factory because Direct2D resources of different
    // factories cannot be mixed. If it cannot be made, DrawLine gets null and uses its default
    // flat ends.
    if (!roundEnds)
    {
        ComPtr<ID2D1Factory> factory;
        target->GetFactory(&factory);
        const D2D1_STROKE_STYLE_PROPERTIES properties = D2D1::StrokeStyleProperties(
            D2D1_CAP_STYLE_ROUND, D2D1_CAP_STYLE_ROUND, D2D1_CAP_STYLE_ROUND);
        factory->CreateStrokeStyle(properties, nullptr, 0, &roundEnds);
    }
    ID2D1SolidColorBrush* b = brushOf(this->frameColor);
    // Leaving here, before the antialias mode changes, keeps the target in its aliased state.
    if (!b)
        return;
    target->SetAntialiasMode(D2D1_ANTIALIAS_MODE_PER_PRIMITIVE);
    target->DrawLine(
        D2D1::Point2F(static_cast<float>(from.x + this->offset.x),
                      static_cast<float>(from.y + this->offset.y)),
        D2D1::Point2F(static_cast<float>(to.x + this->offset.x), static_cast<float>(to.y + this->offset.y)),
        b, static_cast<float>(this->lineWidth), roundEnds.Get());
    target->SetAntialiasMode(D2D1_ANTIALIAS_MODE_ALIASED);
}

template <typename Base>
void D2DContext<Base>::drawBitmap(const CBitmap& bitmap, const CRect& r, const CPoint& bitmapOffset,
                                  double alpha)
{
    // A missing bitmap or one of another kind gives null here, and nothing is drawn.
    auto* image = dynamic_cast<D2DBitmap*>(bitmap.getPlatformBitmap());
    if (!image || r.isEmpty())
        return;
    const double x = r.left + this->offset.x;
    const double y = r.top + this->offset.y;
    // This clip nests inside the context's own and cuts the image to r. Every path from here must
    // reach the pop at the end, or later pops would remove the wrong clip.
    target->PushAxisAlignedClip(rectF(x, y, x + r.getWidth(), y + r.getHeight()),
                                D2D1_ANTIALIAS_MODE_ALIASED);
    const auto opacity = static_cast<float>(alpha);
    if (this->getScale() == 1.0)
    {
        // Whole-pixel 1:1 copies: no filtering that would blur frame edges.
        if (ID2D1Bitmap* whole = image->bitmapFor(target))
        {
            const CPoint size = image->getSize();
            // The whole bitmap is shifted so that bitmapOffset lands on r's corner. With an offset
            // of (0, 64), row 64 falls on y and the clip hides the rest.
            const double left = x - bitmapOffset.x;
            const double top = y - bitmapOffset.y;
            target->DrawBitmap(whole, rectF(left, top, left + size.x, top + size.y), opacity,
                               D2D1_BITMAP_INTERPOLATION_MODE_NEAREST_NEIGHBOR);
        }
    }
    else
    {
        // Scaled: only the part shown is the source (its edges extended), so that the
        // smoothing filter does not bleed a knob's neighbouring frame into this one.
        CRect part(std::floor(bitmapOffset.x), std::floor(bitmapOffset.y),
                   std::ceil(bitmapOffset.x + r.getWidth()),
                   std::ceil(bitmapOffset.y + r.getHeight()));
        // The part was rounded outwards to whole pixels: from 64.5 with height 32 it runs from 64
        // to 97. Cutting it to the image meets bitmapFor()'s rule that a part lies inside the
        // bitmap.
        part.bound(CRect(CPoint(), image->getSize()));
        if (!part.isEmpty())
            if (ID2D1Bitmap* shown = image->bitmapFor(target, &part))
            {
                // Makes up for the rounding: a part starting at 64 for an offset of 64.5 is drawn
                // half a pixel before y, and the clip trims the excess.
                const double left = x + part.left - bitmapOffset.x;
                const double top = y + part.top - bitmapOffset.y;
                target->DrawBitmap(shown,
                                   rectF(left, top, left + part.getWidth(), top + part.getHeight()),
                                   opacity, D2D1_BITMAP_INTERPOLATION_MODE_LINEAR);
            }
    }
    target->PopAxisAlignedClip();
}

// The member definitions live in this file alone, so another Base needs its own line here and an
// extern one in the header.
template class D2DContext<CDrawContext>;
template class D2DContext<COffscreenContext>;

} // namespace Win32
} // namespace VSTGUI
