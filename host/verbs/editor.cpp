// zthost editor BUNDLE [...]: opens the instrument's editor in a window the way a DAW
// does (an X11 window and IPlugFrame with a run loop on Linux, a Win32 window and the
// thread's message loop on Windows; a component handler, the processor's state
// handed to the controller, the processor playing the demo phrase so that meters and
// voice counters move), optionally saving a screenshot.
#include "core/bundle.h"
#include "core/errors.h"
#include "core/text.h"
#include "core/verb.h"
#include "gui/edithandler.h"
#include "gui/liveplayer.h"
#include "gui/openeditor.h"
#include "session/demophrases.h"
#include "session/files.h"
#include "session/instrument.h"
#include "session/midifile.h"

#include "pluginterfaces/gui/iplugview.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <limits>
#include <sstream>

#if defined(_WIN32)
#include <ole2.h>
#endif

namespace zthost {

namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;

constexpr double kSampleRate = 44100.0;
constexpr int32 kBlockSize = 256;
constexpr std::uint64_t kPlayerIntervalMs = 10;
// Long enough for the window to map, draw and show a few meter updates.
constexpr double kScreenshotSeconds = 1.0;
constexpr double kSettleSeconds = 0.2;

struct Options
{
    std::string bundle;
    std::optional<std::string> screenshot;
    std::optional<std::string> stateFile;
    std::vector<ParameterSetting> settings;
    int selectLayer = -1; // 0..3 for A..D
    double seconds = std::numeric_limits<double>::infinity();
    bool verbose = false;
    double scale = 1.0;
    std::optional<KnobMode> knobMode;
};

Options parse(Arguments& arguments)
{
    Options o;
    o.screenshot = arguments.option("--screenshot");
    o.stateFile = arguments.option("--state");
    while (const auto s = arguments.option("--set"))
        o.settings.push_back(parseParameterSetting(*s));
    if (const auto select = arguments.option("--select"))
    {
        if (select->size() != 1 || (*select)[0] < 'A' || (*select)[0] > 'D')
            throw UsageError("--select must be A, B, C or D (got '" + *select + "')");
        o.selectLayer = (*select)[0] - 'A';
    }
    if (o.screenshot)
        o.seconds = kScreenshotSeconds;
    if (const auto seconds = arguments.option("--seconds"))
    {
        std::istringstream in(*seconds);
        if (!(in >> o.seconds) || !in.eof() || !(o.seconds >= 0.0) || !std::isfinite(o.seconds))
            throw UsageError("--seconds must be a number of seconds (got '" + *seconds + "')");
    }
    if (const auto scale = arguments.option("--scale"))
    {
        std::istringstream in(*scale);
        if (!(in >> o.scale) || !in.eof() || !(o.scale >= 1.0 && o.scale <= 3.0))
            throw UsageError("--scale must be a factor from 1 to 3 (got '" + *scale + "')");
    }
    if (const auto mode = arguments.option("--knob-mode"))
    {
        if (*mode == "circular")
            o.knobMode = kCircularMode;
        else if (*mode == "linear")
            o.knobMode = kLinearMode;
        else
            throw UsageError("--knob-mode must be circular or linear (got '" + *mode + "')");
    }
    o.verbose = arguments.flag("--verbose");
    o.bundle = arguments.positional("BUNDLE");
    arguments.finish();
    return o;
}

#if defined(_WIN32)
// OLE on the window's thread, as a DAW's main thread has it: views may use drag and
// drop or the clipboard, and the screenshot's PNG encoder is a COM object.
class OleThread
{
public:
    OleThread()
    {
        if (FAILED(OleInitialize(nullptr)))
            throw Error("cannot start OLE on the editor's thread");
    }
    ~OleThread() { OleUninitialize(); }
    OleThread(const OleThread&) = delete;
    OleThread& operator=(const OleThread&) = delete;
};
#endif

// Where a click lands on the layer selector of layer n (0..3): its centre.
void selectorCentre(int layer, int& x, int& y)
{
    x = 37 + 50 * layer;
    y = 127;
}

int runEditor(Arguments& arguments)
{
    const Options o = parse(arguments);
#if defined(_WIN32)
    const OleThread ole;
#else
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display)
        throw Error("no X display: DISPLAY is not set (run under an X session or xvfb-run)");
#endif

    const std::vector<std::uint8_t> stateBytes =
        o.stateFile ? readBinaryFile(*o.stateFile) : std::vector<std::uint8_t>{};
    const Bundle bundle(o.bundle);
    Instrument instrument(bundle);
    IEditController* controller = instrument.controller();
    if (!controller)
        throw Error("the instrument has no edit controller");
    // A DAW hands the processor's state to the controller before it opens the editor.
    instrument.loadState(o.stateFile ? stateBytes : instrument.saveState());
    instrument.start(kSampleRate, kBlockSize, kSample32);

    IPtr<EventLoop> loop = owned(new EventLoop);
    LivePlayer player(instrument, demoPhrase(), kSampleRate, kBlockSize);
    auto setParameter = [&](const ParameterSetting& s) {
        controller->setParamNormalized(s.id, s.value);
        player.send(s.id, s.value);
    };
    if (!o.stateFile)
        for (const ParameterSetting& s : demoPatch())
            setParameter(s);
    for (const ParameterSetting& s : o.settings)
        setParameter(s);

    IPtr<EditHandler> handler =
        owned(new EditHandler(o.verbose ? &std::cout : nullptr, [&](ParamID id, double v) {
            // As a DAW records it: the value stands in the controller and goes to the
            // processor with the next block.
            controller->setParamNormalized(id, v);
            player.send(id, v);
        }));
    if (o.knobMode)
    {
        // As a DAW's preference for how knobs follow the mouse.
        FUnknownPtr<IEditController2> controller2(controller);
        if (!controller2 || controller2->setKnobMode(*o.knobMode) != kResultTrue)
            throw Error("the controller does not take the host's knob mode");
    }

    OpenEditor editor(instrument, *loop, handler, o.scale);
    IPlugView* view = &editor.view();
    HostWindow* window = &editor.window();
    const ViewRect size = editor.size();
#if defined(_WIN32)
    const MessageLoop::TimerId playerTimer =
        loop->addTimer(kPlayerIntervalMs, [&player] { player.tick(); });
#else
    IPtr<CallbackTimer> playerTimer = owned(new CallbackTimer([&player] { player.tick(); }));
    loop->registerTimer(playerTimer, kPlayerIntervalMs);
#endif
    if (o.verbose)
        std::cout << "editor open: " << size.getWidth() << " x " << size.getHeight()
                  << ", can resize: " << (view->canResize() == kResultTrue ? "yes" : "no")
                  << ", child windows: " << window->childWindowCount() << std::endl;

    using Clock = EventLoop::Clock;
    const auto seconds = [](double s) {
        return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(s));
    };
    const auto start = Clock::now();
    auto deadline = Clock::time_point::max();
    if (std::isfinite(o.seconds))
        deadline = start + seconds(o.seconds);
    if (o.selectLayer >= 0)
    {
        loop->runUntil(start + seconds(kSettleSeconds));
        int x = 0;
        int y = 0;
        selectorCentre(o.selectLayer, x, y);
        window->click(static_cast<int>(std::lround(x * o.scale)),
                      static_cast<int>(std::lround(y * o.scale)));
        // The click is handled before the window closes, however long the view took to
        // show itself (its first drawing can take a second on a busy machine).
        deadline = std::max(deadline, Clock::now() + seconds(kSettleSeconds));
    }
    loop->runUntil(deadline);

    if (o.screenshot && !window->closeRequested())
    {
        window->screenshot(*o.screenshot);
        std::cout << "Saved the editor's window to '" << *o.screenshot << "'\n";
    }

#if defined(_WIN32)
    loop->removeTimer(playerTimer);
    editor.close();
    // Timers the view left running on the host's loop (the view's own are its own).
    const std::size_t handlersLeft = loop->timerCount();
#else
    loop->unregisterTimer(playerTimer);
    editor.close();
    // All but the window's own connection.
    const std::size_t handlersLeft = loop->eventHandlerCount() + loop->timerCount() - 1;
#endif
    if (o.verbose)
        std::cout << "editor closed: child windows: " << window->childWindowCount()
                  << ", run-loop handlers left: " << handlersLeft << std::endl;
    instrument.stop();
    return 0;
}

} // namespace

namespace verbs {
extern const Verb editor;
const Verb editor{"editor",
                  "BUNDLE [--screenshot FILE.png] [--state FILE] [--set ID=VALUE]... "
                  "[--select A|B|C|D] [--scale F] [--knob-mode circular|linear] [--seconds N] "
                  "[--verbose]",
                  "open the instrument's editor in a window (or save a screenshot of it)",
                  runEditor};
} // namespace verbs

} // namespace zthost
