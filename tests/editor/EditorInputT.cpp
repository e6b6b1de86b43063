// The editor played with real X input: XTest moves the pointer and presses buttons and
// keys through the X server, so the editor's window receives exactly what a mouse and
// a keyboard would send. Coordinates are window pixels of the 560 x 580 editor.
#include "EditorTestSupport.h"
#include "FakeInput.h"
#include "ZthostScreenshot.h"

#include "gui/hostwindow.h"
#include "gui/runloop.h"

#include "vstgui/lib/controls/cknob.h"
#include "vstgui/lib/controls/cmoviebitmap.h"
#include "vstgui/lib/controls/coptionmenu.h"
#include "vstgui/lib/controls/ctextedit.h"

#include "pluginterfaces/gui/iplugviewcontentscalesupport.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <cairo.h>
#include <csignal>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <future>
#include <iterator>
#include <string>
#include <vector>

using namespace Steinberg;
using namespace VSTGUI;

namespace {

// Where the host window sits on the screen: away from the corner, so that drags may
// leave the window upwards and to the left.
constexpr int kWindowX = 100;
constexpr int kWindowY = 200;

// The one child window of a window: the editor's.
Window editorWindowIn(Display* display, unsigned long parent)
{
    Window root = 0;
    Window parentOfParent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    Window child = 0;
    if (XQueryTree(display, parent, &root, &parentOfParent, &children, &count) && count == 1)
        child = children[0];
    if (children)
        XFree(children);
    return child;
}

std::pair<int, int> sizeOf(Display* display, Window window)
{
    XWindowAttributes a{};
    if (!XGetWindowAttributes(display, window, &a))
        return {-1, -1};
    return {a.width, a.height};
}

size_t count(const std::vector<RecordedEdit>& edits, RecordedEdit::Kind kind, Vst::ParamID id)
{
    return static_cast<size_t>(std::count_if(
        edits.begin(), edits.end(), [&](const auto& e) { return e.kind == kind && e.id == id; }));
}

class EditorInputTest : public EditorFixture
{
protected:
    void SetUp() override
    {
        EditorFixture::SetUp();
        ASSERT_NE(input.get(), nullptr) << "no X display";
        loop = owned(new zthost::RunLoop);
        window = owned(new zthost::HostWindow(*loop, 560, 580, "editor input test"));
        XMoveWindow(input.get(), window->windowId(), kWindowX, kWindowY);
        XSync(input.get(), False);
        view = owned(controller->createView("editor"));
        editor = dynamic_cast<zt::ZTsynthEditor*>(view.get());
        ASSERT_NE(editor, nullptr);
        view->setFrame(window);
        ASSERT_EQ(view->attached(reinterpret_cast<void*>(window->windowId()),
                                 kPlatformTypeX11EmbedWindowID),
                  kResultTrue);
        editorWindow = editorWindowIn(input.get(), window->windowId());
        ASSERT_NE(editorWindow, 0u);
        ASSERT_TRUE(waitFor([&] {
            XWindowAttributes a{};
            return XGetWindowAttributes(input.get(), editorWindow, &a) && a.map_state == IsViewable;
        }));
    }
    void TearDown() override
    {
        if (view)
        {
            view->removed();
            view->setFrame(nullptr);
        }
        view = nullptr;
        window = nullptr;
        controller->setKnobMode(Vst::kCircularMode);
        EditorFixture::TearDown();
    }

    // Runs the host's loop until the condition holds; false if it never does (the
    // bound only keeps a broken editor from hanging the suite).
    bool waitFor(const std::function<bool()>& condition)
    {
        const auto giveUp = zthost::RunLoop::Clock::now() + std::chrono::seconds(10);
        while (!condition())
        {
            if (zthost::RunLoop::Clock::now() > giveUp)
                return false;
            loop->runUntil(zthost::RunLoop::Clock::now() + std::chrono::milliseconds(5));
        }
        return true;
    }
    bool waitForEnd(Vst::ParamID id, size_t n = 1)
    {
        return waitFor([&] { return count(recorder->edits, RecordedEdit::End, id) >= n; });
    }
    // Everything sent so far has been handled: a wheel notch over the panning knob
    // goes after it through the same queue, and its edit is then taken out again.
    void settle()
    {
        const int x = 86 * scale;
        const int y = 246 * scale;
        FUnknownPtr<Vst::IParameterFinder> finder(view);
        Vst::ParamID panning = 0;
        ASSERT_EQ(finder->findParameter(x, y, panning), kResultTrue);
        const size_t before = count(recorder->edits, RecordedEdit::End, panning);
        at(x, y);
        input.button(5, true);
        input.button(5, false);
        ASSERT_TRUE(waitForEnd(panning, before + 1));
        auto& e = recorder->edits;
        e.erase(std::remove_if(e.begin(), e.end(),
                               [panning](const auto& r) { return r.id == panning; }),
                e.end());
    }
    // The editor's window holds the X input focus (it takes it on a consumed click).
    bool waitForKeyboardFocus()
    {
        return waitFor([&] {
            Window focus = 0;
            int revert = 0;
            XGetInputFocus(input.get(), &focus, &revert);
            return focus == editorWindow;
        });
    }

    void at(int x, int y) { input.moveTo(editorWindow, x, y); }
    void click(int x, int y)
    {
        at(x, y);
        input.button(1, true);
        input.button(1, false);
    }
    void ctrlClick(int x, int y)
    {
        at(x, y);
        input.key(XK_Control_L, true);
        input.button(1, true);
        input.button(1, false);
        input.key(XK_Control_L, false);
    }
    void drag(int fromX, int fromY, int toX, int toY, KeySym modifier = NoSymbol)
    {
        at(fromX, fromY);
        if (modifier != NoSymbol)
            input.key(modifier, true);
        input.button(1, true);
        at(toX, toY);
        input.button(1, false);
        if (modifier != NoSymbol)
            input.key(modifier, false);
    }

    CFrame& frame() const { return *editor->getFrame(); }

    FakeInput input;
    IPtr<zthost::RunLoop> loop;
    IPtr<zthost::HostWindow> window;
    IPtr<IPlugView> view;
    zt::ZTsynthEditor* editor = nullptr;
    Window editorWindow = 0;
    int scale = 1; // the editor's content scale, for settle()
};

// One gesture's edits: a single begin, performs, a single end, all of parameter id.
void expectOneGesture(const std::vector<RecordedEdit>& edits, Vst::ParamID id, double last,
                      double tolerance)
{
    ASSERT_GE(edits.size(), 3u);
    EXPECT_EQ(edits.front(), (RecordedEdit{RecordedEdit::Begin, id, 0}));
    EXPECT_EQ(edits.back(), (RecordedEdit{RecordedEdit::End, id, 0}));
    for (size_t i = 1; i + 1 < edits.size(); ++i)
    {
        EXPECT_EQ(edits[i].kind, RecordedEdit::Perform) << i;
        EXPECT_EQ(edits[i].id, id) << i;
    }
    EXPECT_NEAR(edits[edits.size() - 2].value, last, tolerance);
}

} // namespace

TEST_F(EditorInputTest, LinearDragsMovePresenceByTheirTravel)
{
    // Presence (parameter 1): centre (341, 111), 0.5 before each drag.
    struct Case
    {
        const char* what;
        KeySym modifier;
        int toY;
        double expected;
    };
    const Case cases[] = {
        {"40 px up", NoSymbol, 71, 0.70},
        {"40 px up with Shift: finer", XK_Shift_L, 71, 0.5 + 40.0 / 300},
        {"150 px up: the end", NoSymbol, -39, 1.0},
    };
    controller->setKnobMode(Vst::kLinearMode);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        controller->setParamNormalized(1, 0.5);
        recorder->edits.clear();
        drag(341, 111, 341, c.toY, c.modifier);
        ASSERT_TRUE(waitForEnd(1));
        expectOneGesture(recorder->edits, 1, c.expected, 1e-6);
        EXPECT_NEAR(controller->getParamNormalized(1), c.expected, 1e-6);
    }
}

TEST_F(EditorInputTest, CircularDragsFollowThePointersAngle)
{
    controller->setParamNormalized(1, 0.5);
    // From the knob's top edge to 30 px right of its centre: a quarter turn right.
    drag(341, 90, 371, 111);
    ASSERT_TRUE(waitForEnd(1));
    expectOneGesture(recorder->edits, 1, 0.833, 0.005);
    // A fresh press there, moved 30 px left of the centre.
    recorder->edits.clear();
    drag(341, 90, 311, 111);
    ASSERT_TRUE(waitForEnd(1));
    expectOneGesture(recorder->edits, 1, 0.167, 0.005);
    // Pressing alone changes nothing.
    recorder->edits.clear();
    at(341, 90);
    input.button(1, true);
    input.button(1, false);
    ASSERT_TRUE(waitForEnd(1));
    EXPECT_EQ(count(recorder->edits, RecordedEdit::Perform, 1), 0u);
}

TEST_F(EditorInputTest, CtrlClickResetsAndWheelNotchesStep)
{
    // Volume of layer A (36, 246): default 100 %.
    controller->setParamNormalized(100, 0.3);
    recorder->edits.clear();
    ctrlClick(36, 246);
    ASSERT_TRUE(waitForEnd(100));
    EXPECT_EQ(recorder->edits, (std::vector<RecordedEdit>{{RecordedEdit::Begin, 100, 0},
                                                          {RecordedEdit::Perform, 100, 1.0},
                                                          {RecordedEdit::End, 100, 0}}));

    struct Notch
    {
        const char* what;
        KeySym modifier;
        unsigned button; // 4 up, 5 down
        double expected;
    };
    const Notch notches[] = {
        {"up", NoSymbol, 4, 0.6},
        {"up with Shift", XK_Shift_L, 4, 0.61},
        {"down", NoSymbol, 5, 0.51},
    };
    controller->setParamNormalized(1, 0.5);
    at(341, 111);
    for (const Notch& n : notches)
    {
        SCOPED_TRACE(n.what);
        recorder->edits.clear();
        if (n.modifier != NoSymbol)
            input.key(n.modifier, true);
        input.button(n.button, true);
        input.button(n.button, false);
        if (n.modifier != NoSymbol)
            input.key(n.modifier, false);
        ASSERT_TRUE(waitForEnd(1));
        expectOneGesture(recorder->edits, 1, n.expected, 1e-6);
    }
}

TEST_F(EditorInputTest, EnableSwitchTogglesItsLayer)
{
    // Synth B's switch (87, 102) edits parameter 3.
    controller->setParamNormalized(3, 0.0);
    for (double expected : {1.0, 0.0})
    {
        recorder->edits.clear();
        click(87, 102);
        ASSERT_TRUE(waitForEnd(3));
        EXPECT_EQ(recorder->edits, (std::vector<RecordedEdit>{{RecordedEdit::Begin, 3, 0},
                                                              {RecordedEdit::Perform, 3, expected},
                                                              {RecordedEdit::End, 3, 0}}));
        EXPECT_EQ(controller->getParamNormalized(3), expected);
    }
}

TEST_F(EditorInputTest, SelectorRetargetsThePanelAndSwitchesAnOffLayerOn)
{
    controller->setParamNormalized(4, 0.0); // layer C off
    recorder->edits.clear();
    click(137, 127);
    ASSERT_TRUE(waitFor([&] { return count(recorder->edits, RecordedEdit::Perform, 4) > 0; }));
    settle();
    // Only the switch of layer C, without a gesture; nothing for the selector's tag.
    EXPECT_EQ(recorder->edits, (std::vector<RecordedEdit>{{RecordedEdit::Perform, 4, 1.0}}));

    int lit = 0;
    for (int layer = 0; layer < 4; ++layer)
        lit += controlsWithTag(frame(), 1000 + layer).at(0)->getValue() == 1.f;
    EXPECT_EQ(lit, 1);
    EXPECT_EQ(controlsWithTag(frame(), 1002).at(0)->getValue(), 1.f);
    auto* volumeText = firstWithTag<CTextEdit>(frame(), 300);
    ASSERT_NE(volumeText, nullptr);
    EXPECT_EQ(volumeText->getText(), parameterText(*controller, 300));

    // The Volume knob under the pointer now edits layer C's volume.
    recorder->edits.clear();
    ctrlClick(36, 246);
    ASSERT_TRUE(waitForEnd(300));
    EXPECT_EQ(recorder->edits.front(), (RecordedEdit{RecordedEdit::Begin, 300, 0}));
    EXPECT_EQ(count(recorder->edits, RecordedEdit::Begin, 100), 0u);
}

TEST_F(EditorInputTest, TypingIntoTheMasterField)
{
    // The master volume field at (291, 137); parameter 0 is 1.0 before each case.
    struct Case
    {
        const char* what;
        std::string typed;
        KeySym finish; // a key, or NoSymbol for a click elsewhere
        bool sent;
        double value;
        const char* shown; // the field's text afterwards, or null for the old one
    };
    const Case cases[] = {
        {"Return commits", "50", XK_Return, true, 0.5, "50.0"},
        {"Escape puts the old text back", "50", XK_Escape, false, 1.0, nullptr},
        {"text the parameter refuses is not sent", "abc", XK_Return, false, 1.0, nullptr},
        {"a click elsewhere commits", "25", NoSymbol, true, 0.25, "25.0"},
    };
    auto* field = firstWithTag<CTextEdit>(frame(), 0);
    ASSERT_NE(field, nullptr);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        controller->setParamNormalized(0, 1.0);
        const std::string before = field->getText();
        recorder->edits.clear();

        click(291, 137);
        ASSERT_TRUE(waitFor([&] { return field->isEditing(); }));
        ASSERT_TRUE(waitForKeyboardFocus());
        input.type(c.typed);
        ASSERT_TRUE(waitFor([&] { return field->getEditText() == c.typed; }))
            << field->getEditText();
        if (c.finish != NoSymbol)
            input.tap(c.finish);
        else
            click(300, 10);
        ASSERT_TRUE(waitFor([&] { return !field->isEditing(); }));
        settle();

        EXPECT_EQ(controller->getParamNormalized(0), c.value);
        if (c.sent)
            EXPECT_EQ(recorder->edits,
                      (std::vector<RecordedEdit>{{RecordedEdit::Begin, 0, 0},
                                                 {RecordedEdit::Perform, 0, c.value},
                                                 {RecordedEdit::End, 0, 0}}));
        else
            EXPECT_TRUE(recorder->edits.empty());
        EXPECT_EQ(field->getText(), c.shown ? std::string(c.shown) : before);
    }
}

TEST_F(EditorInputTest, CtrlKeysCutAndPasteInTheMasterField)
{
    auto* field = firstWithTag<CTextEdit>(frame(), 0);
    controller->setParamNormalized(0, 1.0);
    recorder->edits.clear();
    click(291, 137);
    ASSERT_TRUE(waitFor([&] { return field->isEditing(); }));
    ASSERT_TRUE(waitForKeyboardFocus());
    input.type("4");
    auto withControl = [&](KeySym key) {
        input.key(XK_Control_L, true);
        input.tap(key);
        input.key(XK_Control_L, false);
    };
    withControl(XK_a);
    withControl(XK_x);
    ASSERT_TRUE(waitFor([&] { return field->getEditText().empty(); })) << field->getEditText();
    withControl(XK_v);
    withControl(XK_v);
    ASSERT_TRUE(waitFor([&] { return field->getEditText() == "44"; })) << field->getEditText();
    input.tap(XK_Return);
    ASSERT_TRUE(waitForEnd(0));
    EXPECT_EQ(controller->getParamNormalized(0), 0.44);
}

// Text copied in another program pastes into a field, and text copied from a field
// pastes elsewhere: the X CLIPBOARD selection, here on xclip's side.
TEST_F(EditorInputTest, TheClipboardIsSharedWithOtherPrograms)
{
    auto* field = firstWithTag<CTextEdit>(frame(), 0);
    controller->setParamNormalized(0, 1.0);
    recorder->edits.clear();
    ASSERT_EQ(std::system("printf '25\\nsecond line' | xclip -selection clipboard -i"), 0);
    click(291, 137);
    ASSERT_TRUE(waitFor([&] { return field->isEditing(); }));
    ASSERT_TRUE(waitForKeyboardFocus());
    auto withControl = [&](KeySym key) {
        input.key(XK_Control_L, true);
        input.tap(key);
        input.key(XK_Control_L, false);
    };
    withControl(XK_a);
    withControl(XK_v);
    // A one-line field takes the first line.
    ASSERT_TRUE(waitFor([&] { return field->getEditText() == "25"; })) << field->getEditText();
    input.tap(XK_Return);
    ASSERT_TRUE(waitForEnd(0));
    EXPECT_EQ(controller->getParamNormalized(0), 0.25);

    click(291, 137);
    ASSERT_TRUE(waitFor([&] { return field->isEditing(); }));
    withControl(XK_a);
    withControl(XK_c);
    ASSERT_TRUE(waitFor([&] { return field->getEditText() == "25.0"; })) << field->getEditText();
    // xclip asks us for the text through the X server: the loop must run meanwhile.
    std::future<std::string> pasted = std::async(std::launch::async, [] {
        std::string text;
        if (FILE* p = popen("timeout 10 xclip -selection clipboard -o", "r"))
        {
            char buffer[256];
            while (const size_t n = fread(buffer, 1, sizeof buffer, p))
                text.append(buffer, n);
            pclose(p);
        }
        return text;
    });
    ASSERT_TRUE(waitFor([&] {
        return pasted.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    }));
    EXPECT_EQ(pasted.get(), "25.0");
    input.tap(XK_Escape);
}

TEST_F(EditorInputTest, WaveMenuChoosesFromAListAndEscapeChoosesNothing)
{
    // The AM wave menu at (160, 407); its picture shows the wave.
    auto* menu = firstWithTag<COptionMenu>(frame(), 110);
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->getNbEntries(), 5);
    EXPECT_EQ(menu->getEntry(0), "Sine");
    EXPECT_EQ(menu->getEntry(4), "Square");
    controller->setParamNormalized(110, 0.0);

    click(160, 407);
    ASSERT_TRUE(waitFor([&] { return frame().isOverlayOpen(); }));
    // The current row (Sine) covers the menu; Triangle is three 20-pixel rows below.
    click(160, 407 + 3 * 20);
    ASSERT_TRUE(waitForEnd(110));
    EXPECT_FALSE(frame().isOverlayOpen());
    EXPECT_EQ(recorder->edits, (std::vector<RecordedEdit>{{RecordedEdit::Begin, 110, 0},
                                                          {RecordedEdit::Perform, 110, 0.75},
                                                          {RecordedEdit::End, 110, 0}}));
    EXPECT_EQ(firstWithTag<CMovieBitmap>(frame(), 110)->currentFrame(), 3);

    recorder->edits.clear();
    click(160, 407);
    ASSERT_TRUE(waitFor([&] { return frame().isOverlayOpen(); }));
    ASSERT_TRUE(waitForKeyboardFocus());
    input.tap(XK_Escape);
    ASSERT_TRUE(waitFor([&] { return !frame().isOverlayOpen(); }));
    settle();
    EXPECT_TRUE(recorder->edits.empty());
    EXPECT_EQ(controller->getParamNormalized(110), 0.75);
}

TEST_F(EditorInputTest, VoiceCounterTakesNoFocusAndSendsNothing)
{
    click(505, 137);
    settle();
    EXPECT_TRUE(recorder->edits.empty());
    EXPECT_EQ(frame().getFocusView(), nullptr);
    EXPECT_EQ(view->onKeyDown('5', 0, 0), kResultFalse);
}

TEST_F(EditorInputTest, HostForwardedKeysTypeIntoTheFocusedField)
{
    constexpr int16 kKeyReturn = 4;                      // VST 3's virtual key code
    EXPECT_EQ(view->onKeyDown('5', 0, 0), kResultFalse); // nothing focused: the host's key
    controller->setParamNormalized(0, 1.0);
    recorder->edits.clear();
    auto* field = firstWithTag<CTextEdit>(frame(), 0);
    click(291, 137);
    ASSERT_TRUE(waitFor([&] { return field->isEditing(); }));
    EXPECT_EQ(view->onKeyDown('5', 0, 0), kResultTrue);
    EXPECT_EQ(view->onKeyDown('0', 0, 0), kResultTrue);
    EXPECT_EQ(view->onKeyDown(0, kKeyReturn, 0), kResultTrue);
    EXPECT_FALSE(field->isEditing());
    EXPECT_EQ(recorder->edits, (std::vector<RecordedEdit>{{RecordedEdit::Begin, 0, 0},
                                                          {RecordedEdit::Perform, 0, 0.5},
                                                          {RecordedEdit::End, 0, 0}}));
    EXPECT_EQ(field->getText(), "50.0");
    EXPECT_EQ(view->onKeyDown('5', 0, 0), kResultFalse);
}

TEST_F(EditorInputTest, ContentScaleTwoDoublesTheWindowAndTheMouse)
{
    FUnknownPtr<IPlugViewContentScaleSupport> scalable(view);
    ASSERT_TRUE(scalable);
    ASSERT_EQ(scalable->setContentScaleFactor(2.0f), kResultTrue);
    scale = 2;
    ViewRect size;
    view->getSize(&size);
    EXPECT_EQ(size.getWidth(), 1120);
    EXPECT_EQ(size.getHeight(), 1160);
    // The host heard it through resizeView: its window and ours are twice the size.
    ASSERT_TRUE(
        waitFor([&] { return sizeOf(input.get(), editorWindow) == std::make_pair(1120, 1160); }));
    EXPECT_EQ(sizeOf(input.get(), window->windowId()), std::make_pair(1120, 1160));

    // Synth B's switch, at twice its coordinates.
    controller->setParamNormalized(3, 0.0);
    click(2 * 87, 2 * 102);
    ASSERT_TRUE(waitForEnd(3));
    EXPECT_EQ(controller->getParamNormalized(3), 1.0);
    // Beside it, where nothing is at twice the scale's coordinates but was before.
    recorder->edits.clear();
    click(87, 102);
    settle();
    EXPECT_TRUE(recorder->edits.empty());

    // Back to 1: the old size and coordinates.
    ASSERT_EQ(scalable->setContentScaleFactor(1.0f), kResultTrue);
    scale = 1;
    ASSERT_TRUE(
        waitFor([&] { return sizeOf(input.get(), editorWindow) == std::make_pair(560, 580); }));
    click(87, 102);
    ASSERT_TRUE(waitForEnd(3));
    EXPECT_EQ(controller->getParamNormalized(3), 0.0);
}

TEST(EditorScale, ScreenshotAtTwoIsTheSameLayoutAtDoubleSize)
{
    cairo_surface_t* single = zthostEditorScreenshot(1.0);
    cairo_surface_t* twice = zthostEditorScreenshot(2.0);
    ASSERT_NE(single, nullptr);
    ASSERT_NE(twice, nullptr);
    ASSERT_EQ(cairo_image_surface_get_width(twice), 1120);
    ASSERT_EQ(cairo_image_surface_get_height(twice), 1160);
    // Each pixel of the plain picture against the mean of its 2 x 2 block at scale 2:
    // smoothing and sharper text differ a little, a shifted or missing part a lot.
    // The meters move with the music and are left out.
    long total = 0;
    long far = 0;
    long pixels = 0;
    for (int y = 0; y < 580; ++y)
        for (int x = 0; x < 525; ++x)
            for (int shift : {0, 8, 16})
            {
                const int mean =
                    (channel(twice, 2 * x, 2 * y, shift) + channel(twice, 2 * x + 1, 2 * y, shift) +
                     channel(twice, 2 * x, 2 * y + 1, shift) +
                     channel(twice, 2 * x + 1, 2 * y + 1, shift) + 2) /
                    4;
                const int d = std::abs(mean - channel(single, x, y, shift));
                total += d;
                far += d > 64;
                ++pixels;
            }
    EXPECT_LT(double(total) / pixels, 4.5); // about 2 when right
    EXPECT_LT(double(far) / pixels, 0.01);  // about 0.003 when right
    cairo_surface_destroy(single);
    cairo_surface_destroy(twice);
}

namespace {

// zthost editor running as a child process, its output read as it comes.
class ZthostEditor
{
public:
    explicit ZthostEditor(const std::vector<std::string>& options)
    {
        int fds[2];
        if (pipe(fds) != 0)
            return;
        pid = fork();
        if (pid == 0)
        {
            dup2(fds[1], STDOUT_FILENO);
            close(fds[0]);
            close(fds[1]);
            setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
            std::vector<std::string> args = {ZTHOST, "editor", ZT_BUNDLE_DIR};
            args.insert(args.end(), options.begin(), options.end());
            std::vector<char*> argv;
            for (std::string& a : args)
                argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(ZTHOST, argv.data());
            _exit(127);
        }
        close(fds[1]);
        out = fds[0];
    }
    ~ZthostEditor()
    {
        if (pid > 0)
        {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
        if (out >= 0)
            close(out);
    }
    ZthostEditor(const ZthostEditor&) = delete;
    ZthostEditor& operator=(const ZthostEditor&) = delete;

    // Reads until the output holds text; false if the process ends first (or after a
    // bound that only keeps a broken host from hanging the suite).
    bool waitForText(const std::string& text)
    {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (printed.find(text) == std::string::npos)
        {
            if (std::chrono::steady_clock::now() > giveUp)
                return false;
            pollfd p{out, POLLIN, 0};
            if (poll(&p, 1, 100) <= 0)
                continue;
            char buffer[512];
            const ssize_t n = read(out, buffer, sizeof buffer);
            if (n <= 0)
                return false;
            printed.append(buffer, static_cast<size_t>(n));
        }
        return true;
    }
    const std::string& output() const { return printed; }

private:
    pid_t pid = -1;
    int out = -1;
    std::string printed;
};

// The last top-level window (zthost's), once its editor child is shown.
Window zthostEditorWindow(Display* display)
{
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    Window found = 0;
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count))
        for (unsigned i = 0; i < count && !found; ++i)
        {
            const Window editor = editorWindowIn(display, children[i]);
            XWindowAttributes a{};
            if (editor && XGetWindowAttributes(display, editor, &a) && a.map_state == IsViewable)
                found = editor;
        }
    if (children)
        XFree(children);
    return found;
}

} // namespace

TEST(ZthostEditorVerbose, PrintsTheEditsOfALinearDragAsADawReceivesThem)
{
    ZthostEditor host({"--verbose", "--knob-mode", "linear", "--set", "1=0.5", "--seconds", "60"});
    ASSERT_TRUE(host.waitForText("editor open: 560 x 580")) << host.output();
    FakeInput input;
    Window editor = 0;
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!(editor = zthostEditorWindow(input.get())) && std::chrono::steady_clock::now() < giveUp)
        usleep(10000);
    ASSERT_NE(editor, 0u);

    input.moveTo(editor, 341, 111);
    input.button(1, true);
    input.moveTo(editor, 341, 91);
    input.moveTo(editor, 341, 71);
    input.button(1, false);
    ASSERT_TRUE(host.waitForText("endEdit 1\n")) << host.output();
    const std::string& out = host.output();
    const auto begin = out.find("beginEdit 1\n");
    ASSERT_NE(begin, std::string::npos) << out;
    EXPECT_EQ(out.find("beginEdit 1\n", begin + 1), std::string::npos) << out;
    const std::string gesture = out.substr(begin);
    EXPECT_EQ(gesture, "beginEdit 1\nperformEdit 1 0.600000\nperformEdit 1 0.700000\nendEdit 1\n");
}

// A damaged installation: the editor still opens, says once on stderr what is missing,
// and shows what it can.
TEST(ZthostEditorDamagedBundle, OpensWithStandInsOrTheReason)
{
    struct Case
    {
        const char* what;
        const char* removed; // from Contents/Resources
        const char* message; // on stderr, exactly once
        int height;
    };
    const Case cases[] = {
        {"a knob's bitmap", "silverKnob.png", "cannot load bitmap 'silverKnob'", 580},
        {"the layout", "ztSynth.uidesc", "cannot read the UI description", 120},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        char pattern[] = "/tmp/zt-damaged-XXXXXX";
        const std::string folder = mkdtemp(pattern);
        const std::string bundle = folder + "/ztSynth.vst3";
        const std::string shot = folder + "/shot.png";
        const std::string errors = folder + "/stderr.txt";
        ASSERT_EQ(std::system(("cp -r '" + std::string(ZT_BUNDLE_DIR) + "' '" + bundle + "' && rm '" +
                               bundle + "/Contents/Resources/" + c.removed + "'")
                                  .c_str()),
                  0);
        const std::string command = "ASAN_OPTIONS=detect_leaks=0 " + std::string(ZTHOST) +
                                    " editor '" + bundle + "' --seconds 0.5 --screenshot '" + shot +
                                    "' > /dev/null 2> '" + errors + "'";
        EXPECT_EQ(std::system(command.c_str()), 0);
        std::ifstream in(errors);
        const std::string said((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const auto first = said.find(c.message);
        EXPECT_NE(first, std::string::npos) << said;
        EXPECT_EQ(said.find(c.message, first + 1), std::string::npos) << said;

        cairo_surface_t* image = cairo_image_surface_create_from_png(shot.c_str());
        ASSERT_EQ(cairo_surface_status(image), CAIRO_STATUS_SUCCESS);
        EXPECT_EQ(cairo_image_surface_get_width(image), 560);
        EXPECT_EQ(cairo_image_surface_get_height(image), c.height);
        // The stand-in knobs' flat grey discs, or light text on the dark message.
        int discs = 0;
        int light = 0;
        for (int y = 0; y < cairo_image_surface_get_height(image); ++y)
            for (int x = 0; x < 560; ++x)
            {
                discs += channel(image, x, y, 16) == 0x58 && channel(image, x, y, 8) == 0x5c &&
                         channel(image, x, y, 0) == 0x60;
                light += channel(image, x, y, 8) > 0xE0;
            }
        if (c.height == 580)
            EXPECT_GT(discs, 5000); // eight knobs of about 36 px across
        else
            EXPECT_GT(light, 200);
        cairo_surface_destroy(image);
        std::system(("rm -rf '" + folder + "'").c_str());
    }
}
