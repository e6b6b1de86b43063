/*
 * Draws a switch from its bitmap, or a substitute drawing without one, and flips it on a left
 * press.
 */
#include "vstgui/lib/controls/cbuttons.h"

#include "vstgui/lib/controls/standins.h"

namespace VSTGUI {

COnOffButton::COnOffButton(const CRect& size, CControlListener* l, int32_t t, CBitmap* background)
    : CControl(size, l, t, background)
{
}

void COnOffButton::draw(CDrawContext* context)
{
    // For a view 20 high, on starts at bitmap row 20 and off at row 0.
    if (CBitmap* bitmap = getBackground())
        context->drawBitmap(*bitmap, getViewSize(), CPoint(0, isOn() ? getHeight() : 0));
    else
        StandIn::drawSwitch(*context, getViewSize(), isOn());
    drawn();
}

CMouseEventResult COnOffButton::onMouseDown(CPoint&, const int32_t& buttons)
{
    if (!(buttons & kLButton))
        return kMouseEventNotHandled;
    // A value between the limits counts as off, so a click takes it to the maximum.
    setValue(isOn() ? getMin() : getMax());
    invalid();
    beginEdit();
    valueChanged();
    endEdit();
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

} // namespace VSTGUI
