// zthost info BUNDLE [--json]: what a DAW learns when it scans a bundle: the factory,
// its classes, and the edit controller's unit tree and parameter list.
#include "core/bundle.h"
#include "core/component.h"
#include "core/controllerinfo.h"
#include "core/errors.h"
#include "core/text.h"
#include "core/verb.h"

#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"

#include <nlohmann/json.hpp>

#include <iostream>
#include <optional>

namespace zthost {

namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;
using VST3::Hosting::ClassInfo;
using VST3::Hosting::FactoryInfo;

struct ControllerReport
{
    ClassInfo cls;
    std::vector<UnitRecord> units;
    std::vector<ParameterRecord> parameters;
};

struct InfoReport
{
    std::string name;
    std::string path;
    FactoryInfo factory;
    std::vector<ClassInfo> classes;
    std::optional<ControllerReport> controller;
};

// Everything is read and copied out before the bundle unloads, so printing runs on
// the host's own data only.
InfoReport collect(const std::string& path)
{
    const Bundle bundle(path);
    InfoReport report;
    report.name = bundle.module().getName();
    report.path = bundle.module().getPath();
    report.factory = bundle.factory().info();
    report.classes = bundle.classes();
    if (const auto cls = bundle.findClass(kVstComponentControllerClass))
    {
        Component<IEditController> controller(bundle, *cls);
        report.controller =
            ControllerReport{*cls, readUnits(*controller.get()), readParameters(*controller.get())};
        const tresult result = controller.terminate();
        if (result != kResultOk)
            throw Error("terminate of " + controller.description() +
                        " failed: " + resultName(result));
    }
    return report;
}

std::vector<std::string> factoryFlagList(const FactoryInfo& info)
{
    std::vector<std::string> names;
    if (info.classesDiscardable())
        names.emplace_back("classesDiscardable");
    if (info.licenseCheck())
        names.emplace_back("licenseCheck");
    if (info.componentNonDiscardable())
        names.emplace_back("componentNonDiscardable");
    if (info.unicode())
        names.emplace_back("unicode");
    return names;
}

// Class flags mean something only for audio module classes.
std::vector<std::string> classFlagList(const ClassInfo& cls)
{
    std::vector<std::string> names;
    if (cls.category() != kVstAudioEffectClass)
        return names;
    if (cls.classFlags() & kDistributable)
        names.emplace_back("distributable");
    if (cls.classFlags() & kSimpleModeSupported)
        names.emplace_back("simpleMode");
    return names;
}

std::string joined(const std::vector<std::string>& words, const char* separator)
{
    std::string text;
    for (const std::string& w : words)
        text += (text.empty() ? "" : separator) + w;
    return text;
}

std::string withNames(long long value, const std::vector<std::string>& names)
{
    std::string text = std::to_string(value);
    if (!names.empty())
        text += " (" + joined(names, ", ") + ")";
    return text;
}

std::string cardinalityText(int32_t cardinality)
{
    return cardinality == PClassInfo::kManyInstances ? "many" : std::to_string(cardinality);
}

std::string unitIdText(int32 id)
{
    return id == -1 ? "none" : std::to_string(id);
}

void printText(const InfoReport& r, std::ostream& out)
{
    out << "Bundle  " << r.path << "\n\n"
        << "Factory\n"
        << "  vendor  " << r.factory.vendor() << '\n'
        << "  url     " << r.factory.url() << '\n'
        << "  email   " << r.factory.email() << '\n'
        << "  flags   " << withNames(r.factory.flags(), factoryFlagList(r.factory)) << '\n';

    out << "\nClasses (" << r.classes.size() << ")\n";
    TextTable classes({{"#", TextTable::Align::Right},
                       {"cid"},
                       {"category"},
                       {"name"},
                       {"flags"},
                       {"sub-categories"},
                       {"vendor"},
                       {"version"},
                       {"sdk"},
                       {"cardinality"}});
    for (size_t i = 0; i < r.classes.size(); ++i)
    {
        const ClassInfo& c = r.classes[i];
        classes.addRow({std::to_string(i), c.ID().toString(), c.category(), c.name(),
                        withNames(c.classFlags(), classFlagList(c)), c.subCategoriesString(),
                        c.vendor(), c.version(), c.sdkVersion(), cardinalityText(c.cardinality())});
    }
    classes.print(out);

    if (!r.controller)
    {
        out << "\nNo edit controller class (\"" << kVstComponentControllerClass << "\")\n";
        return;
    }
    const ControllerReport& c = *r.controller;
    out << "\nController '" << c.cls.name() << "' " << c.cls.ID().toString() << "\n";

    out << "\nUnits (" << c.units.size() << ")\n";
    TextTable units({{"id", TextTable::Align::Right},
                     {"parent", TextTable::Align::Right},
                     {"program list", TextTable::Align::Right},
                     {"name"}});
    for (const UnitRecord& u : c.units)
        units.addRow({std::to_string(u.id), unitIdText(u.parentId), unitIdText(u.programListId),
                      std::string(2 * static_cast<size_t>(u.depth), ' ') + u.name});
    units.print(out);

    out << "\nParameters (" << c.parameters.size() << ")\n";
    TextTable parameters({{"#", TextTable::Align::Right},
                          {"id", TextTable::Align::Right},
                          {"title"},
                          {"units"},
                          {"steps", TextTable::Align::Right},
                          {"default", TextTable::Align::Right},
                          {"range"},
                          {"default text"},
                          {"flags"},
                          {"unit", TextTable::Align::Right}});
    for (const ParameterRecord& p : c.parameters)
        parameters.addRow({std::to_string(p.index), std::to_string(p.id), p.title, p.units,
                           std::to_string(p.stepCount), formatNumber(p.defaultNormalized),
                           formatNumber(p.minPlain) + " .. " + formatNumber(p.maxPlain),
                           p.defaultText, withNames(p.flags, parameterFlagList(p.flags)),
                           std::to_string(p.unitId)});
    parameters.print(out);
}

nlohmann::ordered_json toJson(const InfoReport& r)
{
    // Keys in the order written: the output reads top-down like the text form.
    using json = nlohmann::ordered_json;
    json classes = json::array();
    for (size_t i = 0; i < r.classes.size(); ++i)
    {
        const ClassInfo& c = r.classes[i];
        classes.push_back({{"index", i},
                           {"cid", c.ID().toString()},
                           {"category", c.category()},
                           {"name", c.name()},
                           {"classFlags", c.classFlags()},
                           {"classFlagNames", classFlagList(c)},
                           {"subCategories", c.subCategories()},
                           {"vendor", c.vendor()},
                           {"version", c.version()},
                           {"sdkVersion", c.sdkVersion()},
                           {"cardinality", c.cardinality()}});
    }

    json controller = nullptr;
    if (r.controller)
    {
        json units = json::array();
        for (const UnitRecord& u : r.controller->units)
            units.push_back({{"id", u.id},
                             {"name", u.name},
                             {"parentId", u.parentId},
                             {"programListId", u.programListId}});
        json parameters = json::array();
        for (const ParameterRecord& p : r.controller->parameters)
            parameters.push_back({{"index", p.index},
                                  {"id", p.id},
                                  {"title", p.title},
                                  {"shortTitle", p.shortTitle},
                                  {"units", p.units},
                                  {"stepCount", p.stepCount},
                                  {"defaultNormalized", p.defaultNormalized},
                                  {"flags", p.flags},
                                  {"flagNames", parameterFlagList(p.flags)},
                                  {"unitId", p.unitId},
                                  {"min", p.minPlain},
                                  {"max", p.maxPlain},
                                  {"defaultPlain", p.defaultPlain},
                                  {"defaultText", p.defaultText}});
        controller = {{"cid", r.controller->cls.ID().toString()},
                      {"name", r.controller->cls.name()},
                      {"units", units},
                      {"parameters", parameters}};
    }

    return {{"bundle", {{"name", r.name}, {"path", r.path}}},
            {"factory",
             {{"vendor", r.factory.vendor()},
              {"url", r.factory.url()},
              {"email", r.factory.email()},
              {"flags", r.factory.flags()},
              {"flagNames", factoryFlagList(r.factory)}}},
            {"classes", classes},
            {"controller", controller}};
}

int runInfo(Arguments& arguments)
{
    const bool json = arguments.flag("--json");
    const std::string path = arguments.positional("BUNDLE");
    arguments.finish();

    const InfoReport report = collect(path);
    if (json)
        // A module's 8-bit strings need not be valid UTF-8: replace, never throw.
        std::cout << toJson(report).dump(2, ' ', false, nlohmann::json::error_handler_t::replace)
                  << '\n';
    else
        printText(report, std::cout);
    return 0;
}

} // namespace

namespace verbs {
extern const Verb info;
const Verb info{"info", "BUNDLE [--json]",
                "factory, classes, unit tree and parameters of a bundle (--json: as JSON)",
                runInfo};
} // namespace verbs

} // namespace zthost
