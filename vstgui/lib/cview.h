// The base of every view: a rectangle in its parent's coordinates, an optional
// background bitmap, and the flags that decide drawing and mouse handling.
#pragma once

#include "vstgui/lib/cbitmap.h"
#include "vstgui/lib/cdrawcontext.h"
#include "vstgui/lib/crect.h"
#include "vstgui/lib/vstkeycode.h"

#include <string>

namespace VSTGUI {

class CFrame;
class CViewContainer;

class CView : public CBaseObject
{
public:
    explicit CView(const CRect& size);
    ~CView() override;

    // Draws the view; the context's offset is the parent's origin in the frame.
    virtual void draw(CDrawContext* context);

    // The rectangle in the parent's coordinates. Setting it also sets the mouse area.
    const CRect& getViewSize() const { return size; }
    virtual void setViewSize(const CRect& r, bool invalidate = true);
    const CRect& getMouseableArea() const { return mouseableArea; }
    void setMouseableArea(const CRect& r) { mouseableArea = r; }
    CCoord getWidth() const { return size.getWidth(); }
    CCoord getHeight() const { return size.getHeight(); }

    // The background bitmap: the image that knobs, buttons and meters draw from.
    virtual void setBackground(CBitmap* bitmap);
    CBitmap* getBackground() const { return background; }

    void setTransparency(bool value) { transparent = value; }
    bool getTransparency() const { return transparent; }
    virtual void setMouseEnabled(bool value) { mouseEnabled = value; }
    bool getMouseEnabled() const { return mouseEnabled; }
    void setVisible(bool value);
    bool isVisible() const { return visible; }
    void setTooltipText(const std::string& text) { tooltip = text; }
    const std::string& getTooltipText() const { return tooltip; }
    // Views that take key events (text fields, menus) say so; the frame's focus slot
    // holds at most one of them.
    virtual bool wantsFocus() const { return false; }
    // The frame calls these when the view gains or loses the focus slot.
    virtual void takeFocus() {}
    virtual void looseFocus() {}
    // Keys for the focus view: 1 when consumed, -1 when not.
    virtual int32_t onKeyDown(VstKeyCode& /*key*/) { return -1; }
    virtual int32_t onKeyUp(VstKeyCode& /*key*/) { return -1; }

    // Schedules a redraw of the whole view on the next frame tick.
    virtual void invalid();
    void setDirty(bool value = true);

    // Called about 30 times a second while the view is in an open frame.
    virtual void onIdle() {}

    // Mouse events, in the parent's coordinates. Interaction comes with the controls
    // that need it; the base ignores them.
    virtual CMouseEventResult onMouseDown(CPoint& where, const int32_t& buttons);
    virtual CMouseEventResult onMouseUp(CPoint& where, const int32_t& buttons);
    virtual CMouseEventResult onMouseMoved(CPoint& where, const int32_t& buttons);
    virtual bool onWheel(const CPoint& where, float distance, const int32_t& buttons);

    // The tree: set by the container that adds the view.
    CViewContainer* getParentView() const { return parent; }
    void setParentView(CViewContainer* p) { parent = p; }
    CFrame* getFrame() const;
    // The view's rectangle in frame coordinates.
    CRect getFrameRect() const;
    // A point in frame coordinates turned into the parent's coordinates.
    CPoint frameToParent(const CPoint& p) const;

private:
    CRect size;
    CRect mouseableArea;
    CBitmap* background = nullptr;
    CViewContainer* parent = nullptr;
    std::string tooltip;
    bool transparent = false;
    bool mouseEnabled = true;
    bool visible = true;
};

} // namespace VSTGUI
