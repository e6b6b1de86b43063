// The knob strip: one frame per 3 degrees of travel. Light comes from the upper
// left and stays put while only the pointer turns, as on a photographed knob.
#include "artwork.h"
#include "panel.h"

#include <cmath>

namespace ztart {

namespace {

struct Colour
{
    double r, g, b;
};

Colour faceColour(KnobFace face)
{
    switch (face)
    {
    case KnobFace::Yellow: return {0.98, 0.80, 0.12};
    case KnobFace::Orange: return {0.96, 0.47, 0.08};
    case KnobFace::Silver: return {0.80, 0.81, 0.83};
    }
    return {0.5, 0.5, 0.5};
}

Colour mix(Colour a, Colour b, double t)
{
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

void addStop(cairo_pattern_t* p, double offset, Colour c, double alpha = 1.0)
{
    cairo_pattern_add_color_stop_rgba(p, offset, c.r, c.g, c.b, alpha);
}

constexpr double kCentre = kKnobSize / 2.0;
constexpr double kRingRadius = 17.5; // outer edge of the grey skirt
constexpr double kFaceRadius = 12.0; // the coloured cap

void shadow(cairo_t* cr)
{
    cairo_pattern_t* p = cairo_pattern_create_radial(kCentre + 1.0, kCentre + 1.8, kRingRadius - 4,
                                                     kCentre + 1.0, kCentre + 1.8, kRingRadius + 3);
    cairo_pattern_add_color_stop_rgba(p, 0, 0, 0, 0, 0.42);
    cairo_pattern_add_color_stop_rgba(p, 0.5, 0, 0, 0, 0.16);
    cairo_pattern_add_color_stop_rgba(p, 1, 0, 0, 0, 0);
    cairo_set_source(cr, p);
    cairo_arc(cr, kCentre + 1.0, kCentre + 1.8, kRingRadius + 3, 0, 2 * kPi);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
}

// The grey skirt: brushed-looking metal lit from the upper left, with a dark edge.
void ring(cairo_t* cr)
{
    cairo_pattern_t* p = cairo_pattern_create_linear(kCentre - kRingRadius, kCentre - kRingRadius,
                                                     kCentre + kRingRadius, kCentre + kRingRadius);
    addStop(p, 0.0, {0.78, 0.78, 0.80});
    addStop(p, 0.45, {0.50, 0.50, 0.52});
    addStop(p, 1.0, {0.20, 0.20, 0.22});
    cairo_set_source(cr, p);
    cairo_arc(cr, kCentre, kCentre, kRingRadius, 0, 2 * kPi);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(p);
    cairo_set_source_rgba(cr, 0.08, 0.08, 0.09, 0.85);
    cairo_set_line_width(cr, 1.0);
    cairo_stroke(cr);

    // A thin highlight just inside the edge catches the light at the top left.
    cairo_pattern_t* hl = cairo_pattern_create_linear(0, kCentre - kRingRadius, 0, kCentre);
    cairo_pattern_add_color_stop_rgba(hl, 0, 1, 1, 1, 0.65);
    cairo_pattern_add_color_stop_rgba(hl, 1, 1, 1, 1, 0);
    cairo_set_source(cr, hl);
    cairo_arc(cr, kCentre, kCentre, kRingRadius - 1.3, kPi, 2 * kPi);
    cairo_stroke(cr);
    cairo_pattern_destroy(hl);
}

// The coloured cap: a shallow dome, so a soft shadow at its foot and a hot spot
// toward the light.
void face(cairo_t* cr, Colour base)
{
    cairo_pattern_t* foot =
        cairo_pattern_create_radial(kCentre + 0.6, kCentre + 1.0, kFaceRadius - 1, kCentre + 0.6,
                                    kCentre + 1.0, kFaceRadius + 2);
    cairo_pattern_add_color_stop_rgba(foot, 0, 0, 0, 0, 0.55);
    cairo_pattern_add_color_stop_rgba(foot, 1, 0, 0, 0, 0);
    cairo_set_source(cr, foot);
    cairo_arc(cr, kCentre + 0.6, kCentre + 1.0, kFaceRadius + 2, 0, 2 * kPi);
    cairo_fill(cr);
    cairo_pattern_destroy(foot);

    const Colour light = mix(base, {1, 1, 1}, 0.55);
    const Colour dark = mix(base, {0, 0, 0}, 0.35);
    cairo_pattern_t* dome = cairo_pattern_create_radial(kCentre - 4, kCentre - 5, 1.0, kCentre,
                                                        kCentre, kFaceRadius + 1);
    addStop(dome, 0.0, light);
    addStop(dome, 0.45, base);
    addStop(dome, 1.0, dark);
    cairo_set_source(cr, dome);
    cairo_arc(cr, kCentre, kCentre, kFaceRadius, 0, 2 * kPi);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(dome);
    const Colour edge = mix(base, {0, 0, 0}, 0.6);
    cairo_set_source_rgba(cr, edge.r, edge.g, edge.b, 0.9);
    cairo_set_line_width(cr, 0.9);
    cairo_stroke(cr);
}

// Frame i points 3i degrees clockwise from lower left: -135 degrees from straight
// up at frame 0, straight up at frame 45, +135 degrees at frame 90.
void pointer(cairo_t* cr, int frame)
{
    const double angle = (-135.0 + 3.0 * frame) * kPi / 180.0;
    const double dx = std::sin(angle);
    const double dy = -std::cos(angle);
    const double tip = kFaceRadius - 0.6;
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    // A faint light edge beside the groove keeps it legible on the dark orange face.
    cairo_set_line_width(cr, 3.2);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.22);
    cairo_move_to(cr, kCentre + 0.5, kCentre + 0.6);
    cairo_line_to(cr, kCentre + 0.5 + dx * tip, kCentre + 0.6 + dy * tip);
    cairo_stroke(cr);
    cairo_set_line_width(cr, 2.2);
    cairo_set_source_rgb(cr, 0.02, 0.02, 0.02);
    cairo_move_to(cr, kCentre, kCentre);
    cairo_line_to(cr, kCentre + dx * tip, kCentre + dy * tip);
    cairo_stroke(cr);
}

} // namespace

void drawKnob(cairo_t* cr, KnobFace which, int frame)
{
    shadow(cr);
    ring(cr);
    face(cr, faceColour(which));
    pointer(cr, frame);
}

RgbImage makeKnob(KnobFace which)
{
    Canvas art(kKnobSize, kKnobSize * kKnobFrames);
    cairo_t* cr = art.cr.get();
    for (int frame = 0; frame < kKnobFrames; ++frame)
    {
        cairo_save(cr);
        cairo_rectangle(cr, 0, frame * kKnobSize, kKnobSize, kKnobSize);
        cairo_clip(cr);
        cairo_translate(cr, 0, frame * kKnobSize);
        drawKnob(cr, which, frame);
        cairo_restore(cr);
    }
    Canvas backdrop = panelBackdrop(kKnobSize, kKnobSize, kKnobFrames, kKnobRow);
    return flattenKeyed(art, backdrop, kWhiteKey);
}

} // namespace ztart
