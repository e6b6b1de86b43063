/*
 * Stores a control's value and passes user edits to the listener and the frame's editor.
 * CControl::setValue neither clamps nor notifies: code handling a user edit calls valueChanged
 * itself, between beginEdit and endEdit.
 */
#include "vstgui/lib/controls/ccontrol.h"

#include "vstgui/lib/cframe.h"

#include <algorithm>

namespace VSTGUI {

CControl::CControl(const CRect& size, CControlListener* l, int32_t t, CBitmap* background)
    : CView(size), listener(l), tag(t)
{
    if (background)
        setBackground(background);
}

void CControl::setValue(float v)
{
    value = v;
}

float CControl::getValueNormalized() const
{
    const float range = vmax - vmin;
    // Equal limits would divide by zero below.
    if (range == 0.f)
        return 0.f;
    // With limits -12 and 12, a value of 6 gives 18 / 24 = 0.75.
    return std::clamp((value - vmin) / range, 0.f, 1.f);
}

void CControl::setValueNormalized(float normalized)
{
    setValue(vmin + std::clamp(normalized, 0.f, 1.f) * (vmax - vmin));
}

void CControl::bounceValue()
{
    // The limits are sorted first because std::clamp requires low <= high, and min may exceed max.
    value = std::clamp(value, std::min(vmin, vmax), std::max(vmin, vmax));
}

void CControl::setTag(int32_t newTag)
{
    if (listener)
        listener->controlTagWillChange(this);
    tag = newTag;
    if (listener)
        listener->controlTagDidChange(this);
}

void CControl::beginEdit()
{
    if (editCount++ == 0)
    {
        if (listener)
            listener->controlBeginEdit(this);
        if (CFrame* frame = getFrame())
            if (auto* editor = frame->getEditor())
                editor->beginEdit(tag);
    }
}

void CControl::endEdit()
{
    // An end without a begin is ignored, keeping the count from going negative.
    if (editCount == 0)
        return;
    if (--editCount == 0)
    {
        // Reverses the order of beginEdit: the listener hears first of the start and last of the
        // end.
        if (CFrame* frame = getFrame())
            if (auto* editor = frame->getEditor())
                editor->endEdit(tag);
        if (listener)
            listener->controlEndEdit(this);
    }
}

void CControl::valueChanged()
{
    if (listener)
        listener->valueChanged(this);
}

void CControl::setDirty(bool dirty)
{
    if (dirty)
        invalid();
    else
        lastDrawnValue = value;
}

} // namespace VSTGUI
