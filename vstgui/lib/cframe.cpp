#include "vstgui/lib/cframe.h"

#include "vstgui/platform/linux/x11frame.h"

#include <cairo.h>

#include <iostream>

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
    focusView = nullptr;
    overlay->removeAll();
    overlay->setParentView(nullptr);
    overlay->forget();
    removeAll();
}

bool CFrame::open(void* parent, PlatformType type, IPlatformFrameConfig* config)
{
    if (platformFrame)
        return true;
    if (type != PlatformType::kX11EmbedWindowID && type != PlatformType::kDefaultNative)
    {
        std::cerr << "ztSynth editor: only X11 window embedding is supported\n";
        return false;
    }
    platformFrame = X11::Frame::create(this, parent, config);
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

void CFrame::invalidRect(const CRect& r)
{
    CRect bounded = r;
    bounded.bound(getViewSize());
    if (bounded.isEmpty())
        return;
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

void CFrame::drawToSurface(cairo_surface_t* surface, const CRect& r)
{
    CDrawContext context(surface);
    context.pushClip(r);
    drawRect(&context, r);
    if (overlay->isVisible() && overlay->getNbViews() > 0)
        overlay->drawRect(&context, r);
    context.popClip();
    cairo_surface_flush(surface);
}

void CFrame::setFocusView(CView* view)
{
    if (view == focusView)
        return;
    CView* previous = focusView;
    focusView = view;
    if (previous)
        previous->invalid();
    if (view)
        view->invalid();
}

void CFrame::willRemoveView(CView* view)
{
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
    if (now - lastViewIdle >= kViewIdleInterval)
    {
        lastViewIdle = now;
        CViewContainer::onIdle();
    }
}

} // namespace VSTGUI
