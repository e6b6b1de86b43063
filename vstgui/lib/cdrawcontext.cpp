#include "vstgui/lib/cdrawcontext.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <cmath>

namespace VSTGUI {

namespace {

// Fonts by family, pixel size and style: Pango absolute sizes, so that "12" means a
// 12-pixel em whatever the screen's resolution claims.
PangoFontDescription* pangoFont(const CFontDesc& f)
{
    PangoFontDescription* d = pango_font_description_new();
    pango_font_description_set_family(d, f.name.c_str());
    pango_font_description_set_absolute_size(d, f.size * PANGO_SCALE);
    pango_font_description_set_weight(d, f.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_font_description_set_style(d, f.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    return d;
}

PangoLayout* makeLayout(cairo_t* cr, const CFontDesc& font, const std::string& text, bool antialias)
{
    PangoLayout* layout = pango_cairo_create_layout(cr);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options,
                                     antialias ? CAIRO_ANTIALIAS_GRAY : CAIRO_ANTIALIAS_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    pango_cairo_context_set_font_options(pango_layout_get_context(layout), options);
    cairo_font_options_destroy(options);
    PangoFontDescription* d = pangoFont(font);
    pango_layout_set_font_description(layout, d);
    pango_font_description_free(d);
    pango_layout_set_text(layout, text.c_str(), static_cast<int>(text.size()));
    return layout;
}

} // namespace

CDrawContext::CDrawContext(cairo_surface_t* surface, double s) : cr(cairo_create(surface)), scale(s)
{
    // Text and shapes are drawn through the scale, so they stay sharp at any size.
    cairo_scale(cr, scale, scale);
    const CRect whole(0, 0, cairo_image_surface_get_width(surface) / scale,
                      cairo_image_surface_get_height(surface) / scale);
    clips.push_back(whole);
}

CDrawContext::~CDrawContext()
{
    cairo_destroy(cr);
}

void CDrawContext::applyClip()
{
    cairo_reset_clip(cr);
    const CRect& c = clips.back();
    cairo_rectangle(cr, c.left, c.top, c.getWidth(), c.getHeight());
    cairo_clip(cr);
}

void CDrawContext::pushClip(const CRect& r)
{
    CRect absolute = r;
    absolute.offset(offset.x, offset.y);
    absolute.bound(clips.back());
    clips.push_back(absolute);
    applyClip();
}

void CDrawContext::popClip()
{
    if (clips.size() > 1)
        clips.pop_back();
    applyClip();
}

void CDrawContext::setSource(const CColor& c)
{
    cairo_set_source_rgba(cr, c.red / 255.0, c.green / 255.0, c.blue / 255.0, c.alpha / 255.0);
}

void CDrawContext::drawRect(const CRect& r, CDrawStyle style)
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

void CDrawContext::drawBitmap(const CBitmap& bitmap, const CRect& r, const CPoint& bitmapOffset,
                              double alpha)
{
    if (!bitmap.isLoaded())
        return;
    cairo_save(cr);
    const double x = r.left + offset.x;
    const double y = r.top + offset.y;
    cairo_rectangle(cr, x, y, r.getWidth(), r.getHeight());
    cairo_clip(cr);
    if (scale == 1.0)
    {
        cairo_set_source_surface(cr, bitmap.getSurface(), x - bitmapOffset.x, y - bitmapOffset.y);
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
    part.bound(CRect(0, 0, bitmap.getWidth(), bitmap.getHeight()));
    if (part.isEmpty())
    {
        cairo_restore(cr);
        return;
    }
    cairo_surface_t* shown = cairo_surface_create_for_rectangle(
        bitmap.getSurface(), part.left, part.top, part.getWidth(), part.getHeight());
    cairo_rectangle(cr, x + part.left - bitmapOffset.x, y + part.top - bitmapOffset.y,
                    part.getWidth(), part.getHeight());
    cairo_clip(cr);
    cairo_set_source_surface(cr, shown, x + part.left - bitmapOffset.x,
                             y + part.top - bitmapOffset.y);
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    cairo_paint_with_alpha(cr, alpha);
    cairo_restore(cr);
    cairo_surface_destroy(shown);
}

CCoord CDrawContext::getStringWidth(const std::string& utf8)
{
    PangoLayout* layout = makeLayout(cr, font, utf8, true);
    PangoRectangle logical;
    pango_layout_get_pixel_extents(layout, nullptr, &logical);
    g_object_unref(layout);
    return logical.width;
}

void CDrawContext::drawString(const std::string& utf8, const CRect& r, CHoriTxtAlign align,
                              bool antialias)
{
    if (utf8.empty())
        return;
    PangoLayout* layout = makeLayout(cr, font, utf8, antialias);
    PangoRectangle logical;
    pango_layout_get_pixel_extents(layout, nullptr, &logical);

    // The capital height comes from an "H" in the same font: Pango reports no cap
    // height of its own, and centring on it keeps labels of mixed case level.
    PangoLayout* capital = makeLayout(cr, font, "H", antialias);
    PangoRectangle ink;
    pango_layout_get_pixel_extents(capital, &ink, nullptr);
    const double capHeight = ink.height;
    g_object_unref(capital);

    const double baseline = r.bottom - (r.getHeight() / 2.0 - capHeight / 2.0);
    double x = r.left;
    if (align == kCenterText)
        x = r.left + r.getWidth() / 2.0 - logical.width / 2.0;
    else if (align == kRightText)
        x = r.right - logical.width;
    const double layoutBaseline = pango_layout_get_baseline(layout) / double(PANGO_SCALE);
    setSource(fontColor);
    cairo_move_to(cr, std::round(x + offset.x), std::round(baseline - layoutBaseline + offset.y));
    pango_cairo_show_layout(cr, layout);
    g_object_unref(layout);
}

} // namespace VSTGUI
