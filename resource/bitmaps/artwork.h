// Every image of the editor, drawn in code. Sizes, frame counts and frame order are
// what the layout description expects; see each file for the look.
#pragma once

#include "image.h"

#include <cstdint>
#include <vector>

namespace ztart {

constexpr double kPi = 3.14159265358979323846;

constexpr Rgb kWhiteKey{255, 255, 255};

RgbImage makeBackground(); // 560 x 580
RgbImage makeGroupFrame(); // 125 x 125

enum class KnobFace
{
    Yellow,
    Orange,
    Silver
};
constexpr int kKnobSize = 42;
constexpr int kKnobFrames = 91;
RgbImage makeKnob(KnobFace face); // 91 frames of 42 x 42, white keyed
// One frame of a knob, kKnobSize square at the origin, on a transparent canvas.
void drawKnob(cairo_t* cr, KnobFace face, int frame);

RgbImage makeOnOff(); // 2 frames of 15 x 15: off, on
RgbImage makeRadio(); // 2 frames of 15 x 15: off, on; white keyed
RgbImage makeWaves(); // 5 frames of 24 x 24 in wave type order

constexpr int kMeterWidth = 10;
constexpr int kMeterHeight = 530;
RgbImage makeMeter(bool lit);

// The Windows bundle folder's icon (PlugIn.ico): a knob, as an ICO file whose images are
// PNGs with an alpha channel, one per size Explorer asks for.
constexpr int kIconSizes[] = {16, 32, 48, 256};
std::vector<std::uint8_t> makeFolderIcon();

} // namespace ztart
