// The editor as LV2 hosts show it: found through the bundle's Turtle, loaded from its own
// module, embedded in a window of ours on a private X server, idled as hosts idle it and
// played with XTest. Coordinates are window pixels of the 560 x 580 editor.
#include "UiHost.h"

#include "../editor/FakeInput.h"
#include "../editor/ZthostScreenshot.h"

#include "session/midifile.h"

#include <X11/Xutil.h>
#include <dirent.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace zt::lv2::test {
namespace {

constexpr ParamId kSynthB = 3;   // Synth B's switch, at (87, 102)
constexpr ParamId kPresence = 1; // the Presence knob, centre (341, 111)

class LV2UiTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE(input.get(), nullptr) << "no X display";
        ASSERT_NE(bundle.plugin, nullptr);
        module = findUi(bundle);
        ASSERT_TRUE(module.isX11) << "the plug-in names no X11 UI";
    }

    std::unique_ptr<UiInstance> open(const UiHostOptions& options = {})
    {
        auto ui = std::make_unique<UiInstance>(module, input.get(), options);
        EXPECT_TRUE(ui->ok());
        return ui;
    }
    // Opens an embedded editor with every value sent and drawn.
    std::unique_ptr<UiInstance> openShown(const UiHostOptions& options = {})
    {
        auto ui = open(options);
        if (!ui->ok())
            return ui;
        ui->sendAllValues();
        EXPECT_TRUE(ui->idleUntil([&] { return isViewable(ui->window()); }));
        ui->idleFor(std::chrono::milliseconds(100));
        return ui;
    }

    bool isViewable(Window window)
    {
        XWindowAttributes a{};
        return window && XGetWindowAttributes(input.get(), window, &a) && a.map_state == IsViewable;
    }
    std::vector<Window> childrenOf(Window window)
    {
        Window root = 0;
        Window parent = 0;
        Window* children = nullptr;
        unsigned count = 0;
        std::vector<Window> list;
        if (XQueryTree(input.get(), window, &root, &parent, &children, &count))
            list.assign(children, children + count);
        if (children)
            XFree(children);
        return list;
    }
    // What the window shows, as ARGB32.
    cairo_surface_t* grab(Window window, int width = 560, int height = 580)
    {
        XImage* image = XGetImage(input.get(), window, 0, 0, unsigned(width), unsigned(height),
                                  AllPlanes, ZPixmap);
        if (!image)
            return nullptr;
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
        auto* data = cairo_image_surface_get_data(surface);
        const int stride = cairo_image_surface_get_stride(surface);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                reinterpret_cast<std::uint32_t*>(data + y * stride)[x] =
                    0xFF000000u | std::uint32_t(XGetPixel(image, x, y));
        cairo_surface_mark_dirty(surface);
        XDestroyImage(image);
        return surface;
    }

    void click(Window window, int x, int y)
    {
        input.moveTo(window, x, y);
        input.button(1, true);
        input.button(1, false);
    }

    FakeInput input;
    BundleWorld bundle;
    UiModule module;
};

TEST_F(LV2UiTest, TheTurtleNamesTheModuleInTheBundle)
{
    EXPECT_EQ(module.uri, "urn:ventrik:ztsynth#ui");
    EXPECT_EQ(module.binary, std::string(ZT_LV2_BUNDLE_DIR) + "/ztSynth_ui.so");
}

TEST_F(LV2UiTest, DrawsTheVst3EditorsPictureAndWritesNothingOnOpening)
{
    // The sound zthost's editor shows when given no state.
    std::vector<std::pair<ParamId, double>> demo;
    for (const zthost::ParameterSetting& s : zthost::demoPatch())
        demo.emplace_back(s.id, s.value);
    auto ui = open();
    ASSERT_TRUE(ui->ok());
    ui->sendAllValues(demo);
    ASSERT_TRUE(ui->idleUntil([&] { return isViewable(ui->window()); }));
    ui->idleFor(std::chrono::milliseconds(100));
    // A direct child of the host's window, fixed at the editor's size.
    EXPECT_EQ(childrenOf(ui->parent), std::vector<Window>{ui->window()});
    XSizeHints hints{};
    long supplied = 0;
    ASSERT_TRUE(XGetWMNormalHints(input.get(), ui->window(), &hints, &supplied));
    EXPECT_EQ(hints.flags & (PMinSize | PMaxSize), PMinSize | PMaxSize);
    EXPECT_EQ(std::make_pair(hints.min_width, hints.min_height), std::make_pair(560, 580));
    EXPECT_EQ(std::make_pair(hints.max_width, hints.max_height), std::make_pair(560, 580));

    cairo_surface_t* lv2 = grab(ui->window());
    cairo_surface_t* vst3 = zthostEditorScreenshot(1.0);
    ASSERT_NE(lv2, nullptr);
    ASSERT_NE(vst3, nullptr);
    ASSERT_EQ(cairo_image_surface_get_width(vst3), 560);
    // The same drawing code: only the voice counters (zthost measures its own limit)
    // and the meters (zthost plays nothing, but may round differently) are left out.
    long differing = 0;
    long pixels = 0;
    for (int y = 0; y < 580; ++y)
        for (int x = 0; x < 525; ++x)
        {
            if (x >= 425 && y >= 90 && y < 175)
                continue;
            int d = 0;
            for (int shift : {0, 8, 16})
                d = std::max(d, std::abs(channel(lv2, x, y, shift) - channel(vst3, x, y, shift)));
            differing += d > 8;
            ++pixels;
        }
    EXPECT_LT(double(differing) / pixels, 0.001) << differing << " pixels differ";
    cairo_surface_write_to_png(lv2, "lv2-editor.png"); // left in the test folder to look at
    cairo_surface_destroy(lv2);
    cairo_surface_destroy(vst3);

    // Opening and the host's values write nothing back: a host would record them.
    EXPECT_TRUE(ui->writes.empty());
    EXPECT_TRUE(ui->touches.empty());
}

TEST_F(LV2UiTest, SwitchClickWritesItsPortInsideATouch)
{
    auto ui = openShown();
    ASSERT_TRUE(ui->ok());
    const std::uint32_t port = portOfParameter(kSynthB);
    click(ui->window(), 87, 102);
    ASSERT_TRUE(ui->idleUntil([&] { return ui->touches.size() >= 2; }));
    ASSERT_EQ(ui->writes.size(), 1u);
    EXPECT_EQ(ui->writes[0].port, port);
    EXPECT_EQ(ui->writes[0].value, 1.0f);
    ASSERT_EQ(ui->touches.size(), 2u);
    EXPECT_EQ(ui->touches[0].port, port);
    EXPECT_TRUE(ui->touches[0].grabbed);
    EXPECT_FALSE(ui->touches[1].grabbed);
}

TEST_F(LV2UiTest, KnobDragWritesValuesInsideThePortsRangeAndIgnoresTheEcho)
{
    auto ui = openShown();
    ASSERT_TRUE(ui->ok());
    const std::uint32_t port = portOfParameter(kPresence);
    const PortDescriptor& presence = portTable()[port];
    // From the knob's top edge a quarter turn to the right, in steps, with the host
    // echoing each written value late (as one DAW does on its next tick) and once an old one.
    input.moveTo(ui->window(), 341, 90);
    input.button(1, true);
    ui->idleFor(std::chrono::milliseconds(30));
    for (int i = 1; i <= 6; ++i)
    {
        input.moveTo(ui->window(), 341 + 5 * i, 90 + 3 * i);
        ui->idleFor(std::chrono::milliseconds(30));
        ui->portEvent(port, ui->writes.empty() ? 0.0f : ui->writes.back().value);
        ui->portEvent(port, float(presence.minimum));
    }
    input.moveTo(ui->window(), 371, 111);
    ui->idleFor(std::chrono::milliseconds(30));
    // Still held: an old value from the host leaves the knob where the hand put it.
    cairo_surface_t* held = grab(ui->window());
    ui->portEvent(port, float(presence.minimum));
    ui->idleFor(std::chrono::milliseconds(60));
    cairo_surface_t* afterEcho = grab(ui->window());
    long moved = 0;
    for (int y = 85; y < 140; ++y)
        for (int x = 315; x < 368; ++x)
            moved += channel(held, x, y, 8) != channel(afterEcho, x, y, 8);
    EXPECT_EQ(moved, 0) << "the host's echo moved the knob under the mouse";
    cairo_surface_destroy(held);
    cairo_surface_destroy(afterEcho);
    input.button(1, false);
    ASSERT_TRUE(ui->idleUntil([&] { return ui->touches.size() >= 2; }));

    ASSERT_GE(ui->writes.size(), 3u);
    float previous = -1e9f;
    for (const PortWrite& w : ui->writes)
    {
        EXPECT_EQ(w.port, port);
        EXPECT_GE(w.value, presence.minimum);
        EXPECT_LE(w.value, presence.maximum);
        EXPECT_GE(w.value, previous) << "the echoes moved the knob back";
        previous = w.value;
    }
    // A quarter turn right of the middle: 5/6 of the range.
    EXPECT_NEAR(ui->writes.back().value,
                presence.minimum + 0.833 * (presence.maximum - presence.minimum),
                0.01 * (presence.maximum - presence.minimum));
    ASSERT_EQ(ui->touches.size(), 2u);
    EXPECT_TRUE(ui->touches.front().grabbed);
    EXPECT_FALSE(ui->touches.back().grabbed);
}

float peakOf(const std::vector<float>& samples)
{
    float peak = 0;
    for (float v : samples)
        peak = std::max(peak, std::abs(v));
    return peak;
}

TEST_F(LV2UiTest, AKnobTurnReachesTheSound)
{
    // The host's side: every write lands on the plug-in instance's port.
    Synth synth(bundle, 48000);
    ASSERT_NE(synth.instance, nullptr);
    auto ui = openShown();
    ASSERT_TRUE(ui->ok());
    ui->onWrite = [&](const PortWrite& w) { synth.controls[w.port] = w.value; };
    auto notePeak = [&] {
        const float peak = peakOf(synth.run(4800, {noteOn(0, 57, 127)}));
        synth.run(Synth::kMaxFrames, {noteOff(0, 57)}); // the release dies away
        return peak;
    };
    const float before = notePeak();
    // Master (centre 291, 111): from its top edge a quarter turn to the left.
    input.moveTo(ui->window(), 291, 90);
    input.button(1, true);
    ui->idleFor(std::chrono::milliseconds(30));
    input.moveTo(ui->window(), 261, 111);
    ui->idleFor(std::chrono::milliseconds(30));
    input.button(1, false);
    ASSERT_TRUE(ui->idleUntil([&] { return ui->touches.size() >= 2; }));
    ASSERT_FALSE(ui->writes.empty());
    const PortDescriptor& master = portTable()[ui->writes.back().port];
    EXPECT_STREQ(master.symbol, "master_volume");
    const float after = notePeak();
    EXPECT_GT(before, 0.1f);
    EXPECT_LT(after, 0.5f * before);
    EXPECT_GT(after, 0.0f);
}

TEST_F(LV2UiTest, HostValuesMoveTheMetersAndKnobs)
{
    auto ui = openShown();
    ASSERT_TRUE(ui->ok());
    struct Case
    {
        const char* what;
        std::uint32_t port;
        float value;
        int x0, y0, x1, y1; // the part of the window that must change
    };
    const Case cases[] = {
        {"left meter at full scale", kControlInputCount + 2, 1.0f, 525, 30, 560, 580},
        {"presence at its top (a preset picked in the host)", portOfParameter(kPresence), 100.0f,
         320, 90, 362, 170},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        cairo_surface_t* before = grab(ui->window());
        ui->portEvent(c.port, c.value);
        ui->idleFor(std::chrono::milliseconds(100));
        cairo_surface_t* after = grab(ui->window());
        long changed = 0;
        long elsewhere = 0;
        for (int y = 0; y < 580; ++y)
            for (int x = 0; x < 560; ++x)
            {
                const bool inside = x >= c.x0 && x < c.x1 && y >= c.y0 && y < c.y1;
                const bool moved = channel(before, x, y, 8) != channel(after, x, y, 8);
                (inside ? changed : elsewhere) += moved;
            }
        EXPECT_GT(changed, 100);
        EXPECT_EQ(elsewhere, 0);
        cairo_surface_destroy(before);
        cairo_surface_destroy(after);
    }
    EXPECT_TRUE(ui->writes.empty());
}

int openFileCount()
{
    int n = 0;
    if (DIR* fds = opendir("/proc/self/fd"))
    {
        while (readdir(fds))
            ++n;
        closedir(fds);
    }
    return n;
}

TEST_F(LV2UiTest, FiftyLivesLeaveNoWindowAndNoConnectionBehind)
{
    // Half of them as one DAW closes an editor: its window is destroyed before cleanup.
    // Every other one has a host that calls idle without offering the feature.
    {
        auto warmUp = openShown();
    } // the drawing libraries' caches, made once
    const int files = openFileCount();
    const Window root = DefaultRootWindow(input.get());
    const size_t topLevels = childrenOf(root).size();
    for (int i = 0; i < 50; ++i)
    {
        UiHostOptions options;
        options.destroyParentFirst = i % 2 == 1;
        options.idleFeature = i % 4 < 2;
        auto ui = open(options);
        ASSERT_TRUE(ui->ok()) << i;
        ui->sendAllValues();
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(ui->idle(), 0) << i;
    }
    EXPECT_EQ(childrenOf(root).size(), topLevels);
    EXPECT_EQ(openFileCount(), files);
}

TEST_F(LV2UiTest, IdleReportsTheWindowGoneWithItsParent)
{
    auto ui = openShown();
    ASSERT_TRUE(ui->ok());
    EXPECT_EQ(ui->idle(), 0);
    XDestroyWindow(input.get(), ui->parent);
    XSync(input.get(), False);
    ui->parent = 0;
    EXPECT_TRUE(ui->idleUntil([&] { return ui->idle() != 0; }));
}

TEST_F(LV2UiTest, ShowOpensATopLevelWindowAndHideClosesIt)
{
    UiHostOptions options;
    options.embed = false;
    auto ui = open(options);
    ASSERT_TRUE(ui->ok());
    ASSERT_NE(ui->showInterface, nullptr);
    EXPECT_EQ(ui->window(), 0u);
    const Window root = DefaultRootWindow(input.get());
    const std::vector<Window> before = childrenOf(root);

    ASSERT_EQ(ui->showInterface->show(ui->handle), 0);
    std::vector<Window> added;
    ASSERT_TRUE(ui->idleUntil([&] {
        added.clear();
        for (Window w : childrenOf(root))
            if (std::find(before.begin(), before.end(), w) == before.end() && isViewable(w))
                added.push_back(w);
        return added.size() == 1;
    }));
    char* name = nullptr;
    ASSERT_TRUE(XFetchName(input.get(), added[0], &name));
    EXPECT_STREQ(name, "ZT Analog Synthesizer");
    XFree(name);
    EXPECT_EQ(ui->idle(), 0);

    EXPECT_EQ(ui->showInterface->hide(ui->handle), 0);
    XSync(input.get(), False);
    EXPECT_EQ(childrenOf(root), before);
    EXPECT_NE(ui->idle(), 0);
}

TEST_F(LV2UiTest, ScaleFactorTwoOpensTheWindowAtDoubleSize)
{
    UiHostOptions options;
    options.scaleFactor = 2.0f;
    auto ui = openShown(options);
    ASSERT_TRUE(ui->ok());
    XWindowAttributes a{};
    ASSERT_TRUE(XGetWindowAttributes(input.get(), ui->window(), &a));
    EXPECT_EQ(std::make_pair(a.width, a.height), std::make_pair(1120, 1160));
    ASSERT_FALSE(ui->resizes.empty());
    EXPECT_EQ(ui->resizes.back(), std::make_pair(1120, 1160));
}

} // namespace
} // namespace zt::lv2::test
