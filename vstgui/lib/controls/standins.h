// What controls draw when their bitmap could not be loaded: plain shapes that still
// show the value and take the mouse, so a damaged installation leaves a usable editor.
#pragma once

#include "vstgui/lib/cdrawcontext.h"

namespace VSTGUI {
namespace StandIn {

// A flat disc with a pointer at the value's angle (screen coordinates, radians).
void drawKnob(CDrawContext& context, const CRect& r, float normalizedValue, float startAngle,
              float rangeAngle);
// An outlined square, filled while on.
void drawSwitch(CDrawContext& context, const CRect& r, bool on);
// An outlined frame where a picture would be.
void drawPicture(CDrawContext& context, const CRect& r);
// A dark channel lit from the bottom (or the left) by the lit part.
void drawMeter(CDrawContext& context, const CRect& r, const CRect& lit);

} // namespace StandIn
} // namespace VSTGUI
