// The ports as a host reads them from the generated Turtle, against the parameter table,
// and the conversions of titles and plain values behind them.
#include "LilvTestHost.h"

#include "core/parametervalues.h"

#include <lv2/port-groups/port-groups.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>

namespace zt::lv2::test {
namespace {

// Checks the bundle's port descriptions, as lilv reads them, against parameterTable() and the port
// index constants, and two conversions against fixed cases. The first two tests each load a
// BundleWorld and keep the URI nodes they compare with in a Nodes, declared after the world so
// that the nodes are freed before it. rangeValue gives the Turtle's side of a range comparison,
// startingPlain the processor's side of the default. The last two tests load no bundle and call
// the converters directly.
class Nodes
{
public:
    explicit Nodes(LilvWorld* w) : world(w) {}
    ~Nodes()
    {
        for (LilvNode* n : nodes)
            lilv_node_free(n);
    }
    const LilvNode* uri(const char* text)
    {
        nodes.push_back(lilv_new_uri(world, text));
        return nodes.back();
    }

private:
    LilvWorld* world;
    std::vector<LilvNode*> nodes;
};

float rangeValue(const LilvPlugin* plugin, const LilvPort* port, int which)
{
    LilvNode* values[3] = {};
    // The order here is default, minimum, maximum, which gives 0, 1 and 2 their meaning in which.
    // The nodes are new ones that the caller must free.
    lilv_port_get_range(plugin, port, &values[0], &values[1], &values[2]);
    // A value the Turtle leaves out becomes NaN, which equals nothing, so the caller's comparison
    // fails instead of passing by chance.
    const float v = values[which] ? lilv_node_as_float(values[which]) : NAN;
    for (LilvNode* n : values)
        lilv_node_free(n);
    return v;
}

// The plain value a parameter starts at in the processor's starting record.
double startingPlain(const ParameterDescriptor& d)
{
    double normalized = 0.0;
    if (!normalizedParameterValue(makeDefaultSynthParameters(), d.id, normalized))
        return 0.0;
    // Undoes the normalizing: 0.5 in a range of -100 to 100 gives -100 + 0.5 * 200 = 0.
    return d.min + normalized * (d.max - d.min);
}

TEST(Lv2Ports, EveryParameterIsAControlPortInTableOrderWithTitleRangeAndDefault)
{
    BundleWorld bundle;
    ASSERT_NE(bundle.plugin, nullptr);
    ASSERT_TRUE(lilv_plugin_verify(bundle.plugin));
    Nodes uri(bundle.world);
    const LilvNode* input = uri.uri(LV2_CORE__InputPort);
    const LilvNode* controlPort = uri.uri(LV2_CORE__ControlPort);
    const LilvNode* toggled = uri.uri(LV2_CORE__toggled);
    const LilvNode* enumeration = uri.uri(LV2_CORE__enumeration);
    const LilvNode* integer = uri.uri(LV2_CORE__integer);

    ASSERT_EQ(lilv_plugin_get_num_ports(bundle.plugin), std::uint32_t(kParameterCount + 3));
    std::set<std::string> symbols;
    std::uint32_t nextInput = 0;
    // The table may mix inputs and read-only parameters, so each kind has its own counter. Inputs
    // count from 0 and outputs take the last four parameter indices: with 100 parameters, 0 to 95
    // and 96 to 99. This holds only while exactly four parameters are read-only.
    std::uint32_t nextOutput = kParameterCount - 4;
    for (const ParameterDescriptor& d : parameterTable())
    {
        const bool isOutput = (d.flags & kFlagReadOnly) != 0;
        const std::uint32_t index = isOutput ? nextOutput++ : nextInput++;
        SCOPED_TRACE(d.title);
        const LilvPort* port = lilv_plugin_get_port_by_index(bundle.plugin, index);
        ASSERT_NE(port, nullptr);
        EXPECT_TRUE(lilv_port_is_a(bundle.plugin, port, controlPort));
        EXPECT_EQ(lilv_port_is_a(bundle.plugin, port, input), !isOutput);
        // The level meters are named for what they show; every other port by its title.
        const bool meter = d.id == spiLeftLevel || d.id == spiRightLevel;
        // The port owns its symbol node, so that one is not freed; the name is a new node and is.
        const std::string symbol = lilv_node_as_string(lilv_port_get_symbol(bundle.plugin, port));
        LilvNode* name = lilv_port_get_name(bundle.plugin, port);
        if (meter)
        {
            EXPECT_EQ(symbol, d.id == spiLeftLevel ? "level_left" : "level_right");
            EXPECT_STREQ(lilv_node_as_string(name),
                         d.id == spiLeftLevel ? "Level Left" : "Level Right");
        }
        else
            EXPECT_STREQ(lilv_node_as_string(name), d.title);
        lilv_node_free(name);
        symbols.insert(symbol);
        EXPECT_FLOAT_EQ(rangeValue(bundle.plugin, port, 1), float(d.min));
        EXPECT_FLOAT_EQ(rangeValue(bundle.plugin, port, 2), float(d.max));
        // Compared with the processor's own starting record, so the default a host shows and the
        // value the processor starts with cannot drift apart unseen.
        EXPECT_FLOAT_EQ(rangeValue(bundle.plugin, port, 0), float(startingPlain(d)));
        // A list must be both an enumeration and an integer, a stepped range only an integer, and
        // a switch only toggled.
        EXPECT_EQ(lilv_port_has_property(bundle.plugin, port, toggled),
                  d.kind == ParamKind::Switch);
        EXPECT_EQ(lilv_port_has_property(bundle.plugin, port, enumeration),
                  d.kind == ParamKind::List);
        EXPECT_EQ(lilv_port_has_property(bundle.plugin, port, integer),
                  d.kind == ParamKind::List || (d.kind == ParamKind::Range && d.stepCount > 0));
        if (d.kind == ParamKind::List)
        {
            LilvScalePoints* points = lilv_port_get_scale_points(bundle.plugin, port);
            ASSERT_EQ(lilv_scale_points_size(points), 5u);
            // The points are not taken to come in order of value, so each label is looked up by
            // its value. The bounds are asserted first because the value indexes kWaveformNames.
            LILV_FOREACH(scale_points, i, points)
            {
                const LilvScalePoint* point = lilv_scale_points_get(points, i);
                const int value = lilv_node_as_int(lilv_scale_point_get_value(point));
                ASSERT_GE(value, 0);
                ASSERT_LE(value, 4);
                EXPECT_STREQ(lilv_node_as_string(lilv_scale_point_get_label(point)),
                             kWaveformNames[value]);
            }
            lilv_scale_points_free(points);
        }
    }
    for (std::uint32_t i = kParameterCount; i < kParameterCount + 3; ++i)
        symbols.insert(lilv_node_as_string(
            lilv_port_get_symbol(bundle.plugin, lilv_plugin_get_port_by_index(bundle.plugin, i))));
    // A set drops duplicates, so the full size proves that no two ports share a symbol and that
    // the two counters skipped no index.
    EXPECT_EQ(symbols.size(), std::size_t(kParameterCount + 3));
}

TEST(Lv2Ports, MidiInputAndStereoOutputsFollowTheControls)
{
    BundleWorld bundle;
    ASSERT_NE(bundle.plugin, nullptr);
    Nodes uri(bundle.world);
    const struct
    {
        std::uint32_t index;
        const char* symbol;
        const char* type;
        const char* designation;
    } kCases[] = {
        {kMidiInputIndex, "midi_in", LV2_ATOM__AtomPort, LV2_CORE__control},
        {kLeftOutputIndex, "left_out", LV2_CORE__AudioPort, LV2_PORT_GROUPS__left},
        {kRightOutputIndex, "right_out", LV2_CORE__AudioPort, LV2_PORT_GROUPS__right},
    };
    const LilvNode* designation = uri.uri(LV2_CORE__designation);
    const LilvNode* midiEvent = uri.uri(LV2_MIDI__MidiEvent);
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.symbol);
        const LilvPort* port = lilv_plugin_get_port_by_index(bundle.plugin, c.index);
        ASSERT_NE(port, nullptr);
        EXPECT_STREQ(lilv_node_as_string(lilv_port_get_symbol(bundle.plugin, port)), c.symbol);
        EXPECT_TRUE(lilv_port_is_a(bundle.plugin, port, uri.uri(c.type)));
        LilvNodes* designations = lilv_port_get_value(bundle.plugin, port, designation);
        EXPECT_TRUE(lilv_nodes_contains(designations, uri.uri(c.designation)));
        lilv_nodes_free(designations);
    }
    EXPECT_TRUE(lilv_port_supports_event(
        bundle.plugin, lilv_plugin_get_port_by_index(bundle.plugin, kMidiInputIndex), midiEvent));
}

TEST(Lv2Ports, SymbolsComeFromTitles)
{
    // Letters become lower case and each run of other characters except digits becomes one
    // underscore, dropped at either end: in "D: Init. Vol." the colon and space give one, the last
    // dot none. An LV2 symbol cannot be empty or start with a digit, hence "_" and "_1st".
    const struct
    {
        const char* title;
        const char* symbol;
    } kCases[] = {
        {"A: Volume", "a_volume"},
        {"SubOSC 1 Vol.", "subosc_1_vol"},
        {"Master Volume", "master_volume"},
        {"  --x--  ", "x"},
        {"1st", "_1st"},
        {"", "_"},
        {"D: Init. Vol.", "d_init_vol"},
    };
    for (const auto& c : kCases)
    {
        char symbol[40];
        symbolFromTitle(c.title, symbol);
        EXPECT_STREQ(symbol, c.symbol) << c.title;
    }
}

TEST(Lv2Ports, PlainValuesBecomeClampedSteppedNormalizedValues)
{
    const PortTable& ports = portTable();
    auto port = [&](const char* symbol) -> const PortDescriptor& {
        for (const PortDescriptor& p : ports)
            if (std::string(p.symbol) == symbol)
                return p;
        ADD_FAILURE() << symbol;
        return ports[0];
    };
    const float inf = std::numeric_limits<float>::infinity();
    // The scale is linear after clamping: a_pitch at 12 lies 48 above the bottom of a span of 72.
    // The LFO type goes to the nearest entry first, so 2.6 becomes 3 of 4, or 0.75, and 9 becomes
    // 4, or 1.0. By contrast a_fm_relative is not rounded: 0.2 already counts as fully on. NaN and
    // infinity are refused, not clamped.
    const struct
    {
        const char* symbol;
        float plain;
        bool accepted;
        double normalized;
    } kCases[] = {
        {"master_volume", 50.0f, true, 0.5},   {"master_volume", 250.0f, true, 1.0},
        {"master_volume", -3.0f, true, 0.0},   {"master_volume", NAN, false, 0.0},
        {"master_volume", inf, false, 0.0},    {"presence", 0.0f, true, 0.5},
        {"a_pan", -100.0f, true, 0.0},         {"a_pitch", 12.0f, true, 48.0 / 72.0},
        {"a_am_lfo_type", 2.6f, true, 0.75},   {"a_am_lfo_type", 9.0f, true, 1.0},
        {"a_fm_relative", 0.2f, true, 1.0},    {"a_fm_relative", 0.0f, true, 0.0},
        {"synth_b", -1.0f, true, 0.0},         {"a_release", 2500.0f, true, 0.25},
        {"a_am_frequency", 400.0f, true, 0.5}, {"a_subosc_1_phase", 90.0f, true, 0.25},
    };
    for (const auto& c : kCases)
    {
        // Starts outside 0 to 1, so a call that accepts a value but writes nothing fails the check
        // below.
        double normalized = -1.0;
        EXPECT_EQ(normalizedFromPlain(port(c.symbol), c.plain, normalized), c.accepted)
            << c.symbol << " " << c.plain;
        // For a refused value the table's 0.0 is only a filler and is not compared.
        if (c.accepted)
        {
            EXPECT_NEAR(normalized, c.normalized, 1e-7) << c.symbol << " " << c.plain;
        }
    }
}

} // namespace
} // namespace zt::lv2::test
