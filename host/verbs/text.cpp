// zthost text BUNDLE ID VALUE|TEXT: the controller's own conversion either way. A plain
// number from 0 to 1 is taken as a normalized value and shown as the parameter's text;
// anything else is read as typed text and turned into its normalized value. --value
// and --text say which when a text looks like a number ("1" for an on/off switch).
#include "core/bundle.h"
#include "core/component.h"
#include "core/errors.h"
#include "core/text.h"
#include "core/verb.h"

#include "pluginterfaces/vst/ivsteditcontroller.h"

#include <charconv>
#include <cstdio>
#include <iostream>
#include <optional>

namespace zthost {

namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;

std::optional<double> wholeNumber(const std::string& text)
{
    double value = 0;
    const char* end = text.data() + text.size();
    const auto [next, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc() || next != end)
        return std::nullopt;
    return value;
}

ParamID parameterId(const std::string& text)
{
    unsigned long id = 0;
    const char* end = text.data() + text.size();
    const auto [next, error] = std::from_chars(text.data(), end, id);
    if (text.empty() || error != std::errc() || next != end || id > 0xFFFFFFFFul)
        throw UsageError("'" + text + "' is not a parameter ID");
    return static_cast<ParamID>(id);
}

std::string normalizedText(double value)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.6g", value);
    return buffer;
}

int run(Arguments& arguments)
{
    const bool forceValue = arguments.flag("--value");
    const bool forceText = arguments.flag("--text");
    const std::string path = arguments.positional("BUNDLE");
    const ParamID id = parameterId(arguments.positional("ID"));
    const std::string input = arguments.positional("VALUE or TEXT");
    arguments.finish();
    if (forceValue && forceText)
        throw UsageError("--value and --text exclude each other");

    const std::optional<double> number = wholeNumber(input);
    const bool isValue = forceValue || (!forceText && number && *number >= 0 && *number <= 1);
    if (isValue && !number)
        throw UsageError("'" + input + "' is not a number");

    const Bundle bundle(path);
    const auto cls = bundle.findClass(kVstComponentControllerClass);
    if (!cls)
        throw Error("no edit controller class in " + path);
    Component<IEditController> controller(bundle, *cls);

    if (isValue)
    {
        String128 text{};
        const tresult result = controller->getParamStringByValue(id, *number, text);
        if (result != kResultOk)
            throw Error("getParamStringByValue(" + std::to_string(id) + ", " + input +
                        ") failed: " + resultName(result));
        std::cout << toUtf8(text) << '\n';
    }
    else
    {
        std::u16string typed = fromUtf8(input);
        ParamValue value = 0;
        const tresult result =
            controller->getParamValueByString(id, reinterpret_cast<TChar*>(typed.data()), value);
        if (result != kResultOk)
            throw Error("getParamValueByString(" + std::to_string(id) + ", \"" + input +
                        "\") failed: " + resultName(result));
        std::cout << normalizedText(value) << '\n';
    }
    return 0;
}

} // namespace

namespace verbs {
extern const Verb text;
const Verb text{"text", "BUNDLE ID VALUE|TEXT [--value|--text]",
                "a parameter's text for a normalized value, or the value for a text", run};
} // namespace verbs

} // namespace zthost
