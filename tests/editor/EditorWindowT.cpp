// The editor in real X windows (a private Xvfb unless DISPLAY is set): embedding,
// run-loop registration, clean removal, repeated and parallel use, and what the
// window shows.
#include "EditorTestSupport.h"

#include "gui/hostwindow.h"
#include "gui/runloop.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <cairo.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <regex>
#include <string>

using namespace Steinberg;

namespace {

// Runs a command and returns what it printed.
std::string output(const std::string& command)
{
    // Stays empty if the command can't be started. Only standard output is captured, and the exit
    // status is dropped, so a caller that needs either must arrange it in the command itself.
    std::string text;
    if (FILE* pipe = popen(command.c_str(), "r"))
    {
        char buffer[256];
        // A line longer than the buffer arrives in pieces, which the appending joins again.
        while (fgets(buffer, sizeof buffer, pipe))
            text += buffer;
        pclose(pipe);
    }
    return text;
}

// The number of child windows, as xwininfo reports it.
int childWindows(unsigned long window)
{
    char id[32];
    std::snprintf(id, sizeof id, "0x%lx", window);
    const std::string text = output(std::string("xwininfo -children -id ") + id);
    std::smatch m;
    // Matches both "1 child" and "0 children". With no such text, for example when the window
    // doesn't exist, the result is -1, which a test can't mistake for an empty window.
    if (!std::regex_search(text, m, std::regex("([0-9]+) child")))
        return -1;
    return std::stoi(m[1]);
}

// The first child window's _XEMBED_INFO: {version, flags}, or {-1, -1}.
std::pair<long, long> xembedInfoOfChild(unsigned long window)
{
    // A connection of its own, so the query sees what the server holds and adds nothing to the run
    // loop whose handlers the tests count.
    Display* d = XOpenDisplay(nullptr);
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    std::pair<long, long> info{-1, -1};
    // children is only worth indexing when count is above zero; otherwise info stays {-1, -1}.
    if (XQueryTree(d, window, &root, &parent, &children, &count) && count > 0)
    {
        const Atom atom = XInternAtom(d, "_XEMBED_INFO", False);
        Atom type = 0;
        int format = 0;
        unsigned long items = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        // Asks for at most two 32-bit items and only of type _XEMBED_INFO. A property that is
        // absent, shorter or of another type fails the check on items or data.
        if (XGetWindowProperty(d, children[0], atom, 0, 2, False, atom, &type, &format, &items,
                               &after, &data) == Success &&
            data && items == 2)
        {
            // Xlib hands out format 32 data as an array of long, even where long has 64 bits, so
            // reading it as 32-bit integers would give wrong values.
            const long* values = reinterpret_cast<const long*>(data);
            info = {values[0], values[1]};
        }
        if (data)
            XFree(data);
    }
    if (children)
        XFree(children);
    XCloseDisplay(d);
    return info;
}

struct Rgb
{
    int r, g, b;
};

std::ostream& operator<<(std::ostream& out, const Rgb& c)
{
    return out << "rgb(" << c.r << ", " << c.g << ", " << c.b << ")";
}

// A host frame that offers no run loop.
class FrameWithoutRunLoop : public FObject, public IPlugFrame
{
public:
    // Accepts each resize without acting on it. The interface table below names only IPlugFrame,
    // so a query for Linux::IRunLoop on this frame finds nothing.
    tresult PLUGIN_API resizeView(IPlugView*, ViewRect*) SMTG_OVERRIDE { return kResultTrue; }
    OBJ_METHODS(FrameWithoutRunLoop, FObject)
    DEFINE_INTERFACES
    DEF_INTERFACE(IPlugFrame)
    END_DEFINE_INTERFACES(FObject)
    REFCOUNT_METHODS(FObject)
};

// A host frame that hands out a run loop, for parent windows the test makes itself.
class FrameWithRunLoop : public FObject, public IPlugFrame
{
public:
    explicit FrameWithRunLoop(zthost::RunLoop& l) : loop(l) {}
    tresult PLUGIN_API resizeView(IPlugView*, ViewRect*) SMTG_OVERRIDE { return kResultTrue; }
    tresult PLUGIN_API queryInterface(const TUID iid, void** obj) SMTG_OVERRIDE
    {
        if (FUnknownPrivate::iidEqual(iid, Linux::IRunLoop::iid))
        {
            // The caller of queryInterface receives a reference it must release, so one is added
            // before the pointer goes out.
            loop.addRef();
            *obj = static_cast<Linux::IRunLoop*>(&loop);
            return kResultOk;
        }
        // The macro returns by itself when the id matches; other ids fall through to FObject.
        QUERY_INTERFACE(iid, obj, IPlugFrame::iid, IPlugFrame)
        return FObject::queryInterface(iid, obj);
    }
    OBJ_METHODS(FrameWithRunLoop, FObject)
    REFCOUNT_METHODS(FObject)

private:
    // Not counted as a reference, so the loop must outlive the frame. Here the fixture holds the
    // loop and the frame is a local of the test body, which goes first.
    zthost::RunLoop& loop;
};

class EditorWindowTest : public EditorFixture
{
protected:
    void SetUp() override
    {
        EditorFixture::SetUp();
        // owned takes over the reference that new created and adds none, so the loop goes when the
        // last IPtr does.
        loop = owned(new zthost::RunLoop);
    }

    IPtr<zthost::HostWindow> newWindow()
    {
        // The same 560 by 580 that the screenshot test expects of the image.
        return owned(new zthost::HostWindow(*loop, 560, 580, "editor test"));
    }
    IPtr<IPlugView> newEditor() { return owned(controller->createView("editor")); }
    static void* parentOf(zthost::HostWindow& window)
    {
        // The X window id itself travels in the pointer argument; it isn't an address and must not
        // be dereferenced.
        return reinterpret_cast<void*>(window.windowId());
    }
    // Blocks the test while the loop serves its handlers and timers. Tests call it after attaching
    // or changing a parameter, so the editor gets its turn before they look at the result.
    void run(int milliseconds)
    {
        loop->runUntil(zthost::RunLoop::Clock::now() + std::chrono::milliseconds(milliseconds));
    }
    // An attached editor adds two to this sum, one event handler and one timer. Tests take a
    // baseline after making their host windows and compare against it.
    size_t handlers() const { return loop->eventHandlerCount() + loop->timerCount(); }

    IPtr<zthost::RunLoop> loop;
};

} // namespace

TEST_F(EditorWindowTest, AttachEmbedsAChildWindowAndRemoveLeavesNothing)
{
    IPtr<zthost::HostWindow> window = newWindow();
    const size_t hostHandlers = handlers(); // the host window's own connection
    IPtr<IPlugView> view = newEditor();
    // The frame has to be set before attached, because the editor gets its run loop through it.
    view->setFrame(window);
    EXPECT_EQ(view->isPlatformTypeSupported(kPlatformTypeX11EmbedWindowID), kResultTrue);
    EXPECT_EQ(view->isPlatformTypeSupported(kPlatformTypeHWND), kResultFalse);
    ASSERT_EQ(view->attached(parentOf(*window), kPlatformTypeX11EmbedWindowID), kResultTrue);
    run(100);

    EXPECT_EQ(childWindows(window->windowId()), 1);
    // Version 0 and flags 1; in the XEMBED protocol, bit 0 of the flags says that the client wants
    // to be mapped.
    EXPECT_EQ(xembedInfoOfChild(window->windowId()), (std::pair<long, long>{0, 1}));
    EXPECT_EQ(loop->eventHandlerCount(), hostHandlers + 1); // the editor's connection
    EXPECT_EQ(loop->timerCount(), 1u);                      // and its one timer

    // The loop doesn't run again before the checks below, so removed itself must unregister the
    // handlers and have the child window destroyed on the server.
    ASSERT_EQ(view->removed(), kResultOk);
    EXPECT_EQ(childWindows(window->windowId()), 0);
    EXPECT_EQ(handlers(), hostHandlers);
    view->setFrame(nullptr);
}

// One view goes through three failed attempts: a frame without a run loop, no frame at all, and a
// good frame with no display. None may leave a window or handler behind, or keep the view from
// opening later.
TEST_F(EditorWindowTest, AttachFailsCleanlyWithoutRunLoopOrDisplay)
{
    IPtr<zthost::HostWindow> window = newWindow();
    const size_t hostHandlers = handlers();

    IPtr<IPlugView> view = newEditor();
    IPtr<FrameWithoutRunLoop> bareFrame = owned(new FrameWithoutRunLoop);
    view->setFrame(bareFrame);
    EXPECT_EQ(view->attached(parentOf(*window), kPlatformTypeX11EmbedWindowID), kResultFalse);
    view->setFrame(nullptr);
    EXPECT_EQ(view->attached(parentOf(*window), kPlatformTypeX11EmbedWindowID), kResultFalse);

    // Copied into a string before unsetenv, since the pointer from getenv need not stay valid
    // after it.
    const std::string display = std::getenv("DISPLAY");
    unsetenv("DISPLAY");
    view->setFrame(window);
    EXPECT_EQ(view->attached(parentOf(*window), kPlatformTypeX11EmbedWindowID), kResultFalse);
    // Restored before childWindows, as xwininfo inherits this environment. The check above is an
    // EXPECT, so a failure there still reaches this line.
    setenv("DISPLAY", display.c_str(), 1);

    EXPECT_EQ(childWindows(window->windowId()), 0);
    EXPECT_EQ(handlers(), hostHandlers);
    // The same view opens fine once the host provides what it needs.
    ASSERT_EQ(view->attached(parentOf(*window), kPlatformTypeX11EmbedWindowID), kResultTrue);
    view->removed();
    view->setFrame(nullptr);
}

TEST_F(EditorWindowTest, FiftyAttachRemoveCyclesRunClean)
{
    IPtr<zthost::HostWindow> window = newWindow();
    const size_t hostHandlers = handlers();
    IPtr<IPlugView> view = newEditor();
    view->setFrame(window);
    for (int cycle = 0; cycle < 50; ++cycle)
    {
        // The same view object is attached again in each cycle, so state left from the previous
        // round would show. The first failure ends the test and prints its cycle number.
        ASSERT_EQ(view->attached(parentOf(*window), kPlatformTypeX11EmbedWindowID), kResultTrue)
            << cycle;
        // Runs from 0 in the first cycle to 49 / 50 = 0.98 in the last, so each round has a new
        // value to show while the loop runs.
        controller->setParamNormalized(100, cycle / 50.0);
        run(20);
        ASSERT_EQ(view->removed(), kResultOk);
    }
    EXPECT_EQ(childWindows(window->windowId()), 0);
    EXPECT_EQ(handlers(), hostHandlers);
    view->setFrame(nullptr);
}

TEST_F(EditorWindowTest, TwoEditorsAtOnceAndClosingOneLeavesTheOther)
{
    IPtr<zthost::HostWindow> firstWindow = newWindow();
    IPtr<zthost::HostWindow> secondWindow = newWindow();
    const size_t hostHandlers = handlers();
    IPtr<IPlugView> first = newEditor();
    IPtr<IPlugView> second = newEditor();
    first->setFrame(firstWindow);
    second->setFrame(secondWindow);
    ASSERT_EQ(first->attached(parentOf(*firstWindow), kPlatformTypeX11EmbedWindowID), kResultTrue);
    ASSERT_EQ(second->attached(parentOf(*secondWindow), kPlatformTypeX11EmbedWindowID),
              kResultTrue);
    controller->setParamNormalized(0, 0.3);
    run(100);
    // Two editors with a connection and a timer each make four; the views don't share them,
    // although they share one controller.
    EXPECT_EQ(handlers(), hostHandlers + 4);

    first->removed();
    // These changes arrive when the first view is closed and the second still open, so the
    // controller must cope with one editor gone while it updates the other.
    controller->setParamNormalized(0, 0.6);
    controller->setParamNormalized(8, 1.0);
    run(100);
    EXPECT_EQ(childWindows(firstWindow->windowId()), 0);
    EXPECT_EQ(childWindows(secondWindow->windowId()), 1);
    EXPECT_EQ(handlers(), hostHandlers + 2);

    second->removed();
    EXPECT_EQ(handlers(), hostHandlers);
    first->setFrame(nullptr);
    second->setFrame(nullptr);
}

// Uses a bare X window in place of HostWindow, so the test can destroy the parent from its own
// connection while the editor is still attached. Xlib's default error handler ends the process on
// an error such as BadWindow, which is what the editor has to withstand.
TEST_F(EditorWindowTest, HostDestroyingItsWindowFirstDoesNotEndTheProcess)
{
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    const Window parent =
        XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 560, 580, 0, 0, 0);
    XMapWindow(display, parent);
    // The server gives no order between requests on different connections, so the window must
    // exist there before the editor's connection names it as parent.
    XSync(display, False);
    const size_t before = handlers();
    IPtr<FrameWithRunLoop> plugFrame = owned(new FrameWithRunLoop(*loop));
    IPtr<IPlugView> view = newEditor();
    view->setFrame(plugFrame);
    ASSERT_EQ(view->attached(reinterpret_cast<void*>(parent), kPlatformTypeX11EmbedWindowID),
              kResultTrue);
    run(50);

    // Our window goes with the host's; drawing and removing then meet a window that
    // no longer exists.
    XDestroyWindow(display, parent);
    // Waits until the server has carried out the destruction; otherwise the drawing caused by the
    // next parameter change could still find the window alive.
    XSync(display, False);
    controller->setParamNormalized(100, 0.3);
    run(100);
    EXPECT_EQ(view->removed(), kResultOk);
    EXPECT_EQ(handlers(), before);
    view->setFrame(nullptr);
    XCloseDisplay(display);
}

TEST(EditorScreenshot, WindowShowsTheLayoutWithLayerASelected)
{
    // The process id keeps test processes running in parallel from writing to the same file.
    const std::string png = "/tmp/zt-editor-test-" + std::to_string(getpid()) + ".png";
    // What zthost's libraries keep at exit is not this test's business; leaks of the
    // editor itself are checked in process by the tests above.
    const std::string command = "ASAN_OPTIONS=detect_leaks=0 " + std::string(ZTHOST) + " editor '" +
                                ZT_BUNDLE_DIR + "' --seconds 0.5 --screenshot '" + png +
                                "' > /dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    cairo_surface_t* image = cairo_image_surface_create_from_png(png.c_str());
    // The image is in memory by now, so the file can go before any assertion ends the test. If
    // loading failed, cairo returns a surface in an error state, not null, and the status check
    // reports it.
    std::remove(png.c_str());
    ASSERT_EQ(cairo_surface_status(image), CAIRO_STATUS_SUCCESS);
    ASSERT_EQ(cairo_image_surface_get_width(image), 560);
    ASSERT_EQ(cairo_image_surface_get_height(image), 580);

    const unsigned char* data = cairo_image_surface_get_data(image);
    // Bytes per row, which may be more than width times 4, so pixel steps rows on the byte pointer
    // and only then indexes 32-bit pixels.
    const int stride = cairo_image_surface_get_stride(image);
    auto pixel = [&](int x, int y) {
        // Red is in bits 16 to 23, green in 8 to 15, blue in the lowest eight; the top byte is
        // ignored. 0xFF2040C0 gives rgb(32, 64, 192).
        const std::uint32_t p = reinterpret_cast<const std::uint32_t*>(data + y * stride)[x];
        return Rgb{int((p >> 16) & 0xFF), int((p >> 8) & 0xFF), int(p & 0xFF)};
    };
    auto dark = [](Rgb c) { return c.r < 60 && c.g < 60 && c.b < 60; };
    auto bright = [](Rgb c) { return c.r > 200 && c.g > 200 && c.b > 200; };
    // Looks for one matching pixel in a rectangle whose right and bottom edges are excluded. It
    // serves for text, where the exact pixels depend on how the font is rendered.
    auto anyIn = [&](int x0, int y0, int x1, int y1, auto test) {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                if (test(pixel(x, y)))
                    return true;
        return false;
    };

    struct Header
    {
        const char* name;
        int x, y, width;
    };
    const Header headers[] = {{"Global", 5, 40, 520},
                              {"Generators", 5, 175, 520},
                              {"AM LFO", 10, 310, 185},
                              {"FM LFO", 205, 310, 235},
                              {"Envelope", 10, 445, 510}};
    // For "Global" the bar is sampled at (9, 52) and (521, 52), and the white text is searched for
    // around the centre 5 + 520 / 2 = 265, in x 235 to 294 and y 45 to 59.
    for (const Header& h : headers)
    {
        SCOPED_TRACE(h.name);
        // A black bar with white text in its middle.
        EXPECT_TRUE(dark(pixel(h.x + 4, h.y + 12)));
        EXPECT_TRUE(dark(pixel(h.x + h.width - 4, h.y + 12)));
        const int centre = h.x + h.width / 2;
        EXPECT_TRUE(anyIn(centre - 30, h.y + 5, centre + 30, h.y + 20, bright));
    }
    // The title: dark text over the light metal.
    EXPECT_TRUE(anyIn(200, 10, 360, 35, dark));
    // Shows that the background itself is light, without which the title check above would pass on
    // a plain dark window.
    EXPECT_FALSE(dark(pixel(80, 5)));

    // Knob faces below their centres (no pointer ever points straight down).
    const Rgb yellowFace = pixel(270 + 21, 90 + 28); // Master
    const Rgb orangeFace = pixel(15 + 21, 225 + 28); // Volume
    const Rgb silverFace = pixel(65 + 21, 225 + 28); // Paning
    // The limits are wide, to tell the colours apart and not to pin exact shades: yellow and
    // orange need little blue, while silver needs red and blue within 40 of each other.
    EXPECT_TRUE(yellowFace.r > 180 && yellowFace.g > 150 && yellowFace.b < 110) << yellowFace;
    EXPECT_TRUE(orangeFace.r > 180 && orangeFace.g > 60 && orangeFace.g < 190 && orangeFace.b < 90)
        << orangeFace;
    EXPECT_TRUE(silverFace.r > 140 && std::abs(silverFace.r - silverFace.b) < 40) << silverFace;

    // Selector A lit (blue), B to D not.
    const Rgb a = pixel(37, 127);
    EXPECT_TRUE(a.b > 150 && a.r < 120) << a;
    // The selectors sit 50 pixels apart, so B, C and D are sampled at x 87, 137 and 187.
    for (int layer = 1; layer < 4; ++layer)
    {
        const Rgb off = pixel(37 + 50 * layer, 127);
        EXPECT_FALSE(off.b > 150 && off.r < 120) << layer;
    }
    cairo_surface_destroy(image);
}

TEST(EditorVerb, SelectClicksTheSelectorAndNoDisplayIsAClearError)
{
    const std::string png = "/tmp/zt-editor-select-" + std::to_string(getpid()) + ".png";
    // Parameter 4 is set to 0 first, so that selecting C has something to switch on. output
    // returns only after the command has closed its end and exited, so the image is ready to load
    // afterwards.
    const std::string selected =
        output("ASAN_OPTIONS=detect_leaks=0 " + std::string(ZTHOST) + " editor '" + ZT_BUNDLE_DIR +
               "' --set 4=0 --seconds 0.5 --select C --verbose --screenshot '" + png + "'");
    // Layer C was off: picking it switches it on, one edit without a gesture.
    EXPECT_NE(selected.find("performEdit 4 1.000000\n"), std::string::npos) << selected;
    EXPECT_EQ(selected.find("beginEdit 4"), std::string::npos) << selected;
    // Printed by zthost itself, this repeats in a separate process the clean removal that the
    // tests above check.
    EXPECT_NE(selected.find("child windows: 0, run-loop handlers left: 0"), std::string::npos)
        << selected;
    cairo_surface_t* image = cairo_image_surface_create_from_png(png.c_str());
    std::remove(png.c_str());
    ASSERT_EQ(cairo_surface_status(image), CAIRO_STATUS_SUCCESS);
    const unsigned char* data = cairo_image_surface_get_data(image);
    const int stride = cairo_image_surface_get_stride(image);
    auto blue = [&](int x, int y) {
        const std::uint32_t p = reinterpret_cast<const std::uint32_t*>(data + y * stride)[x];
        return (p & 0xFF) > 150 && ((p >> 16) & 0xFF) < 120;
    };
    // x 137 is C, at 37 + 2 * 50, and x 37 is A, which is lit without --select; the light must
    // have moved, not just been added.
    EXPECT_TRUE(blue(137, 127));
    EXPECT_FALSE(blue(37, 127));
    cairo_surface_destroy(image);

    // env removes DISPLAY for this one command only. Standard error is merged in because output
    // reads just standard output, and the echo turns the exit status into text that can be
    // searched.
    const std::string noDisplay = output("env -u DISPLAY " + std::string(ZTHOST) + " editor '" +
                                         ZT_BUNDLE_DIR + "' 2>&1; echo \"status $?\"");
    EXPECT_NE(noDisplay.find("DISPLAY is not set"), std::string::npos) << noDisplay;
    EXPECT_NE(noDisplay.find("status 1"), std::string::npos) << noDisplay;
}
