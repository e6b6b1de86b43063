// The Windows module's editor as a Windows host meets it, under wine with a display:
// the view attached into a window of ours, drawn, printed, clicked and typed into with
// posted window messages, scaled, opened and closed many times while the processor
// plays, and handed the awkward parents real hosts hand out.
#include "ModuleLibrary.h"

#include "vst3/pluginids.h"

#include "pluginterfaces/gui/iplugview.h"
#include "pluginterfaces/gui/iplugviewcontentscalesupport.h"
#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "public.sdk/source/vst/hosting/eventlist.h"
#include "public.sdk/source/vst/hosting/processdata.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <d2d1.h>
#include <psapi.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <limits>
#include <set>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace Steinberg;
using namespace Steinberg::Vst;

const std::string kModule = ZT_BUNDLE_LIBRARY;
constexpr int kWidth = 560;
constexpr int kHeight = 580;

// Runs the thread's messages (the editor's timer, paints, posted input) for a while.
void pump(int milliseconds)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    do
    {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
        {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        Sleep(2);
    } while (std::chrono::steady_clock::now() < end);
}

// A host's top-level window for the view, of the given client size.
HWND makeHostWindow(int width, int height)
{
    static const wchar_t* const kClass = [] {
        WNDCLASSEXW c{};
        c.cbSize = sizeof c;
        c.lpfnWndProc = DefWindowProcW;
        c.hInstance = GetModuleHandleW(nullptr);
        c.lpszClassName = L"ztSynthTestHost";
        RegisterClassExW(&c);
        return L"ztSynthTestHost";
    }();
    return CreateWindowExW(0, kClass, L"ztSynth editor test", WS_POPUP | WS_VISIBLE, 0, 0, width,
                           height, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
}

SIZE clientSize(HWND window)
{
    RECT r{};
    GetClientRect(window, &r);
    return {r.right, r.bottom};
}

// The parameter edits the controller tells its host about, in order.
class EditRecorder : public IComponentHandler
{
public:
    struct Edit
    {
        char kind; // 'b'egin, 'p'erform, 'e'nd
        ParamID id;
        ParamValue value;
        bool operator==(const Edit& o) const
        {
            return kind == o.kind && id == o.id && std::fabs(value - o.value) < 1e-6;
        }
    };
    std::vector<Edit> edits;

    tresult PLUGIN_API beginEdit(ParamID id) override
    {
        edits.push_back({'b', id, 0});
        return kResultOk;
    }
    tresult PLUGIN_API performEdit(ParamID id, ParamValue value) override
    {
        edits.push_back({'p', id, value});
        return kResultOk;
    }
    tresult PLUGIN_API endEdit(ParamID id) override
    {
        edits.push_back({'e', id, 0});
        return kResultOk;
    }
    tresult PLUGIN_API restartComponent(int32) override { return kResultOk; }

    // Lives on the test's stack, longer than the controller that holds it.
    tresult PLUGIN_API queryInterface(const TUID iid, void** object) override
    {
        if (FUnknownPrivate::iidEqual(iid, IComponentHandler::iid) ||
            FUnknownPrivate::iidEqual(iid, FUnknown::iid))
        {
            *object = this;
            return kResultOk;
        }
        *object = nullptr;
        return kNoInterface;
    }
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }
};

std::ostream& operator<<(std::ostream& out, const EditRecorder::Edit& e)
{
    return out << e.kind << "(" << e.id << ", " << e.value << ")";
}

// The host side of the view: resizes its window as the view asks.
class HostFrame : public IPlugFrame
{
public:
    HWND window = nullptr;
    tresult PLUGIN_API resizeView(IPlugView* view, ViewRect* size) override
    {
        if (!view || !size)
            return kInvalidArgument;
        if (window)
            SetWindowPos(window, nullptr, 0, 0, size->getWidth(), size->getHeight(),
                         SWP_NOZORDER | SWP_NOMOVE | SWP_NOACTIVATE);
        return view->onSize(size);
    }
    tresult PLUGIN_API queryInterface(const TUID iid, void** object) override
    {
        if (FUnknownPrivate::iidEqual(iid, IPlugFrame::iid) ||
            FUnknownPrivate::iidEqual(iid, FUnknown::iid))
        {
            *object = this;
            return kResultOk;
        }
        *object = nullptr;
        return kNoInterface;
    }
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }
};

// The module loaded, its processor playing and its controller with a recording host.
class EditorWin32 : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        module = new test::ModuleLibrary(kModule);
        ASSERT_TRUE(module->loaded()) << module->error();
        auto initDll = module->exported<bool (*)()>("InitDll");
        auto getFactory = module->exported<GetFactoryProc>("GetPluginFactory");
        ASSERT_TRUE(initDll && getFactory && initDll());
        factory = getFactory();
        ASSERT_NE(factory, nullptr);
    }
    static void TearDownTestSuite()
    {
        if (factory)
            factory->release();
        factory = nullptr;
        if (module && module->loaded())
            module->exported<bool (*)()>("ExitDll")();
        delete module;
        module = nullptr;
    }

    void SetUp() override
    {
        ASSERT_NE(factory, nullptr);
        controller = create<IEditController>(zt::kControllerUID);
        ASSERT_NE(controller, nullptr);
        ASSERT_EQ(controller->initialize(nullptr), kResultOk);
        controller->setComponentHandler(&recorder);
    }
    void TearDown() override
    {
        closeView();
        if (host.window)
            DestroyWindow(host.window);
        stopAudio();
        if (controller)
        {
            controller->setComponentHandler(nullptr);
            controller->terminate();
            controller->release();
        }
        pump(20);
    }

    template <typename I>
    static I* create(const FUID& uid)
    {
        TUID cid;
        uid.toTUID(cid);
        I* object = nullptr;
        if (factory->createInstance(cid, I::iid, reinterpret_cast<void**>(&object)) != kResultOk)
            return nullptr;
        return object;
    }

    // A new view attached to a new host window of that size; false when anything failed.
    bool openView(int width = kWidth, int height = kHeight)
    {
        closeView();
        if (host.window)
            DestroyWindow(host.window);
        host.window = makeHostWindow(width, height);
        view = controller->createView(ViewType::kEditor);
        if (!view || view->isPlatformTypeSupported(kPlatformTypeHWND) != kResultTrue)
            return false;
        view->setFrame(&host);
        return view->attached(host.window, kPlatformTypeHWND) == kResultTrue;
    }
    void closeView()
    {
        if (!view)
            return;
        if (attachedNow())
            view->removed();
        view->setFrame(nullptr);
        view->release();
        view = nullptr;
    }
    bool attachedNow() const { return view && frameWindow() != nullptr; }
    // The view's own window inside the host's.
    HWND frameWindow() const
    {
        return host.window && IsWindow(host.window) ? GetWindow(host.window, GW_CHILD) : nullptr;
    }

    void click(int x, int y)
    {
        const HWND w = frameWindow();
        PostMessageW(w, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
        PostMessageW(w, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
        pump(80);
    }
    // What a keyboard brings for typing text: WM_KEYDOWN and WM_KEYUP, and the WM_CHAR
    // the message loop's TranslateMessage makes of the first.
    void type(const std::string& text)
    {
        const HWND w = frameWindow();
        for (char c : text)
        {
            const SHORT vk = VkKeyScanW(static_cast<wchar_t>(c));
            PostMessageW(w, WM_KEYDOWN, LOBYTE(vk), 1);
            PostMessageW(w, WM_KEYUP, LOBYTE(vk), 1 | (3u << 30));
        }
        pump(80);
    }
    void press(WPARAM vk)
    {
        const HWND w = frameWindow();
        PostMessageW(w, WM_KEYDOWN, vk, 1);
        PostMessageW(w, WM_KEYUP, vk, 1 | (3u << 30));
        pump(80);
    }

    // The view's picture as WM_PRINT draws it (0x00RRGGBB per pixel, row by row).
    std::vector<std::uint32_t> print(SIZE& size) const
    {
        const HWND w = frameWindow();
        size = clientSize(w);
        std::vector<std::uint32_t> pixels;
        if (size.cx <= 0 || size.cy <= 0)
            return pixels;
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = size.cx;
        info.bmiHeader.biHeight = -size.cy; // top-down
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        void* bits = nullptr;
        HDC screen = GetDC(nullptr);
        HDC dc = CreateCompatibleDC(screen);
        HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        HGDIOBJ old = SelectObject(dc, bitmap);
        SendMessageW(w, WM_PRINT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
        GdiFlush();
        const auto* p = static_cast<const std::uint32_t*>(bits);
        pixels.assign(p, p + size_t(size.cx) * size_t(size.cy));
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
        ReleaseDC(nullptr, screen);
        for (std::uint32_t& pixel : pixels)
            pixel &= 0xFFFFFF;
        return pixels;
    }
    // How many colours a printed picture has: a drawn editor has hundreds.
    static size_t colourCount(const std::vector<std::uint32_t>& pixels)
    {
        return std::set<std::uint32_t>(pixels.begin(), pixels.end()).size();
    }

    // The processor playing a held note, a few blocks at a time.
    void startAudio()
    {
        component = create<IComponent>(zt::kProcessorUID);
        ASSERT_NE(component, nullptr);
        ASSERT_EQ(component->initialize(nullptr), kResultOk);
        processor = FUnknownPtr<IAudioProcessor>(component);
        ASSERT_TRUE(processor);
        SpeakerArrangement stereo = SpeakerArr::kStereo;
        ASSERT_EQ(processor->setBusArrangements(nullptr, 0, &stereo, 1), kResultOk);
        ProcessSetup setup{kRealtime, kSample32, kBlock, 48000.0};
        ASSERT_EQ(processor->setupProcessing(setup), kResultOk);
        ASSERT_EQ(component->setActive(true), kResultOk);
        processor->setProcessing(true);
        data.prepare(*component, kBlock, kSample32);
        data.numSamples = kBlock;
        Event note{};
        note.type = Event::kNoteOnEvent;
        note.noteOn.pitch = 45;
        note.noteOn.velocity = 1.0f;
        note.noteOn.noteId = -1;
        events.addEvent(note);
        data.inputEvents = &events;
    }
    float playBlocks(int blocks)
    {
        float peak = 0;
        for (int b = 0; b < blocks; ++b)
        {
            if (processor->process(data) != kResultOk)
                return -1;
            events.clear();
            for (int32 channel = 0; channel < 2; ++channel)
                for (int32 i = 0; i < kBlock; ++i)
                    peak = std::max(peak, std::fabs(data.outputChannel32(0, channel)[i]));
        }
        return peak;
    }
    void stopAudio()
    {
        if (!component)
            return;
        processor->setProcessing(false);
        component->setActive(false);
        data.unprepare();
        processor = nullptr;
        component->terminate();
        component->release();
        component = nullptr;
    }

    static test::ModuleLibrary* module;
    static IPluginFactory* factory;
    static constexpr int32 kBlock = 256;
    IEditController* controller = nullptr;
    EditRecorder recorder;
    HostFrame host;
    IPlugView* view = nullptr;
    IComponent* component = nullptr;
    FUnknownPtr<IAudioProcessor> processor;
    HostProcessData data;
    EventList events;
};

test::ModuleLibrary* EditorWin32::module = nullptr;
IPluginFactory* EditorWin32::factory = nullptr;

TEST_F(EditorWin32, OpensAtItsSizeAndPrintsItsPicture)
{
    ASSERT_TRUE(openView());
    pump(150);
    const HWND w = frameWindow();
    ASSERT_NE(w, nullptr);
    const SIZE size = clientSize(w);
    EXPECT_EQ(size.cx, kWidth);
    EXPECT_EQ(size.cy, kHeight);
    ViewRect r;
    ASSERT_EQ(view->getSize(&r), kResultTrue);
    EXPECT_EQ(r.getWidth(), kWidth);
    EXPECT_EQ(r.getHeight(), kHeight);
    EXPECT_EQ(view->canResize(), kResultFalse);

    SIZE printed{};
    const std::vector<std::uint32_t> picture = print(printed);
    ASSERT_EQ(printed.cx, kWidth);
    ASSERT_EQ(printed.cy, kHeight);
    EXPECT_GT(colourCount(picture), 200u) << "the printed editor looks blank";

    EXPECT_EQ(view->removed(), kResultTrue);
    EXPECT_EQ(frameWindow(), nullptr) << "the view's window outlived removed()";
}

TEST_F(EditorWin32, ClickOnLayerBSwitchSendsOneEditOfParameter3)
{
    ASSERT_TRUE(openView());
    pump(100);
    click(87, 102);
    const std::vector<EditRecorder::Edit> expected = {{'b', 3, 0}, {'p', 3, 1.0}, {'e', 3, 0}};
    EXPECT_EQ(recorder.edits, expected);
}

TEST_F(EditorWin32, TypingIntoTheMasterFieldSetsTheVolume)
{
    ASSERT_TRUE(openView());
    pump(100);
    click(291, 137);
    recorder.edits.clear();
    type("50");
    press(VK_RETURN);
    const EditRecorder::Edit set = {'p', 0, 0.5};
    EXPECT_NE(std::find(recorder.edits.begin(), recorder.edits.end(), set), recorder.edits.end())
        << "edits: " << ::testing::PrintToString(recorder.edits);
    // A dialog-based host asks whether the view wants the keys it would otherwise keep.
    click(291, 137);
    EXPECT_EQ(SendMessageW(frameWindow(), WM_GETDLGCODE, 0, 0) & DLGC_WANTALLKEYS,
              DLGC_WANTALLKEYS);
    press(VK_ESCAPE);
}

TEST_F(EditorWin32, ContentScaleIsCheckedClampedAndResizesTheWindow)
{
    ASSERT_TRUE(openView());
    FUnknownPtr<IPlugViewContentScaleSupport> scaling(view);
    ASSERT_TRUE(scaling);
    struct Case
    {
        float factor;
        tresult result;
        int width;
        int height;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {2.0f, kResultTrue, 1120, 1160}, {0.0f, kInvalidArgument, 1120, 1160},
        {nan, kInvalidArgument, 1120, 1160}, {-1.0f, kInvalidArgument, 1120, 1160},
        {1.5f, kResultTrue, 840, 870},   {10.0f, kResultTrue, 1680, 1740}, // clamped to 3
        {3.0f, kResultTrue, 1680, 1740}, {1.0f, kResultTrue, kWidth, kHeight},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(scaling->setContentScaleFactor(c.factor), c.result) << c.factor;
        pump(60);
        const SIZE size = clientSize(frameWindow());
        EXPECT_EQ(size.cx, c.width) << c.factor;
        EXPECT_EQ(size.cy, c.height) << c.factor;
        SIZE printed{};
        EXPECT_GT(colourCount(print(printed)), 200u) << c.factor;
    }
}

// A DPI-aware host that passes no scale: the editor follows the screen's, as Windows
// tells it; once the host sets a scale, that one holds.
TEST_F(EditorWin32, FollowsTheScreensScaleUntilTheHostSetsOne)
{
    ASSERT_TRUE(openView());
    SendMessageW(frameWindow(), WM_DPICHANGED, MAKEWPARAM(144, 144), 0);
    pump(60);
    SIZE size = clientSize(frameWindow());
    EXPECT_EQ(size.cx, 840);
    EXPECT_EQ(size.cy, 870);

    FUnknownPtr<IPlugViewContentScaleSupport> scaling(view);
    ASSERT_EQ(scaling->setContentScaleFactor(1.0f), kResultTrue);
    SendMessageW(frameWindow(), WM_DPICHANGED, MAKEWPARAM(192, 192), 0);
    pump(60);
    size = clientSize(frameWindow());
    EXPECT_EQ(size.cx, kWidth);
    EXPECT_EQ(size.cy, kHeight);
}

TEST_F(EditorWin32, HostWindowDestroyedBeforeRemovedAndAnEmptyParent)
{
    ASSERT_TRUE(openView());
    pump(100);
    DestroyWindow(host.window);
    host.window = nullptr;
    pump(100); // the view's timer must not touch the dead window
    EXPECT_EQ(view->removed(), kResultTrue);
    view->release();
    view = nullptr;

    // A host that sizes its window only later.
    ASSERT_TRUE(openView(0, 0));
    pump(100);
    EXPECT_NE(frameWindow(), nullptr);
    SetWindowPos(host.window, nullptr, 0, 0, kWidth, kHeight, SWP_NOZORDER | SWP_NOMOVE);
    pump(100);
    SIZE printed{};
    EXPECT_GT(colourCount(print(printed)), 200u);
}

TEST_F(EditorWin32, SecondAttachWithoutRemovedIsRefused)
{
    ASSERT_TRUE(openView());
    const HWND first = frameWindow();
    const HWND other = makeHostWindow(kWidth, kHeight);
    EXPECT_EQ(view->attached(other, kPlatformTypeHWND), kResultFalse);
    EXPECT_EQ(GetWindow(other, GW_CHILD), nullptr);
    EXPECT_EQ(view->attached(host.window, kPlatformTypeX11EmbedWindowID), kResultFalse);
    DestroyWindow(other);
    EXPECT_EQ(frameWindow(), first);
    click(87, 102);
    EXPECT_EQ(recorder.edits.size(), 3u) << "the first attachment stopped working";
}

struct Usage
{
    DWORD gdiObjects;
    DWORD userObjects;
    SIZE_T committedBytes;
};

Usage usageNow()
{
    Usage u{};
    u.gdiObjects = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
    u.userObjects = GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS);
    PROCESS_MEMORY_COUNTERS memory{};
    memory.cb = sizeof memory;
    GetProcessMemoryInfo(GetCurrentProcess(), &memory, sizeof memory);
    // The process's private committed memory: the same as PrivateUsage on Windows, and
    // what wine fills in (its PrivateUsage stays 0).
    u.committedBytes = memory.PagefileUsage;
    return u;
}

// How much the process grows when the system alone makes and releases Direct2D window
// render targets, the same number as the cycles make: wine keeps some of each (about
// 66 KB here); on Windows this is noise.
SIZE_T systemGrowthOfWindowTargets(int count)
{
    ID2D1Factory* d2d = nullptr;
    if (FAILED(D2D1CreateFactory(D2D1_FACTORY_TYPE_SINGLE_THREADED, &d2d)))
        return 0;
    const HWND parent = makeHostWindow(kWidth, kHeight);
    auto makeOne = [&] {
        const HWND child = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, 0, 0, kWidth,
                                           kHeight, parent, nullptr, nullptr, nullptr);
        ID2D1HwndRenderTarget* target = nullptr;
        if (SUCCEEDED(d2d->CreateHwndRenderTarget(
                D2D1::RenderTargetProperties(),
                D2D1::HwndRenderTargetProperties(child, D2D1::SizeU(kWidth, kHeight)), &target)))
        {
            target->BeginDraw();
            target->Clear(D2D1::ColorF(0.5f, 0.5f, 0.5f));
            target->EndDraw();
            target->Release();
        }
        DestroyWindow(child);
        pump(5);
    };
    makeOne();
    const SIZE_T before = usageNow().committedBytes;
    for (int i = 0; i < count; ++i)
        makeOne();
    const SIZE_T after = usageNow().committedBytes;
    DestroyWindow(parent);
    d2d->Release();
    return after > before ? after - before : 0;
}

// Windows of this thread, the view's included: the USER objects wine does not count.
int windowsOfThisThread()
{
    int count = 0;
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND w, LPARAM n) {
            ++*reinterpret_cast<int*>(n);
            EnumChildWindows(
                w, [](HWND, LPARAM m) { return ++*reinterpret_cast<int*>(m), TRUE; }, n);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&count));
    return count;
}

TEST_F(EditorWin32, FiftyOpenAndCloseCyclesWithAudioRunningLeaveNothingBehind)
{
    startAudio();
    host.window = makeHostWindow(kWidth, kHeight);
    auto cycle = [&](int i) {
        view = controller->createView(ViewType::kEditor);
        ASSERT_NE(view, nullptr);
        view->setFrame(&host);
        ASSERT_EQ(view->attached(host.window, kPlatformTypeHWND), kResultTrue) << "cycle " << i;
        pump(40); // a few timer ticks: drawing, meters
        ASSERT_GT(playBlocks(4), 0.0f) << "cycle " << i;
        ASSERT_EQ(view->removed(), kResultTrue);
        view->setFrame(nullptr);
        view->release();
        view = nullptr;
        ASSERT_GE(playBlocks(4), 0.0f);
        pump(5);
    };
    // The first cycles make what is kept for good: factories, the bitmaps' decoders,
    // the fonts DirectWrite caches.
    for (int i = 0; i < 3; ++i)
        cycle(i);
    const Usage before = usageNow();
    const int windowsBefore = windowsOfThisThread();
    constexpr int kCounted = 47;
    for (int i = 0; i < kCounted; ++i)
        cycle(3 + i);
    const Usage after = usageNow();
    EXPECT_EQ(windowsOfThisThread(), windowsBefore);
    // Exact on Windows; wine's GetGuiResources counts nothing (0 both times).
    EXPECT_LE(after.gdiObjects, before.gdiObjects + 2);
    EXPECT_LE(after.userObjects, before.userObjects + 2);
    // Allowed: what the system keeps of the window render targets the cycles made, and
    // 1 MB of heap noise (allocator, wine's caches): far below one leaked editor, whose
    // decoded bitmaps alone are over 3 MB.
    const SIZE_T systemShare = systemGrowthOfWindowTargets(kCounted);
    EXPECT_LT(after.committedBytes, before.committedBytes + systemShare + 1024 * 1024)
        << before.committedBytes << " -> " << after.committedBytes << ", the system's share "
        << systemShare;
    std::cout << "GDI objects " << before.gdiObjects << " -> " << after.gdiObjects
              << ", USER objects " << before.userObjects << " -> " << after.userObjects
              << ", windows " << windowsBefore << " -> " << windowsOfThisThread()
              << ", committed bytes " << before.committedBytes << " -> " << after.committedBytes
              << " (the system's share of that " << systemShare << ")\n";
}


// A copy of the module, beside the tests, with one of its resources renamed (the
// editor then misses it) or cut to a third.
enum class Damage
{
    kRenamed,
    kTruncated
};

bool damagedCopy(const fs::path& copy, const wchar_t* type, const wchar_t* name, Damage damage,
                 std::string& why)
{
    std::error_code failed;
    fs::copy_file(fs::u8path(kModule), copy, fs::copy_options::overwrite_existing, failed);
    if (failed)
    {
        why = "cannot copy the module: " + failed.message();
        return false;
    }
    const HMODULE original = LoadLibraryExW(fs::u8path(kModule).wstring().c_str(), nullptr,
                                            LOAD_LIBRARY_AS_DATAFILE);
    WORD language = 0;
    EnumResourceLanguagesW(
        original, type, name,
        [](HMODULE, LPCWSTR, LPCWSTR, WORD found, LONG_PTR into) {
            *reinterpret_cast<WORD*>(into) = found;
            return FALSE;
        },
        reinterpret_cast<LONG_PTR>(&language));
    HRSRC found = FindResourceExW(original, type, name, language);
    const DWORD size = found ? SizeofResource(original, found) : 0;
    const void* data = found ? LockResource(LoadResource(original, found)) : nullptr;
    std::vector<char> bytes;
    if (data)
        bytes.assign(static_cast<const char*>(data), static_cast<const char*>(data) + size);
    FreeLibrary(original);
    if (bytes.empty())
    {
        why = "the module has no such resource";
        return false;
    }
    HANDLE update = BeginUpdateResourceW(copy.wstring().c_str(), FALSE);
    bool done = update && UpdateResourceW(update, type, name, language, nullptr, 0);
    const std::wstring renamed = std::wstring(L"X") + name;
    if (damage == Damage::kRenamed)
        done = done && UpdateResourceW(update, type, renamed.c_str(), language, bytes.data(), size);
    else
        done = done && UpdateResourceW(update, type, name, language, bytes.data(), size / 3);
    if (!update || !EndUpdateResourceW(update, !done) || !done)
    {
        why = "cannot change the copy's resources, error " + std::to_string(GetLastError());
        return false;
    }
    return true;
}

TEST(EditorWin32Resources, MissingOrDamagedResourcesStillOpenAnEditor)
{
    // Bitmaps that cannot be read are drawn as stand-ins; without its description the
    // editor says why. Either way the module reads and decodes what it finds, with
    // the reason on stderr, and nothing breaks.
    struct Case
    {
        const char* what;
        const wchar_t* type;
        const wchar_t* name;
        Damage damage;
    };
    const Case cases[] = {
        {"description renamed", L"DATA", L"ZTSYNTH.UIDESC", Damage::kRenamed},
        {"description cut short", L"DATA", L"ZTSYNTH.UIDESC", Damage::kTruncated},
        {"background renamed", L"PNG", L"BACKGROUND.PNG", Damage::kRenamed},
        {"knob strip cut short", L"PNG", L"ORANGEKNOB.PNG", Damage::kTruncated},
    };
    int n = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A name of its own: a module of the same name would be the one already loaded.
        const fs::path copy = fs::temp_directory_path() /
                              ("ztSynthDamaged" + std::to_string(n++) + ".vst3");
        std::string why;
        ASSERT_TRUE(damagedCopy(copy, c.type, c.name, c.damage, why)) << why;
        {
            test::ModuleLibrary module(copy.u8string());
            ASSERT_TRUE(module.loaded()) << module.error();
            auto getFactory = module.exported<GetFactoryProc>("GetPluginFactory");
            ASSERT_TRUE(getFactory && module.exported<bool (*)()>("InitDll")());
            IPluginFactory* factory = getFactory();
            ASSERT_NE(factory, nullptr);
            TUID cid;
            zt::kControllerUID.toTUID(cid);
            IEditController* controller = nullptr;
            ASSERT_EQ(factory->createInstance(cid, IEditController::iid,
                                              reinterpret_cast<void**>(&controller)),
                      kResultOk);
            ASSERT_EQ(controller->initialize(nullptr), kResultOk);
            const HWND parent = makeHostWindow(kWidth, kHeight);
            IPlugView* view = controller->createView(ViewType::kEditor);
            ASSERT_NE(view, nullptr);
            EXPECT_EQ(view->attached(parent, kPlatformTypeHWND), kResultTrue);
            pump(100);
            const HWND child = GetWindow(parent, GW_CHILD);
            ASSERT_NE(child, nullptr);
            EXPECT_EQ(clientSize(child).cx, kWidth);
            EXPECT_EQ(view->removed(), kResultTrue);
            EXPECT_EQ(GetWindow(parent, GW_CHILD), nullptr);
            view->release();
            DestroyWindow(parent);
            controller->terminate();
            controller->release();
            factory->release();
            module.exported<bool (*)()>("ExitDll")();
            pump(20);
        }
        fs::remove(copy);
    }
}

} // namespace
