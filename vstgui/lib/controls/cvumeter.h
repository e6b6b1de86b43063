// A level meter of LED steps: the lit image below the level, the unlit one above it.
// It rises at once and falls by a fixed step per idle tick, so peaks stay readable.
#pragma once

#include "vstgui/lib/controls/ccontrol.h"

namespace VSTGUI {

class CVuMeter : public CControl
{
public:
    enum Style : int32_t
    {
        kHorizontal = 1 << 0,
        kVertical = 1 << 1,
    };

    CVuMeter(const CRect& size, CBitmap* onBitmap, CBitmap* offBitmap, int32_t nbLed,
             int32_t style = kVertical);
    ~CVuMeter() override;

    void setOnBitmap(CBitmap* b) { setBackground(b); }
    void setOffBitmap(CBitmap* b);
    CBitmap* getOffBitmap() const { return offBitmap; }
    void setNbLed(int32_t n) { nbLed = n; }
    int32_t getNbLed() const { return nbLed; }
    void setDecreaseStepValue(float v) { decreaseValue = v; }
    float getDecreaseStepValue() const { return decreaseValue; }
    void setStyle(int32_t s) { style = s; }
    int32_t getStyle() const { return style; }

    // The level the meter shows now, which trails a falling value.
    float getShownValue() const { return shownValue; }
    // Unlit pixels from the top for the shown level, in whole LED steps.
    CCoord unlitHeight() const;

    void setValue(float value) override;
    void onIdle() override;
    void draw(CDrawContext* context) override;

private:
    CBitmap* offBitmap = nullptr;
    int32_t nbLed;
    int32_t style;
    float decreaseValue = 0.1f;
    float shownValue = 0.f;
    bool falling = false;
};

} // namespace VSTGUI
