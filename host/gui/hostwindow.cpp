/*
 * Opens an X connection of its own, makes a fixed-size window on it and has the run loop watch the
 * connection's descriptor. When the descriptor becomes readable, the run loop calls Connection,
 * which calls processEvents(); a close request found there sets the closed flag and stops the
 * loop. The stored width and height follow resizeView() and decide how much screenshot() reads.
 * The connection must be unregistered before the display is closed.
 */
#include "gui/hostwindow.h"

#include "core/errors.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <cairo.h>

#include <cstdlib>

namespace zthost {

using namespace Steinberg;

class HostWindow::Connection : public FObject, public Linux::IEventHandler
{
public:
    // Holds a plain reference to the window, so it must be unregistered before the window goes;
    // the destructor does that first.
    explicit Connection(HostWindow& w) : window(w) {}
    void PLUGIN_API onFDIsSet(Linux::FileDescriptor) SMTG_OVERRIDE { window.processEvents(); }

    OBJ_METHODS(Connection, FObject)
    DEFINE_INTERFACES
    DEF_INTERFACE(Linux::IEventHandler)
    END_DEFINE_INTERFACES(FObject)
    REFCOUNT_METHODS(FObject)

private:
    HostWindow& window;
};

HostWindow::HostWindow(RunLoop& loop, int w, int h, const std::string& title)
    : runLoop(loop), width(w), height(h)
{
    const char* name = std::getenv("DISPLAY");
    // An empty DISPLAY counts as unset, so both cases get the message that says what to do.
    if (!name || !*name)
        throw Error("no X display: DISPLAY is not set (run under an X session or xvfb-run)");
    display = XOpenDisplay(nullptr);
    if (!display)
        throw Error(std::string("cannot open the X display '") + name + "'");
    const int screen = DefaultScreen(display);
    window = XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0,
                                 static_cast<unsigned>(width), static_cast<unsigned>(height), 0,
                                 BlackPixel(display, screen), BlackPixel(display, screen));
    XStoreName(display, window, title.c_str());
    // Fixed size: the window manager should not offer to resize it.
    XSizeHints hints{};
    hints.flags = PMinSize | PMaxSize;
    hints.min_width = hints.max_width = width;
    hints.min_height = hints.max_height = height;
    XSetWMNormalHints(display, window, &hints);
    // By asking for WM_DELETE_WINDOW, the host gets a message when the user clicks the close
    // button. Without it, a window manager may simply cut the connection, and Xlib would then end
    // the process.
    Atom deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
    deleteAtom = deleteWindow;
    XSetWMProtocols(display, window, &deleteWindow, 1);
    XSelectInput(display, window, StructureNotifyMask);
    XMapWindow(display, window);
    // Waits until the server has carried out the requests above, so the window exists before its
    // id is used over another connection, such as a plug-in's own.
    XSync(display, False);
    connection = owned(new Connection(*this));
    runLoop.registerEventHandler(connection, ConnectionNumber(display));
}

HostWindow::~HostWindow()
{
    // The order matters: the run loop must let go of the descriptor before XCloseDisplay closes
    // it, and the window has to be destroyed while the display is still open.
    runLoop.unregisterEventHandler(connection);
    XDestroyWindow(display, window);
    XCloseDisplay(display);
}

tresult PLUGIN_API HostWindow::queryInterface(const TUID iid, void** obj)
{
    QUERY_INTERFACE(iid, obj, FUnknown::iid, IPlugFrame)
    QUERY_INTERFACE(iid, obj, IPlugFrame::iid, IPlugFrame)
    // Plug-ins find the run loop through their frame.
    if (FUnknownPrivate::iidEqual(iid, Linux::IRunLoop::iid))
    {
        // The caller receives a reference it must release, as with any queryInterface. The cast
        // matters because a void pointer has to hold the address of the interface itself.
        runLoop.addRef();
        *obj = static_cast<Linux::IRunLoop*>(&runLoop);
        return kResultOk;
    }
    return FObject::queryInterface(iid, obj);
}

tresult PLUGIN_API HostWindow::resizeView(IPlugView* view, ViewRect* newSize)
{
    if (!view || !newSize)
        return kInvalidArgument;
    // Stored first, since the size hints, the resize and later screenshots all use these values.
    // The hints pin minimum and maximum to the old size, so they have to move along with the
    // window.
    width = newSize->getWidth();
    height = newSize->getHeight();
    XSizeHints hints{};
    hints.flags = PMinSize | PMaxSize;
    hints.min_width = hints.max_width = width;
    hints.min_height = hints.max_height = height;
    XSetWMNormalHints(display, window, &hints);
    XResizeWindow(display, window, static_cast<unsigned>(width), static_cast<unsigned>(height));
    XSync(display, False);
    // The view is told only after the server has processed the resize, and its answer becomes the
    // result.
    return view->onSize(newSize);
}

void HostWindow::processEvents()
{
    // Drains everything, as Xlib may read several events from the socket at once. Those left in
    // its queue would not make the descriptor readable again. Events other than the close request
    // are dropped.
    while (XPending(display) > 0)
    {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == ClientMessage &&
            static_cast<unsigned long>(event.xclient.data.l[0]) == deleteAtom)
        {
            closed = true;
            runLoop.stop();
        }
    }
}

int HostWindow::childWindowCount()
{
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    // Counts direct children only, not windows nested inside them. A failed query also gives 0.
    if (!XQueryTree(display, window, &root, &parent, &children, &count))
        return 0;
    if (children)
        XFree(children);
    return static_cast<int>(count);
}

bool HostWindow::click(int x, int y)
{
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, window, &root, &parent, &children, &count) || count == 0)
        return false;
    // XQueryTree lists children from bottom to top, so the last one is the topmost.
    const Window child = children[count - 1];
    XFree(children);
    for (const int type : {ButtonPress, ButtonRelease})
    {
        XEvent event{};
        event.xbutton.type = type;
        event.xbutton.display = display;
        event.xbutton.window = child;
        event.xbutton.root = root;
        event.xbutton.x = x;
        event.xbutton.y = y;
        event.xbutton.button = Button1;
        // The state field tells which buttons were down just before the event: none for the press,
        // the left button for the release.
        event.xbutton.state = type == ButtonRelease ? Button1Mask : 0;
        event.xbutton.same_screen = True;
        XSendEvent(display, child, False, type == ButtonPress ? ButtonPressMask : ButtonReleaseMask,
                   &event);
    }
    // Nothing here waits for an answer, so the events must be pushed out of Xlib's buffer. True
    // means they were sent, not that the view has handled them.
    XFlush(display);
    return true;
}

void HostWindow::screenshot(const std::string& path)
{
    XSync(display, False);
    XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(width),
                              static_cast<unsigned>(height), AllPlanes, ZPixmap);
    if (!image)
        throw Error("cannot read the window's pixels");
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    auto* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    // RGB24 uses 32 bits a pixel with the top byte unused, so the mask clears it: 0xFF102030
    // becomes 0x102030. The stride counts bytes, so the row is found before the cast to 32-bit
    // pixels.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            reinterpret_cast<std::uint32_t*>(data + y * stride)[x] =
                static_cast<std::uint32_t>(XGetPixel(image, x, y)) & 0xFFFFFF;
    // Cairo has to be told that its memory was written to directly before it uses the surface
    // again.
    cairo_surface_mark_dirty(surface);
    XDestroyImage(image);
    // The status is kept so that the surface can be freed before a failure throws.
    const cairo_status_t status = cairo_surface_write_to_png(surface, path.c_str());
    cairo_surface_destroy(surface);
    if (status != CAIRO_STATUS_SUCCESS)
        throw Error("cannot write '" + path + "': " + cairo_status_to_string(status));
}

} // namespace zthost
