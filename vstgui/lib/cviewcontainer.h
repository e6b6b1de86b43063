// A view that holds other views, drawn over its background and clipped to it.
#pragma once

#include "vstgui/lib/ccolor.h"
#include "vstgui/lib/cview.h"

#include <vector>

namespace VSTGUI {

class CViewContainer : public CView
{
public:
    explicit CViewContainer(const CRect& size);
    ~CViewContainer() override;

    // Takes over the caller's reference. Children draw in the order they were added.
    bool addView(CView* view);
    // Releases the view (deleting it when nobody else holds it).
    bool removeView(CView* view);
    void removeAll();
    int32_t getNbViews() const { return static_cast<int32_t>(children.size()); }
    CView* getView(int32_t index) const;
    const std::vector<CView*>& getChildren() const { return children; }

    void setBackgroundColor(const CColor& c) { backgroundColor = c; }
    const CColor& getBackgroundColor() const { return backgroundColor; }
    void setBackgroundColorDrawStyle(CDrawStyle s) { backgroundColorDrawStyle = s; }
    CDrawStyle getBackgroundColorDrawStyle() const { return backgroundColorDrawStyle; }

    void draw(CDrawContext* context) override;
    // Draws the part of the container that lies in r (in the parent's coordinates).
    virtual void drawRect(CDrawContext* context, const CRect& r);
    void onIdle() override;

    // Mouse events go to the topmost visible, mouse-enabled child under the pointer;
    // the child that took a press gets the moves and the release.
    CMouseEventResult onMouseDown(CPoint& where, const int32_t& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const int32_t& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const int32_t& buttons) override;
    bool onWheel(const CPoint& where, float distance, const int32_t& buttons) override;

    // The topmost visible, mouse-enabled child at the point (parent coordinates);
    // with deep, the innermost such view.
    CView* getViewAt(const CPoint& where, bool deep = false) const;

    // Calls f for every view below the container, depth first, in drawing order.
    template <typename F>
    void forEachChild(F&& f, bool deep = true) const
    {
        for (CView* child : children)
        {
            f(child);
            if (deep)
                if (auto* container = dynamic_cast<CViewContainer*>(child))
                    container->forEachChild(f, true);
        }
    }

protected:
    virtual void drawBackgroundRect(CDrawContext* context, const CRect& r);

private:
    std::vector<CView*> children;
    CView* mouseDownView = nullptr;
    CColor backgroundColor = kBlackCColor;
    CDrawStyle backgroundColorDrawStyle = kDrawFilledAndStroked;
};

} // namespace VSTGUI
