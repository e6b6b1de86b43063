/*
 * Owns a list of child views and passes drawing, idle calls and mouse events down to them,
 * shifting coordinates by its own origin at each level. Drawing walks the list forwards and hit
 * testing walks it backwards, so the view painted last is the first to be found. A press that a
 * child handles is remembered in mouseDownView, which then steers the moves and the release until
 * the button comes up or the child is removed.
 */
#include "vstgui/lib/cviewcontainer.h"

#include <algorithm>

namespace VSTGUI {

CViewContainer::CViewContainer(const CRect& r) : CView(r) {}

CViewContainer::~CViewContainer()
{
    removeAll();
}

bool CViewContainer::addView(CView* view)
{
    if (!view)
        return false;
    children.push_back(view);
    // The parent must be set before invalid(), which finds the frame through it.
    view->setParentView(this);
    view->invalid();
    return true;
}

bool CViewContainer::removeView(CView* view)
{
    const auto it = std::find(children.begin(), children.end(), view);
    if (it == children.end())
        return false;
    // Must come before the view is detached, while its frame and position can still be found.
    view->invalid();
    // Drops the captured pointer before forget(), which may delete the view.
    if (view == mouseDownView)
        mouseDownView = nullptr;
    children.erase(it);
    view->setParentView(nullptr);
    view->forget();
    return true;
}

void CViewContainer::removeAll()
{
    mouseDownView = nullptr;
    // Children leave back to front, each detached before it is released.
    while (!children.empty())
    {
        CView* view = children.back();
        children.pop_back();
        view->setParentView(nullptr);
        view->forget();
    }
}

CView* CViewContainer::getView(int32_t index) const
{
    // An index out of range, negative included, gives null.
    return index >= 0 && index < getNbViews() ? children[static_cast<size_t>(index)] : nullptr;
}

void CViewContainer::draw(CDrawContext* context)
{
    drawRect(context, getViewSize());
}

void CViewContainer::drawBackgroundRect(CDrawContext* context, const CRect&)
{
    const CRect& r = getViewSize();
    if (CBitmap* bitmap = getBackground())
    {
        // Unscaled at the top-left corner; the container clips what sticks out.
        const CRect area(r.left, r.top, r.left + bitmap->getWidth(), r.top + bitmap->getHeight());
        CRect clipped = area;
        clipped.bound(r);
        context->drawBitmap(*bitmap, clipped);
        return;
    }
    // Without a bitmap, the fill is left out only when the container is transparent and its colour
    // fully opaque. A translucent colour is drawn even on a transparent container.
    if (!getTransparency() || backgroundColor.alpha < 255)
    {
        context->setFillColor(backgroundColor);
        context->setFrameColor(backgroundColor);
        context->setLineWidth(1);
        context->drawRect(r, backgroundColorDrawStyle);
    }
}

void CViewContainer::drawRect(CDrawContext* context, const CRect& updateRect)
{
    const CRect& r = getViewSize();
    // This clip is in the parent's coordinates, so it is pushed before the offset moves to the
    // container's origin.
    context->pushClip(r);
    drawBackgroundRect(context, updateRect);

    const CPoint saved = context->getOffset();
    context->setOffset(CPoint(saved.x + r.left, saved.y + r.top));
    // Children are placed relative to this container, so the update area is shifted to match. With
    // the container at left 20, an area starting at 50 starts at 30 for the children.
    CRect inside = updateRect;
    inside.offset(-r.left, -r.top);
    for (CView* child : children)
    {
        if (!child->isVisible() || !child->getViewSize().rectOverlap(inside))
            continue;
        context->pushClip(child->getViewSize());
        // Nested containers get the update area too, so they can skip their own children outside
        // it; other views draw themselves whole under the clip.
        if (auto* container = dynamic_cast<CViewContainer*>(child))
            container->drawRect(context, inside);
        else
            child->draw(context);
        context->popClip();
    }
    // Undoes the offset and the clip, so the next sibling is drawn in the parent's coordinates
    // again.
    context->setOffset(saved);
    context->popClip();
}

void CViewContainer::onIdle()
{
    // Hidden children get idle calls too. The loop walks the list directly, so a child must not
    // add or remove views of this container from its onIdle().
    for (CView* child : children)
        child->onIdle();
}

CMouseEventResult CViewContainer::onMouseDown(CPoint& where, const int32_t& buttons)
{
    // Works on a copy, so the caller's point keeps its own coordinates.
    CPoint inside = where;
    inside.offset(-getViewSize().left, -getViewSize().top);
    for (auto it = children.rbegin(); it != children.rend(); ++it)
    {
        CView* child = *it;
        if (!child->isVisible() || !child->getMouseEnabled() ||
            !child->getMouseableArea().pointInside(inside))
            continue;
        const CMouseEventResult result = child->onMouseDown(inside, buttons);
        // Only this result captures the mouse. A child answering
        // kMouseDownEventHandledButDontNeedMovedOrUpEvents has its answer passed on but is not
        // remembered for moves or the release.
        if (result == kMouseEventHandled)
            mouseDownView = child;
        // The topmost view under the pointer takes the press even when it ignores it,
        // so clicks never reach what lies hidden below.
        return result;
    }
    return kMouseEventNotHandled;
}

CMouseEventResult CViewContainer::onMouseUp(CPoint& where, const int32_t& buttons)
{
    CView* view = mouseDownView;
    // Cleared before the call, so the capture is already over if the handler removes the view or
    // starts another press.
    mouseDownView = nullptr;
    if (!view)
        return kMouseEventNotHandled;
    CPoint inside = where;
    inside.offset(-getViewSize().left, -getViewSize().top);
    return view->onMouseUp(inside, buttons);
}

CMouseEventResult CViewContainer::onMouseMoved(CPoint& where, const int32_t& buttons)
{
    // No hit test follows: the captured child keeps getting moves when the pointer leaves its
    // area, which lets a drag run past its edges.
    if (!mouseDownView)
        return kMouseEventNotHandled;
    CPoint inside = where;
    inside.offset(-getViewSize().left, -getViewSize().top);
    return mouseDownView->onMouseMoved(inside, buttons);
}

bool CViewContainer::onWheel(const CPoint& where, float distance, const int32_t& buttons)
{
    CPoint inside = where;
    inside.offset(-getViewSize().left, -getViewSize().top);
    for (auto it = children.rbegin(); it != children.rend(); ++it)
    {
        CView* child = *it;
        // The first child hit decides the result; if it returns false, the views beneath it are
        // not asked.
        if (child->isVisible() && child->getMouseEnabled() &&
            child->getMouseableArea().pointInside(inside))
            return child->onWheel(inside, distance, buttons);
    }
    return false;
}

CView* CViewContainer::getViewAt(const CPoint& where, bool deep) const
{
    CPoint inside = where;
    inside.offset(-getViewSize().left, -getViewSize().top);
    for (auto it = children.rbegin(); it != children.rend(); ++it)
    {
        CView* child = *it;
        if (!child->isVisible() || !child->getMouseEnabled() ||
            !child->getMouseableArea().pointInside(inside))
            continue;
        // A nested container with no match of its own falls through and is returned itself, so a
        // deep search still finds the container when the point lies on its bare background.
        if (deep)
            if (auto* container = dynamic_cast<CViewContainer*>(child))
                if (CView* innermost = container->getViewAt(inside, true))
                    return innermost;
        return child;
    }
    return nullptr;
}

} // namespace VSTGUI
