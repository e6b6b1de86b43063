// The factory presets as an LV2 host sees them: one per preset source, each with a
// label and every control input port, each sounding once restored, and each holding
// the values of the .vstpreset built from the same source. Also the port conversion
// presets are written with: plain -> normalized -> plain gives the value back.
#include "LilvTestHost.h"

#include "presetids.h"
#include "core/bundle.h"
#include "session/instrument.h"
#include "session/presetfile.h"

#include <gtest/gtest.h>
#include <lv2/atom/atom.h>
#include <lv2/presets/presets.h>
#include <lv2/state/state.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>

namespace zt::lv2::test {
namespace {

namespace fs = std::filesystem;

// Fractions of each port's range, with two outside it (a host may send those).
constexpr double kSpread[] = {-0.5, 0.0, 0.001, 0.1, 0.25, 1.0 / 3.0, 0.5, 0.7071, 0.999, 1.0, 1.5};

// The expected value is worked out here from the port's range alone, so the two conversion
// functions are checked against separate arithmetic and not just against each other.
TEST(Lv2Ports, PlainValueSurvivesTheTripThroughNormalized)
{
    for (const PortDescriptor& p : portTable())
    {
        if (p.role != PortRole::ControlInput)
            continue;
        // A count of 0 means a continuous port, which skips the rounding below and the step check
        // at the end.
        const std::int32_t steps = p.parameter->stepCount;
        for (const double f : kSpread)
        {
            SCOPED_TRACE(testing::Message() << p.symbol << " at " << f << " of its range");
            const double inRange = std::clamp(f, 0.0, 1.0);
            // The fraction is left unclamped here. On a port from 0 to 100, -0.5 sends -50 and 1.5
            // sends 150, and the conversion has to bring them back to 0 and 100.
            const float plain = float(p.minimum + f * (p.maximum - p.minimum));
            // Stepped ports round to the nearest step: with a range of 0 to 4 in 4 steps, a third
            // of the range is 1.33 steps, which rounds to 1 and gives a plain value of 1. A toggle
            // goes by its sign instead, so on a 0 to 1 port even 0.001 counts as on, where
            // rounding would turn it off.
            double expected = p.minimum + inRange * (p.maximum - p.minimum);
            if (p.scale == PortScale::Toggle)
                expected = plain > 0.0f ? 1.0 : 0.0;
            else if (steps > 0)
                expected =
                    p.minimum + std::round(inRange * steps) / steps * (p.maximum - p.minimum);

            // Starts outside 0 to 1, so a leftover start value can't be mistaken for a normalized
            // result.
            double normalized = -1.0;
            ASSERT_TRUE(normalizedFromPlain(p, plain, normalized));
            // Ports carry floats, so the comparison is made in float, with the few units in the
            // last place that gtest allows.
            EXPECT_FLOAT_EQ(plainFromNormalized(p, normalized), float(expected));
            if (steps > 0) // a stepped value lands on a step, both ways
            {
                EXPECT_DOUBLE_EQ(normalized * steps, std::round(normalized * steps));
            }
        }
    }
}

// The presets of the bundle, loaded as a host loads them before applying one.
class Lv2Presets : public ::testing::Test
{
protected:
    Lv2Presets()
    {
        LilvNode* presetClass = lilv_new_uri(bundle.world, LV2_PRESETS__Preset);
        LilvNodes* related = lilv_plugin_get_related(bundle.plugin, presetClass);
        LILV_FOREACH(nodes, i, related)
        {
            const LilvNode* preset = lilv_nodes_get(related, i);
            // Finding a related preset gives little more than its URI. Loading the resource brings
            // in its own Turtle data, which text() and restore() read later.
            lilv_world_load_resource(bundle.world, preset);
            // The node belongs to the collection, so its URI is copied into a string before the
            // collection is freed.
            presets.push_back(lilv_node_as_uri(preset));
        }
        lilv_nodes_free(related);
        lilv_node_free(presetClass);
    }

    // A literal property of a subject, "" when missing.
    std::string text(const std::string& subject, const char* property)
    {
        LilvNode* s = lilv_new_uri(bundle.world, subject.c_str());
        LilvNode* p = lilv_new_uri(bundle.world, property);
        // The null object asks for whatever value the property has. The returned node is ours to
        // free. A URI value comes back as text too, so a bank read this way can be the subject of
        // another call.
        LilvNode* value = lilv_world_get(bundle.world, s, p, nullptr);
        std::string result = value ? lilv_node_as_string(value) : "";
        lilv_node_free(value);
        lilv_node_free(p);
        lilv_node_free(s);
        return result;
    }

    // The preset's port values, as lilv_state_restore hands them to a host, by symbol.
    std::map<std::string, float> restore(Synth& synth, const std::string& uri)
    {
        // Lives on this stack frame, which is enough because lilv makes its callbacks before
        // lilv_state_restore returns.
        Restored restored{synth, {}};
        LilvNode* node = lilv_new_uri(bundle.world, uri.c_str());
        LilvState* state = lilv_state_new_from_world(bundle.world, &synth.services.map, node);
        lilv_node_free(node);
        // A fatal ASSERT can't be used in a function that returns a value, so the failure is
        // recorded and an empty map goes back to the caller.
        EXPECT_NE(state, nullptr);
        if (!state)
            return {};
        // Each port value reaches setPortValue, which both records it and writes it to the synth's
        // control. The next run of that synth therefore plays the preset with no further step.
        lilv_state_restore(state, synth.instance, &Lv2Presets::setPortValue, &restored, 0, nullptr);
        lilv_state_free(state);
        return restored.values;
    }

    BundleWorld bundle;
    std::vector<std::string> presets;

private:
    struct Restored
    {
        Synth& synth;
        std::map<std::string, float> values;
    };

    // Static because lilv takes a plain C function pointer; the instance to work on comes through
    // data. The type ids can be compared because the state was loaded with the map of the same
    // HostServices.
    static void setPortValue(const char* symbol, void* data, const void* value, std::uint32_t size,
                             std::uint32_t type)
    {
        auto& restored = *static_cast<Restored*>(data);
        HostServices& services = restored.synth.services;
        // Stays NaN when the type is not one of the three below, so no plausible number stands in
        // for a value that could not be read.
        float v = NAN;
        if (type == services.id(LV2_ATOM__Float) && size == sizeof(float))
            v = *static_cast<const float*>(value);
        else if (type == services.id(LV2_ATOM__Double) && size == sizeof(double))
            v = float(*static_cast<const double*>(value));
        else if (type == services.id(LV2_ATOM__Int) && size == sizeof(std::int32_t))
            v = float(*static_cast<const std::int32_t*>(value));
        else
            ADD_FAILURE_AT(__FILE__, __LINE__) << symbol << " of an unexpected type";
        restored.values[symbol] = v;
        restored.synth.control(symbol) = v;
    }
};

std::size_t countSources()
{
    std::size_t n = 0;
    // The comparison adds 1 for a .toml file and 0 for anything else, subfolders included.
    for (const auto& entry : fs::recursive_directory_iterator(ZT_PRESET_SOURCE_DIR))
        n += entry.path().extension() == ".toml";
    return n;
}

TEST_F(Lv2Presets, OnePerSourceEachLabelledInItsCategorysBankAndSounding)
{
    ASSERT_NE(bundle.plugin, nullptr);
    EXPECT_EQ(presets.size(), countSources());
    std::set<std::string> inputs;
    for (const PortDescriptor& p : portTable())
        if (p.role == PortRole::ControlInput)
            inputs.insert(p.symbol);
    // A fixed count, so that adding or dropping a control input fails here until the number is
    // changed on purpose.
    ASSERT_EQ(inputs.size(), 106u);

    for (const std::string& uri : presets)
    {
        SCOPED_TRACE(uri);
        EXPECT_FALSE(text(uri, LILV_NS_RDFS "label").empty());
        EXPECT_FALSE(text(uri, LILV_NS_RDFS "comment").empty());
        // The bank is a resource of its own: its URI is read from the preset, then used as the
        // subject for the bank's label.
        const std::string bank = text(uri, LV2_PRESETS__bank);
        EXPECT_FALSE(text(bank, LILV_NS_RDFS "label").empty());

        // A fresh instance for each preset, so no tail or port value of the one before can reach
        // the measurement.
        Synth synth(bundle, 48000.0);
        ASSERT_NE(synth.instance, nullptr);
        const std::map<std::string, float> values = restore(synth, uri);
        std::set<std::string> listed;
        for (const auto& [symbol, value] : values)
            listed.insert(symbol);
        // Comparing whole sets catches an input the preset leaves out as well as a symbol that is
        // no control input.
        EXPECT_EQ(listed, inputs);

        // One second of note 45: percussion has rung out by its end, a pad may only
        // have begun to swell, so the loudest moment tells.
        std::vector<float> x = synth.run(24000, {noteOn(0, 45, 100)});
        const std::vector<float> rest = synth.run(24000);
        x.insert(x.end(), rest.begin(), rest.end());
        double peak = 0.0;
        for (const float s : x)
        {
            ASSERT_TRUE(std::isfinite(s));
            peak = std::max(peak, std::fabs(double(s)));
        }
        EXPECT_GT(peak, 0.03); // -30 dBFS: plainly audible
        EXPECT_LT(peak, 2.0);  // +6 dBFS: no runaway
    }
}

std::vector<std::uint8_t> fileBytes(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    // The iterator pair reads the stream to its end, turning each char into a byte. A file that
    // can't be opened gives an empty vector.
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

const PortDescriptor& portNamed(const std::string& symbol)
{
    for (const PortDescriptor& p : portTable())
        if (symbol == p.symbol)
            return p;
    ADD_FAILURE() << "no port " << symbol;
    // Some entry must be returned for the reference to be valid; the failure above has already
    // marked the test as failed.
    return portTable()[0];
}

TEST_F(Lv2Presets, HoldTheValuesOfTheVst3PresetsBuiltFromTheSameSources)
{
    ASSERT_NE(bundle.plugin, nullptr);
    const zthost::Bundle vst3(ZT_BUNDLE_DIR);
    zthost::Instrument instrument(vst3);
    ASSERT_NE(instrument.controller(), nullptr);
    Steinberg::Vst::IEditController& controller = *instrument.controller();
    std::size_t compared = 0;
    for (const auto& entry : fs::recursive_directory_iterator(ZT_VST_PRESET_DIR))
    {
        if (entry.path().extension() != ".vstpreset")
            continue;
        SCOPED_TRACE(entry.path().string());
        const std::vector<std::uint8_t> bytes = fileBytes(entry.path());
        const zthost::PresetInfo info =
            zthost::presetInfoFromXml(zthost::readPresetContent(bytes).metaInfo);
        // The LV2 URI is derived from the name inside the .vstpreset, so that name is what pairs
        // the two formats, not the file name.
        const std::string uri = presetUri(info.name);
        ASSERT_NE(std::find(presets.begin(), presets.end(), uri), presets.end());
        EXPECT_EQ(text(uri, LILV_NS_RDFS "label"), info.name);
        EXPECT_EQ(text(uri, LILV_NS_RDFS "comment"), info.description);
        EXPECT_EQ(text(text(uri, LV2_PRESETS__bank), LILV_NS_RDFS "label"), info.category);

        // What the VST 3 controller shows after a host loads the .vstpreset is what the
        // LV2 ports hold.
        instrument.loadPreset(bytes);
        Synth synth(bundle, 48000.0);
        ASSERT_NE(synth.instance, nullptr);
        for (const auto& [symbol, plain] : restore(synth, uri))
        {
            const PortDescriptor& port = portNamed(symbol);
            double normalized = -1.0;
            ASSERT_TRUE(normalizedFromPlain(port, plain, normalized)) << symbol;
            // Both sides are compared normalized, whatever the port's range. The tolerance covers
            // float storage: near 100 on a 0 to 100 port, neighbouring floats are about 7.6e-6
            // apart, or 7.6e-8 normalized.
            EXPECT_NEAR(normalized, controller.getParamNormalized(port.parameter->id), 1e-6)
                << symbol;
        }
        ++compared;
    }
    // With equal counts, an LV2 preset that has no .vstpreset beside it does not slip by
    // unnoticed.
    EXPECT_EQ(compared, presets.size());
}

} // namespace
} // namespace zt::lv2::test
