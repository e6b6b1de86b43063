// A small LV2 host on lilv for the tests: loads the bundle from the build tree, offers
// urid:map, log:log and the block-size options a real host gives, and plays the
// instrument block by block with MIDI written by the atom forge.
#pragma once

#include "porttable.h"

#include <gtest/gtest.h>
#include <lilv/lilv.h>
#include <lv2/atom/forge.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/log/log.h>
#include <lv2/midi/midi.h>
#include <lv2/options/options.h>
#include <lv2/parameters/parameters.h>
#include <lv2/urid/urid.h>

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace zt::lv2::test {

// Lets a test run the LV2 plug-in named by this URI. A test makes a BundleWorld, checks that the
// plug-in was found and builds a Synth from it, which must be gone before the world, since the
// world owns the plug-in's description. The Synth offers HostServices to the new instance as
// features, connects its own buffers and activates it. Each run() then turns TimedEvents into an
// atom sequence, lets the instance render and returns a copy of the left channel. Control values,
// the right channel and logged text are read from public members.
constexpr const char* kUri = "urn:ventrik:ztsynth";

// The URI map of the host, and what the plug-in logged.
class HostServices
{
public:
    HostServices()
    {
        // Each callback gets this address back as its handle and finds the object through it, so
        // the object must stay where it is; a copy would still point at the original.
        map.handle = this;
        map.map = &HostServices::mapUri;
        unmap.handle = this;
        unmap.unmap = &HostServices::unmapUri;
        log.handle = this;
        log.printf = &HostServices::logPrintf;
        log.vprintf = &HostServices::logVprintf;
    }
    HostServices(const HostServices&) = delete;
    HostServices& operator=(const HostServices&) = delete;

    LV2_URID id(const char* uri) { return mapUri(this, uri); }

    LV2_URID_Map map{};
    LV2_URID_Unmap unmap{};
    LV2_Log_Log log{};
    std::string logged;

private:
    static LV2_URID mapUri(LV2_URID_Map_Handle handle, const char* uri)
    {
        auto& uris = static_cast<HostServices*>(handle)->uris;
        // An ID is the URI's position plus one, because 0 means no URID in LV2. In a new Synth,
        // LV2_ATOM__Int is mapped first and gets 1, LV2_ATOM__Float gets 2, and asking for either
        // again finds the same number.
        for (std::size_t i = 0; i < uris.size(); ++i)
            if (uris[i] == uri)
                return LV2_URID(i + 1);
        uris.emplace_back(uri);
        return LV2_URID(uris.size());
    }
    static const char* unmapUri(LV2_URID_Unmap_Handle handle, LV2_URID id)
    {
        const auto& uris = static_cast<HostServices*>(handle)->uris;
        return id >= 1 && id <= uris.size() ? uris[id - 1].c_str() : nullptr;
    }
    static int logVprintf(LV2_Log_Handle handle, LV2_URID, const char* format, va_list args)
    {
        // A longer message is cut to 511 characters in logged, while the returned count is still
        // its full length.
        char text[512];
        const int n = std::vsnprintf(text, sizeof text, format, args);
        static_cast<HostServices*>(handle)->logged += text;
        return n;
    }
    static int logPrintf(LV2_Log_Handle handle, LV2_URID type, const char* format, ...)
    {
        va_list args;
        va_start(args, format);
        const int n = logVprintf(handle, type, format, args);
        va_end(args);
        return n;
    }

    // Entries are only appended: removing or reordering one would change the meaning of IDs
    // already given out.
    std::vector<std::string> uris;
};

// The world with only our bundle in it.
class BundleWorld
{
public:
    BundleWorld() : world(lilv_world_new())
    {
        // LV2 bundle URIs end in a slash, without which the files in the bundle would not resolve.
        LilvNode* bundle = lilv_new_file_uri(world, nullptr, ZT_LV2_BUNDLE_DIR "/");
        lilv_world_load_bundle(world, bundle);
        lilv_node_free(bundle);
        LilvNode* uri = lilv_new_uri(world, kUri);
        // Null if the bundle did not load or holds no such plug-in, so tests check it before use.
        // The world owns it.
        plugin = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(world), uri);
        lilv_node_free(uri);
    }
    ~BundleWorld() { lilv_world_free(world); }
    BundleWorld(const BundleWorld&) = delete;
    BundleWorld& operator=(const BundleWorld&) = delete;

    LilvWorld* world;
    const LilvPlugin* plugin = nullptr;
};

// One MIDI message (or, with a type, any atom) at a frame of the next run.
struct TimedEvent
{
    // Counted from the start of the run. Nothing sorts the events, so the list's order is the
    // order the plug-in sees.
    std::int64_t frame;
    std::vector<std::uint8_t> bytes;
    const char* atomType = LV2_MIDI__MidiEvent;
};

// The low four bits of the status byte are the channel, 0 in all three helpers. Data bytes must be
// 0 to 127; the casts do not check.
inline TimedEvent noteOn(std::int64_t frame, int pitch, int velocity)
{
    return {frame, {0x90, std::uint8_t(pitch), std::uint8_t(velocity)}};
}
inline TimedEvent noteOff(std::int64_t frame, int pitch)
{
    return {frame, {0x80, std::uint8_t(pitch), 0}};
}
inline TimedEvent controller(std::int64_t frame, int number, int value)
{
    return {frame, {0xB0, std::uint8_t(number), std::uint8_t(value)}};
}

// An activated instance with every port connected to the host's own buffers: control
// inputs at their defaults, the MIDI sequence, both audio outputs.
class Synth
{
public:
    // The length of both output buffers and the largest block promised to the plug-in, so run()
    // must not be asked for more. Half a second at 48000 Hz takes 24000.
    static constexpr std::uint32_t kMaxFrames = 40000;

    Synth(BundleWorld& bundle, double rate, bool withMap = true) : sampleRate(float(rate))
    {
        const LV2_URID atomInt = services.id(LV2_ATOM__Int);
        const LV2_URID atomFloat = services.id(LV2_ATOM__Float);
        // The options hold addresses of members, and a feature holds the address of this array, so
        // neither may move once the instance exists. The zeroed last entry ends the list.
        options = {{LV2_OPTIONS_INSTANCE, 0, services.id(LV2_PARAMETERS__sampleRate), sizeof(float),
                    atomFloat, &sampleRate},
                   {LV2_OPTIONS_INSTANCE, 0, services.id(LV2_BUF_SIZE__minBlockLength),
                    sizeof(std::int32_t), atomInt, &minBlock},
                   {LV2_OPTIONS_INSTANCE, 0, services.id(LV2_BUF_SIZE__maxBlockLength),
                    sizeof(std::int32_t), atomInt, &maxBlock},
                   {LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr}};
        mapFeature = {LV2_URID__map, &services.map};
        logFeature = {LV2_LOG__log, &services.log};
        optionsFeature = {LV2_OPTIONS__options, options.data()};
        boundedFeature = {LV2_BUF_SIZE__boundedBlockLength, nullptr};
        if (withMap)
            features.push_back(&mapFeature);
        features.insert(features.end(), {&logFeature, &optionsFeature, &boundedFeature, nullptr});
        instance = lilv_plugin_instantiate(bundle.plugin, rate, features.data());

        const PortTable& ports = portTable();
        controls.resize(kPortCount, 0.0f);
        for (const PortDescriptor& p : ports)
            controls[p.index] = float(p.defaultValue);
        // Sized before connecting, since the ports keep these addresses and a later resize could
        // leave them dangling.
        left.assign(kMaxFrames, 0.0f);
        right.assign(kMaxFrames, 0.0f);
        sequence.assign(8192, 0);
        lv2_atom_forge_init(&forge, &services.map);
        // A refused instantiation leaves instance null; the test must check it before calling
        // run().
        if (!instance)
            return;
        for (const PortDescriptor& p : ports)
        {
            if (p.role == PortRole::ControlInput || p.role == PortRole::ControlOutput)
                lilv_instance_connect_port(instance, p.index, &controls[p.index]);
        }
        lilv_instance_connect_port(instance, kMidiInputIndex, sequence.data());
        lilv_instance_connect_port(instance, kLeftOutputIndex, left.data());
        lilv_instance_connect_port(instance, kRightOutputIndex, right.data());
        lilv_instance_activate(instance);
    }
    ~Synth()
    {
        if (instance)
        {
            lilv_instance_deactivate(instance);
            lilv_instance_free(instance);
        }
    }
    Synth(const Synth&) = delete;
    Synth& operator=(const Synth&) = delete;

    // The control port of a symbol.
    float& control(const char* symbol)
    {
        for (const PortDescriptor& p : portTable())
            if (std::string(p.symbol) == symbol)
                return controls[p.index];
        // The caller needs a reference even after a miss; this one outlives the call, and the test
        // is marked as failed.
        static float none = 0.0f;
        ADD_FAILURE() << "no port " << symbol;
        return none;
    }

    // One run of `frames` with the events; the outputs are pre-filled with NaN so that a
    // frame left unwritten shows. Returns the left channel.
    std::vector<float> run(std::uint32_t frames, const std::vector<TimedEvent>& events = {})
    {
        writeSequence(events);
        std::fill(left.begin(), left.end(), kUnwritten);
        std::fill(right.begin(), right.end(), kUnwritten);
        lilv_instance_run(instance, frames);
        return {left.begin(), left.begin() + frames};
    }

    static constexpr float kUnwritten = __builtin_nanf("");

    HostServices services;
    LilvInstance* instance = nullptr;
    std::vector<float> controls;
    std::vector<float> left, right;

private:
    void writeSequence(const std::vector<TimedEvent>& events)
    {
        // Starts again at the front of the 65536 bytes, so no event of the last run remains. The
        // sequence head takes 16 bytes and a three-byte MIDI event 24: 8 for the time, 8 for the
        // atom header, 3 of data and 5 of padding.
        lv2_atom_forge_set_buffer(&forge, reinterpret_cast<std::uint8_t*>(sequence.data()),
                                  sequence.size() * sizeof(std::uint64_t));
        LV2_Atom_Forge_Frame frame;
        lv2_atom_forge_sequence_head(&forge, &frame, 0);
        for (const TimedEvent& e : events)
        {
            lv2_atom_forge_frame_time(&forge, e.frame);
            lv2_atom_forge_atom(&forge, std::uint32_t(e.bytes.size()), services.id(e.atomType));
            if (!e.bytes.empty()) // an empty body has no bytes (and data() may be null)
                lv2_atom_forge_write(&forge, e.bytes.data(), std::uint32_t(e.bytes.size()));
        }
        lv2_atom_forge_pop(&forge, &frame);
    }

    float sampleRate;
    std::int32_t minBlock = 1;
    std::int32_t maxBlock = kMaxFrames;
    std::vector<LV2_Options_Option> options;
    LV2_Feature mapFeature{}, logFeature{}, optionsFeature{}, boundedFeature{};
    std::vector<const LV2_Feature*> features;
    std::vector<std::uint64_t> sequence; // 8-byte aligned, as atoms must be
    LV2_Atom_Forge forge{};
};

} // namespace zt::lv2::test
