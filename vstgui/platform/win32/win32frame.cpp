/*
 * Creates the editor's child window, routes its messages to the frame and paints the frame's dirty
 * rectangles through Direct2D. Frame::create checks the parent and Direct2D, then FrameImpl::open
 * takes the shared window class and makes the window and its timer. windowProcedure finds the
 * FrameImpl stored with the window and lets handle deal with the message, dividing pixel positions
 * by scale to get frame units. Timer ticks and WM_PAINT both lead to draw, which gets the render
 * target first and the dirty rectangles second. close and onDestroy take things down, depending on
 * which side ends the window.
 */
#include "vstgui/platform/win32/win32frame.h"

#include "vstgui/platform/win32/d2dbitmap.h"
#include "vstgui/platform/win32/d2ddrawcontext.h"
#include "vstgui/platform/win32/systemservices.h"
#include "vstgui/platform/win32/win32clipboard.h"
#include "vstgui/platform/win32/win32keys.h"
#include "vstgui/platform/win32/win32timer.h"
#include "vstgui/platform/win32/winstring.h"

#include <windowsx.h>

#include <cmath>
#include <cwchar>
#include <iostream>
#include <string>

namespace VSTGUI {
namespace Win32 {

namespace {

constexpr std::uint32_t kTimerIntervalMs = 16;
// Sent to child windows of per-monitor DPI-aware windows after their parent's scale
// changed (Windows 10 1703 on); the headers name it only for Windows 10 targets.
constexpr UINT kDpiChangedAfterParent = 0x02E3;

// The window's DPI (Windows 10 1607 on, looked up so that older systems still load
// us); 0 where the system cannot say.
UINT dpiOfWindow(HWND window)
{
    using GetDpiForWindowFunction = UINT(WINAPI*)(HWND);
    static const auto getDpi = reinterpret_cast<GetDpiForWindowFunction>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));
    return getDpi ? getDpi(window) : 0;
}

// One window class for all frames of this module, registered while any is open. The
// module's address in its name keeps two copies of the plug-in in one host apart.
class WindowClass
{
public:
    static const wchar_t* acquire(WNDPROC procedure)
    {
        WindowClass& c = instance();
        // Only the first user registers the class. When that fails users stays at 0, so the caller
        // must not call release for it; FrameImpl records this in classAcquired.
        if (c.users == 0)
        {
            std::swprintf(c.name, sizeof c.name / sizeof c.name[0], L"ztSynthFrame%p",
                          static_cast<void*>(moduleInstance()));
            WNDCLASSEXW description{};
            description.cbSize = sizeof description;
            // Without CS_DBLCLKS Windows would send no double-click messages. With it, the second
            // press of a double click arrives as WM_LBUTTONDBLCLK in place of WM_LBUTTONDOWN, so
            // handle treats both as a press.
            description.style = CS_DBLCLKS;
            description.lpfnWndProc = procedure;
            description.hInstance = moduleInstance();
            description.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
            description.lpszClassName = c.name;
            if (!RegisterClassExW(&description))
                return nullptr;
        }
        ++c.users;
        return c.name;
    }
    static void release()
    {
        WindowClass& c = instance();
        if (c.users > 0 && --c.users == 0)
            UnregisterClassW(c.name, moduleInstance());
    }

private:
    int users = 0;
    wchar_t name[64] = {};

    static WindowClass& instance()
    {
        static WindowClass c;
        return c;
    }
};

// Joins one CFrame to one window. The window handle doubles as the state: WM_NCCREATE sets it,
// close and onDestroy make it null, and the public methods test it before they use the window. The
// timer calls back into this object, so it is the first thing to go when the window is taken down.
class FrameImpl : public Frame, public IPlatformTimerCallback
{
public:
    explicit FrameImpl(CFrame* f) : frame(f), scale(f->getScaleFactor()) {}
    ~FrameImpl() override { close(); }

    bool open(HWND parent)
    {
        const wchar_t* className = WindowClass::acquire(&FrameImpl::windowProcedure);
        if (!className)
        {
            std::cerr << "ztSynth editor: cannot register the window class ("
                      << hresultText(HRESULT_FROM_WIN32(GetLastError())) << ")\n";
            return false;
        }
        classAcquired = true;
        const CPoint size = pixelSize();
        // The returned handle isn't needed: windowProcedure stores it in window during
        // WM_NCCREATE, finding this object through the last argument. Messages sent before the
        // call returns, such as WM_SIZE, therefore already reach handle.
        CreateWindowExW(0, className, L"",
                        WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, 0, 0,
                        static_cast<int>(size.x), static_cast<int>(size.y), parent, nullptr,
                        moduleInstance(), this);
        if (!window)
        {
            std::cerr << "ztSynth editor: cannot create a window in the host's window ("
                      << hresultText(HRESULT_FROM_WIN32(GetLastError())) << ")\n";
            return false;
        }
        timer = std::make_unique<Win32Timer>(this, window);
        if (!timer->start(kTimerIntervalMs))
            std::cerr << "ztSynth editor: no timer: the editor redraws only when asked to\n";
        frame->invalid();
        return true;
    }

    HWND getWindow() const override { return window; }

    // May run more than once, since the destructor calls it again: each step tests or resets what
    // it releases. The window goes before the class, because Windows refuses to unregister a class
    // that still has windows.
    void close() override
    {
        timer.reset();
        if (window)
        {
            // Unhooked first: the messages destruction sends find no frame to call.
            SetWindowLongPtrW(window, GWLP_USERDATA, 0);
            if (IsWindow(window))
                DestroyWindow(window);
            window = nullptr;
        }
        releaseTargets();
        if (classAcquired)
            WindowClass::release();
        classAcquired = false;
    }

    bool getCurrentMousePosition(CPoint& where) const override
    {
        POINT p{};
        if (!window || !GetCursorPos(&p) || !ScreenToClient(window, &p))
            return false;
        where = CPoint(p.x / scale, p.y / scale);
        return true;
    }

    void setScaleFactor(double newScale) override
    {
        scale = newScale;
        if (!window)
            return;
        const CPoint size = pixelSize();
        // WM_SIZE follows, which resizes the render target.
        SetWindowPos(window, nullptr, 0, 0, static_cast<int>(size.x), static_cast<int>(size.y),
                     SWP_NOZORDER | SWP_NOMOVE | SWP_NOACTIVATE);
        frame->invalid();
    }

    bool setClipboardText(const std::string& utf8) override
    {
        return window && Win32::setClipboardText(window, utf8);
    }
    bool getClipboardText(std::string& utf8) override
    {
        return window && Win32::getClipboardText(window, utf8);
    }

    void fire() override
    {
        // onTimer runs first, so that what it changes is drawn in this same tick. window is tested
        // afterwards because the call may have closed it.
        frame->onTimer();
        if (window && frame->hasDirtyRects())
            draw();
    }

private:
    // Not owned. Painting, input and the timer call it, so it must live until close or onDestroy
    // has cut off the window and the timer.
    CFrame* frame;
    HWND window = nullptr;
    double scale;
    bool classAcquired = false;
    std::unique_ptr<Win32Timer> timer;
    ComPtr<ID2D1HwndRenderTarget> target;
    ComPtr<ID2D1DCRenderTarget> printTarget;
    // Kept between messages because it remembers the first half of a surrogate pair: a WM_CHAR
    // with 0xD83D yields nothing, then 0xDE00 completes the character 0x1F600.
    KeyTranslator keys;

    CPoint pixelSize() const
    {
        // Rounds to whole pixels, halves upward: a 301 x 200 frame at scale 1.5 comes to 451.5 x
        // 300 and gets a 452 x 300 window.
        const CRect& size = frame->getViewSize();
        return CPoint(std::lround(size.getWidth() * scale), std::lround(size.getHeight() * scale));
    }
    CPoint toFrame(LPARAM lParam) const
    {
        // The macros read signed values, which matters while the mouse is captured: a pointer 30
        // pixels left of the window gives -30, or -20 at scale 1.5, where LOWORD would give 65506.
        return CPoint(GET_X_LPARAM(lParam) / scale, GET_Y_LPARAM(lParam) / scale);
    }
    CRect toFrame(const RECT& r) const
    {
        // Rounds outward so that no touched pixel is missed: pixels 10 to 20 at scale 1.5 are 6.67
        // to 13.33 in frame units and become 6 to 14.
        return CRect(std::floor(r.left / scale), std::floor(r.top / scale),
                     std::ceil(r.right / scale), std::ceil(r.bottom / scale));
    }
    CRect frameArea() const { return CRect(CPoint(), frame->getViewSize().getSize()); }

    void releaseTargets()
    {
        if (target)
            D2DBitmap::forgetTarget(target.Get());
        target.Reset();
        releasePrintTarget();
    }

    // The window's render target at the window's size; null while the window has no
    // area (a host may give an empty parent) or Direct2D refuses.
    ID2D1HwndRenderTarget* renderTarget()
    {
        RECT client{};
        GetClientRect(window, &client);
        if (client.right <= 0 || client.bottom <= 0)
            return nullptr;
        const D2D1_SIZE_U size = D2D1::SizeU(static_cast<UINT32>(client.right),
                                             static_cast<UINT32>(client.bottom));
        if (target)
        {
            const D2D1_SIZE_U now = target->GetPixelSize();
            // Compared on each call, whether from WM_SIZE or from draw. After a resize the whole
            // frame is marked dirty, since the old picture no longer fits.
            if (now.width != size.width || now.height != size.height)
            {
                target->Resize(size);
                frame->invalid();
            }
            return target.Get();
        }
        ID2D1Factory* d2d = d2dFactory();
        if (!d2d)
            return nullptr;
        // Only the changed parts are drawn each time: the rest must stay as it was.
        const HRESULT hr = d2d->CreateHwndRenderTarget(
            D2D1::RenderTargetProperties(
                D2D1_RENDER_TARGET_TYPE_DEFAULT,
                D2D1::PixelFormat(DXGI_FORMAT_B8G8R8A8_UNORM, D2D1_ALPHA_MODE_IGNORE), 96.f, 96.f),
            D2D1::HwndRenderTargetProperties(window, size, D2D1_PRESENT_OPTIONS_RETAIN_CONTENTS),
            &target);
        if (FAILED(hr))
        {
            std::cerr << "ztSynth editor: Direct2D cannot draw into the window ("
                      << hresultText(hr) << ")\n";
            return nullptr;
        }
        // A fresh target holds no picture yet, so the whole frame must be drawn, not just what
        // changed.
        frame->invalid();
        return target.Get();
    }

    // Draws what changed.
    void draw()
    {
        // The target comes before the dirty rectangles: making or resizing it calls invalid, and
        // that area must be among those taken now. Without a target the rectangles stay with the
        // frame for a later try.
        ID2D1HwndRenderTarget* t = renderTarget();
        if (!t)
            return;
        const std::vector<CRect> rects = frame->takeDirtyRects();
        if (rects.empty())
            return;
        t->BeginDraw();
        {
            // The inner block ends the context's life before EndDraw closes the drawing it works
            // on.
            D2DDrawContext context(t, frame->getViewSize().getSize(), scale);
            for (const CRect& r : rects)
                frame->drawToContext(context, r);
            context.finish();
        }
        if (t->EndDraw() == static_cast<HRESULT>(D2DERR_RECREATE_TARGET))
        {
            // The display device went away (a driver update, a remote session): a new
            // target draws everything again.
            if (target)
                D2DBitmap::forgetTarget(target.Get());
            target.Reset();
            frame->invalid();
        }
    }

    // The whole frame into a device context (WM_PRINT, WM_PRINTCLIENT). The target is
    // kept for the next time: making one costs a Direct3D device.
    void print(HDC dc)
    {
        RECT client{};
        ID2D1Factory* d2d = d2dFactory();
        if (!d2d || !dc || !GetClientRect(window, &client) || client.right <= 0 ||
            client.bottom <= 0)
            return;
        if (!printTarget)
        {
            // At 96 DPI one Direct2D unit is one pixel, so the only scaling is the scale handed to
            // the context.
            const D2D1_RENDER_TARGET_PROPERTIES properties = D2D1::RenderTargetProperties(
                D2D1_RENDER_TARGET_TYPE_DEFAULT,
                D2D1::PixelFormat(DXGI_FORMAT_B8G8R8A8_UNORM, D2D1_ALPHA_MODE_IGNORE), 96.f, 96.f);
            if (FAILED(d2d->CreateDCRenderTarget(&properties, &printTarget)))
                return;
        }
        // The kept target must be bound again each time, as the device context and the client size
        // may differ from the last call.
        if (FAILED(printTarget->BindDC(dc, &client)))
            return;
        printTarget->BeginDraw();
        {
            D2DDrawContext context(printTarget.Get(), frame->getViewSize().getSize(), scale);
            // The dirty rectangles aren't taken here, so printing leaves the window's own pending
            // redraw in place.
            frame->drawToContext(context, frameArea());
            context.finish();
        }
        if (printTarget->EndDraw() == static_cast<HRESULT>(D2DERR_RECREATE_TARGET))
            releasePrintTarget();
    }

    void releasePrintTarget()
    {
        if (printTarget)
            D2DBitmap::forgetTarget(printTarget.Get());
        printTarget.Reset();
    }

    static int32_t modifiersOf(WPARAM keyState)
    {
        int32_t buttons = 0;
        if (keyState & MK_SHIFT)
            buttons |= kShift;
        if (keyState & MK_CONTROL)
            buttons |= kControl;
        // Mouse messages carry no flag for Alt, so the key state is asked instead; its top bit,
        // which makes the value negative, means held.
        if (GetKeyState(VK_MENU) < 0)
            buttons |= kAlt;
        return buttons;
    }
    static int32_t buttonsOf(WPARAM keyState)
    {
        int32_t buttons = modifiersOf(keyState);
        if (keyState & MK_LBUTTON)
            buttons |= kLButton;
        if (keyState & MK_MBUTTON)
            buttons |= kMButton;
        if (keyState & MK_RBUTTON)
            buttons |= kRButton;
        return buttons;
    }

    void onButtonDown(WPARAM wParam, LPARAM lParam, bool doubleClick)
    {
        // Keys follow the click, as with any control.
        if (GetFocus() != window)
            SetFocus(window);
        CPoint where = toFrame(lParam);
        const int32_t buttons = buttonsOf(wParam) | (doubleClick ? kDoubleClick : 0);
        const CMouseEventResult result = frame->onMouseDown(where, buttons);
        // The view that took the press follows the pointer until the release, even
        // outside the window.
        if (window && (result == kMouseEventHandled || result == kMouseEventNotImplemented))
            SetCapture(window);
    }

    void onButtonUp(int32_t button, WPARAM wParam, LPARAM lParam)
    {
        CPoint where = toFrame(lParam);
        // On release wParam no longer contains the button that went up, so it is passed
        // separately. Other buttons still held are left out.
        frame->onMouseUp(where, button | modifiersOf(wParam));
        if (window && GetCapture() == window)
            ReleaseCapture();
    }

    bool onKey(UINT message, WPARAM wParam, LPARAM lParam)
    {
        // An empty result sends the message on to DefWindowProcW. Ctrl+C, for example, gives the
        // character c at WM_KEYDOWN, and the WM_CHAR with code 3 that follows yields nothing, so
        // the shortcut arrives once.
        std::optional<VstKeyCode> key = keys.translate(message, wParam, lParam, heldModifiers());
        if (!key)
            return false;
        const bool press = message == WM_KEYDOWN || message == WM_SYSKEYDOWN || message == WM_CHAR;
        return (press ? frame->onKeyDown(*key) : frame->onKeyUp(*key)) == 1;
    }

    void onDestroy()
    {
        // The host destroyed its window, and ours with it: nothing may touch the
        // window from now on; close() finds nothing left to destroy.
        timer.reset();
        releaseTargets();
        // Later messages of the destruction, such as WM_NCDESTROY, now find no frame and go to
        // DefWindowProcW. The window class is kept until close, as the window still exists at this
        // point.
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        window = nullptr;
    }

    // The editor follows the screen's scale unless the host sets one itself.
    void onDpiChanged(UINT dpi)
    {
        // 144 DPI gives 144 / 96 = 1.5. A dpi of 0, when dpiOfWindow could not tell, changes
        // nothing.
        if (dpi > 0 && frame->getEditor())
            frame->getEditor()->onScreenScaleChanged(dpi / double(USER_DEFAULT_SCREEN_DPI));
    }

    LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam)
    {
        switch (message)
        {
        case WM_ERASEBKGND: return 1; // everything is drawn by paint
        case WM_PAINT:
        {
            PAINTSTRUCT paint{};
            if (BeginPaint(window, &paint))
            {
                // What Windows uncovered joins the frame's own dirty areas, so one draw serves
                // both. BeginPaint has already validated the region, so WM_PAINT doesn't repeat
                // for it.
                frame->invalidRect(toFrame(paint.rcPaint));
                draw();
                EndPaint(window, &paint);
            }
            return 0;
        }
        case WM_PRINTCLIENT: print(reinterpret_cast<HDC>(wParam)); return 0;
        case WM_PRINT:
            if ((lParam & PRF_CHECKVISIBLE) && !IsWindowVisible(window))
                return 0;
            if (lParam & PRF_CLIENT)
                print(reinterpret_cast<HDC>(wParam));
            return 0;
        case WM_SIZE:
            if (target)
                renderTarget();
            return 0;
        case WM_LBUTTONDOWN:
        case WM_MBUTTONDOWN:
        case WM_RBUTTONDOWN: onButtonDown(wParam, lParam, false); return 0;
        case WM_LBUTTONDBLCLK:
        case WM_MBUTTONDBLCLK:
        case WM_RBUTTONDBLCLK: onButtonDown(wParam, lParam, true); return 0;
        case WM_LBUTTONUP: onButtonUp(kLButton, wParam, lParam); return 0;
        case WM_MBUTTONUP: onButtonUp(kMButton, wParam, lParam); return 0;
        case WM_RBUTTONUP: onButtonUp(kRButton, wParam, lParam); return 0;
        case WM_MOUSEMOVE:
        {
            CPoint where = toFrame(lParam);
            frame->onMouseMoved(where, buttonsOf(wParam));
            return 0;
        }
        case WM_MOUSEWHEEL:
        {
            // The wheel's position comes in screen coordinates; a notch is 120, but
            // smooth wheels send less.
            POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            ScreenToClient(window, &p);
            const CPoint where(p.x / scale, p.y / scale);
            // Dividing as float keeps partial notches: a delta of 30 gives 30 / 120 = 0.25, and
            // -120 gives -1.
            const float notches = GET_WHEEL_DELTA_WPARAM(wParam) / float(WHEEL_DELTA);
            if (frame->onWheel(where, notches, modifiersOf(GET_KEYSTATE_WPARAM(wParam))))
                return 0;
            break; // unused: the parent may scroll
        }
        case WM_KEYDOWN:
        case WM_KEYUP:
        case WM_SYSKEYDOWN:
        case WM_SYSKEYUP:
        case WM_CHAR:
            if (onKey(message, wParam, lParam))
                return 0;
            break;
        case WM_GETDLGCODE:
            // A dialog-based host would take Tab, Return and Escape for its own
            // controls while a text field is being edited.
            if (frame->getFocusView() || frame->isOverlayOpen())
                return DLGC_WANTALLKEYS | DLGC_WANTCHARS | DLGC_WANTARROWS | DLGC_WANTTAB;
            break;
        case WM_DPICHANGED:
            // A DPI-aware host's top-level window moved to a screen of another scale.
            onDpiChanged(LOWORD(wParam));
            return 0;
        case kDpiChangedAfterParent: onDpiChanged(dpiOfWindow(window)); return 0;
        case WM_DESTROY: onDestroy(); return 0;
        default: break;
        }
        return DefWindowProcW(window, message, wParam, lParam);
    }

    static LRESULT CALLBACK windowProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
    {
        // The pointer given to CreateWindowExW arrives here and the link is made both ways: the
        // handle in the object, the object in the window. The message then still goes through
        // handle to DefWindowProcW, whose answer lets the creation continue.
        if (message == WM_NCCREATE)
        {
            auto* self = static_cast<FrameImpl*>(
                reinterpret_cast<const CREATESTRUCTW*>(lParam)->lpCreateParams);
            self->window = hwnd;
            SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
        }
        auto* self = reinterpret_cast<FrameImpl*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
        // Holds for messages that come before WM_NCCREATE and for those after close or onDestroy
        // cleared the stored pointer.
        if (!self || self->window != hwnd)
            return DefWindowProcW(hwnd, message, wParam, lParam);
        return self->handle(message, wParam, lParam);
    }
};

} // namespace

std::unique_ptr<IPlatformFrame> Frame::create(CFrame* frame, HWND parent)
{
    if (!parent || !IsWindow(parent))
    {
        std::cerr << "ztSynth editor: the host's window does not exist\n";
        return nullptr;
    }
    std::string error;
    // Tried before any window is made, so a system without Direct2D leaves no empty child in the
    // host's window.
    if (!d2dFactory(&error))
    {
        std::cerr << "ztSynth editor: " << error << "\n";
        return nullptr;
    }
    auto impl = std::make_unique<FrameImpl>(frame);
    if (!impl->open(parent))
        return nullptr; // the destructor undoes what was done
    return impl;
}

} // namespace Win32
} // namespace VSTGUI
