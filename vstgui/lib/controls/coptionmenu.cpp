/*
 * Keeps a list of text entries and uses the control's value as the index of the current one. A
 * left click puts a popup list into the frame's overlay and gives it the focus. The popup reports
 * a choice through chooseEntry, which wraps the new value in one edit for the listener.
 */
#include "vstgui/lib/controls/coptionmenu.h"

#include "vstgui/lib/cframe.h"
#include "vstgui/lib/controls/coptionmenupopup.h"

namespace VSTGUI {

COptionMenu::COptionMenu(const CRect& size, CControlListener* l, int32_t t, CBitmap* background,
                         int32_t style)
    : CParamDisplay(size, background, style)
{
    CControl::setTag(t);
    setListener(l);
}

void COptionMenu::addEntry(const std::string& title)
{
    entries.push_back(title);
    invalid();
}

void COptionMenu::removeAllEntry()
{
    entries.clear();
    invalid();
}

const std::string& COptionMenu::getEntry(int32_t index) const
{
    static const std::string kNone;
    // A bad index yields a static empty string, so the returned reference stays valid.
    return index >= 0 && index < getNbEntries() ? entries[static_cast<size_t>(index)] : kNone;
}

void COptionMenu::setValue(float v)
{
    // The sign is tested on the float, because -0.5 would truncate to the valid index 0.
    if (v < 0.f || static_cast<int32_t>(v) >= getNbEntries())
        return;
    CParamDisplay::setValue(v);
    invalid();
}

std::string COptionMenu::getDisplayText() const
{
    return getEntry(getCurrentIndex());
}

CMouseEventResult COptionMenu::onMouseDown(CPoint&, const int32_t& buttons)
{
    if (!(buttons & kLButton) || getNbEntries() == 0)
        return kMouseEventNotHandled;
    CFrame* frame = getFrame();
    if (!frame)
        return kMouseEventNotHandled;
    // Dropped first, so that a text field being typed in commits before the list opens.
    frame->setFocusView(nullptr);
    auto* popup = new COptionMenuPopup(this);
    frame->showOverlay(popup);
    frame->setFocusView(popup);
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

void COptionMenu::chooseEntry(int32_t index)
{
    beginEdit();
    setValue(static_cast<float>(index));
    valueChanged();
    endEdit();
}

} // namespace VSTGUI
