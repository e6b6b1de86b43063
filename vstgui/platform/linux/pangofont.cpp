/*
 * Measures and draws text by building a fresh Pango layout for each call, using it once and
 * releasing it. Measuring and drawing share makeLayout, so both see the same font, antialiasing
 * and metrics. Sizes come back in view pixels; the cairo context's scale applies only when the
 * glyphs are drawn.
 */
#include "vstgui/platform/linux/pangofont.h"

#include "vstgui/platform/linux/cairodrawcontext.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <cmath>

namespace VSTGUI {
namespace Cairo {

namespace {

// Fonts by family, pixel size and style: Pango absolute sizes, so that "12" means a
// 12-pixel em whatever the screen's resolution claims.
PangoFontDescription* pangoFont(const CFontDesc& f)
{
    PangoFontDescription* d = pango_font_description_new();
    pango_font_description_set_family(d, f.name.c_str());
    // Pango counts in units of 1/PANGO_SCALE: with a scale of 1024, size 12 is passed as 12288.
    pango_font_description_set_absolute_size(d, f.size * PANGO_SCALE);
    pango_font_description_set_weight(d, f.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_font_description_set_style(d, f.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    return d;
}

// The caller owns the returned layout and must release it with g_object_unref.
PangoLayout* makeLayout(cairo_t* cr, const CFontDesc& font, const std::string& text, bool antialias)
{
    PangoLayout* layout = pango_cairo_create_layout(cr);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options,
                                     antialias ? CAIRO_ANTIALIAS_GRAY : CAIRO_ANTIALIAS_NONE);
    // With metric hinting on, glyph advances would be rounded to whole pixels and text widths
    // would not grow evenly with the scale.
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    pango_cairo_context_set_font_options(pango_layout_get_context(layout), options);
    cairo_font_options_destroy(options);
    PangoFontDescription* d = pangoFont(font);
    pango_layout_set_font_description(layout, d);
    pango_font_description_free(d);
    // Pango copies the options, the description and the text, so the temporaries can be freed here
    // and the layout does not depend on the caller's string.
    pango_layout_set_text(layout, text.c_str(), static_cast<int>(text.size()));
    return layout;
}

// The cast is unchecked: the context passed to a PangoFont must be a Cairo::DrawContext.
cairo_t* cairoOf(CDrawContext& context)
{
    return static_cast<DrawContext&>(context).getCairo();
}

} // namespace

CCoord PangoFont::getStringWidth(CDrawContext& context, const std::string& utf8, bool antialias)
{
    PangoLayout* layout = makeLayout(cairoOf(context), font, utf8, antialias);
    PangoRectangle logical;
    // The logical extent counts the advance of spaces, which leave no ink, so text placed after
    // this width does not run into them.
    pango_layout_get_pixel_extents(layout, nullptr, &logical);
    g_object_unref(layout);
    return logical.width;
}

CCoord PangoFont::getCapHeight(CDrawContext& context, bool antialias)
{
    // From an "H" in the same font: Pango reports no cap height of its own.
    PangoLayout* capital = makeLayout(cairoOf(context), font, "H", antialias);
    // The ink extent is the height of the letter itself; the logical one would be that of the
    // whole line.
    PangoRectangle ink;
    pango_layout_get_pixel_extents(capital, &ink, nullptr);
    g_object_unref(capital);
    return ink.height;
}

void PangoFont::drawString(CDrawContext& context, const std::string& utf8, const CPoint& where,
                           const CColor& color, bool antialias)
{
    auto& cairoContext = static_cast<DrawContext&>(context);
    cairo_t* cr = cairoContext.getCairo();
    PangoLayout* layout = makeLayout(cr, font, utf8, antialias);
    // Pango places a layout by its top, while where.y is the baseline, so the distance between
    // them is taken off: y 20 with a baseline at 11.3 gives 8.7, rounded to 9. No context offset
    // is added here, unlike in the shape calls.
    const double layoutBaseline = pango_layout_get_baseline(layout) / double(PANGO_SCALE);
    cairoContext.setSource(color);
    cairo_move_to(cr, std::round(where.x), std::round(where.y - layoutBaseline));
    pango_cairo_show_layout(cr, layout);
    g_object_unref(layout);
}

} // namespace Cairo
} // namespace VSTGUI
