/*
 * Draws a level meter that jumps up with the value but falls back in steps. Setting the value and
 * the idle call share the shown level and the falling flag; drawing reads only the shown level,
 * rounded to whole LEDs, and splits the view into a lit and an unlit part.
 */
#include "vstgui/lib/controls/cvumeter.h"

#include "vstgui/lib/controls/standins.h"

#include <algorithm>

namespace VSTGUI {

CVuMeter::CVuMeter(const CRect& size, CBitmap* onBitmap, CBitmap* off, int32_t n, int32_t s)
    : CControl(size, nullptr, -1, onBitmap), nbLed(n), style(s)
{
    setOffBitmap(off);
}

CVuMeter::~CVuMeter()
{
    if (offBitmap)
        offBitmap->forget();
}

void CVuMeter::setOffBitmap(CBitmap* b)
{
    if (b == offBitmap)
        return;
    // The meter holds its own reference to the off bitmap, which is given back here on a change
    // and in the destructor.
    if (b)
        b->remember();
    if (offBitmap)
        offBitmap->forget();
    offBitmap = b;
    invalid();
}

void CVuMeter::setValue(float v)
{
    CControl::setValue(v);
    const float normalized = getValueNormalized();
    if (normalized >= shownValue)
        shownValue = normalized; // rises at once
    falling = shownValue > normalized;
    invalid();
}

void CVuMeter::onIdle()
{
    if (!falling)
        return;
    // The maximum stops the fall at the value: from 0.5 with a step of 0.1 and a value of 0.45 it
    // lands on 0.45, and falling ends.
    shownValue = std::max(getValueNormalized(), shownValue - decreaseValue);
    falling = shownValue > getValueNormalized();
    invalid();
}

CCoord CVuMeter::unlitHeight() const
{
    // Avoids dividing by zero; the whole meter then counts as lit.
    if (nbLed <= 0)
        return 0;
    const bool vertical = !(style & kHorizontal);
    const CCoord length = vertical ? getHeight() : getWidth();
    // With 10 LEDs and 0.73 shown, 2.7 + 0.5 truncates to 3 unlit LEDs, which is 60 of a length of
    // 200.
    const int32_t unlitLeds = static_cast<int32_t>(nbLed * (1.f - shownValue) + 0.5f);
    return unlitLeds * length / nbLed;
}

void CVuMeter::draw(CDrawContext* context)
{
    const CRect& r = getViewSize();
    const CCoord off = unlitHeight();
    if (!getBackground() || !offBitmap)
    {
        const CRect lit = style & kHorizontal ? CRect(r.left, r.top, r.right - off, r.bottom)
                                              : CRect(r.left, r.top + off, r.right, r.bottom);
        StandIn::drawMeter(*context, r, lit);
        drawn();
        return;
    }
    if (!(style & kHorizontal))
    {
        if (offBitmap && off > 0)
            context->drawBitmap(*offBitmap, CRect(r.left, r.top, r.right, r.top + off));
        // The bitmap is read from the same offset, so its picture stays in place while the lit
        // part grows.
        if (CBitmap* on = getBackground(); on && off < r.getHeight())
            context->drawBitmap(*on, CRect(r.left, r.top + off, r.right, r.bottom), CPoint(0, off));
    }
    else
    {
        // Horizontal meters light from the left.
        const CCoord lit = r.getWidth() - off;
        if (CBitmap* on = getBackground(); on && lit > 0)
            context->drawBitmap(*on, CRect(r.left, r.top, r.left + lit, r.bottom));
        if (offBitmap && lit < r.getWidth())
            context->drawBitmap(*offBitmap, CRect(r.left + lit, r.top, r.right, r.bottom),
                                CPoint(lit, 0));
    }
    drawn();
}

} // namespace VSTGUI
