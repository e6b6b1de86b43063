/*
 * Supplies the default behaviour of a view: it paints its background, ignores the mouse, and asks
 * for redraws by passing its rectangle to the frame at the root of its parent chain. Positions are
 * relative to the parent, so the conversions to and from frame coordinates walk that chain and add
 * or subtract each ancestor's origin.
 */
#include "vstgui/lib/cview.h"

#include "vstgui/lib/cframe.h"
#include "vstgui/lib/cviewcontainer.h"

namespace VSTGUI {

CView::CView(const CRect& r) : size(r), mouseableArea(r) {}

CView::~CView()
{
    if (background)
        background->forget();
}

void CView::draw(CDrawContext* context)
{
    if (background)
        context->drawBitmap(*background, size);
}

// Invalidates before and after the change, so both the area left behind and the area newly covered
// are redrawn.
void CView::setViewSize(const CRect& r, bool invalidate)
{
    if (invalidate)
        invalid();
    size = r;
    mouseableArea = r;
    if (invalidate)
        invalid();
}

void CView::setBackground(CBitmap* bitmap)
{
    if (bitmap == background)
        return;
    // The view holds its own reference, released in the destructor or when another bitmap replaces
    // this one.
    if (bitmap)
        bitmap->remember();
    if (background)
        background->forget();
    background = bitmap;
    invalid();
}

void CView::setVisible(bool value)
{
    if (visible == value)
        return;
    if (!value)
        invalid();
    visible = value;
    if (value)
        invalid();
}

// Does nothing while the view is not in a frame.
void CView::invalid()
{
    if (CFrame* frame = getFrame())
        frame->invalidRect(getFrameRect());
}

// Keeps no flag: true invalidates at once, false has no effect.
void CView::setDirty(bool value)
{
    if (value)
        invalid();
}

CMouseEventResult CView::onMouseDown(CPoint&, const int32_t&)
{
    return kMouseEventNotImplemented;
}

CMouseEventResult CView::onMouseUp(CPoint&, const int32_t&)
{
    return kMouseEventNotImplemented;
}

CMouseEventResult CView::onMouseMoved(CPoint&, const int32_t&)
{
    return kMouseEventNotImplemented;
}

bool CView::onWheel(const CPoint&, float, const int32_t&)
{
    return false;
}

// Null when the topmost ancestor is not a frame, as for a view not yet added to a tree.
CFrame* CView::getFrame() const
{
    const CView* view = this;
    while (view->parent)
        view = view->parent;
    return dynamic_cast<CFrame*>(const_cast<CView*>(view));
}

CRect CView::getFrameRect() const
{
    // The view's own rectangle already includes its offset in the parent, so the sum starts at the
    // parent: left 5 inside a parent at 20 gives 25.
    CRect r = size;
    for (const CView* p = parent; p; p = p->parent)
        r.offset(p->size.left, p->size.top);
    return r;
}

CPoint CView::frameToParent(const CPoint& point) const
{
    CPoint p = point;
    for (const CView* v = parent; v; v = v->parent)
        p.offset(-v->size.left, -v->size.top);
    return p;
}

} // namespace VSTGUI
