// A view with a value in [min, max], a tag naming what it edits, and a listener that
// hears about user edits.
#pragma once

#include "vstgui/lib/controls/icontrollistener.h"
#include "vstgui/lib/cview.h"

namespace VSTGUI {

class CControl : public CView
{
public:
    CControl(const CRect& size, CControlListener* listener = nullptr, int32_t tag = -1,
             CBitmap* background = nullptr);

    virtual void setValue(float value);
    float getValue() const { return value; }
    // The value scaled from [min, max] to [0, 1], clamped.
    float getValueNormalized() const;
    void setValueNormalized(float normalized);

    virtual void setMin(float v) { vmin = v; }
    float getMin() const { return vmin; }
    virtual void setMax(float v) { vmax = v; }
    float getMax() const { return vmax; }
    void setDefaultValue(float v) { defaultValue = v; }
    float getDefaultValue() const { return defaultValue; }
    void setWheelInc(float v) { wheelInc = v; }
    float getWheelInc() const { return wheelInc; }
    // Keeps the value inside [min, max].
    void bounceValue();

    // Changing the tag of a control with a listener tells the listener before and
    // after, so that it can re-bind the control at once.
    virtual void setTag(int32_t tag);
    int32_t getTag() const { return tag; }
    void setListener(CControlListener* l) { listener = l; }
    CControlListener* getListener() const { return listener; }

    // Edit brackets, counted: nested begins send one controlBeginEdit, the matching
    // last end one controlEndEdit.
    void beginEdit();
    void endEdit();
    bool isEditing() const { return editCount > 0; }
    // Reports a user change to the listener.
    void valueChanged();

    bool isDirty() const { return value != lastDrawnValue; }
    void setDirty(bool value = true);

protected:
    void drawn() { lastDrawnValue = value; }

private:
    CControlListener* listener;
    int32_t tag;
    float value = 0.f;
    float vmin = 0.f;
    float vmax = 1.f;
    float defaultValue = 0.5f;
    float wheelInc = 0.1f;
    float lastDrawnValue = -1.f;
    int32_t editCount = 0;
};

} // namespace VSTGUI
