// The level meter, lit and unlit. Both carry the same dB scale so the marks stay
// put while the lit part grows from the bottom.
#include "artwork.h"

#include <pango/pangocairo.h>

#include <cmath>

namespace ztart {

namespace {

// Rows of the scale lines: the meter shows (peak / 2)^0.2 over 530 rows, so L dB
// sits at 530 * (1 - (10^(L/20) / 2)^0.2).
struct Mark
{
    int row;
    const char* label;
};
constexpr Mark kMarks[] = {{69, "0"},    {128, "-6"},  {180, "-12"},
                           {226, "-18"}, {346, "-40"}, {414, "-60"}};
constexpr int kRedRows = 69;   // everything above 0 dB
constexpr int kLedHeight = 10; // the meter lights in 53 steps of 10 rows
constexpr double kUnlitGrey = 178.0 / 255.0;

struct Colour
{
    double r, g, b;
};

// Across its width a lit segment is brightest in the middle, like a lens.
void litBand(cairo_t* cr, int top, int bottom, Colour c)
{
    cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, kMeterWidth, 0);
    const auto stop = [&](double at, double k) {
        cairo_pattern_add_color_stop_rgb(p, at, c.r * k, c.g * k, c.b * k);
    };
    stop(0.0, 0.80);
    stop(0.45, 1.0);
    stop(1.0, 0.86);
    cairo_set_source(cr, p);
    cairo_rectangle(cr, 0, top, kMeterWidth, bottom - top);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
}

// A faint gap at each step boundary lets the lit column read as separate lamps.
void ledGaps(cairo_t* cr)
{
    cairo_set_source_rgba(cr, 0.35, 0.1, 0, 0.28);
    for (int row = kLedHeight - 1; row < kMeterHeight; row += kLedHeight)
        cairo_rectangle(cr, 0, row, kMeterWidth, 1);
    cairo_fill(cr);
}

void scale(cairo_t* cr)
{
    PangoLayout* layout = pango_cairo_create_layout(cr);
    // Six pixels of text in a ten-pixel column: only a narrow face fits "-18", and
    // only full hinting keeps its strokes on whole pixels instead of grey smears.
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_FULL);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_ON);
    pango_cairo_context_set_font_options(pango_layout_get_context(layout), options);
    cairo_font_options_destroy(options);
    pango_layout_context_changed(layout);
    PangoFontDescription* font = pango_font_description_from_string("Liberation Sans Narrow Bold");
    pango_font_description_set_absolute_size(font, 7.5 * PANGO_SCALE);
    pango_layout_set_font_description(layout, font);
    cairo_set_source_rgb(cr, 0, 0, 0);
    for (const Mark& m : kMarks)
    {
        cairo_rectangle(cr, 0, m.row, kMeterWidth, 1);
        cairo_fill(cr);
        pango_layout_set_text(layout, m.label, -1);
        PangoRectangle ink;
        pango_layout_get_pixel_extents(layout, &ink, nullptr);
        // Centred under the line, its ink starting two rows below it.
        cairo_move_to(cr, std::floor((kMeterWidth - ink.width) / 2.0) - ink.x, m.row + 2 - ink.y);
        pango_cairo_show_layout(cr, layout);
    }
    pango_font_description_free(font);
    g_object_unref(layout);
}

} // namespace

RgbImage makeMeter(bool lit)
{
    Canvas art(kMeterWidth, kMeterHeight);
    cairo_t* cr = art.cr.get();
    if (lit)
    {
        litBand(cr, 0, kRedRows, {0.95, 0.12, 0.08});
        litBand(cr, kRedRows, kMeterHeight, {1.0, 0.86, 0.12});
        ledGaps(cr);
    }
    else
    {
        cairo_set_source_rgb(cr, kUnlitGrey, kUnlitGrey, kUnlitGrey);
        cairo_paint(cr);
    }
    scale(cr);
    return flattenOpaque(art);
}

} // namespace ztart
