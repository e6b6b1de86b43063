// The two switch images: a square push-button for on/off parameters and a round
// lamp for the layer selectors. Upper frame off, lower frame on.
#include "artwork.h"
#include "panel.h"

namespace ztart {

namespace {

constexpr int kSize = 15;

struct Colour
{
    double r, g, b;
};

void addStop(cairo_pattern_t* p, double offset, Colour c)
{
    cairo_pattern_add_color_stop_rgb(p, offset, c.r, c.g, c.b);
}

// A square cap with a black border, lit from the top: bright upper bevel, darker foot.
void squareButton(cairo_t* cr, Colour top, Colour bottom)
{
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_rectangle(cr, 0, 0, kSize, kSize);
    cairo_fill(cr);
    cairo_pattern_t* body = cairo_pattern_create_linear(0, 1, 0, kSize - 1);
    addStop(body, 0, top);
    addStop(body, 1, bottom);
    cairo_set_source(cr, body);
    cairo_rectangle(cr, 1, 1, kSize - 2, kSize - 2);
    cairo_fill(cr);
    cairo_pattern_destroy(body);

    cairo_set_line_width(cr, 1);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.55);
    cairo_move_to(cr, 1.5, kSize - 2);
    cairo_line_to(cr, 1.5, 1.5);
    cairo_line_to(cr, kSize - 2, 1.5);
    cairo_stroke(cr);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.3);
    cairo_move_to(cr, kSize - 1.5, 2);
    cairo_line_to(cr, kSize - 1.5, kSize - 1.5);
    cairo_line_to(cr, 2, kSize - 1.5);
    cairo_stroke(cr);
}

// A round lamp with a black outline; a glossy reflection at the top left.
void lamp(cairo_t* cr, Colour rim, Colour centre, Colour glow)
{
    constexpr double c = kSize / 2.0;
    constexpr double r = 6.4;
    cairo_pattern_t* shade = cairo_pattern_create_radial(c - 1.5, c - 2, 0.5, c, c, r);
    addStop(shade, 0, glow);
    addStop(shade, 0.5, centre);
    addStop(shade, 1, rim);
    cairo_set_source(cr, shade);
    cairo_arc(cr, c, c, r, 0, 2 * kPi);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(shade);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_set_line_width(cr, 1.1);
    cairo_stroke(cr);

    cairo_pattern_t* gloss = cairo_pattern_create_linear(0, c - r, 0, c);
    cairo_pattern_add_color_stop_rgba(gloss, 0, 1, 1, 1, 0.75);
    cairo_pattern_add_color_stop_rgba(gloss, 1, 1, 1, 1, 0.0);
    cairo_set_source(cr, gloss);
    cairo_save(cr);
    cairo_translate(cr, c, c - 2.6);
    cairo_scale(cr, 1.0, 0.62);
    cairo_arc(cr, 0, 0, 3.6, 0, 2 * kPi);
    cairo_restore(cr);
    cairo_fill(cr);
    cairo_pattern_destroy(gloss);
}

} // namespace

RgbImage makeOnOff()
{
    Canvas art(kSize, 2 * kSize);
    cairo_t* cr = art.cr.get();
    squareButton(cr, {0.72, 0.72, 0.73}, {0.50, 0.50, 0.52});
    cairo_translate(cr, 0, kSize);
    squareButton(cr, {1.00, 0.93, 0.45}, {0.93, 0.72, 0.05});
    return flattenOpaque(art);
}

RgbImage makeRadio()
{
    Canvas art(kSize, 2 * kSize);
    cairo_t* cr = art.cr.get();
    lamp(cr, {0.38, 0.38, 0.40}, {0.62, 0.62, 0.64}, {0.80, 0.80, 0.82});
    cairo_translate(cr, 0, kSize);
    lamp(cr, {0.02, 0.20, 0.60}, {0.10, 0.45, 0.95}, {0.55, 0.80, 1.00});
    Canvas backdrop = panelBackdrop(kSize, kSize, 2, kSelectorRow);
    return flattenKeyed(art, backdrop, kWhiteKey);
}

} // namespace ztart
