// zthost preset build|list|show: factory and user presets as text and as .vstpreset.
//   build SOURCE... -o DIR   writes each TOML source as DIR/<vendor>/<plug-in>/<category>/
//                            <name>.vstpreset, where VST 3 hosts look for presets
//   list [DIR] [--tsv]       the presets under DIR (or the VST 3 preset folders) by category
//   show FILE                a .vstpreset as a TOML source (its settings as the editor shows them)
#include "core/bundle.h"
#include "core/errors.h"
#include "core/text.h"
#include "core/verb.h"
#include "session/files.h"
#include "session/instrument.h"
#include "session/presetbuilder.h"
#include "session/presetfile.h"
#include "session/presetsource.h"
#include "session/vst3folders.h"

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <map>
#include <optional>

namespace zthost {

namespace {

namespace fs = std::filesystem;

std::string presetCount(std::size_t count)
{
    return std::to_string(count) + (count == 1 ? " preset" : " presets");
}

// The instrument's bundle where installs put it, for when --bundle is not given.
std::string defaultBundle()
{
    const std::string name = "ztSynth.vst3";
    for (const std::string& folder : vst3BundleFolders())
    {
        const fs::path bundle = filePath(folder) / name;
        if (fs::is_directory(bundle))
            return utf8Path(bundle);
    }
    throw UsageError("no installed " + name + " found: give --bundle BUNDLE");
}

// Every action's options, taken before any positional: an option's value ("--bundle B")
// must never be read as the action or a file.
struct Options
{
    std::optional<std::string> output;
    std::optional<std::string> bundle;
    bool tsv = false;
};

int build(Arguments& arguments, const Options& options)
{
    const auto& output = options.output;
    const auto& bundlePath = options.bundle;
    if (options.tsv)
        throw UsageError("--tsv is for list");
    std::vector<std::string> sources;
    while (auto source = arguments.optionalPositional())
        sources.push_back(*source);
    arguments.finish();
    if (!output)
        throw UsageError("missing -o DIR");
    if (sources.empty())
        throw UsageError("missing SOURCE");

    // Every source is read before the instrument loads, so text faults show at once.
    std::vector<PresetSource> read;
    std::vector<std::string> faults;
    for (const std::string& path : sources)
    {
        try
        {
            read.push_back(readPresetSource(path));
        }
        catch (const Error& e)
        {
            faults.push_back(e.what());
        }
    }

    const Bundle bundle(bundlePath ? *bundlePath : defaultBundle());
    Instrument instrument(bundle);
    PresetBuilder builder(instrument);
    const fs::path folder = filePath(*output) / presetFileName(bundle.factory().info().vendor()) /
                            presetFileName(instrument.processorClass().name());
    std::map<fs::path, std::string> written; // file -> source, to catch two of one name
    for (const PresetSource& source : read)
    {
        try
        {
            const fs::path file = folder / presetFileName(source.category) /
                                  (presetFileName(source.name) + ".vstpreset");
            const auto [it, fresh] = written.emplace(file, source.path);
            if (!fresh)
                throw Error(sourceMessage(source.path, 1,
                                          "'" + source.category + "/" + source.name +
                                              "' is also the preset of " + it->second));
            const std::vector<std::uint8_t> bytes = builder.presetFile(source);
            fs::create_directories(file.parent_path());
            writeBinaryFile(utf8Path(file), bytes);
        }
        catch (const Error& e)
        {
            faults.push_back(e.what());
        }
    }
    for (const std::string& fault : faults)
        std::cerr << fault << '\n';
    if (!faults.empty())
        throw Error(std::to_string(faults.size()) + " of " + std::to_string(sources.size()) +
                    " preset sources failed");
    std::cout << "Built " << presetCount(written.size()) << " into '" << utf8Path(folder) << "'\n";
    return 0;
}

struct Listed
{
    std::string category;
    std::string name;
    std::string description;
    std::string plugIn;
    std::string file;
};

// Tabs and line breaks would split a field of the tab-separated listing.
std::string oneField(std::string text)
{
    for (char& c : text)
        if (c == '\t' || c == '\n' || c == '\r')
            c = ' ';
    return text;
}

int list(Arguments& arguments, const Options& options)
{
    // --tsv: one preset a line, category, name, description and file, for scripts.
    const bool tsv = options.tsv;
    if (options.output || options.bundle)
        throw UsageError("list takes no -o or --bundle");
    const auto dir = arguments.optionalPositional();
    arguments.finish();
    const std::vector<std::string> folders =
        dir ? std::vector<std::string>{*dir} : vst3PresetFolders();
    if (dir && !fs::is_directory(filePath(*dir)))
        throw Error("'" + *dir + "' is not a folder");

    int total = 0;
    for (const std::string& folder : folders)
    {
        if (!fs::is_directory(filePath(folder)))
            continue;
        std::vector<Listed> presets;
        for (const auto& entry : fs::recursive_directory_iterator(filePath(folder)))
        {
            const std::string file = utf8Path(entry.path());
            if (!entry.is_regular_file() || !hasExtension(file, ".vstpreset"))
                continue;
            const std::string stem = utf8Path(entry.path().stem());
            Listed item;
            try
            {
                const PresetInfo info =
                    presetInfoFromXml(readPresetContent(readBinaryFile(file)).metaInfo);
                item = {presetCategory(file, info), info.name.empty() ? stem : info.name,
                        info.description, info.plugInName, file};
            }
            catch (const Error& e)
            {
                item = {presetCategory(file, {}), stem,
                        std::string("(unreadable: ") + e.what() + ")", "", file};
            }
            presets.push_back(std::move(item));
        }
        if (presets.empty())
            continue;
        std::sort(presets.begin(), presets.end(), [](const Listed& a, const Listed& b) {
            return std::tie(a.plugIn, a.category, a.name) < std::tie(b.plugIn, b.category, b.name);
        });
        total += static_cast<int>(presets.size());
        if (tsv)
        {
            for (const Listed& p : presets)
                std::cout << oneField(p.category) << '\t' << oneField(p.name) << '\t'
                          << oneField(p.description) << '\t' << oneField(p.file) << '\n';
            continue;
        }
        std::cout << folder << ": " << presetCount(presets.size()) << '\n';
        TextTable table({{"plug-in"}, {"category"}, {"preset"}, {"description"}});
        for (const Listed& p : presets)
            table.addRow({p.plugIn, p.category, p.name, p.description});
        table.print(std::cout);
    }
    if (total == 0 && !tsv)
        std::cout << "No presets found in "
                  << (dir ? "'" + *dir + "'" : std::string("the VST 3 preset folders")) << '\n';
    return 0;
}

int show(Arguments& arguments, const Options& options)
{
    const auto& bundlePath = options.bundle;
    if (options.output || options.tsv)
        throw UsageError("show takes no -o or --tsv");
    const std::string path = arguments.positional("FILE.vstpreset");
    arguments.finish();

    const std::vector<std::uint8_t> bytes = readBinaryFile(path);
    const Bundle bundle(bundlePath ? *bundlePath : defaultBundle());
    Instrument instrument(bundle);
    PresetBuilder builder(instrument);
    PresetSource source = builder.describe(bytes);
    // A user's own preset may carry no meta info: its file tells what it can.
    if (source.name.empty())
        source.name = utf8Path(filePath(path).stem());
    if (source.category.empty())
        source.category = presetCategory(path, {});
    if (source.description.empty())
        source.description = "(no description)";
    std::cout << presetSourceText(source);
    return 0;
}

int run(Arguments& arguments)
{
    Options options;
    options.output = arguments.option("-o");
    options.bundle = arguments.option("--bundle");
    options.tsv = arguments.flag("--tsv");
    const std::string action = arguments.positional("build, list or show");
    if (action == "build")
        return build(arguments, options);
    if (action == "list")
        return list(arguments, options);
    if (action == "show")
        return show(arguments, options);
    throw UsageError("unknown action '" + action + "'");
}

} // namespace

namespace verbs {
extern const Verb preset;
const Verb preset{
    "preset",
    "build SOURCE... -o DIR [--bundle BUNDLE] | list [DIR] [--tsv] | show FILE.vstpreset "
    "[--bundle BUNDLE]",
    "build .vstpreset files from TOML sources, list installed presets, or show "
    "one as a source",
    run};
} // namespace verbs

} // namespace zthost
