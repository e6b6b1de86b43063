// zthost play as a musician meets it: a JACK server runs (here a private one on the
// dummy driver), zthost play joins it, a keyboard (this test, as a second client)
// plays a note, moves the volume controller and lets go, and the sound comes back on
// the audio ports. Stopping the server ends zthost play cleanly.
#include <gtest/gtest.h>

#include <jack/jack.h>
#include <jack/midiport.h>

// After gtest: Xlib's macros (None, Bool, Status) would break its headers.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <fcntl.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kRate = 48000;
constexpr int kPeriod = 256;
// What the keyboard does, in frames from the moment both clients are connected.
constexpr long kNoteOnAt = kRate / 10;     // note 45 (440 Hz here), velocity 100
constexpr long kVolumeAt = kRate;          // controller 7 (master volume) to 40
constexpr long kNoteOffAt = kRate * 3 / 2; // note 45 off
constexpr long kRecordFrames = kRate * 2;

std::string slurp(const fs::path& path)
{
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

pid_t spawn(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv,
            const fs::path& out)
{
    std::vector<std::string> env = extraEnv;
    for (char** e = environ; *e; ++e)
        env.emplace_back(*e);
    std::vector<char*> argv, envp;
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    for (const auto& e : env)
        envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    // A server whose clients vanish must not die of SIGPIPE: killed, it leaves its slot
    // in JACK's registry of servers taken until the machine restarts.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    const auto previous = std::signal(SIGPIPE, SIG_IGN); // inherited as ignored
    pid_t pid = -1;
    posix_spawn(&pid, argv[0], &actions, &attributes, argv.data(), envp.data());
    std::signal(SIGPIPE, previous);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// Waits for a child for up to the given time; its exit status, or -1 (still running).
int waitFor(pid_t pid, std::chrono::seconds limit)
{
    const auto deadline = Clock::now() + limit;
    while (Clock::now() < deadline)
    {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return -1;
}

// The keyboard and the recorder: one MIDI output and two audio inputs. It plays its
// schedule (MIDI messages at frames counted from when it starts rolling) and records
// the left input.
struct Keyboard
{
    struct Message
    {
        long frame;
        std::vector<unsigned char> bytes;
    };
    std::vector<Message> schedule;
    jack_client_t* client = nullptr;
    jack_port_t* midiOut = nullptr;
    jack_port_t* inLeft = nullptr;
    jack_port_t* inRight = nullptr;
    std::atomic<bool> rolling{false};
    std::atomic<long> frame{0};
    std::vector<float> left = std::vector<float>(kRecordFrames, 0.0f);

    ~Keyboard() { close(); }
    // Waits until the keyboard has rolled that many frames; false if the server stalled.
    bool waitUntil(long frames) const
    {
        const auto deadline = Clock::now() + std::chrono::seconds(30);
        while (frame < frames && Clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return frame >= frames;
    }
    void close()
    {
        if (client)
        {
            jack_deactivate(client);
            jack_client_close(client);
        }
        client = nullptr;
    }

    static int process(jack_nframes_t n, void* self)
    {
        static_cast<Keyboard*>(self)->period(n);
        return 0;
    }

    void period(jack_nframes_t n)
    {
        void* midi = jack_port_get_buffer(midiOut, n);
        jack_midi_clear_buffer(midi);
        if (!rolling)
            return;
        const long start = frame;
        for (const Message& m : schedule)
            if (m.frame >= start && m.frame < start + long(n))
                jack_midi_event_write(midi, jack_nframes_t(m.frame - start), m.bytes.data(),
                                      m.bytes.size());
        const auto* in = static_cast<const float*>(jack_port_get_buffer(inLeft, n));
        for (jack_nframes_t j = 0; j < n && start + long(j) < kRecordFrames; ++j)
            left[size_t(start + long(j))] = in[j];
        frame = start + long(n);
    }
};

// The xruns count zthost play printed when it stopped, or -1.
long reportedXruns(const std::string& said)
{
    const auto at = said.find("xruns    ");
    return at == std::string::npos ? -1 : std::stol(said.substr(at + 9));
}

double peak(const std::vector<float>& x, long from, long to)
{
    double p = 0.0;
    for (long j = from; j < to; ++j)
        p = std::max(p, std::fabs(double(x[size_t(j)])));
    return p;
}

// Upward zero crossings per second over a span.
double frequency(const std::vector<float>& x, long from, long to)
{
    int crossings = 0;
    for (long j = from + 1; j < to; ++j)
        if (x[size_t(j - 1)] < 0.0f && x[size_t(j)] >= 0.0f)
            ++crossings;
    return crossings * double(kRate) / double(to - from);
}

class LivePlay : public testing::Test
{
protected:
    std::string server = "zt-test-" + std::to_string(::getpid());
    fs::path dir = fs::temp_directory_path() / server;
    pid_t jackd = -1;
    pid_t player = -1;

    void SetUp() override
    {
        fs::create_directories(dir);
        startServer();
    }
    void startServer()
    {
        jackd = spawn({ZT_JACKD, "-n", server, "-d", "dummy", "-r", std::to_string(kRate), "-p",
                       std::to_string(kPeriod)},
                      {}, dir / "jackd.txt");
        ASSERT_GT(jackd, 0);
    }
    void TearDown() override
    {
        stop(player);
        stop(jackd);
        fs::remove_all(dir);
    }
    // Politely first: a server that ends by itself gives its registry slot back.
    static void stop(pid_t& pid)
    {
        if (pid > 0 && waitFor(pid, std::chrono::seconds(0)) < 0)
        {
            kill(pid, SIGTERM);
            if (waitFor(pid, std::chrono::seconds(10)) < 0)
            {
                kill(pid, SIGKILL);
                waitpid(pid, nullptr, 0);
            }
        }
        pid = -1;
    }

    jack_client_t* openClient(const char* name)
    {
        // The server needs a moment to come up; zthost play another to measure itself.
        const auto deadline = Clock::now() + std::chrono::seconds(20);
        while (Clock::now() < deadline)
        {
            jack_status_t status{};
            if (jack_client_t* c = jack_client_open(
                    name, JackOptions(JackNoStartServer | JackServerName), &status, server.c_str()))
                return c;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        // A server that says "Too many servers" found JACK's registry full of slots that
        // killed servers never gave back: with no JACK server running, remove /dev/shm/jack*.
        return nullptr;
    }

    // Starts zthost play with the given options and connects the keyboard to it: its MIDI
    // output to the player's input, the player's outputs to its inputs. The keyboard
    // starts rolling once everything is connected.
    void play(Keyboard& keyboard, std::vector<std::string> options,
              std::vector<std::string> environment = {})
    {
        keyboard.client = openClient("keyboard");
        ASSERT_NE(keyboard.client, nullptr) << slurp(dir / "jackd.txt");
        std::vector<std::string> args = {ZTHOST_PATH, "play", ZT_BUNDLE_DIR, "--name", "ztplay"};
        args.insert(args.end(), options.begin(), options.end());
        environment.push_back("JACK_DEFAULT_SERVER=" + server);
        player = spawn(args, environment, dir / "play.txt");
        ASSERT_GT(player, 0);
        keyboard.midiOut = jack_port_register(keyboard.client, "midi_out", JACK_DEFAULT_MIDI_TYPE,
                                              JackPortIsOutput, 0);
        keyboard.inLeft = jack_port_register(keyboard.client, "in_left", JACK_DEFAULT_AUDIO_TYPE,
                                             JackPortIsInput, 0);
        keyboard.inRight = jack_port_register(keyboard.client, "in_right", JACK_DEFAULT_AUDIO_TYPE,
                                              JackPortIsInput, 0);
        jack_set_process_callback(keyboard.client, &Keyboard::process, &keyboard);
        ASSERT_EQ(jack_activate(keyboard.client), 0);
        ASSERT_TRUE(waitForPort(keyboard.client, "ztplay:out_right")) << slurp(dir / "play.txt");
        ASSERT_TRUE(connect(keyboard.client, "keyboard:midi_out", "ztplay:midi_in"));
        ASSERT_TRUE(connect(keyboard.client, "ztplay:out_left", "keyboard:in_left"));
        ASSERT_TRUE(connect(keyboard.client, "ztplay:out_right", "keyboard:in_right"));
        keyboard.rolling = true;
    }

    // The server refuses connections until the port's client is active.
    static bool connect(jack_client_t* client, const char* from, const char* to)
    {
        const auto deadline = Clock::now() + std::chrono::seconds(10);
        while (Clock::now() < deadline)
        {
            if (jack_connect(client, from, to) == 0)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

    bool waitForPort(jack_client_t* client, const std::string& port)
    {
        const auto deadline = Clock::now() + std::chrono::seconds(60);
        while (Clock::now() < deadline)
        {
            if (jack_port_by_name(client, port.c_str()))
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }
};

TEST_F(LivePlay, ANotePlaysAtPitchFollowsTheVolumeControllerAndStops)
{
    Keyboard keyboard;
    keyboard.schedule = {
        {kNoteOnAt, {0x90, 45, 100}}, {kVolumeAt, {0xB0, 7, 40}}, {kNoteOffAt, {0x80, 45, 0}}};
    ASSERT_NO_FATAL_FAILURE(play(keyboard, {"--no-editor"}));
    ASSERT_TRUE(keyboard.waitUntil(kRecordFrames)) << "the dummy server stalled";
    keyboard.close();
    const std::vector<float>& x = keyboard.left;

    // Round trip: the first sounding frame after the note was sent, in periods.
    long first = kNoteOnAt;
    while (first < kRecordFrames && x[size_t(first)] == 0.0f)
        ++first;
    const double latencyPeriods = double(first - kNoteOnAt) / kPeriod;
    RecordProperty("round_trip_periods", std::to_string(latencyPeriods));
    std::cout << "MIDI in to audio out: " << latencyPeriods << " periods of " << kPeriod
              << " frames\n";
    EXPECT_LE(latencyPeriods, 2.0);

    EXPECT_NEAR(frequency(x, kRate / 4, kRate * 9 / 10), 440.0, 3.0);
    const double loud = peak(x, kRate / 4, kRate * 9 / 10);
    const double soft = peak(x, kRate * 11 / 10, kRate * 14 / 10);
    EXPECT_NEAR(loud, 100.0 / 127.0, 0.02); // velocity 100 of 127, one voice, layer A
    EXPECT_NEAR(soft / loud, 40.0 / 127.0, 0.02);
    EXPECT_LT(peak(x, kNoteOffAt + 4 * kPeriod, kRecordFrames), 1e-4); // no envelope: stops at once

    // The server going away ends the player cleanly, with a word why.
    kill(jackd, SIGTERM);
    EXPECT_GE(waitFor(jackd, std::chrono::seconds(20)), 0);
    jackd = -1;
    EXPECT_EQ(waitFor(player, std::chrono::seconds(20)), 0);
    player = -1;
    const std::string said = slurp(dir / "play.txt");
    EXPECT_NE(said.find("Stopped: the JACK server went away"), std::string::npos) << said;
    // Late periods are counted and reported; how many a machine gives is a figure of
    // the live-play benchmark, not a pass or fail of this test.
    const long xruns = reportedXruns(said);
    EXPECT_GE(xruns, 0) << said;
    RecordProperty("xruns", std::to_string(xruns));
}

// The top-level window with the given title (searched below root), or 0.
Window findWindow(Display* display, Window parent, const std::string& title)
{
    Window root = 0, parentOfParent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, parent, &root, &parentOfParent, &children, &count))
        return 0;
    Window found = 0;
    for (unsigned i = 0; i < count && !found; ++i)
    {
        char* name = nullptr;
        if (XFetchName(display, children[i], &name) && name)
        {
            if (title == name)
                found = children[i];
            XFree(name);
        }
        if (!found)
            found = findWindow(display, children[i], title);
    }
    if (children)
        XFree(children);
    return found;
}

// A left click at window pixel (x, y), through the X server's input path as a mouse
// would make it.
void click(Display* display, Window window, int x, int y)
{
    int rootX = 0, rootY = 0;
    Window child = 0;
    XTranslateCoordinates(display, window, DefaultRootWindow(display), x, y, &rootX, &rootY,
                          &child);
    XTestFakeMotionEvent(display, -1, rootX, rootY, CurrentTime);
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    XTestFakeButtonEvent(display, 1, False, CurrentTime);
    XFlush(display);
}

// With the editor open, a click on Synth A's switch turns the layer off: the edit goes
// from the editor through the lock-free queue to the audio thread, and the held note
// falls silent at the output.
TEST_F(LivePlay, AnEditInTheEditorReachesTheSound)
{
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr) << "no X display";
    Keyboard keyboard;
    keyboard.schedule = {{kNoteOnAt, {0x90, 45, 100}}};
    // Under the leak checker: Pango's and Fontconfig's caches go with the bundle when it
    // is unloaded at exit and can no longer be told apart; the editor's own leaks are
    // checked in its tests, in-process.
    ASSERT_NO_FATAL_FAILURE(play(keyboard, {}, {"ASAN_OPTIONS=detect_leaks=0"}));

    Window window = 0;
    const auto deadline = Clock::now() + std::chrono::seconds(20);
    XWindowAttributes attributes{};
    while (Clock::now() < deadline)
    {
        window = findWindow(display, DefaultRootWindow(display), "ZT Analog Synthesizer");
        if (window && XGetWindowAttributes(display, window, &attributes) &&
            attributes.map_state == IsViewable)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_NE(window, 0u) << slurp(dir / "play.txt");
    ASSERT_TRUE(keyboard.waitUntil(kRate * 3 / 5));
    std::this_thread::sleep_for(std::chrono::milliseconds(300)); // the editor draws first
    const long clickedAt = keyboard.frame;
    click(display, window, 37, 102); // Synth A's on/off switch
    ASSERT_TRUE(keyboard.waitUntil(clickedAt + kRate));
    const long end = keyboard.frame;
    keyboard.close();

    const std::vector<float>& x = keyboard.left;
    EXPECT_NEAR(peak(x, kRate / 4, kRate / 2), 100.0 / 127.0, 0.02);
    // Within half a second of the click the layer is off, and stays off.
    const long settled = std::min(clickedAt + kRate / 2, kRecordFrames);
    EXPECT_LT(peak(x, settled, std::min(end, kRecordFrames)), 1e-4) << slurp(dir / "play.txt");

    kill(player, SIGINT);
    EXPECT_EQ(waitFor(player, std::chrono::seconds(20)), 0);
    player = -1;
    EXPECT_NE(slurp(dir / "play.txt").find("Stopped: interrupted"), std::string::npos);
    XCloseDisplay(display);
}

TEST_F(LivePlay, CtrlCStopsAndSavesTheSound)
{
    jack_client_t* watcher = openClient("watcher");
    ASSERT_NE(watcher, nullptr) << slurp(dir / "jackd.txt");
    const fs::path saved = dir / "session.vstpreset";
    player = spawn({ZTHOST_PATH, "play", ZT_BUNDLE_DIR, "--no-editor", "--name", "ztplay",
                    "--save-on-exit", saved.string()},
                   {"JACK_DEFAULT_SERVER=" + server}, dir / "play.txt");
    ASSERT_TRUE(waitForPort(watcher, "ztplay:out_left")) << slurp(dir / "play.txt");
    jack_client_close(watcher);
    kill(player, SIGINT);
    EXPECT_EQ(waitFor(player, std::chrono::seconds(20)), 0);
    player = -1;
    const std::string said = slurp(dir / "play.txt");
    EXPECT_NE(said.find("Stopped: interrupted"), std::string::npos) << said;
    ASSERT_TRUE(fs::exists(saved)) << said;
    EXPECT_EQ(slurp(saved).substr(0, 4), "VST3");
}

TEST_F(LivePlay, WithoutAServerItSaysSo)
{
    player = spawn({ZTHOST_PATH, "play", ZT_BUNDLE_DIR, "--no-editor"},
                   {"JACK_DEFAULT_SERVER=zt-no-such-server"}, dir / "play.txt");
    EXPECT_EQ(waitFor(player, std::chrono::seconds(30)), 1);
    player = -1;
    EXPECT_NE(slurp(dir / "play.txt").find("no JACK server"), std::string::npos);
}

} // namespace
