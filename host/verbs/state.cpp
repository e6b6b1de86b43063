// zthost state BUNDLE [--load FILE] [--save FILE]: a DAW's project load and save of the
// instrument's state. A FILE ending in .vstpreset is a VST 3 preset, any other name the
// bare component state. --load then --save converts between the two.
#include "core/bundle.h"
#include "core/errors.h"
#include "core/text.h"
#include "core/verb.h"
#include "session/files.h"
#include "session/instrument.h"

#include "pluginterfaces/vst/ivsteditcontroller.h"

#include <iostream>

namespace zthost {

namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;

bool isPreset(const std::string& path)
{
    return hasExtension(path, ".vstpreset");
}

// The controller's view of the loaded state: every parameter not at its default, in
// the controller's own words.
void printChangedParameters(IEditController& controller, std::ostream& out)
{
    TextTable table({{"id", TextTable::Align::Right}, {"parameter"}, {"value"}});
    int changed = 0;
    for (int32 i = 0; i < controller.getParameterCount(); ++i)
    {
        ParameterInfo info{};
        if (controller.getParameterInfo(i, info) != kResultOk ||
            (info.flags & ParameterInfo::kIsReadOnly))
            continue;
        const ParamValue value = controller.getParamNormalized(info.id);
        if (value == info.defaultNormalizedValue)
            continue;
        String128 text{};
        std::string shown = formatNumber(value);
        if (controller.getParamStringByValue(info.id, value, text) == kResultOk)
            shown = toUtf8(text);
        const std::string units = toUtf8(info.units);
        table.addRow({std::to_string(info.id), toUtf8(info.title),
                      units.empty() ? shown : shown + " " + units});
        ++changed;
    }
    out << changed << " parameters differ from their defaults\n";
    if (changed > 0)
        table.print(out);
}

int runState(Arguments& arguments)
{
    const auto load = arguments.option("--load");
    const auto save = arguments.option("--save");
    const std::string path = arguments.positional("BUNDLE");
    arguments.finish();
    if (!load && !save)
        throw UsageError("give --load FILE, --save FILE or both");

    const std::vector<std::uint8_t> loadBytes =
        load ? readBinaryFile(*load) : std::vector<std::uint8_t>{};
    const Bundle bundle(path);
    Instrument instrument(bundle);
    if (load)
    {
        if (isPreset(*load))
            instrument.loadPreset(loadBytes);
        else
            instrument.loadState(loadBytes);
        std::cout << "Loaded '" << *load << "' (" << loadBytes.size() << " bytes, "
                  << (isPreset(*load) ? "VST 3 preset" : "component state") << ")\n";
        if (IEditController* controller = instrument.controller())
            printChangedParameters(*controller, std::cout);
    }
    if (save)
    {
        const std::vector<std::uint8_t> bytes =
            isPreset(*save) ? instrument.savePreset() : instrument.saveState();
        writeBinaryFile(*save, bytes);
        std::cout << "Saved '" << *save << "' (" << bytes.size() << " bytes, "
                  << (isPreset(*save) ? "VST 3 preset" : "component state") << ")\n";
    }
    return 0;
}

} // namespace

namespace verbs {
extern const Verb state;
const Verb state{"state", "BUNDLE [--load FILE] [--save FILE]",
                 "load and/or save the instrument's state (.vstpreset: as a VST 3 preset)",
                 runState};
} // namespace verbs

} // namespace zthost
