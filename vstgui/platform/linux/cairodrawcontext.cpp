/*
 * Turns the toolkit's drawing calls into cairo paths, fills and image copies on one image surface.
 * The shape and bitmap calls add the current offset to view coordinates, and the matrix set in the
 * constructor then scales them to surface pixels. Clip, line width and source colour live in the
 * shared cairo context, so each call sets what it needs and undoes what would disturb the next.
 * The pixel readers work on the surface itself, in unscaled pixels, and flush it first.
 */
#include "vstgui/platform/linux/cairodrawcontext.h"

#include "vstgui/platform/linux/cairobitmap.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

namespace VSTGUI {
namespace Cairo {

namespace {

// The inverse of the drawing scale: a surface 300 pixels wide at scale 1.5 is a view 200 wide.
CPoint viewSizeOf(cairo_surface_t* surface, double scale)
{
    return CPoint(cairo_image_surface_get_width(surface) / scale,
                  cairo_image_surface_get_height(surface) / scale);
}

} // namespace

DrawContext::DrawContext(cairo_surface_t* s, double scale)
    : COffscreenContext(viewSizeOf(s, scale), scale), surface(s), cr(cairo_create(s))
{
    // Text and shapes are drawn through the scale, so they stay sharp at any size.
    cairo_scale(cr, scale, scale);
}

std::unique_ptr<DrawContext> DrawContext::makeImage(int width, int height, double scale)
{
    cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    auto context = std::make_unique<DrawContext>(image, scale);
    // Set only here, so a context built on a borrowed surface leaves that surface to its owner.
    context->ownsSurface = true;
    return context;
}

DrawContext::~DrawContext()
{
    cairo_destroy(cr);
    if (ownsSurface)
        cairo_surface_destroy(surface);
}

void DrawContext::applyClip(const CRect& c)
{
    // cairo can only intersect clips, so without the reset each new clip would shrink the last one
    // and never widen again. The rectangle is used as given, with no offset added.
    cairo_reset_clip(cr);
    cairo_rectangle(cr, c.left, c.top, c.getWidth(), c.getHeight());
    cairo_clip(cr);
}

void DrawContext::setSource(const CColor& c)
{
    cairo_set_source_rgba(cr, c.red / 255.0, c.green / 255.0, c.blue / 255.0, c.alpha / 255.0);
}

void DrawContext::drawRect(const CRect& r, CDrawStyle style)
{
    const double x = r.left + offset.x;
    const double y = r.top + offset.y;
    if (style != kDrawStroked)
    {
        setSource(fillColor);
        cairo_rectangle(cr, x, y, r.getWidth(), r.getHeight());
        cairo_fill(cr);
    }
    if (style != kDrawFilled)
    {
        // Lines sit on pixel centres so that a 1-pixel frame covers whole pixels.
        setSource(frameColor);
        cairo_set_line_width(cr, lineWidth);
        const double half = lineWidth / 2;
        cairo_rectangle(cr, x + half, y + half, r.getWidth() - lineWidth,
                        r.getHeight() - lineWidth);
        cairo_stroke(cr);
    }
}

void DrawContext::drawEllipse(const CRect& r, CDrawStyle style)
{
    // Builds the path as a unit circle under a stretched matrix. The matrix is restored before the
    // caller fills or strokes, otherwise the line would be stretched along with the circle.
    // cairo_restore does not touch the path, so it survives for the caller.
    const auto ellipse = [&](double inset) {
        cairo_save(cr);
        cairo_translate(cr, r.left + offset.x + r.getWidth() / 2, r.top + offset.y + r.getHeight() / 2);
        cairo_scale(cr, std::max(r.getWidth() / 2 - inset, 0.0), std::max(r.getHeight() / 2 - inset, 0.0));
        cairo_new_path(cr);
        cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
        cairo_restore(cr);
    };
    if (style != kDrawStroked)
    {
        setSource(fillColor);
        ellipse(0);
        cairo_fill(cr);
    }
    if (style != kDrawFilled)
    {
        setSource(frameColor);
        cairo_set_line_width(cr, lineWidth);
        ellipse(lineWidth / 2);
        cairo_stroke(cr);
    }
}

void DrawContext::drawLine(const CPoint& from, const CPoint& to)
{
    setSource(frameColor);
    cairo_set_line_width(cr, lineWidth);
    // Round caps reach half a line width past both end points. The cap stays set in the context,
    // hence the return to butt afterwards.
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_move_to(cr, from.x + offset.x, from.y + offset.y);
    cairo_line_to(cr, to.x + offset.x, to.y + offset.y);
    cairo_stroke(cr);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
}

void DrawContext::drawBitmap(const CBitmap& bitmap, const CRect& r, const CPoint& bitmapOffset,
                             double alpha)
{
    // A bitmap without a platform image, or with one of another kind, draws nothing.
    const auto* image = dynamic_cast<const Bitmap*>(bitmap.getPlatformBitmap());
    if (!image)
        return;
    cairo_save(cr);
    const double x = r.left + offset.x;
    const double y = r.top + offset.y;
    // This clip narrows the one from applyClip to r, and the matching cairo_restore brings that
    // one back; every path out from here must restore.
    cairo_rectangle(cr, x, y, r.getWidth(), r.getHeight());
    cairo_clip(cr);
    if (getScale() == 1.0)
    {
        // Places the bitmap's origin so that the pixel at bitmapOffset lands on r's corner: with x
        // 100 and offset 64 the origin is at 36, and column 64 falls on 100.
        cairo_set_source_surface(cr, image->getSurface(), x - bitmapOffset.x, y - bitmapOffset.y);
        // Whole-pixel 1:1 copies: no filtering that would blur frame edges.
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
        cairo_paint_with_alpha(cr, alpha);
        cairo_restore(cr);
        return;
    }
    // Scaled: only the part shown is the source, padded at its edges, so that the
    // smoothing filter does not bleed a knob's neighbouring frame into this one.
    CRect part(bitmapOffset.x, bitmapOffset.y, bitmapOffset.x + r.getWidth(),
               bitmapOffset.y + r.getHeight());
    // Cuts the part to what the bitmap has: 40 wide at offset 80 in a bitmap of width 100 leaves
    // columns 80 to 100.
    part.bound(CRect(0, 0, bitmap.getWidth(), bitmap.getHeight()));
    if (part.isEmpty())
    {
        cairo_restore(cr);
        return;
    }
    cairo_surface_t* shown = cairo_surface_create_for_rectangle(
        image->getSurface(), part.left, part.top, part.getWidth(), part.getHeight());
    // The target shifts with the cut: at offset -5 the part starts at 0 and is drawn 5 to the
    // right of x. The second clip is needed because a padded source has no end and would smear its
    // edge pixels over the rest of r.
    cairo_rectangle(cr, x + part.left - bitmapOffset.x, y + part.top - bitmapOffset.y,
                    part.getWidth(), part.getHeight());
    cairo_clip(cr);
    cairo_set_source_surface(cr, shown, x + part.left - bitmapOffset.x,
                             y + part.top - bitmapOffset.y);
    // Extend and filter belong to the pattern made by the call above, so they have to follow it.
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    cairo_paint_with_alpha(cr, alpha);
    cairo_restore(cr);
    cairo_surface_destroy(shown);
}

std::vector<std::uint32_t> DrawContext::getPixels()
{
    cairo_surface_flush(surface);
    const int width = getPixelWidth();
    const int height = getPixelHeight();
    const int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) *
                                      static_cast<std::size_t>(height));
    for (int row = 0; row < height; ++row)
    {
        // The stride is in bytes and may exceed four times the width, so rows are copied one by
        // one to leave out the padding.
        const auto* line = reinterpret_cast<const std::uint32_t*>(data + row * stride);
        std::copy(line, line + width, pixels.begin() + static_cast<std::ptrdiff_t>(row) * width);
    }
    return pixels;
}

int DrawContext::getPixelWidth() const
{
    return cairo_image_surface_get_width(surface);
}

int DrawContext::getPixelHeight() const
{
    return cairo_image_surface_get_height(surface);
}

bool DrawContext::savePNG(const std::string& path, std::string& error)
{
    cairo_surface_flush(surface);
    const cairo_status_t status = cairo_surface_write_to_png(surface, path.c_str());
    if (status == CAIRO_STATUS_SUCCESS)
        return true;
    error = "cannot write '" + path + "': " + cairo_status_to_string(status);
    return false;
}

} // namespace Cairo
} // namespace VSTGUI
