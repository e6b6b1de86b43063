// Writes the bundle's manifest.ttl and ztSynth.ttl from the port table, at build time:
//   zt_lv2_turtle <bundle directory> [<preset list>]
// The preset list (one preset URI a line, written by zt_lv2_presets) puts each factory
// preset into the manifest: hosts find presets there and read presets.ttl only on use.
// Refuses (exit status 1) a port table whose symbols are invalid or not unique, which
// would make hosts drop every port.
#include "lv2ids.h"
#include "porttable.h"
#include "presetids.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace zt::lv2 {
namespace {

// For the plug-in's Turtle file only; the manifest writes its own shorter set. A prefix used by
// writePlugin() or the functions it calls must be declared here, or the file does not parse.
const char* const kPrefixes = "@prefix atom:  <http://lv2plug.in/ns/ext/atom#> .\n"
                              "@prefix bufsz: <http://lv2plug.in/ns/ext/buf-size#> .\n"
                              "@prefix doap:  <http://usefulinc.com/ns/doap#> .\n"
                              "@prefix foaf:  <http://xmlns.com/foaf/0.1/> .\n"
                              "@prefix log:   <http://lv2plug.in/ns/ext/log#> .\n"
                              "@prefix lv2:   <http://lv2plug.in/ns/lv2core#> .\n"
                              "@prefix midi:  <http://lv2plug.in/ns/ext/midi#> .\n"
                              "@prefix opts:  <http://lv2plug.in/ns/ext/options#> .\n"
                              "@prefix pg:    <http://lv2plug.in/ns/ext/port-groups#> .\n"
                              "@prefix rdf:   <http://www.w3.org/1999/02/22-rdf-syntax-ns#> .\n"
                              "@prefix rdfs:  <http://www.w3.org/2000/01/rdf-schema#> .\n"
                              "@prefix ui:    <http://lv2plug.in/ns/extensions/ui#> .\n"
                              "@prefix units: <http://lv2plug.in/ns/extensions/units#> .\n"
                              "@prefix urid:  <http://lv2plug.in/ns/ext/urid#> .\n\n";

// A Turtle decimal: always with a fraction digit, so that every bound has one datatype.
std::string decimal(double v)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.6f", v);
    std::string s = text;
    // Stops at the digit after the point: 0.500000 becomes 0.5 and 20000.000000 becomes 20000.0.
    while (s.size() > 2 && s.back() == '0' && s[s.size() - 2] != '.')
        s.pop_back();
    // A tiny negative value such as -0.0000001 rounds to -0.000000, which the loop has cut to
    // -0.0.
    if (s == "-0.0")
        s = "0.0";
    return s;
}

// Makes a Turtle string literal, escaping the two characters that would end it or start an escape.
// The text must be non-null and a single line, since a literal in single double quotes cannot span
// lines.
std::string quoted(const char* text)
{
    std::string s = "\"";
    for (const char* c = text; *c; ++c)
    {
        if (*c == '"' || *c == '\\')
            s += '\\';
        s += *c;
    }
    return s + "\"";
}

// The first character is tested apart from the loop, which refuses a leading digit and also the
// empty string, whose first character is the terminator. So "_a1" passes, while "1a" and "" do
// not.
bool validSymbol(const char* s)
{
    if (!((*s >= 'a' && *s <= 'z') || (*s >= 'A' && *s <= 'Z') || *s == '_'))
        return false;
    for (; *s; ++s)
        if (!((*s >= 'a' && *s <= 'z') || (*s >= 'A' && *s <= 'Z') || (*s >= '0' && *s <= '9') ||
              *s == '_'))
            return false;
    return true;
}

// Goes on after a bad symbol, so that one run reports every port that needs attention.
bool checkSymbols(const PortTable& ports)
{
    // The output group has a symbol of its own in the same file; seeding the set with it keeps a
    // port from taking the same one.
    std::set<std::string> seen{kOutputGroupSymbol};
    bool ok = true;
    for (const PortDescriptor& p : ports)
    {
        // Only valid symbols are inserted. Of two ports with the same symbol, the later one is
        // reported.
        if (!validSymbol(p.symbol) || !seen.insert(p.symbol).second)
        {
            std::fprintf(stderr, "zt_lv2_turtle: port %u (%s): symbol \"%s\" invalid or taken\n",
                         p.index, p.name, p.symbol);
            ok = false;
        }
    }
    return ok;
}

// Writes the part of a port's description that only control ports have. The lines end in
// semicolons because writePort() goes on with index, symbol and name inside the same brackets.
void writeControl(std::FILE* f, const PortDescriptor& p)
{
    const bool input = p.role == PortRole::ControlInput;
    std::fprintf(f, "        a lv2:%s, lv2:ControlPort ;\n", input ? "InputPort" : "OutputPort");
    std::fprintf(f, "        lv2:default %s ;\n", decimal(p.defaultValue).c_str());
    std::fprintf(f, "        lv2:minimum %s ;\n", decimal(p.minimum).c_str());
    std::fprintf(f, "        lv2:maximum %s ;\n", decimal(p.maximum).c_str());
    switch (p.scale)
    {
    case PortScale::Continuous: break;
    case PortScale::Integer: std::fprintf(f, "        lv2:portProperty lv2:integer ;\n"); break;
    case PortScale::Toggle: std::fprintf(f, "        lv2:portProperty lv2:toggled ;\n"); break;
    // Stepped like Integer, but with a label per value. The labels follow the order of
    // kWaveformNames, so reordering that array renames the values 0 to 4 that hosts show.
    case PortScale::Enumeration:
        std::fprintf(f, "        lv2:portProperty lv2:integer, lv2:enumeration ;\n");
        for (int i = 0; i < 5; ++i)
            std::fprintf(f, "        lv2:scalePoint [ rdfs:label %s ; rdf:value %d ] ;\n",
                         quoted(kWaveformNames[i]).c_str(), i);
        break;
    }
    // The unit is written as a prefixed name, not a string, so it must be a term of the units
    // vocabulary.
    if (p.unit)
        std::fprintf(f, "        units:unit units:%s ;\n", p.unit);
}

// Writes one bracketed node of the plug-in's lv2:port list. A comma leads to the next port; `last`
// puts a full stop instead, which ends the whole plug-in description and not just the list.
void writePort(std::FILE* f, const PortDescriptor& p, bool last)
{
    std::fprintf(f, "    [\n");
    switch (p.role)
    {
    case PortRole::ControlInput:
    case PortRole::ControlOutput: writeControl(f, p); break;
    case PortRole::MidiInput:
        // The lv2:control designation marks this as the port where hosts deliver events meant for
        // the plug-in as a whole.
        std::fprintf(f, "        a lv2:InputPort, atom:AtomPort ;\n"
                        "        atom:bufferType atom:Sequence ;\n"
                        "        atom:supports midi:MidiEvent ;\n"
                        "        lv2:designation lv2:control ;\n");
        break;
    case PortRole::AudioOutput:
        // The group URI must match the one writePlugin() declares, which ties the two channels
        // together as a stereo pair.
        std::fprintf(f,
                     "        a lv2:OutputPort, lv2:AudioPort ;\n"
                     "        pg:group <%s#%s> ;\n"
                     "        lv2:designation pg:%s ;\n",
                     kPluginUri, kOutputGroupSymbol,
                     p.index == kLeftOutputIndex ? "left" : "right");
        break;
    }
    // The name is the last property, so it has no semicolon before the closing bracket.
    std::fprintf(f, "        lv2:index %u ;\n        lv2:symbol %s ;\n        lv2:name %s\n",
                 p.index, quoted(p.symbol).c_str(), quoted(p.name).c_str());
    std::fprintf(f, "    ]%s\n", last ? " ." : " ,");
}

// Shared by both files, so the manifest and the plug-in description cannot disagree on the
// version. It ends in a semicolon and so must stand inside a description that goes on.
void writeVersion(std::FILE* f)
{
    std::fprintf(f, "    lv2:minorVersion %d ;\n    lv2:microVersion %d ;\n", kMinorVersion,
                 kMicroVersion);
}

// The editor. A parent window is optional: hosts that cannot embed show it through
// ui:showInterface. Hosts send control outputs to UIs only when asked, so the meters and
// voice counters are asked for.
void writeUi(std::FILE* f, const PortTable& ports)
{
    std::fprintf(f, "\n<%s>\n    a ui:X11UI ;\n", kUiUri);
    // The last property is left open: each notification below starts with the semicolon that
    // closes the one before it, and the full stop after the loop ends the description.
    std::fprintf(f, "    lv2:requiredFeature ui:idleInterface, urid:map ;\n"
                    "    lv2:optionalFeature ui:parent, ui:resize, ui:touch, opts:options ;\n"
                    "    opts:supportedOption ui:scaleFactor ;\n"
                    "    lv2:extensionData ui:idleInterface, ui:showInterface");
    for (const PortDescriptor& p : ports)
        if (p.role == PortRole::ControlOutput)
            std::fprintf(f,
                         " ;\n    ui:portNotification [\n        ui:plugin <%s> ;\n"
                         "        lv2:symbol %s ;\n        ui:protocol ui:floatProtocol\n    ]",
                         kPluginUri, quoted(p.symbol).c_str());
    std::fprintf(f, " .\n");
}

// Names the plug-in, its editor and the presets with just enough for a host to list them, and
// points to the larger files for the rest. False if the file cannot be opened or closed.
bool writeManifest(const std::string& dir, const std::vector<std::string>& presets)
{
    std::FILE* f = std::fopen((dir + "/manifest.ttl").c_str(), "w");
    if (!f)
        return false;
    std::fprintf(f, "# Generated at build time from the parameter table and the factory presets;\n"
                    "# edits are overwritten.\n");
    std::fprintf(f, "@prefix lv2:  <http://lv2plug.in/ns/lv2core#> .\n"
                    "@prefix pset: <http://lv2plug.in/ns/ext/presets#> .\n"
                    "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n"
                    "@prefix ui:   <http://lv2plug.in/ns/extensions/ui#> .\n\n");
    std::fprintf(f, "<%s>\n    a lv2:Plugin ;\n", kPluginUri);
    writeVersion(f);
    std::fprintf(f, "    lv2:binary <%s> ;\n    rdfs:seeAlso <%s> .\n", kDspBinary, kPluginTurtle);
    std::fprintf(f, "\n<%s>\n    a ui:X11UI ;\n    ui:binary <%s> ;\n    rdfs:seeAlso <%s> .\n",
                 kUiUri, kUiBinary, kPluginTurtle);
    // The URIs go in as read from the list. They must equal the subjects in presets.ttl, or a host
    // finds a preset without values.
    for (const std::string& uri : presets)
        std::fprintf(f,
                     "\n<%s>\n    a pset:Preset ;\n    lv2:appliesTo <%s> ;\n"
                     "    rdfs:seeAlso <%s> .\n",
                     uri.c_str(), kPluginUri, kPresetTurtle);
    // Closing writes out what is still buffered, so a full disk may show up only here.
    return std::fclose(f) == 0;
}

// Writes three kinds of subject in turn: the output group, the plug-in with its ports, and the
// editor. Each must be ended by a full stop before the next begins.
bool writePlugin(const std::string& dir, const PortTable& ports)
{
    std::FILE* f = std::fopen((dir + "/" + kPluginTurtle).c_str(), "w");
    if (!f)
        return false;
    std::fprintf(f,
                 "# Generated at build time from the parameter table; edits are overwritten.\n"
                 "# Control ports carry plain values, the numbers the editor shows (percent,\n"
                 "# semitones, Hz, ms, degrees, wave numbers 0..4, switches 0/1), not 0..1.\n\n");
    // Turtle needs a prefix declared before its first use, so these come ahead of any statement.
    std::fputs(kPrefixes, f);
    std::fprintf(f,
                 "<%s#%s>\n    a pg:StereoGroup, pg:OutputGroup ;\n"
                 "    lv2:symbol %s ;\n    rdfs:label \"Output\" .\n\n",
                 kPluginUri, kOutputGroupSymbol, quoted(kOutputGroupSymbol).c_str());
    // doap:Project too: doap:maintainer is a property of projects.
    std::fprintf(f, "<%s>\n    a lv2:Plugin, lv2:InstrumentPlugin, doap:Project ;\n", kPluginUri);
    std::fprintf(f, "    doap:name %s ;\n", quoted(kPluginName).c_str());
    std::fprintf(f, "    doap:license <http://usefulinc.com/ns/doap#GPL> ;\n");
    std::fprintf(f, "    doap:maintainer [ a foaf:Person ; foaf:name %s ] ;\n",
                 quoted(kMaintainer).c_str());
    writeVersion(f);
    // urid:map is required because SynthInstance::create() returns nullptr without it; log:log is
    // optional because messages then go to stderr.
    std::fprintf(f, "    lv2:requiredFeature urid:map ;\n"
                    "    lv2:optionalFeature lv2:hardRTCapable, opts:options, "
                    "bufsz:boundedBlockLength, log:log ;\n");
    std::fprintf(f, "    pg:mainOutput <%s#%s> ;\n", kPluginUri, kOutputGroupSymbol);
    std::fprintf(f, "    ui:ui <%s> ;\n", kUiUri);
    std::fprintf(f, "    lv2:port\n");
    // Relies on the table being in index order: the port with index kPortCount - 1 must come last,
    // as its full stop ends the plug-in. Further plug-in properties therefore belong above this
    // list.
    for (const PortDescriptor& p : ports)
        writePort(f, p, p.index + 1 == kPortCount);
    writeUi(f, ports);
    return std::fclose(f) == 0;
}

} // namespace
} // namespace zt::lv2

// Exit status 2 means wrong arguments, 1 a refused table or a file that could not be read or
// written.
int main(int argc, char** argv)
{
    using namespace zt::lv2;
    if (argc != 2 && argc != 3)
    {
        std::fprintf(stderr, "usage: %s <bundle directory> [<preset list>]\n", argv[0]);
        return 2;
    }
    const PortTable& ports = portTable();
    // Checked before any file is opened, so a refused table leaves earlier output untouched.
    if (!checkSymbols(ports))
        return 1;
    std::vector<std::string> presets;
    if (argc == 3)
    {
        std::ifstream list(argv[2]);
        // A list that was named but cannot be read is an error; going on would write a manifest
        // without presets. Leaving the argument out does just that on purpose.
        if (!list)
        {
            std::fprintf(stderr, "zt_lv2_turtle: cannot read %s\n", argv[2]);
            return 1;
        }
        for (std::string uri; std::getline(list, uri);)
            if (!uri.empty())
                presets.push_back(uri);
    }
    const std::string dir = argv[1];
    // The manifest goes first, and if it fails the plug-in description is not attempted.
    if (!writeManifest(dir, presets) || !writePlugin(dir, ports))
    {
        std::fprintf(stderr, "zt_lv2_turtle: cannot write into %s\n", dir.c_str());
        return 1;
    }
    return 0;
}
