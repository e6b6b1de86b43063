// The open list of an option menu, drawn in the frame's overlay layer: one row per
// entry, the row under the pointer highlighted. It covers the whole frame, so that a
// click outside the list closes it without reaching the views below.
#pragma once

#include "vstgui/lib/controls/coptionmenu.h"

namespace VSTGUI {

class COptionMenuPopup : public CView
{
public:
    static constexpr CCoord kRowHeight = 20;
    static constexpr CCoord kFrameMargin = 6;

    explicit COptionMenuPopup(COptionMenu* menu);

    // The list's rectangle in frame coordinates.
    const CRect& getListRect() const { return list; }
    int32_t getHoveredRow() const { return hovered; }
    // The row at a frame point; -1 outside the list.
    int32_t rowAt(const CPoint& where) const;

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const int32_t& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const int32_t& buttons) override;
    int32_t onKeyDown(VstKeyCode& key) override;
    bool wantsFocus() const override { return true; }

private:
    COptionMenu* menu;
    CRect list;
    int32_t hovered = -1;

    void close();
};

} // namespace VSTGUI
