// A two-state switch drawn from a two-frame bitmap: upper half off, lower half on.
#pragma once

#include "vstgui/lib/controls/ccontrol.h"

namespace VSTGUI {

class COnOffButton : public CControl
{
public:
    COnOffButton(const CRect& size, CControlListener* listener, int32_t tag, CBitmap* background);

    // On exactly when the value equals the maximum.
    bool isOn() const { return getValue() == getMax(); }
    void draw(CDrawContext* context) override;
    // A left click flips the switch, as one complete edit.
    CMouseEventResult onMouseDown(CPoint& where, const int32_t& buttons) override;
};

} // namespace VSTGUI
