// Writes the factory presets into the LV2 bundle, at build time:
//   zt_lv2_presets <VST 3 bundle> <LV2 bundle directory> <preset list> SOURCE.toml...
// Each source goes through the VST 3 instrument's own controller exactly as when its
// .vstpreset is built (the texts become normalized values there), and each control
// input port gets the plain value of its parameter's normalized value. Writes
// presets.ttl into the LV2 bundle and the preset URIs, one a line, into the preset list,
// from which the Turtle generator lists them in manifest.ttl. Any source that fails
// fails the whole run (exit status 1).
#include "lv2ids.h"
#include "porttable.h"
#include "presetids.h"

#include "core/bundle.h"
#include "core/errors.h"
#include "session/instrument.h"
#include "session/presetbuilder.h"
#include "session/presetsource.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace zt::lv2 {
namespace {

struct BuiltPreset
{
    zthost::PresetSource source;
    std::vector<float> values; // per control input port, in index order
};

std::string quoted(const std::string& text)
{
    std::string s = "\"";
    for (const char c : text)
    {
        if (c == '"' || c == '\\')
            s += '\\';
        if (c == '\n')
            s += "\\n";
        else if (c != '\r')
            s += c;
    }
    return s + "\"";
}

// A Turtle decimal that reads back as the same float, in as few digits as do (0.2, not
// 0.200000003), always with a point and without an exponent: one datatype for all.
std::string decimal(float v)
{
    char text[64];
    for (int digits = 6; digits <= 9; ++digits)
    {
        std::snprintf(text, sizeof text, "%.*g", digits, double(v));
        if (std::strtof(text, nullptr) == v)
            break;
    }
    std::string s = text;
    if (s.find_first_of("eE") != std::string::npos)
    {
        std::snprintf(text, sizeof text, "%.12f", double(v));
        s = text;
        while (s.back() == '0' && s[s.size() - 2] != '.')
            s.pop_back();
    }
    if (s.find('.') == std::string::npos)
        s += ".0";
    return s == "-0.0" ? "0.0" : s;
}

std::vector<float> portValues(Steinberg::Vst::IEditController& controller)
{
    std::vector<float> values;
    for (const PortDescriptor& p : portTable())
        if (p.role == PortRole::ControlInput)
            values.push_back(
                plainFromNormalized(p, controller.getParamNormalized(p.parameter->id)));
    return values;
}

void writePreset(std::ostream& out, const BuiltPreset& preset)
{
    const zthost::PresetSource& s = preset.source;
    out << '<' << presetUri(s.name) << ">\n"
        << "    a pset:Preset ;\n"
        << "    lv2:appliesTo <" << kPluginUri << "> ;\n"
        << "    rdfs:label " << quoted(s.name) << " ;\n"
        << "    rdfs:comment " << quoted(s.description) << " ;\n"
        << "    pset:bank <" << bankUri(s.category) << "> ;\n"
        << "    lv2:port";
    std::size_t i = 0;
    for (const PortDescriptor& p : portTable())
    {
        if (p.role != PortRole::ControlInput)
            continue;
        out << (i == 0 ? " [\n" : " , [\n") << "        lv2:symbol " << quoted(p.symbol)
            << " ;\n        pset:value " << decimal(preset.values[i]) << "\n    ]";
        ++i;
    }
    out << " .\n\n";
}

void writeFiles(const std::string& bundleDir, const std::string& listPath,
                const std::vector<BuiltPreset>& presets)
{
    std::ostringstream ttl;
    ttl << "# Generated at build time from the factory preset sources; edits are overwritten.\n"
           "# Values are plain port values, as in "
        << kPluginTurtle
        << ".\n\n"
           "@prefix lv2:  <http://lv2plug.in/ns/lv2core#> .\n"
           "@prefix pset: <http://lv2plug.in/ns/ext/presets#> .\n"
           "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n\n";
    std::map<std::string, std::string> banks; // URI -> category
    for (const BuiltPreset& p : presets)
        banks.emplace(bankUri(p.source.category), p.source.category);
    for (const auto& [uri, category] : banks)
        ttl << '<' << uri << ">\n    a pset:Bank ;\n    rdfs:label " << quoted(category)
            << " .\n\n";
    std::ostringstream list;
    for (const BuiltPreset& p : presets)
    {
        writePreset(ttl, p);
        list << presetUri(p.source.name) << '\n';
    }
    for (const auto& [path, text] :
         {std::pair{bundleDir + "/" + kPresetTurtle, ttl.str()}, std::pair{listPath, list.str()}})
    {
        std::ofstream file(path, std::ios::binary);
        file << text;
        if (!file.flush())
            throw zthost::Error("cannot write " + path);
    }
}

int run(int argc, char** argv)
{
    if (argc < 5)
    {
        std::cerr << "usage: " << argv[0]
                  << " <VST 3 bundle> <LV2 bundle directory> <preset list> SOURCE...\n";
        return 2;
    }
    std::vector<BuiltPreset> presets;
    for (int i = 4; i < argc; ++i)
        presets.push_back({zthost::readPresetSource(argv[i]), {}});
    // Sorted by URI, so that the files do not change with the order the build lists
    // the sources in; two sources of one URI would make one preset hide the other.
    std::sort(presets.begin(), presets.end(), [](const BuiltPreset& a, const BuiltPreset& b) {
        return presetUri(a.source.name) < presetUri(b.source.name);
    });
    for (std::size_t i = 1; i < presets.size(); ++i)
        if (presetUri(presets[i].source.name) == presetUri(presets[i - 1].source.name))
            throw zthost::Error(presets[i].source.path + " and " + presets[i - 1].source.path +
                                " both make " + presetUri(presets[i].source.name));

    const zthost::Bundle bundle(argv[1]);
    zthost::Instrument instrument(bundle);
    zthost::PresetBuilder builder(instrument);
    for (BuiltPreset& p : presets)
    {
        builder.componentState(p.source); // leaves the controller showing the preset
        p.values = portValues(*instrument.controller());
    }
    writeFiles(argv[2], argv[3], presets);
    return 0;
}

} // namespace
} // namespace zt::lv2

int main(int argc, char** argv)
{
    try
    {
        return zt::lv2::run(argc, argv);
    }
    catch (const std::exception& e)
    {
        std::cerr << "zt_lv2_presets: " << e.what() << '\n';
        return 1;
    }
}
