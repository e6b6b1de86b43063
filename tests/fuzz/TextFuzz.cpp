// Typed parameter texts and values from anywhere: the controller's conversions give a
// normalized value in [0, 1] or a refusal, and always a terminated text.
#include "FuzzHost.h"
#include "FuzzInput.h"
#include "FuzzTarget.h"

#include "vst3/pantext.h"
#include "core/parametertable.h"

#include <cstring>

namespace zt::fuzz {

std::vector<Bytes> builtInSeeds()
{
    auto text = [](std::uint8_t parameter, const char* typed) {
        Bytes b{parameter, 0};
        b.insert(b.end(), typed, typed + std::strlen(typed));
        return b;
    };
    return {
        text(0, "50"),
        text(3, "R50"), // a pan
        text(3, "L 100000000000000000000"),
        text(5, "x 25,5e400"),
        text(12, "-nan"),
        text(12, "inf"),
        text(40, "Triangle"),
        text(40, "9"),
        text(7, "\xff\xfe\xfd"),
        Bytes{200, 1, 0x41, 0, 0x30, 0xD8}, // UTF-16 with an unpaired surrogate
    };
}

} // namespace zt::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace zt::fuzz;
    using namespace Steinberg::Vst;
    zt::Controller& controller = sharedController();
    FuzzInput in(data, size);
    const auto& table = zt::parameterTable();
    const ParamID id = table[in.u8() % table.size()].id;
    const bool wide = in.flag();

    // The rest of the input is the typed text, one byte or two per character, cut to
    // what a host's string holds and terminated.
    String128 typed{};
    for (int i = 0; i < 127 && !in.empty(); ++i)
        typed[i] = wide ? static_cast<TChar>(in.u16()) : static_cast<TChar>(in.u8());

    ParamValue value = -1.0;
    if (controller.getParamValueByString(id, typed, value) == Steinberg::kResultOk)
        check(value >= 0.0 && value <= 1.0, "a text gave a value outside [0, 1]", value);
    const double plainPan = zt::panPlainValue(typed);
    check(!std::isnan(plainPan), "a pan text read as NaN");

    FuzzInput again(data, size);
    again.u8();
    String128 shown;
    std::memset(shown, 0xFF, sizeof shown);
    controller.getParamStringByValue(id, again.interestingDouble(), shown);
    bool terminated = false;
    for (TChar c : shown)
        terminated = terminated || c == 0;
    check(terminated, "a value's text is not terminated");
    return 0;
}
