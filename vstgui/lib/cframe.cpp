/*
 * Connects a view tree to its platform window: input arrives through the event methods, redraw
 * requests gather in dirtyRects, and drawToContext paints an area on demand. While a popup is
 * open, mouse input is kept from the content views. The overlay has the frame as its parent but is
 * not in the frame's list of children, so it is resized, drawn and released here separately. Focus
 * handling and view removal share focusView, which must not outlive the view it points to.
 */
#include "vstgui/lib/cframe.h"

#include "vstgui/lib/platform/iplatformfactory.h"

#include <cmath>

namespace VSTGUI {

namespace {
constexpr auto kViewIdleInterval = std::chrono::milliseconds(33);
}

CFrame::CFrame(const CRect& r, VSTGUIEditorInterface* e)
    : CViewContainer(r), editor(e),
      overlay(new CViewContainer(CRect(0, 0, r.getWidth(), r.getHeight())))
{
    overlay->setTransparency(true);
    overlay->setBackgroundColor(kTransparentCColor);
    overlay->setParentView(this);
    overlay->setVisible(false);
}

CFrame::~CFrame()
{
    close();
    focusView = nullptr; // nobody commits into a closing editor
    overlay->removeAll();
    overlay->setParentView(nullptr);
    // Gives up the frame's own reference; removeAll below does not reach the overlay.
    overlay->forget();
    removeAll();
}

bool CFrame::open(void* parent, PlatformType type, IPlatformFrameConfig* config)
{
    if (platformFrame)
        return true;
    platformFrame = getPlatformFactory().createFrame(this, parent, type, config);
    if (!platformFrame)
        return false;
    invalid();
    return true;
}

void CFrame::close()
{
    if (!platformFrame)
        return;
    platformFrame->close();
    platformFrame.reset();
}

void CFrame::setSize(CCoord width, CCoord height)
{
    CRect r = getViewSize();
    r.right = r.left + width;
    r.bottom = r.top + height;
    setViewSize(r);
    overlay->setViewSize(CRect(0, 0, width, height), false);
    invalid();
}

void CFrame::setScaleFactor(double scale)
{
    if (scale == scaleFactor)
        return;
    scaleFactor = scale;
    if (platformFrame)
        platformFrame->setScaleFactor(scale);
    invalid();
}

void CFrame::invalidRect(const CRect& r)
{
    CRect bounded = r;
    // Parts outside the frame are dropped, so a request wholly outside it adds nothing.
    bounded.bound(getViewSize());
    if (bounded.isEmpty())
        return;
    // Joins only the first rectangle it overlaps. With spans 0 to 10 and 20 to 30 stored, adding 5
    // to 25 gives 0 to 25 beside 20 to 30; takeDirtyRects resolves that overlap.
    for (CRect& existing : dirtyRects)
        if (existing.rectOverlap(bounded))
        {
            existing.unite(bounded);
            return;
        }
    dirtyRects.push_back(bounded);
}

std::vector<CRect> CFrame::takeDirtyRects()
{
    // Merging can make two formerly separate rectangles overlap: merge until stable.
    bool merged = true;
    while (merged)
    {
        merged = false;
        // Each merge ends both loops and starts the scan afresh, since the grown rectangle may now
        // overlap one already passed. Every merge removes an entry, so the outer loop ends.
        for (size_t i = 0; i < dirtyRects.size() && !merged; ++i)
            for (size_t j = i + 1; j < dirtyRects.size(); ++j)
                if (dirtyRects[i].rectOverlap(dirtyRects[j]))
                {
                    dirtyRects[i].unite(dirtyRects[j]);
                    dirtyRects.erase(dirtyRects.begin() + static_cast<std::ptrdiff_t>(j));
                    merged = true;
                    break;
                }
    }
    std::vector<CRect> result;
    result.swap(dirtyRects);
    return result;
}

void CFrame::drawToContext(CDrawContext& context, const CRect& r)
{
    // At a fractional scale the area grows to whole surface pixels: a clip through the
    // middle of a pixel would blend the new drawing into the old at its edges.
    const double s = scaleFactor;
    // At scale 1.5, a span from 5 to 9 covers surface pixels 7.5 to 13.5; it grows to 7 to 14,
    // which is about 4.67 to 9.33 in frame coordinates.
    const CRect area(std::floor(r.left * s) / s, std::floor(r.top * s) / s,
                     std::ceil(r.right * s) / s, std::ceil(r.bottom * s) / s);
    context.pushClip(area);
    drawRect(&context, area);
    // Drawn after the content and under the same clip, so popups end up on top.
    if (overlay->isVisible() && overlay->getNbViews() > 0)
        overlay->drawRect(&context, area);
    context.popClip();
}

namespace {
// Where copied text goes when no system clipboard takes it.
std::string& processClipboard()
{
    static std::string text;
    return text;
}
} // namespace

void CFrame::setClipboardText(const std::string& utf8)
{
    const bool system = platformFrame && platformFrame->setClipboardText(utf8);
    // Emptied when the system took the text, so that a later failure to read the system clipboard
    // cannot bring back an older copy.
    processClipboard() = system ? std::string() : utf8;
}

std::string CFrame::getClipboardText() const
{
    std::string text;
    if (platformFrame && platformFrame->getClipboardText(text))
        return text;
    return processClipboard();
}

void CFrame::setFocusView(CView* view)
{
    if (view == focusView)
        return;
    CView* previous = focusView;
    // Set before either view is told, so code running in looseFocus already sees the new focus
    // view, and a nested call for the same view returns at once.
    focusView = view;
    if (previous)
    {
        previous->looseFocus();
        previous->invalid();
    }
    // looseFocus may itself have moved the focus; view is then no longer the focus view and must
    // not be told that it is.
    if (view && focusView == view)
    {
        view->takeFocus();
        view->invalid();
    }
}

void CFrame::showOverlay(CView* view)
{
    overlay->addView(view);
    overlay->setVisible(true);
    overlay->invalid();
}

void CFrame::closeOverlay(CView* view)
{
    // Goes through setFocusView, so the popup gets looseFocus while it is still in the overlay.
    // Removing it first could leave only the silent reset in willRemoveView.
    if (view == focusView)
        setFocusView(nullptr);
    overlay->invalid();
    overlay->removeView(view);
    // Other popups may still be open, so the layer is hidden only after the last one has gone.
    if (overlay->getNbViews() == 0)
        overlay->setVisible(false);
}

CMouseEventResult CFrame::onMouseDown(CPoint& where, const int32_t& buttons)
{
    if (isOverlayOpen())
    {
        // The topmost popup takes every press, inside or outside its list; it may
        // close itself meanwhile, so it is held until it returns.
        CView* popup = overlay->getView(overlay->getNbViews() - 1);
        popup->remember();
        const CMouseEventResult result = popup->onMouseDown(where, buttons);
        popup->forget();
        return result;
    }
    if (focusView && !focusView->getFrameRect().pointInside(where))
        setFocusView(nullptr);
    return CViewContainer::onMouseDown(where, buttons);
}

CMouseEventResult CFrame::onMouseUp(CPoint& where, const int32_t& buttons)
{
    // Swallowed while a popup is open, so the content never sees a release belonging to the
    // popup's press.
    if (isOverlayOpen())
        return kMouseEventHandled;
    return CViewContainer::onMouseUp(where, buttons);
}

CMouseEventResult CFrame::onMouseMoved(CPoint& where, const int32_t& buttons)
{
    if (isOverlayOpen())
        return overlay->getView(overlay->getNbViews() - 1)->onMouseMoved(where, buttons);
    return CViewContainer::onMouseMoved(where, buttons);
}

bool CFrame::onWheel(const CPoint& where, float distance, const int32_t& buttons)
{
    if (isOverlayOpen())
        return false;
    return CViewContainer::onWheel(where, distance, buttons);
}

int32_t CFrame::onKeyDown(VstKeyCode& key)
{
    // The hook is asked first, and any result other than -1 ends the handling there, even when a
    // view has the focus.
    if (keyboardHook)
        if (const int32_t result = keyboardHook->onKeyDown(key, this); result != -1)
            return result;
    if (!focusView)
        return -1;
    // The focus view may close itself (a popup) while it handles the key.
    CView* view = focusView;
    view->remember();
    const int32_t result = view->onKeyDown(key);
    view->forget();
    return result;
}

int32_t CFrame::onKeyUp(VstKeyCode& key)
{
    if (keyboardHook)
        if (const int32_t result = keyboardHook->onKeyUp(key, this); result != -1)
            return result;
    return focusView ? focusView->onKeyUp(key) : -1;
}

bool CFrame::getCurrentMousePosition(CPoint& where) const
{
    return platformFrame && platformFrame->getCurrentMousePosition(where);
}

void CFrame::willRemoveView(CView* view)
{
    // Clears the pointer without calling looseFocus, so a view removed while focused gets no
    // chance to commit from here; call setFocusView(nullptr) beforehand if it should.
    if (view == focusView)
        focusView = nullptr;
    if (viewObserver)
        viewObserver->onViewRemoved(this, view);
}

void CFrame::onTimer()
{
    if (editor)
        editor->doIdleStuff();
    const auto now = std::chrono::steady_clock::now();
    // Editor idle work runs on every tick, but view idle work waits until 33 ms have passed: with
    // ticks 10 ms apart it runs on every fourth, at 40 ms.
    if (now - lastViewIdle >= kViewIdleInterval)
    {
        lastViewIdle = now;
        CViewContainer::onIdle();
    }
}

} // namespace VSTGUI
