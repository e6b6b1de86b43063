// The root of a view tree: collects what needs redrawing, holds the focus view and
// an overlay layer above the content (where popups open), runs idle work, and owns
// the platform window that shows it.
#pragma once

#include "vstgui/lib/cviewcontainer.h"
#include "vstgui/lib/platform/iplatformframe.h"
#include "vstgui/lib/vstguieditorinterface.h"

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace VSTGUI {

class CControl;

// Observers an editor registers with its frame.
class IViewAddedRemovedObserver
{
public:
    virtual ~IViewAddedRemovedObserver() = default;
    virtual void onViewAdded(CFrame* frame, CView* view) = 0;
    virtual void onViewRemoved(CFrame* frame, CView* view) = 0;
};

class IMouseObserver
{
public:
    virtual ~IMouseObserver() = default;
    virtual void onMouseEntered(CView* view, CFrame* frame) = 0;
    virtual void onMouseExited(CView* view, CFrame* frame) = 0;
};

class IKeyboardHook
{
public:
    virtual ~IKeyboardHook() = default;
    // -1: not handled; 1: consumed.
    virtual int32_t onKeyDown(const VstKeyCode& key, CFrame* frame) = 0;
    virtual int32_t onKeyUp(const VstKeyCode& key, CFrame* frame) = 0;
};

class CFrame : public CViewContainer
{
public:
    CFrame(const CRect& size, VSTGUIEditorInterface* editor);
    ~CFrame() override;

    // Opens a child window of parent. False, with the reason on stderr, when there is
    // no display or the platform cannot embed. Without open() the frame still draws
    // (drawToContext), which is what tests and screenshots use.
    bool open(void* parent, PlatformType type, IPlatformFrameConfig* config);
    void close();
    bool isOpen() const { return platformFrame != nullptr; }
    IPlatformFrame* getPlatformFrame() const { return platformFrame.get(); }

    VSTGUIEditorInterface* getEditor() const { return editor; }
    void setSize(CCoord width, CCoord height);

    // How many window pixels a frame pixel covers (a HiDPI screen's content scale).
    // Views keep their coordinates; the window, its drawing and the mouse scale.
    void setScaleFactor(double scale);
    double getScaleFactor() const { return scaleFactor; }

    // Redraw bookkeeping, in frame coordinates.
    void invalidRect(const CRect& r);
    void invalid() override { invalidRect(getViewSize()); }
    bool hasDirtyRects() const { return !dirtyRects.empty(); }
    // Takes the collected rectangles (merged where they overlap), leaving none.
    std::vector<CRect> takeDirtyRects();
    // Draws the part r of the whole tree, overlays included, into a context on a
    // surface of the frame's size times the scale factor.
    void drawToContext(CDrawContext& context, const CRect& r);

    // Text for other programs and from them, through the window's system clipboard;
    // without a window, or when the system has none, kept within this process.
    void setClipboardText(const std::string& utf8);
    std::string getClipboardText() const;

    // The view that receives keys; null for none. The former focus view is told first
    // (a text field commits what was typed).
    void setFocusView(CView* view);
    CView* getFocusView() const { return focusView; }

    // A layer above the content, as large as the frame, for popups. Empty and
    // invisible until a view is added to it.
    CViewContainer* getOverlay() const { return overlay; }
    // Shows a view (a popup) in the overlay; it takes the mouse and keys until it
    // closes itself with closeOverlay. Takes over the caller's reference.
    void showOverlay(CView* view);
    void closeOverlay(CView* view);
    bool isOverlayOpen() const { return overlay->getNbViews() > 0; }

    // Input from the window (frame coordinates): an open overlay comes first; a press
    // outside the focus view takes the focus away (committing a text field) before
    // it reaches the view under the pointer.
    CMouseEventResult onMouseDown(CPoint& where, const int32_t& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const int32_t& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const int32_t& buttons) override;
    bool onWheel(const CPoint& where, float distance, const int32_t& buttons) override;
    // Keys go to the keyboard hook, then to the focus view: 1 when consumed, else -1.
    int32_t onKeyDown(VstKeyCode& key) override;
    int32_t onKeyUp(VstKeyCode& key) override;
    // The pointer's position in frame coordinates, when the window can tell.
    bool getCurrentMousePosition(CPoint& where) const;

    // The frame's timer tick: editor idle work, and about 30 times a second the
    // views' own idle work (meters falling).
    void onTimer();

    void registerViewAddedRemovedObserver(IViewAddedRemovedObserver* o) { viewObserver = o; }
    void registerMouseObserver(IMouseObserver* o) { mouseObserver = o; }
    void registerKeyboardHook(IKeyboardHook* h) { keyboardHook = h; }
    // Tells the observer a view is about to leave the tree, so that it can detach.
    void willRemoveView(CView* view);

private:
    VSTGUIEditorInterface* editor;
    std::unique_ptr<IPlatformFrame> platformFrame;
    std::vector<CRect> dirtyRects;
    CView* focusView = nullptr;
    CViewContainer* overlay;
    IViewAddedRemovedObserver* viewObserver = nullptr;
    IMouseObserver* mouseObserver = nullptr;
    IKeyboardHook* keyboardHook = nullptr;
    std::chrono::steady_clock::time_point lastViewIdle;
    double scaleFactor = 1.0;
};

} // namespace VSTGUI
