// The real-time rule of the LV2 module on the thread that runs it: no allocation, no
// free and no mutex lock inside run(), activate(), deactivate() or connect_port(), which
// hosts call from their process callback. The C library's allocator and the mutex lock
// are interposed in this executable (the module's calls resolve to them too) and counted
// while a watched call runs. Each test runs in its own process under ctest, so the first
// calls watched are the module's first calls ever: a guarded static built lazily on the
// audio thread would show up as an allocation or a lock.
#include "LilvTestHost.h"
#include "RealtimeWatch.h"

#include "vst3/midimapping.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <mutex>
#include <sstream>

namespace zt::lv2::test {
namespace {

using zt::test::Counts;
using zt::test::mutexLockResolved;
using zt::test::watched;

TEST(Lv2Realtime, TheCountersSeeWhatTheyWatch)
{
    ASSERT_TRUE(mutexLockResolved());
    std::mutex m;
    const Counts seen = watched([&m] {
        int* volatile p = new int(1); // volatile: the pair may not be optimized away
        delete p;
        std::lock_guard<std::mutex> lock(m);
    });
    EXPECT_EQ(seen.allocations, 1);
    EXPECT_EQ(seen.frees, 1);
    EXPECT_EQ(seen.locks, 1);
}

// A host's side of one instance, every buffer made before anything is watched: the
// instance is only instantiated here, so its first activate() and run() are watched.
class Rig
{
public:
    static constexpr std::uint32_t kMaxFrames = 24000;

    explicit Rig(BundleWorld& bundle)
        : controls(kPortCount, 0.0f), left(kMaxFrames), right(kMaxFrames), sequence(16384)
    {
        mapFeature = {LV2_URID__map, &services.map};
        logFeature = {LV2_LOG__log, &services.log};
        const LV2_Feature* features[] = {&mapFeature, &logFeature, nullptr};
        instance = lilv_plugin_instantiate(bundle.plugin, 48000.0, features);
        midiEvent = services.id(LV2_MIDI__MidiEvent);
        atomInt = services.id(LV2_ATOM__Int);
        lv2_atom_forge_init(&forge, &services.map);
        for (const PortDescriptor& p : portTable())
            controls[p.index] = float(p.defaultValue);
    }
    ~Rig()
    {
        if (instance)
            lilv_instance_free(instance);
    }
    Rig(const Rig&) = delete;
    Rig& operator=(const Rig&) = delete;

    void connectAll(bool audio, bool midi)
    {
        for (const PortDescriptor& p : portTable())
            if (p.role == PortRole::ControlInput || p.role == PortRole::ControlOutput)
                lilv_instance_connect_port(instance, p.index, &controls[p.index]);
        lilv_instance_connect_port(instance, kMidiInputIndex, midi ? sequence.data() : nullptr);
        lilv_instance_connect_port(instance, kLeftOutputIndex, audio ? left.data() : nullptr);
        lilv_instance_connect_port(instance, kRightOutputIndex, audio ? right.data() : nullptr);
    }

    // The next run's events, in the order given (frames as given, even past the run).
    void writeSequence(const std::vector<TimedEvent>& events)
    {
        lv2_atom_forge_set_buffer(&forge, reinterpret_cast<std::uint8_t*>(sequence.data()),
                                  sequence.size() * sizeof(std::uint64_t));
        LV2_Atom_Forge_Frame frame;
        lv2_atom_forge_sequence_head(&forge, &frame, 0);
        for (const TimedEvent& e : events)
        {
            lv2_atom_forge_frame_time(&forge, e.frame);
            const bool midi = e.atomType == std::string(LV2_MIDI__MidiEvent);
            lv2_atom_forge_atom(&forge, std::uint32_t(e.bytes.size()), midi ? midiEvent : atomInt);
            if (!e.bytes.empty())
                lv2_atom_forge_write(&forge, e.bytes.data(), std::uint32_t(e.bytes.size()));
        }
        lv2_atom_forge_pop(&forge, &frame);
    }

    HostServices services;
    LilvInstance* instance = nullptr;
    std::vector<float> controls;
    std::vector<float> left, right;

private:
    LV2_Feature mapFeature{}, logFeature{};
    LV2_URID midiEvent = 0, atomInt = 0;
    std::vector<std::uint64_t> sequence; // 8-byte aligned, as atoms must be
    LV2_Atom_Forge forge{};
};

// The value a control input gets in a run: ends of the range, inside it, far outside,
// and values that are no number at all, differing from port to port and run to run.
float controlValue(const PortDescriptor& p, unsigned run)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float values[] = {
        float(p.minimum),
        float(p.maximum),
        float((p.minimum + p.maximum) / 2),
        float(p.minimum - 1000.0),
        float(p.maximum * 3 + 7),
        std::nanf(""),
        inf,
        -inf,
        1e30f,
        -0.0f,
        float(p.defaultValue),
    };
    return values[(run + p.index) % std::size(values)];
}

// A run's MIDI: a burst of notes (on and off, velocity 0, some at or past the last
// frame), every assigned controller and a few others, on the assigned channel and
// another, and atoms that are not MIDI.
std::vector<TimedEvent> eventsFor(unsigned run, std::uint32_t frames)
{
    std::vector<TimedEvent> events;
    const std::int64_t span = frames > 0 ? frames : 1;
    for (int n = 0; n < 24; ++n)
    {
        const int pitch = int(run * 7 + unsigned(n) * 5) % 128;
        const std::int64_t at = span * n / 24;
        if ((run + unsigned(n)) % 3 == 0)
            events.push_back(noteOff(at, pitch));
        else
            events.push_back(noteOn(at, pitch, (run + unsigned(n)) % 4 == 0 ? 0 : 100));
    }
    for (const MidiControllerAssignment& a : kMidiAssignments)
        events.push_back(controller(span / 2, a.controller, int(run * 13) % 128));
    for (int number : {1, 64, 120, 123, 127})
        events.push_back(controller(span / 2, number, 127));
    events.push_back({span / 2, {0xB3, 7, 0}}); // volume on another channel
    events.push_back({span / 2, {1, 0, 0, 0}, LV2_ATOM__Int});
    events.push_back(noteOn(span - 1, 60, 127));
    events.push_back(noteOn(span + 100, 62, 127)); // past the run
    return events;
}

TEST(Lv2Realtime, RunActivateAndDeactivateNeverAllocateFreeOrLock)
{
    BundleWorld bundle;
    ASSERT_NE(bundle.plugin, nullptr);
    Rig rig(bundle);
    ASSERT_NE(rig.instance, nullptr);
    rig.connectAll(true, true);

    // Run lengths as hosts give them: nothing, one frame, odd, a period, Ardour's
    // largest, and longer ones that the module renders in pieces.
    const std::uint32_t kLengths[] = {0, 1, 7, 256, 333, 8192, 8193, 20000, 1, 0, 4095};
    Counts total;
    std::ostringstream firstOffence;
    auto add = [&](const Counts& seen, const char* what, unsigned run) {
        if (!seen.none() && firstOffence.str().empty())
            firstOffence << what << " at run " << run;
        total.allocations += seen.allocations;
        total.frees += seen.frees;
        total.locks += seen.locks;
    };

    std::uint32_t activeVoices = 0;
    for (const PortDescriptor& p : portTable())
        if (std::string(p.symbol) == "active_voices")
            activeVoices = p.index;
    ASSERT_NE(activeVoices, 0u);

    add(watched([&] { lilv_instance_activate(rig.instance); }), "the first activate", 0);
    float mostVoices = 0.0f;
    for (unsigned run = 0; run < 66; ++run)
    {
        const std::uint32_t frames = kLengths[run % std::size(kLengths)];
        for (const PortDescriptor& p : portTable())
            if (p.role == PortRole::ControlInput)
                rig.controls[p.index] = controlValue(p, run);
        rig.writeSequence(eventsFor(run, frames));
        // Now and then without audio outputs or MIDI, as a host may connect them.
        const bool audio = run % 11 != 9;
        const bool midi = run % 13 != 12;
        add(watched([&] { rig.connectAll(audio, midi); }), "connect_port", run);
        add(watched([&] { lilv_instance_run(rig.instance, frames); }), "run", run);
        mostVoices = std::max(mostVoices, rig.controls[activeVoices]);
        if (run % 5 == 4) // a bypass or a flush from the process callback
            add(watched([&] {
                    lilv_instance_deactivate(rig.instance);
                    lilv_instance_activate(rig.instance);
                }),
                "deactivate and activate", run);
    }
    add(watched([&] { lilv_instance_deactivate(rig.instance); }), "the last deactivate", 0);

    EXPECT_EQ(total.allocations, 0) << firstOffence.str();
    EXPECT_EQ(total.frees, 0) << firstOffence.str();
    EXPECT_EQ(total.locks, 0) << firstOffence.str();
    EXPECT_GT(mostVoices, 0.0f) << "no run played a note: the test watched nothing";
}

} // namespace
} // namespace zt::lv2::test
