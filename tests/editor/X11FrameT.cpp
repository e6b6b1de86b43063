// The X11 frame on its own, as an LV2 UI uses it (a private Xvfb unless DISPLAY is
// set): a host window destroyed under an open frame, a top-level window the user
// closes, size hints, and many openings that leave no window and no descriptor behind.
// The test looks at the server through its own Xlib connection.
#include "XvfbEnvironment.h"

#include "vstgui/lib/cframe.h"
#include "vstgui/platform/linux/x11frame.h"

// After gtest: Xlib's macros (None, Bool, Status) would break its headers.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <dirent.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

using namespace VSTGUI;

namespace {

constexpr int kWidth = 240;
constexpr int kHeight = 130;
constexpr char kTitle[] = "ZT Analog Synthesizer";

// The host's side of the run loop, driven by the test: it calls the handlers the
// frame registered, as a host's loop would when the connection is readable or the
// timer is due.
class TestRunLoop : public X11::IRunLoop
{
public:
    bool registerEventHandler(int, X11::IEventHandler* h) override
    {
        events = h;
        return true;
    }
    bool unregisterEventHandler(X11::IEventHandler* h) override
    {
        if (events != h)
            return false;
        events = nullptr;
        return true;
    }
    bool registerTimer(std::uint64_t, X11::ITimerHandler* h) override
    {
        timer = h;
        return true;
    }
    bool unregisterTimer(X11::ITimerHandler* h) override
    {
        if (timer != h)
            return false;
        timer = nullptr;
        return true;
    }
    bool empty() const { return !events && !timer; }

    // Runs the handlers until the condition holds; false if it never does (the bound
    // only keeps a broken frame from hanging the suite).
    bool runUntil(const std::function<bool()>& condition)
    {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!condition())
        {
            if (std::chrono::steady_clock::now() > giveUp)
                return false;
            tick();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }
    void tick()
    {
        if (events)
            events->onEvent();
        if (timer)
            timer->onTimer();
    }

private:
    X11::IEventHandler* events = nullptr;
    X11::ITimerHandler* timer = nullptr;
};

int openDescriptors()
{
    int count = 0;
    if (DIR* dir = opendir("/proc/self/fd"))
    {
        while (const dirent* entry = readdir(dir))
            if (entry->d_name[0] != '.')
                ++count;
        closedir(dir);
    }
    return count - 1; // the one reading the folder
}

std::vector<Window> childrenOf(Display* display, Window window)
{
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    std::vector<Window> result;
    if (XQueryTree(display, window, &root, &parent, &children, &count))
        result.assign(children, children + count);
    if (children)
        XFree(children);
    return result;
}

bool exists(Display* display, Window window)
{
    for (Window w : childrenOf(display, DefaultRootWindow(display)))
        if (w == window)
            return true;
    return false;
}

// Min, max and base size of a window's WM_NORMAL_HINTS, with the flags that say each
// is set; {-1, -1} for any that is not.
struct SizeHints
{
    std::pair<int, int> min{-1, -1}, max{-1, -1}, base{-1, -1};
};

SizeHints sizeHintsOf(Display* display, Window window)
{
    XSizeHints hints{};
    long supplied = 0;
    SizeHints result;
    if (!XGetWMNormalHints(display, window, &hints, &supplied))
        return result;
    if (hints.flags & PMinSize)
        result.min = {hints.min_width, hints.min_height};
    if (hints.flags & PMaxSize)
        result.max = {hints.max_width, hints.max_height};
    if (hints.flags & PBaseSize)
        result.base = {hints.base_width, hints.base_height};
    return result;
}

std::string utf8Property(Display* display, Window window, const char* name)
{
    const Atom property = XInternAtom(display, name, False);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    Atom type = 0;
    int format = 0;
    unsigned long items = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    std::string text;
    if (XGetWindowProperty(display, window, property, 0, 256, False, utf8, &type, &format, &items,
                           &after, &data) == Success &&
        data && type == utf8 && format == 8)
        text.assign(reinterpret_cast<const char*>(data), items);
    if (data)
        XFree(data);
    return text;
}

int errorsSeen = 0;
int countError(Display*, XErrorEvent*)
{
    ++errorsSeen;
    return 0;
}

class X11FrameTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        display = XOpenDisplay(nullptr);
        ASSERT_NE(display, nullptr);
        // Stands in for a host toolkit's handler: it must stay the one installed, and
        // see no error of the frame's.
        previousHandler = XSetErrorHandler(countError);
        errorsSeen = 0;
    }
    void TearDown() override
    {
        if (frame)
        {
            frame->close();
            frame->forget();
        }
        EXPECT_EQ(XSetErrorHandler(previousHandler), countError);
        EXPECT_EQ(errorsSeen, 0);
        XCloseDisplay(display);
    }

    Window newParent()
    {
        const Window parent =
            XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 400, 300, 0, 0, 0);
        XMapWindow(display, parent);
        XSync(display, False);
        return parent;
    }
    // The frame's connection and the test's are served in no particular order: waits
    // until the server has mapped the window at this size (sent after its properties).
    bool shownAt(Window window, int width, int height)
    {
        return loop.runUntil([&] {
            XWindowAttributes a{};
            return XGetWindowAttributes(display, window, &a) && a.map_state == IsViewable &&
                   a.width == width && a.height == height;
        });
    }
    // Opens a fresh frame in parent; null when that fails.
    X11::Frame* open(unsigned long parent)
    {
        if (!frame)
            frame = new CFrame(CRect(0, 0, kWidth, kHeight), nullptr);
        X11::FrameConfig config;
        config.runLoop = &loop;
        if (!frame->open(reinterpret_cast<void*>(parent), PlatformType::kX11EmbedWindowID, &config))
            return nullptr;
        return dynamic_cast<X11::Frame*>(frame->getPlatformFrame());
    }

    Display* display = nullptr;
    XErrorHandler previousHandler = nullptr;
    TestRunLoop loop;
    CFrame* frame = nullptr;
};

} // namespace

TEST_F(X11FrameTest, HostDestroyingItsWindowLeavesTheFrameGoneAndClosable)
{
    const Window parent = newParent();
    X11::Frame* x11 = open(parent);
    ASSERT_NE(x11, nullptr);
    ASSERT_TRUE(loop.runUntil([&] { return !frame->hasDirtyRects(); })); // drawn once
    EXPECT_FALSE(x11->isGone());

    XDestroyWindow(display, parent);
    XSync(display, False);
    ASSERT_TRUE(loop.runUntil([&] { return x11->isGone(); }));
    // Drawing stops: what changes now stays to be drawn, and nothing reaches the server.
    frame->invalid();
    for (int i = 0; i < 5; ++i)
        loop.tick();
    EXPECT_TRUE(frame->hasDirtyRects());
    CPoint where;
    EXPECT_FALSE(frame->getCurrentMousePosition(where));

    frame->close();
    EXPECT_TRUE(loop.empty());
}

TEST_F(X11FrameTest, EmbeddedWindowIsAChildOfFixedSizeAtEveryScale)
{
    const Window parent = newParent();
    for (double scale : {1.0, 1.5, 2.0})
    {
        SCOPED_TRACE(scale);
        frame = new CFrame(CRect(0, 0, kWidth, kHeight), nullptr);
        frame->setScaleFactor(scale);
        X11::Frame* x11 = open(parent);
        ASSERT_NE(x11, nullptr);
        const Window window = x11->getWindowId();
        EXPECT_EQ(childrenOf(display, parent), std::vector<Window>{window});
        auto checkSize = [&](int width, int height) {
            ASSERT_TRUE(shownAt(window, width, height));
            const std::pair<int, int> size{width, height};
            const SizeHints hints = sizeHintsOf(display, window);
            EXPECT_EQ(hints.min, size);
            EXPECT_EQ(hints.max, size);
            EXPECT_EQ(hints.base, size);
        };
        checkSize(static_cast<int>(kWidth * scale), static_cast<int>(kHeight * scale));
        // A host's new content scale: the window and its hints follow.
        frame->setScaleFactor(scale + 1);
        checkSize(static_cast<int>(kWidth * (scale + 1)), static_cast<int>(kHeight * (scale + 1)));
        frame->close();
        frame->forget();
        frame = nullptr;
    }
    XDestroyWindow(display, parent);
}

TEST_F(X11FrameTest, TopLevelWindowClosedByTheUser)
{
    const unsigned long root = X11::Frame::defaultRootWindow();
    ASSERT_EQ(root, DefaultRootWindow(display));
    X11::Frame* x11 = open(root);
    ASSERT_NE(x11, nullptr);
    const Window window = x11->getWindowId();
    ASSERT_TRUE(exists(display, window));
    ASSERT_TRUE(shownAt(window, kWidth, kHeight));

    char* name = nullptr;
    ASSERT_TRUE(XFetchName(display, window, &name));
    EXPECT_STREQ(name, kTitle);
    XFree(name);
    EXPECT_EQ(utf8Property(display, window, "_NET_WM_NAME"), kTitle);
    const SizeHints hints = sizeHintsOf(display, window);
    const std::pair<int, int> size{kWidth, kHeight};
    EXPECT_EQ(hints.min, size);
    EXPECT_EQ(hints.max, size);
    EXPECT_EQ(hints.base, size);

    const Atom deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
    Atom* protocols = nullptr;
    int count = 0;
    ASSERT_TRUE(XGetWMProtocols(display, window, &protocols, &count));
    EXPECT_EQ(std::vector<Atom>(protocols, protocols + count), std::vector<Atom>{deleteWindow});
    XFree(protocols);

    // What a window manager sends when the user clicks the close button.
    EXPECT_FALSE(x11->isGone());
    XEvent message{};
    message.xclient.type = ClientMessage;
    message.xclient.window = window;
    message.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    message.xclient.format = 32;
    message.xclient.data.l[0] = static_cast<long>(deleteWindow);
    message.xclient.data.l[1] = CurrentTime;
    ASSERT_TRUE(XSendEvent(display, window, False, NoEventMask, &message));
    XSync(display, False);
    ASSERT_TRUE(loop.runUntil([&] { return x11->isGone(); }));
    // The window stays until its owner closes it.
    EXPECT_TRUE(exists(display, window));
    frame->close();
    EXPECT_FALSE(exists(display, window));
    EXPECT_TRUE(loop.empty());
}

TEST_F(X11FrameTest, FiftyOpenCloseCyclesLeaveNoWindowAndNoDescriptor)
{
    const Window parent = newParent();
    const int descriptors = openDescriptors();
    for (int cycle = 0; cycle < 50; ++cycle)
    {
        X11::Frame* x11 = open(parent);
        ASSERT_NE(x11, nullptr) << cycle;
        frame->invalid();
        loop.tick();
        frame->close();
        ASSERT_TRUE(loop.empty()) << cycle;
    }
    EXPECT_TRUE(childrenOf(display, parent).empty());
    EXPECT_EQ(openDescriptors(), descriptors);
    XDestroyWindow(display, parent);
}

TEST_F(X11FrameTest, ParentsTheServerDoesNotKnowAreRefused)
{
    EXPECT_EQ(open(0x7FFFFFF), nullptr);
    EXPECT_TRUE(loop.empty());
    EXPECT_EQ(X11::Frame::defaultRootWindow(), DefaultRootWindow(display));
    const std::string name = std::getenv("DISPLAY");
    unsetenv("DISPLAY");
    EXPECT_EQ(X11::Frame::defaultRootWindow(), 0u);
    setenv("DISPLAY", name.c_str(), 1);
}
