#include "vstgui/platform/linux/x11frame.h"

#include <X11/Xatom.h>
#include <X11/keysym.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <vector>

namespace VSTGUI {
namespace X11 {

namespace {

constexpr std::uint64_t kTimerIntervalMs = 16;
constexpr long kXEmbedVersion = 0;
constexpr long kXEmbedMapped = 1 << 0;

// X errors end the process by default. While we set up our window, a host that hands
// us a stale id must get a refusal instead, so errors are caught for that stretch only.
int gLastXError = 0;
int recordXError(Display*, XErrorEvent* event)
{
    gLastXError = event->error_code;
    return 0;
}

// Later on, errors on our own connections are ignored for good: a host may destroy its
// window (and ours with it) before it removes the view, and the default handler would
// end the host's process for the drawing that follows. Errors on other connections
// (the host's) still go to whatever handler was there before.
std::vector<Display*>& ownDisplays()
{
    static std::vector<Display*> displays;
    return displays;
}
XErrorHandler gHandlerBeforeOurs = nullptr;

int ignoreErrorsOnOwnDisplays(Display* display, XErrorEvent* event)
{
    const auto& own = ownDisplays();
    if (std::find(own.begin(), own.end(), display) != own.end())
        return 0;
    return gHandlerBeforeOurs ? gHandlerBeforeOurs(display, event) : 0;
}

void adoptDisplay(Display* display)
{
    if (ownDisplays().empty())
    {
        XErrorHandler current = XSetErrorHandler(ignoreErrorsOnOwnDisplays);
        if (current != ignoreErrorsOnOwnDisplays)
            gHandlerBeforeOurs = current;
    }
    ownDisplays().push_back(display);
}

void releaseDisplay(Display* display)
{
    auto& own = ownDisplays();
    own.erase(std::remove(own.begin(), own.end(), display), own.end());
}

class ScopedErrorTrap
{
public:
    explicit ScopedErrorTrap(Display* d) : display(d)
    {
        XSync(display, False);
        gLastXError = 0;
        previous = XSetErrorHandler(recordXError);
    }
    ~ScopedErrorTrap() { XSetErrorHandler(previous); }
    // Waits for the server's answer to everything sent so far.
    bool failed()
    {
        XSync(display, False);
        return gLastXError != 0;
    }

private:
    Display* display;
    int (*previous)(Display*, XErrorEvent*) = nullptr;
};

class FrameImpl : public Frame, public IEventHandler, public ITimerHandler
{
public:
    FrameImpl(CFrame* f, IRunLoop* loop, Display* d) : frame(f), runLoop(loop), display(d) {}
    ~FrameImpl() override { close(); }

    bool open(Window parent)
    {
        scale = frame->getScaleFactor();
        updatePixelSize();
        {
            ScopedErrorTrap trap(display);
            XWindowAttributes parentAttributes{};
            if (!XGetWindowAttributes(display, parent, &parentAttributes) || trap.failed())
            {
                std::cerr << "ztSynth editor: the host's window 0x" << std::hex << parent
                          << std::dec << " does not exist on this display\n";
                return false;
            }
            if (parentAttributes.depth != 24 && parentAttributes.depth != 32)
            {
                std::cerr << "ztSynth editor: the host's window has colour depth "
                          << parentAttributes.depth << "; only true colour is supported\n";
                return false;
            }
            visual = parentAttributes.visual;
            depth = parentAttributes.depth;

            XSetWindowAttributes attributes{};
            attributes.event_mask = ExposureMask | ButtonPressMask | ButtonReleaseMask |
                                    PointerMotionMask | KeyPressMask | KeyReleaseMask |
                                    EnterWindowMask | LeaveWindowMask | FocusChangeMask |
                                    PropertyChangeMask | StructureNotifyMask;
            attributes.background_pixel = 0;
            attributes.border_pixel = 0;
            attributes.colormap = parentAttributes.colormap;
            window =
                XCreateWindow(display, parent, 0, 0, static_cast<unsigned>(pixelWidth),
                              static_cast<unsigned>(pixelHeight), 0, depth, InputOutput, visual,
                              CWEventMask | CWBackPixel | CWBorderPixel | CWColormap, &attributes);
            if (trap.failed())
            {
                std::cerr << "ztSynth editor: cannot create a window in the host's window\n";
                window = 0;
                return false;
            }
        }
        // XEmbed: the embedder may map and focus us; we map ourselves at once as well,
        // since many hosts embed without speaking the protocol.
        const Atom xembedInfo = XInternAtom(display, "_XEMBED_INFO", False);
        const long info[2] = {kXEmbedVersion, kXEmbedMapped};
        XChangeProperty(display, window, xembedInfo, xembedInfo, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(info), 2);
        gc = XCreateGC(display, window, 0, nullptr);
        backBuffer = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pixelWidth, pixelHeight);
        XMapWindow(display, window);
        XFlush(display);

        if (!runLoop->registerEventHandler(ConnectionNumber(display), this))
        {
            std::cerr << "ztSynth editor: the host refused to watch the display connection\n";
            return false;
        }
        eventHandlerRegistered = true;
        if (!runLoop->registerTimer(kTimerIntervalMs, this))
        {
            std::cerr << "ztSynth editor: the host refused the editor's timer\n";
            return false;
        }
        timerRegistered = true;
        frame->invalid();
        return true;
    }

    void close() override
    {
        if (timerRegistered)
            runLoop->unregisterTimer(this);
        timerRegistered = false;
        if (eventHandlerRegistered)
            runLoop->unregisterEventHandler(this);
        eventHandlerRegistered = false;
        if (!display)
            return;
        if (gc)
            XFreeGC(display, gc);
        gc = nullptr;
        if (window)
            XDestroyWindow(display, window);
        window = 0;
        XSync(display, False); // errors of the above arrive while still ours
        releaseDisplay(display);
        XCloseDisplay(display);
        display = nullptr;
        if (backBuffer)
            cairo_surface_destroy(backBuffer);
        backBuffer = nullptr;
    }

    unsigned long getWindowId() const override { return window; }

    bool getCurrentMousePosition(CPoint& where) const override
    {
        if (!display)
            return false;
        Window root = 0;
        Window child = 0;
        int rootX = 0;
        int rootY = 0;
        int x = 0;
        int y = 0;
        unsigned mask = 0;
        if (!XQueryPointer(display, window, &root, &child, &rootX, &rootY, &x, &y, &mask))
            return false;
        where = toFrame(x, y);
        return true;
    }

    void setScaleFactor(double newScale) override
    {
        scale = newScale;
        updatePixelSize();
        if (!display)
            return;
        if (backBuffer)
            cairo_surface_destroy(backBuffer);
        backBuffer = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pixelWidth, pixelHeight);
        XResizeWindow(display, window, static_cast<unsigned>(pixelWidth),
                      static_cast<unsigned>(pixelHeight));
        XFlush(display);
        frame->invalid();
    }

    void onEvent() override
    {
        if (display)
            drainEvents();
    }

    void onTimer() override
    {
        if (!display)
            return;
        drainEvents();
        frame->onTimer();
        redraw();
    }

private:
    CFrame* frame;
    IRunLoop* runLoop;
    Display* display;
    Window window = 0;
    Visual* visual = nullptr;
    int depth = 24;
    GC gc = nullptr;
    cairo_surface_t* backBuffer = nullptr;
    double scale = 1.0;
    // The back buffer's and the window's size: the frame's times the scale.
    int pixelWidth = 0;
    int pixelHeight = 0;
    bool eventHandlerRegistered = false;
    bool timerRegistered = false;

    void updatePixelSize()
    {
        const CRect& size = frame->getViewSize();
        pixelWidth = static_cast<int>(std::lround(size.getWidth() * scale));
        pixelHeight = static_cast<int>(std::lround(size.getHeight() * scale));
    }

    // Window pixels to frame coordinates and back.
    CPoint toFrame(int x, int y) const { return CPoint(x / scale, y / scale); }
    CRect toFrame(const CRect& r) const
    {
        return CRect(std::floor(r.left / scale), std::floor(r.top / scale),
                     std::ceil(r.right / scale), std::ceil(r.bottom / scale));
    }
    CRect toPixels(const CRect& r) const
    {
        return CRect(std::floor(r.left * scale), std::floor(r.top * scale),
                     std::ceil(r.right * scale), std::ceil(r.bottom * scale));
    }

    void drainEvents()
    {
        while (XPending(display) > 0)
        {
            XEvent event;
            XNextEvent(display, &event);
            if (event.xany.window != window)
                continue;
            switch (event.type)
            {
            case Expose:
                frame->invalidRect(toFrame(CRect(event.xexpose.x, event.xexpose.y,
                                                 event.xexpose.x + event.xexpose.width,
                                                 event.xexpose.y + event.xexpose.height)));
                break;
            case MapNotify: frame->invalid(); break;
            case ButtonPress:
            case ButtonRelease: onButton(event.xbutton); break;
            case KeyPress:
            case KeyRelease: onKey(event.xkey); break;
            case MotionNotify:
            {
                CPoint where = toFrame(event.xmotion.x, event.xmotion.y);
                frame->onMouseMoved(where, buttonsOf(event.xmotion.state, 0));
                break;
            }
            default: break;
            }
        }
    }

    static int32_t buttonsOf(unsigned state, unsigned button)
    {
        int32_t buttons = 0;
        if (button == Button1 || (state & Button1Mask))
            buttons |= kLButton;
        if (button == Button2 || (state & Button2Mask))
            buttons |= kMButton;
        if (button == Button3 || (state & Button3Mask))
            buttons |= kRButton;
        if (state & ShiftMask)
            buttons |= kShift;
        if (state & ControlMask)
            buttons |= kControl;
        if (state & (Mod1Mask | Mod5Mask))
            buttons |= kAlt;
        return buttons;
    }

    // A key as the frame takes it: a virtual key for editing and navigation keys, else
    // the character the keysym stands for (Latin-1 and Unicode keysyms).
    static VstKeyCode keyCodeOf(KeySym sym, unsigned state)
    {
        VstKeyCode key;
        struct Virtual
        {
            KeySym sym;
            unsigned char virt;
        };
        static const Virtual kVirtual[] = {
            {XK_BackSpace, VKEY_BACK},     {XK_Tab, VKEY_TAB},       {XK_Return, VKEY_RETURN},
            {XK_KP_Enter, VKEY_ENTER},     {XK_Escape, VKEY_ESCAPE}, {XK_End, VKEY_END},
            {XK_Home, VKEY_HOME},          {XK_Left, VKEY_LEFT},     {XK_Up, VKEY_UP},
            {XK_Right, VKEY_RIGHT},        {XK_Down, VKEY_DOWN},     {XK_Page_Up, VKEY_PAGEUP},
            {XK_Page_Down, VKEY_PAGEDOWN}, {XK_Delete, VKEY_DELETE}, {XK_Insert, VKEY_INSERT},
        };
        for (const Virtual& v : kVirtual)
            if (v.sym == sym)
                key.virt = v.virt;
        if (!key.virt)
        {
            if (sym >= 0x20 && sym <= 0xFF)
                key.character = static_cast<int32_t>(sym);
            else if (sym >= 0x01000100 && sym <= 0x0110FFFF)
                key.character = static_cast<int32_t>(sym - 0x01000000);
            else if (sym >= XK_KP_0 && sym <= XK_KP_9)
                key.character = static_cast<int32_t>('0' + (sym - XK_KP_0));
            else if (sym == XK_KP_Decimal)
                key.character = '.';
        }
        if (state & ShiftMask)
            key.modifier |= MODIFIER_SHIFT;
        if (state & (Mod1Mask | Mod5Mask))
            key.modifier |= MODIFIER_ALTERNATE;
        if (state & ControlMask)
            key.modifier |= MODIFIER_COMMAND;
        return key;
    }

    void onKey(XKeyEvent& e)
    {
        char text[8];
        KeySym sym = NoSymbol;
        XLookupString(&e, text, sizeof text, &sym, nullptr);
        VstKeyCode key = keyCodeOf(sym, e.state);
        if (!key.virt && !key.character)
            return;
        if (e.type == KeyPress)
            frame->onKeyDown(key);
        else
            frame->onKeyUp(key);
    }

    void onButton(const XButtonEvent& e)
    {
        CPoint where = toFrame(e.x, e.y);
        const bool press = e.type == ButtonPress;
        // Buttons 4 to 7 are the wheel's notches (vertical, then horizontal).
        if (e.button >= 4 && e.button <= 7)
        {
            if (press && e.button <= 5)
                frame->onWheel(where, e.button == 4 ? 1.f : -1.f, buttonsOf(e.state, 0));
            return;
        }
        const int32_t buttons = buttonsOf(press ? e.state : 0, e.button);
        if (press)
        {
            if (frame->onMouseDown(where, buttons) != kMouseEventNotHandled)
                XSetInputFocus(display, window, RevertToParent, CurrentTime);
        }
        else
            frame->onMouseUp(where, buttons);
    }

    // Draws what changed into the back buffer and copies those rectangles to the window.
    void redraw()
    {
        if (!frame->hasDirtyRects() || !backBuffer)
            return;
        const std::vector<CRect> rects = frame->takeDirtyRects();
        for (const CRect& r : rects)
            frame->drawToSurface(backBuffer, r);

        XImage* image =
            XCreateImage(display, visual, static_cast<unsigned>(depth), ZPixmap, 0,
                         reinterpret_cast<char*>(cairo_image_surface_get_data(backBuffer)),
                         static_cast<unsigned>(pixelWidth), static_cast<unsigned>(pixelHeight), 32,
                         cairo_image_surface_get_stride(backBuffer));
        if (!image)
            return;
        // Xlib splits each copy into requests the server accepts. Only what the back
        // buffer holds is copied, whatever size the host gave the frame since.
        const CRect buffer(0, 0, pixelWidth, pixelHeight);
        for (const CRect& dirty : rects)
            if (CRect r = toPixels(dirty); !r.bound(buffer).isEmpty())
                XPutImage(display, window, gc, image, static_cast<int>(r.left),
                          static_cast<int>(r.top), static_cast<int>(r.left),
                          static_cast<int>(r.top), static_cast<unsigned>(r.getWidth()),
                          static_cast<unsigned>(r.getHeight()));
        image->data = nullptr; // the pixels belong to the back buffer
        XDestroyImage(image);
        XFlush(display);
    }
};

} // namespace

std::unique_ptr<IPlatformFrame> Frame::create(CFrame* frame, void* parent,
                                              IPlatformFrameConfig* config)
{
    auto* x11Config = dynamic_cast<FrameConfig*>(config);
    if (!x11Config || !x11Config->runLoop)
    {
        std::cerr << "ztSynth editor: the host offers no run loop (Linux::IRunLoop); "
                     "the editor cannot open\n";
        return nullptr;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display)
    {
        const char* name = std::getenv("DISPLAY");
        std::cerr << "ztSynth editor: cannot open the X display"
                  << (name ? std::string(" '") + name + "'" : std::string(" (DISPLAY is not set)"))
                  << "\n";
        return nullptr;
    }
    adoptDisplay(display);
    auto impl = std::make_unique<FrameImpl>(frame, x11Config->runLoop, display);
    if (!impl->open(static_cast<Window>(reinterpret_cast<std::uintptr_t>(parent))))
        return nullptr; // the destructor closes what was opened
    return impl;
}

} // namespace X11
} // namespace VSTGUI
