// The LV2 module as a careless or hostile host drives it through lilv: runs of any
// length (0..20000 frames), control inputs at any value (NaN, infinities, huge, outside
// their ranges), atom sequences with MIDI of every status, short, long and broken
// messages, foreign and empty atoms, times past the run or going backwards, sizes that
// lie, ports left unconnected, and deactivate/activate between runs. Every buffer the
// module gets is exactly as long as the host declares (the sequence as long as its
// size), so the sanitizer build sees any access past it. Every run writes every frame of
// the connected outputs and nothing past them, with clean samples, plausible meters,
// and the control inputs left as the host wrote them.
#include "FuzzChecks.h"
#include "FuzzInput.h"
#include "FuzzTarget.h"

#include "porttable.h"

#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/midi/midi.h>
#include <lv2/patch/patch.h>
#include <lv2/urid/urid.h>

#include <cstring>
#include <string>
#include <vector>

namespace zt::fuzz {
namespace {

using Bytes = std::vector<std::uint8_t>;
using lv2::kControlInputCount;
using lv2::kControlOutputCount;
using lv2::PortDescriptor;

constexpr std::uint32_t kMaxFrames = 20000;
constexpr std::uint32_t kGuard = 16; // canary frames after each output
constexpr std::uint32_t kLengths[] = {0,   1,   2,    3,    7,    64,   255,
                                      256, 257, 1024, 8191, 8192, 8193, kMaxFrames};

enum Op : unsigned
{
    kRun,
    kRunAgain,
    kRunOnceMore,
    kDeactivateActivate,
    kOpCount
};

enum EventKind : unsigned
{
    kAnyStatus,     // a complete message of any status, system exclusive included
    kNote,          // note-on or note-off, mostly on the first channel
    kController,    // an assigned controller or any other
    kRawBytes,      // anything, up to 300 bytes
    kEmpty,         // a MIDI atom of no bytes
    kForeignAtom,   // not MIDI: numbers, objects, unmapped types
    kBroken,        // cut short, or a status byte where data belongs
    kRunningStatus, // data bytes without their status
    kEventKindCount
};

bool sameBits(float a, float b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// The host's URI map.
class UriMap
{
public:
    UriMap()
    {
        map.handle = this;
        map.map = [](LV2_URID_Map_Handle handle, const char* uri) {
            auto& uris = static_cast<UriMap*>(handle)->uris;
            for (std::size_t i = 0; i < uris.size(); ++i)
                if (uris[i] == uri)
                    return LV2_URID(i + 1);
            uris.emplace_back(uri);
            return LV2_URID(uris.size());
        };
    }
    UriMap(const UriMap&) = delete;
    UriMap& operator=(const UriMap&) = delete;

    LV2_URID id(const char* uri) { return map.map(map.handle, uri); }

    LV2_URID_Map map{};

private:
    std::vector<std::string> uris;
};

// One instance for the whole process: instantiation measures the voice limit with
// about a second of rendering, far too slow to repeat per input.
struct Plugin
{
    UriMap uris;
    LV2_Feature mapFeature{LV2_URID__map, &uris.map};
    const LV2_Feature* features[2] = {&mapFeature, nullptr};
    LilvWorld* world = lilv_world_new();
    LilvInstance* instance = nullptr;
    LV2_URID sequenceType = uris.id(LV2_ATOM__Sequence);
    LV2_URID midiEvent = uris.id(LV2_MIDI__MidiEvent);
    LV2_URID foreignTypes[5] = {uris.id(LV2_ATOM__Int), uris.id(LV2_ATOM__Float),
                                uris.id(LV2_ATOM__Object), uris.id(LV2_PATCH__Get), 0};

    Plugin()
    {
        LilvNode* bundle = lilv_new_file_uri(world, nullptr, ZT_LV2_BUNDLE_DIR "/");
        lilv_world_load_bundle(world, bundle);
        lilv_node_free(bundle);
        LilvNode* uri = lilv_new_uri(world, "urn:ventrik:ztsynth");
        const LilvPlugin* plugin = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(world), uri);
        lilv_node_free(uri);
        check(plugin != nullptr, "the bundle has no plug-in");
        instance = lilv_plugin_instantiate(plugin, 48000.0, features);
        check(instance != nullptr, "instantiation failed");
        lilv_instance_activate(instance);
    }
    ~Plugin()
    {
        lilv_instance_deactivate(instance);
        lilv_instance_free(instance);
        lilv_world_free(world);
    }
    Plugin(const Plugin&) = delete;
    Plugin& operator=(const Plugin&) = delete;
};

Plugin& plugin()
{
    static Plugin p;
    return p;
}

// An atom sequence written byte by byte, so that times, sizes and types can be
// anything the format can hold.
class Sequence
{
public:
    Sequence() : bytes(sizeof(LV2_Atom_Sequence), 0) {}

    void event(std::int64_t frames, LV2_URID type, const Bytes& data, std::uint32_t declared)
    {
        append(&frames, sizeof frames);
        const LV2_Atom atom{declared, type};
        append(&atom, sizeof atom);
        append(data.data(), data.size());
        bytes.resize((bytes.size() + 7) / 8 * 8, 0);
    }
    void tail(const Bytes& garbage) { append(garbage.data(), garbage.size()); }

    // The host's buffer: the sequence and no byte more (in whole 8-byte words).
    std::vector<std::uint64_t> finish(LV2_URID type, std::uint32_t unit, bool shortSize)
    {
        const auto bodySize = static_cast<std::uint32_t>(bytes.size() - sizeof(LV2_Atom));
        const LV2_Atom_Sequence header{{shortSize ? bodySize % 8 : bodySize, type}, {unit, 0}};
        std::memcpy(bytes.data(), &header, sizeof header);
        std::vector<std::uint64_t> words((bytes.size() + 7) / 8, 0);
        std::memcpy(words.data(), bytes.data(), bytes.size());
        return words;
    }

private:
    void append(const void* p, std::size_t n)
    {
        const auto* b = static_cast<const std::uint8_t*>(p);
        bytes.insert(bytes.end(), b, b + n);
    }

    Bytes bytes;
};

// The number of data bytes after a status byte in a complete message.
std::size_t dataLength(std::uint8_t status)
{
    if (status < 0xF0)
    {
        const std::uint8_t type = status & 0xF0;
        return type == 0xC0 || type == 0xD0 ? 1 : 2;
    }
    switch (status)
    {
    case 0xF1:
    case 0xF3: return 1;
    case 0xF2: return 2;
    default: return 0;
    }
}

Bytes midiBytes(FuzzInput& in, EventKind kind)
{
    switch (kind)
    {
    case kAnyStatus:
    {
        const auto status = static_cast<std::uint8_t>(0x80 | in.u8());
        Bytes m{status};
        const std::size_t n = status == 0xF0 ? in.below(200) : dataLength(status);
        for (std::size_t i = 0; i < n; ++i)
            m.push_back(in.u8() & 0x7F);
        if (status == 0xF0)
            m.push_back(0xF7);
        return m;
    }
    case kNote:
    {
        const std::uint8_t c = in.u8();
        const auto channel = static_cast<std::uint8_t>(c < 200 ? 0 : c & 0x0F);
        const std::uint8_t type = in.flag() ? 0x90 : 0x80;
        const std::uint8_t pitch = in.u8() & 0x7F;
        return {static_cast<std::uint8_t>(type | channel), pitch,
                static_cast<std::uint8_t>(in.u8() & 0x7F)};
    }
    case kController:
    {
        const std::uint8_t c = in.u8();
        const auto channel = static_cast<std::uint8_t>(c < 200 ? 0 : c & 0x0F);
        const std::uint8_t number = in.u8() & 0x7F;
        return {static_cast<std::uint8_t>(0xB0 | channel), number,
                static_cast<std::uint8_t>(in.u8() & 0x7F)};
    }
    case kRawBytes: return in.take(in.below(301));
    case kBroken:
    {
        Bytes m{static_cast<std::uint8_t>(0x80 | in.u8())};
        const unsigned n = in.below(4);
        for (unsigned i = 0; i < n; ++i)
            m.push_back(in.u8()); // any byte, status bytes too
        return m;
    }
    case kRunningStatus:
    {
        const std::uint8_t first = in.u8() & 0x7F;
        return {first, static_cast<std::uint8_t>(in.u8() & 0x7F)};
    }
    default: return {};
    }
}

std::vector<std::uint64_t> makeSequence(Plugin& p, FuzzInput& in, std::uint32_t frames)
{
    Sequence s;
    const unsigned count = in.below(64);
    // Mostly in order as the format asks; else any time, before the run or far past it.
    const bool anyOrder = in.u8() >= 200;
    std::int64_t time = 0;
    for (unsigned i = 0; i < count; ++i)
    {
        if (anyOrder)
            time = in.flag() ? std::int64_t(in.below(frames + 64)) - 32
                             : static_cast<std::int64_t>(in.u64());
        else
            time += in.below(frames / 8 + 2);
        const auto kind = static_cast<EventKind>(in.u8() % kEventKindCount);
        LV2_URID type = p.midiEvent;
        Bytes data;
        if (kind == kForeignAtom)
        {
            const unsigned t = in.below(std::size(p.foreignTypes) + 1);
            type = t < std::size(p.foreignTypes) ? p.foreignTypes[t] : in.u32();
            data = in.take(in.below(64));
        }
        else
            data = midiBytes(in, kind);
        auto declared = static_cast<std::uint32_t>(data.size());
        if (in.u8() == 0xFF) // a size that runs past the data, maybe past the sequence
            declared += 1 + in.below(4096);
        s.event(time, type, data, declared);
    }
    const std::uint8_t shape = in.u8();
    if (shape == 1)
        s.tail(in.take(in.below(64))); // bytes after the last event that are no event
    const LV2_URID type = shape == 2 ? p.midiEvent : p.sequenceType;
    return s.finish(type, shape == 3 ? in.u32() : 0, shape == 4);
}

// A plain port value: mostly inside the range, else the values that break arithmetic.
float controlValue(FuzzInput& in, const PortDescriptor& port)
{
    switch (in.u8() % 4)
    {
    case 0: return in.interestingFloat();
    case 1:
    {
        const std::uint32_t bits = in.u32();
        float v;
        std::memcpy(&v, &bits, sizeof v);
        return v;
    }
    case 2: return float(port.minimum + (port.maximum - port.minimum) * (in.u16() / 65535.0));
    default: return float(int(in.u8()) - 64);
    }
}

void checkOutputs(const std::vector<float>& channel, std::uint32_t frames, float canary)
{
    for (std::uint32_t n = 0; n < frames; ++n)
        checkSample(channel[n]);
    for (std::uint32_t n = frames; n < channel.size(); ++n)
        check(sameBits(channel[n], canary), "a frame past the run was written", n);
}

void run(Plugin& p, FuzzInput& in, std::vector<float>& controls)
{
    const std::uint8_t pick = in.u8();
    const std::uint32_t frames = pick < 128   ? kLengths[pick % std::size(kLengths)]
                                 : pick < 224 ? in.below(2049)
                                              : in.below(kMaxFrames + 1);
    // Most runs are connected as a host should; one in four leaves ports out.
    const std::uint8_t shape = in.u8();
    const std::uint8_t missing = shape < 192 ? 0 : in.u8();

    const unsigned moves = in.below(16);
    for (unsigned i = 0; i < moves; ++i)
    {
        const PortDescriptor& port = lv2::portTable()[in.below(kControlInputCount)];
        controls[port.index] = controlValue(in, port);
    }
    if (in.u8() == 0xFF) // every input at once
        for (std::uint32_t i = 0; i < kControlInputCount; ++i)
            controls[i] = controlValue(in, lv2::portTable()[i]);
    const std::vector<float> inputsBefore(controls.begin(), controls.begin() + kControlInputCount);

    std::vector<std::uint64_t> sequence = makeSequence(p, in, frames);
    const float canary = std::nanf("0x5a5");
    std::vector<float> left(frames + kGuard, canary);
    std::vector<float> right(frames + kGuard, canary);
    for (std::uint32_t i = 0; i < kControlInputCount + kControlOutputCount; ++i)
    {
        const bool absent = (missing & 0x08) != 0 && i % 3 == 0;
        lilv_instance_connect_port(p.instance, i, absent ? nullptr : &controls[i]);
    }
    lilv_instance_connect_port(p.instance, lv2::kMidiInputIndex,
                               (missing & 0x04) ? nullptr : sequence.data());
    lilv_instance_connect_port(p.instance, lv2::kLeftOutputIndex,
                               (missing & 0x01) ? nullptr : left.data());
    lilv_instance_connect_port(p.instance, lv2::kRightOutputIndex,
                               (missing & 0x02) ? nullptr : right.data());
    for (std::uint32_t i = kControlInputCount; i < kControlInputCount + kControlOutputCount; ++i)
        controls[i] = canary;

    lilv_instance_run(p.instance, frames);

    checkOutputs(left, (missing & 0x01) ? 0 : frames, canary);
    checkOutputs(right, (missing & 0x02) ? 0 : frames, canary);
    for (std::uint32_t i = 0; i < kControlInputCount; ++i)
        check(sameBits(controls[i], inputsBefore[i]), "a control input was written", i);
    const float ceilings[kControlOutputCount] = {16.0f, 16.0f, 1.0f, 1.0f};
    for (std::uint32_t o = 0; o < kControlOutputCount; ++o)
    {
        const float v = controls[kControlInputCount + o];
        if ((missing & 0x08) != 0 && (kControlInputCount + o) % 3 == 0)
            check(sameBits(v, canary), "an unconnected control output was written", o);
        else
            check(v >= 0.0f && v <= ceilings[o], "a control output out of its range", v);
    }
}

// Every control input to its default, each moved first so that the module applies it
// even where a controller changed the value behind an unmoved port.
void startFromDefaults(Plugin& p, std::vector<float>& controls)
{
    for (int pass = 0; pass < 2; ++pass)
    {
        for (std::uint32_t i = 0; i < kControlInputCount; ++i)
        {
            const PortDescriptor& port = lv2::portTable()[i];
            const double away = port.defaultValue == port.minimum ? port.maximum : port.minimum;
            controls[i] = float(pass == 0 ? away : port.defaultValue);
            lilv_instance_connect_port(p.instance, i, &controls[i]);
        }
        for (std::uint32_t i = kControlInputCount; i < kControlInputCount + kControlOutputCount;
             ++i)
            lilv_instance_connect_port(p.instance, i, &controls[i]);
        // The last input's buffers are gone.
        for (std::uint32_t i :
             {lv2::kMidiInputIndex, lv2::kLeftOutputIndex, lv2::kRightOutputIndex})
            lilv_instance_connect_port(p.instance, i, nullptr);
        lilv_instance_run(p.instance, 0);
    }
    lilv_instance_deactivate(p.instance);
    lilv_instance_activate(p.instance);
}

// Writes programs in the format the target reads, for the built-in seeds.
class Program
{
public:
    Bytes bytes;

    // A run of one of the table's lengths, fully connected, with the moves and events.
    Program& run(unsigned lengthIndex, std::initializer_list<std::pair<unsigned, float>> moves,
                 std::initializer_list<std::pair<std::uint16_t, Bytes>> notes)
    {
        u8(kRun);
        u8(std::uint8_t(lengthIndex));
        u8(0); // connected
        u16(std::uint16_t(moves.size()));
        for (const auto& [port, value] : moves)
        {
            u16(std::uint16_t(port));
            u8(1); // raw bits
            std::uint32_t bits;
            std::memcpy(&bits, &value, sizeof bits);
            u16(std::uint16_t(bits)), u16(std::uint16_t(bits >> 16));
        }
        u8(0); // not every input
        u16(std::uint16_t(notes.size()));
        u8(0); // in order
        for (const auto& [delta, message] : notes)
        {
            u16(delta);
            u8(kRawBytes);
            u16(std::uint16_t(message.size()));
            bytes.insert(bytes.end(), message.begin(), message.end());
            u8(0); // its own size
        }
        u8(0); // a plain sequence
        return *this;
    }
    Program& restart()
    {
        u8(kDeactivateActivate);
        return *this;
    }

private:
    void u8(std::uint8_t v) { bytes.push_back(v); }
    void u16(std::uint16_t v) { u8(std::uint8_t(v)), u8(std::uint8_t(v >> 8)); }
};

unsigned portOf(const char* symbol)
{
    for (const PortDescriptor& p : lv2::portTable())
        if (std::strcmp(p.symbol, symbol) == 0)
            return p.index;
    return 0;
}

} // namespace

std::vector<Bytes> builtInSeeds()
{
    const Bytes chord[] = {{0x90, 45, 100}, {0x90, 57, 100}, {0x90, 64, 100}};
    const unsigned volume = portOf("master_volume");
    return {
        // A chord over Ardour's largest run, controller 7 in the middle, then release.
        Program()
            .run(11, {}, {{0, chord[0]}, {0, chord[1]}, {0, chord[2]}, {1000, {0xB0, 7, 20}}})
            .run(4, {}, {{0, {0x80, 45, 0}}, {0, {0x90, 57, 0}}})
            .run(13, {}, {})
            .bytes,
        // Notes through one-frame and empty runs, master volume out of range and NaN.
        Program()
            .run(1, {{volume, 1e30f}}, {{0, chord[0]}})
            .run(0, {{volume, std::nanf("")}}, {{0, chord[1]}})
            .restart()
            .run(9, {{volume, -5.0f}}, {{0, chord[2]}, {1, {0xF0, 1, 2, 3, 0xF7}}})
            .bytes,
        Bytes{},
    };
}

} // namespace zt::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace zt::fuzz;
    Plugin& p = plugin();
    static std::vector<float> controls(zt::lv2::kPortCount, 0.0f);
    startFromDefaults(p, controls);
    FuzzInput in(data, size);
    for (unsigned op = 0; op < 12 && !in.empty(); ++op)
    {
        switch (in.u8() % kOpCount)
        {
        case kRun:
        case kRunAgain:
        case kRunOnceMore: run(p, in, controls); break;
        case kDeactivateActivate:
            lilv_instance_deactivate(p.instance);
            lilv_instance_activate(p.instance);
            break;
        }
    }
    return 0;
}
