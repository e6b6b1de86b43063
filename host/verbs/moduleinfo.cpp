// zthost moduleinfo BUNDLE [--version V] [--output FILE]: writes the bundle's
// Contents/Resources/moduleinfo.json, the description newer hosts read instead of
// loading the module to scan it. The build runs it after linking the bundle.
#include "core/bundle.h"
#include "core/errors.h"
#include "core/verb.h"
#include "session/files.h"

#include "pluginterfaces/base/ipluginbase.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <iostream>

namespace zthost {

namespace {

using json = nlohmann::ordered_json;
using VST3::Hosting::ClassInfo;

std::string moduleName(const std::string& bundlePath)
{
    std::filesystem::path path = filePath(bundlePath);
    if (!path.has_filename())
        path = path.parent_path();
    return utf8Path(path.stem());
}

json classJson(const ClassInfo& c)
{
    json subCategories = json::array();
    for (const std::string& s : c.subCategories())
        subCategories.push_back(s);
    return {{"CID", c.ID().toString()},
            {"Category", c.category()},
            {"Name", c.name()},
            {"Vendor", c.vendor()},
            {"Version", c.version()},
            {"SDKVersion", c.sdkVersion()},
            {"Sub Categories", subCategories},
            {"Class Flags", c.classFlags()},
            {"Cardinality", c.cardinality()},
            {"Snapshots", json::array()}};
}

int runModuleInfo(Arguments& arguments)
{
    const auto version = arguments.option("--version");
    const auto output = arguments.option("--output");
    const std::string path = arguments.positional("BUNDLE");
    arguments.finish();

    const Bundle bundle(path);
    const auto info = bundle.factory().info();
    const std::vector<ClassInfo> classes = bundle.classes();
    json classList = json::array();
    for (const ClassInfo& c : classes)
        classList.push_back(classJson(c));
    // Without --version the module is as new as its first class.
    const std::string moduleVersion = version           ? *version
                                      : classes.empty() ? std::string("0.0.0")
                                                        : classes.front().version();
    const json document = {{"Name", moduleName(path)},
                           {"Version", moduleVersion},
                           {"Factory Info",
                            {{"Vendor", info.vendor()},
                             {"URL", info.url()},
                             {"E-Mail", info.email()},
                             {"Flags",
                              {{"Unicode", info.unicode()},
                               {"Classes Discardable", info.classesDiscardable()},
                               {"Component Non Discardable", info.componentNonDiscardable()}}}}},
                           {"Compatibility", json::array()},
                           {"Classes", classList}};

    const std::filesystem::path target =
        output ? filePath(*output) : filePath(path) / "Contents" / "Resources" / "moduleinfo.json";
    std::error_code error;
    if (target.has_parent_path())
        std::filesystem::create_directories(target.parent_path(), error);
    if (error)
        throw Error("cannot create '" + utf8Path(target.parent_path()) + "': " + error.message());
    const std::string text =
        document.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    writeBinaryFile(utf8Path(target), std::vector<std::uint8_t>(text.begin(), text.end()));
    std::cout << "Wrote '" << utf8Path(target) << "' (" << classes.size() << " classes)\n";
    return 0;
}

} // namespace

namespace verbs {
extern const Verb moduleinfo;
const Verb moduleinfo{"moduleinfo", "BUNDLE [--version V] [--output FILE]",
                      "write the bundle's Contents/Resources/moduleinfo.json", runModuleInfo};
} // namespace verbs

} // namespace zthost
