/*
 * Shows a menu's entries as rows and reports the chosen one back to the menu. The constructor
 * spans the view over the whole frame and works out the list rectangle once; drawing and hit
 * testing both rely on it. The pointer and the arrow keys move the same hovered row. A click or
 * Return closes the popup first and only then passes the row to the menu.
 */
#include "vstgui/lib/controls/coptionmenupopup.h"

#include "vstgui/lib/cframe.h"
#include "vstgui/lib/platform/iplatformfactory.h"

#include <algorithm>

namespace VSTGUI {

namespace {

constexpr CColor kListBack(0x39, 0x3c, 0x3f, 252);
constexpr CColor kListText = kWhiteCColor;
constexpr CColor kHoverBack(200, 200, 200, 235);
constexpr CColor kHoverText = kBlackCColor;
constexpr CCoord kTextInset = 8;

CFontDesc listFont()
{
    CFontDesc font;
    builtInFont("~ SystemFont", font);
    return font;
}

} // namespace

COptionMenuPopup::COptionMenuPopup(COptionMenu* m) : CView(CRect()), menu(m)
{
    CFrame* frame = menu->getFrame();
    const CRect bounds = frame ? frame->getViewSize() : CRect();
    setViewSize(bounds, false);
    setTransparency(true);

    // As wide as the menu, or as its widest entry needs.
    CCoord width = menu->getWidth();
    {
        // No draw context is at hand in a constructor, so a one-pixel offscreen context serves to
        // measure the strings, in the same font that draw uses.
        const std::unique_ptr<COffscreenContext> measure =
            getPlatformFactory().createOffscreenContext(CPoint(1, 1), 1.0);
        measure->setFont(listFont());
        for (int32_t i = 0; i < menu->getNbEntries(); ++i)
            width = std::max(width, measure->getStringWidth(menu->getEntry(i)) + 2 * kTextInset);
    }

    // In popup style, with the control's top at 100 and entry 3 current, the list starts at 100 -
    // 3 * 20 = 40, which puts row 3 at 100, right over the control.
    const CRect anchor = menu->getFrameRect();
    const CCoord height = menu->getNbEntries() * kRowHeight;
    // Popup style puts the current entry's row over the control; otherwise the list
    // opens below it.
    CCoord top =
        menu->isPopupStyle() ? anchor.top - menu->getCurrentIndex() * kRowHeight : anchor.bottom;
    CCoord left = anchor.left;
    // Kept inside the frame, a margin away from its edges.
    left = std::min(left, bounds.right - kFrameMargin - width);
    top = std::min(top, bounds.bottom - kFrameMargin - height);
    // The left and top limits come last so that they win when the list is larger than the frame:
    // it then starts at the margin and runs past the far edge.
    left = std::max(left, bounds.left + kFrameMargin);
    top = std::max(top, bounds.top + kFrameMargin);
    list = CRect(left, top, left + width, top + height);
}

int32_t COptionMenuPopup::rowAt(const CPoint& where) const
{
    // Needed before the division: a point 10 above the list would give -0.5, which truncates to
    // row 0.
    if (!list.pointInside(where))
        return -1;
    // With the list's top at 50, y = 95 gives 2.25 and so row 2.
    return static_cast<int32_t>((where.y - list.top) / kRowHeight);
}

void COptionMenuPopup::draw(CDrawContext* context)
{
    context->setFillColor(kListBack);
    context->drawRect(list, kDrawFilled);
    context->setFont(listFont());
    for (int32_t i = 0; i < menu->getNbEntries(); ++i)
    {
        const CRect row(list.left, list.top + i * kRowHeight, list.right,
                        list.top + (i + 1) * kRowHeight);
        if (i == hovered)
        {
            context->setFillColor(kHoverBack);
            context->drawRect(row, kDrawFilled);
        }
        std::string title = menu->getEntry(i);
        if (menu->isCheckStyle() && i == menu->getCurrentIndex())
            title = "\xE2\x9C\x93 " + title; // a check mark before the current entry
        CRect textRect = row;
        textRect.inset(kTextInset, 0);
        context->setFontColor(i == hovered ? kHoverText : kListText);
        context->drawString(title, textRect, kLeftText);
    }
}

void COptionMenuPopup::close()
{
    if (CFrame* frame = getFrame())
        frame->closeOverlay(this);
}

CMouseEventResult COptionMenuPopup::onMouseDown(CPoint& where, const int32_t& buttons)
{
    // Other buttons are swallowed and leave the list open.
    if (!(buttons & kLButton))
        return kMouseEventHandled;
    const int32_t row = rowAt(where);
    // The row and the menu are copied to locals because the popup's own members must not be relied
    // on once closeOverlay has taken it.
    COptionMenu* chosenMenu = menu;
    close();
    // A click outside the list has row -1 and only closes it.
    if (row >= 0)
        chosenMenu->chooseEntry(row);
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

CMouseEventResult COptionMenuPopup::onMouseMoved(CPoint& where, const int32_t&)
{
    const int32_t row = rowAt(where);
    if (row != hovered)
    {
        hovered = row;
        invalid();
    }
    return kMouseEventHandled;
}

int32_t COptionMenuPopup::onKeyDown(VstKeyCode& key)
{
    const int32_t count = menu->getNbEntries();
    switch (key.virt)
    {
    case VKEY_ESCAPE: close(); return 1;
    // Wraps to the last row from the first one, and also from -1, when no row is highlighted yet.
    case VKEY_UP: hovered = hovered <= 0 ? count - 1 : hovered - 1; break;
    // Wraps to row 0 from the last row, and starts there when no row is highlighted.
    case VKEY_DOWN: hovered = hovered < 0 || hovered >= count - 1 ? 0 : hovered + 1; break;
    case VKEY_RETURN:
    case VKEY_ENTER:
    {
        // Same order as for a click: copy, close, choose. Without a highlighted row, Return just
        // closes.
        const int32_t row = hovered;
        COptionMenu* chosenMenu = menu;
        close();
        if (row >= 0)
            chosenMenu->chooseEntry(row);
        return 1;
    }
    default: return -1;
    }
    invalid();
    return 1;
}

} // namespace VSTGUI
