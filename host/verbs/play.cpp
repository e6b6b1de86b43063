// zthost play BUNDLE [...]: the instrument as a live JACK client, played from a MIDI
// keyboard (or any MIDI source), until Ctrl+C, SIGTERM or the server going away.
#include "core/bundle.h"
#include "core/errors.h"
#include "core/text.h"
#include "core/verb.h"
#include "gui/edithandler.h"
#include "gui/openeditor.h"
#include "gui/runloop.h"
#include "session/files.h"
#include "session/instrument.h"
#include "session/jackplayer.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstdio>
#include <iostream>
#include <optional>
#include <thread>

namespace zthost {

namespace {

std::atomic<bool> stopRequested{false};

extern "C" void requestStop(int)
{
    stopRequested = true;
}

// Ctrl+C and SIGTERM only raise a flag, and only while playing. While our client talks
// to the JACK server (opening, activating, closing) they are held: a signal arriving in
// the middle of such a request would cut it short and fail it, so a Ctrl+C at start-up
// would end the player without saving. A held signal arrives as soon as playing begins.
// The JACK threads start while they are held and keep them held, so they reach the
// main thread only. Main thread only.
class StopSignals
{
public:
    StopSignals()
    {
        struct sigaction action
        {
        };
        action.sa_handler = requestStop;
        sigemptyset(&action.sa_mask);
        sigaction(SIGINT, &action, nullptr);
        sigaction(SIGTERM, &action, nullptr);
        sigemptyset(&stops);
        sigaddset(&stops, SIGINT);
        sigaddset(&stops, SIGTERM);
        pthread_sigmask(SIG_BLOCK, &stops, &before);
    }
    ~StopSignals() { pthread_sigmask(SIG_SETMASK, &before, nullptr); }
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    void listen() { pthread_sigmask(SIG_UNBLOCK, &stops, nullptr); }
    void hold() { pthread_sigmask(SIG_BLOCK, &stops, nullptr); }

private:
    sigset_t stops{};
    sigset_t before{};
};

struct Options
{
    std::string bundle;
    std::optional<std::string> stateFile;
    std::optional<std::string> presetFile;
    std::optional<std::string> saveOnExit;
    std::string name = "ztSynth";
    bool connect = false;
    bool editor = true;
};

Options parse(Arguments& arguments)
{
    Options o;
    o.connect = arguments.flag("--connect");
    o.editor = !arguments.flag("--no-editor");
    o.stateFile = arguments.option("--state");
    o.presetFile = arguments.option("--preset");
    o.saveOnExit = arguments.option("--save-on-exit");
    if (const auto name = arguments.option("--name"))
        o.name = *name;
    if (o.stateFile && o.presetFile)
        throw UsageError("give --state or --preset, not both");
    o.bundle = arguments.positional("BUNDLE");
    arguments.finish();
    return o;
}

std::string fixed(double value, int decimals)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

void saveSession(Instrument& instrument, const std::string& path)
{
    writeBinaryFile(path, hasExtension(path, ".vstpreset") ? instrument.savePreset()
                                                           : instrument.saveState());
    std::cout << "Saved the sound to '" << path << "'\n";
}

using namespace Steinberg;
using namespace Steinberg::Vst;

bool displayAvailable()
{
    const char* display = std::getenv("DISPLAY");
    return display && *display;
}

// What the main thread does every few tens of milliseconds while playing: hand the
// processor's reports to the controller, follow the server's settings, and say why to
// stop (empty while playing on).
std::string tend(JackPlayer& player)
{
    if (player.serverGone())
        return "the JACK server went away";
    if (stopRequested.load())
        return "interrupted";
    player.followServerSettings();
    player.deliverOutputValues();
    return {};
}

std::string playHeadless(JackPlayer& player)
{
    for (;;)
    {
        const std::string reason = tend(player);
        if (!reason.empty())
            return reason;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// The editor in a window of its own: its edits reach the audio thread through the
// player's queue as parameter changes of the next period, and what the processor
// reports reaches the controller, so meters move and voice counters count.
std::string playWithEditor(Instrument& instrument, JackPlayer& player)
{
    IEditController* controller = instrument.controller();
    IPtr<RunLoop> loop = owned(new RunLoop);
    IPtr<EditHandler> handler = owned(new EditHandler(nullptr, [&](ParamID id, double value) {
        controller->setParamNormalized(id, value);
        player.sendParameter(id, value);
    }));
    std::string reason;
    OpenEditor editor(instrument, *loop, handler);
    IPtr<CallbackTimer> timer = owned(new CallbackTimer([&] {
        reason = tend(player);
        if (reason.empty() && editor.window().closeRequested())
            reason = "the window was closed";
        if (!reason.empty())
            loop->stop();
    }));
    loop->registerTimer(timer, 20);
    loop->runUntil(RunLoop::Clock::time_point::max());
    loop->unregisterTimer(timer);
    return reason.empty() ? "the window was closed" : reason;
}

int runPlay(Arguments& arguments)
{
    const Options o = parse(arguments);
    const Bundle bundle(o.bundle);
    Instrument instrument(bundle);
    if (o.stateFile)
        instrument.loadState(readBinaryFile(*o.stateFile));
    else if (o.presetFile)
        instrument.loadPreset(readBinaryFile(*o.presetFile));
    else // a DAW hands the processor's state to the controller before showing the editor
        instrument.loadState(instrument.saveState());
    const bool withEditor = o.editor && displayAvailable();

    StopSignals signals;
    std::string reason;
    {
        JackPlayer player(instrument, o.name);
        if (o.connect)
            player.connectPhysicalPorts();
        std::cout << "Playing as JACK client '" << player.name() << "' at "
                  << formatNumber(player.sampleRate()) << " Hz, " << player.bufferSize()
                  << " frames per period ("
                  << fixed(1000.0 * player.bufferSize() / player.sampleRate(), 1)
                  << " ms). Ports: " << player.name() << ":midi_in, " << player.name()
                  << ":out_left, " << player.name() << ":out_right.\n"
                  << "Note 45 sounds 440 Hz. Ctrl+C stops.\n";
        if (o.editor && !withEditor)
            std::cout << "No X display (DISPLAY is not set): playing without the editor.\n";
        std::cout.flush();

        signals.listen();
        reason = withEditor ? playWithEditor(instrument, player) : playHeadless(player);
        signals.hold(); // closing our client is a request to the server too
        std::cout << "Stopped: " << reason << '\n'
                  << "  periods  " << player.periods() << " of " << player.bufferSize()
                  << " frames at " << formatNumber(player.sampleRate()) << " Hz\n"
                  << "  xruns    " << player.xruns() << '\n'
                  << "  DSP load " << fixed(player.cpuLoad(), 1) << " %\n";
    }
    if (o.saveOnExit)
        saveSession(instrument, *o.saveOnExit);
    return 0;
}

} // namespace

namespace verbs {
extern const Verb play;
const Verb play{"play",
                "BUNDLE [--state FILE | --preset FILE.vstpreset] [--name NAME] [--connect] "
                "[--no-editor] [--save-on-exit FILE]",
                "play the instrument live as a JACK client (MIDI in, stereo out) until Ctrl+C",
                runPlay};
} // namespace verbs

} // namespace zthost
