// Text engraved into the window background: legends for the two voice counters,
// which have no column label of their own, and the maker's mark in the free
// space beside the FM group.
#include "engraving.h"

#include <pango/pangocairo.h>

namespace ztart {

namespace {

enum class Align
{
    Left,
    Right,
    Centre
};

// Stamped into the metal: a light edge below the dark letters, as light from above
// falls into an engraving.
void engrave(cairo_t* cr, const char* text, const char* font, double pixels, double x, double y,
             Align align, double darkness)
{
    PangoLayout* layout = pango_cairo_create_layout(cr);
    PangoFontDescription* desc = pango_font_description_from_string(font);
    pango_font_description_set_absolute_size(desc, pixels * PANGO_SCALE);
    pango_layout_set_font_description(layout, desc);
    pango_font_description_free(desc);
    pango_layout_set_text(layout, text, -1);
    PangoRectangle logical;
    pango_layout_get_pixel_extents(layout, nullptr, &logical);
    const double left = align == Align::Left    ? x
                        : align == Align::Right ? x - logical.width
                                                : x - logical.width / 2.0;
    cairo_set_source_rgba(cr, 1, 1, 1, 0.55);
    cairo_move_to(cr, left, y + 1);
    pango_cairo_show_layout(cr, layout);
    cairo_set_source_rgba(cr, 0.13, 0.13, 0.13, darkness);
    cairo_move_to(cr, left, y);
    pango_cairo_show_layout(cr, layout);
    g_object_unref(layout);
}

} // namespace

void engraveLegends(cairo_t* cr)
{
    // Right-aligned before the active-voice and maximum-voice fields of "Global".
    engrave(cr, "Active voices", "Liberation Sans", 10, 491, 75.5, Align::Right, 0.95);
    engrave(cr, "Max. voices", "Liberation Sans", 10, 491, 130.5, Align::Right, 0.95);
}

void engraveMark(cairo_t* cr)
{
    // Centred in the space right of "FM LFO", above the "Envelope" group.
    constexpr double kCentreX = 483;
    engrave(cr, "zt", "Liberation Sans Bold Italic", 34, kCentreX, 343, Align::Centre, 0.6);
    engrave(cr, "SYNTH", "Liberation Sans Bold", 10, kCentreX, 385, Align::Centre, 0.6);
}

} // namespace ztart
