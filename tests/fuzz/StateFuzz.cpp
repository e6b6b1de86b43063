// The component state stream as a damaged file or a hostile host hands it over: the
// processor and the controller either load it or refuse it changing nothing, a loaded
// record holds only values in range, and whatever was loaded plays clean samples.
#include "FuzzHost.h"
#include "FuzzTarget.h"

#include "vst3/componentstate.h"
#include "core/parametertable.h"
#include "core/parametervalues.h"

#include <cstring>

namespace zt::fuzz {
namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;

void checkRecordInRange(const SynthParameters& record)
{
    for (const ParameterDescriptor& parameter : parameterTable())
    {
        double v = 0.0;
        if (normalizedParameterValue(record, parameter.id, v))
            check(v >= 0.0 && v <= 1.0, "a loaded value lies outside its range", v);
    }
}

void loadIntoProcessor(const Bytes& bytes, int32 sampleSize)
{
    Processor& processor = activeProcessor(sampleSize, 44100.0);
    // Start every input from the same record; notes of earlier inputs may still ring,
    // as they would in a session.
    check(processor.setState(streamOf(defaultState())) == kResultOk, "default state refused");
    const Bytes before = stateOf(processor);
    const tresult result = processor.setState(streamOf(bytes));
    check(result == kResultOk || result == kResultFalse, "setState gave an odd result", result);
    if (result != kResultOk)
        check(stateOf(processor) == before, "a refused state changed the processor");
    playAndCheck(processor, sampleSize, 512);
}

void loadIntoController(const Bytes& bytes)
{
    Controller& controller = sharedController();
    controller.setComponentState(streamOf(defaultState()));
    const std::vector<double> before = controllerValues(controller);
    const tresult result = controller.setComponentState(streamOf(bytes));
    check(result == kResultOk || result == kResultFalse, "setComponentState gave an odd result");
    const std::vector<double> after = controllerValues(controller);
    if (result != kResultOk)
        check(after == before, "a refused state changed the controller");
    for (double v : after)
        check(v >= 0.0 && v <= 1.0, "the controller shows a value outside [0, 1]", v);
}

} // namespace

std::vector<Bytes> builtInSeeds()
{
    auto patched = [](std::size_t at, std::vector<std::uint8_t> bytes) {
        Bytes b = defaultState();
        std::memcpy(b.data() + at, bytes.data(), bytes.size());
        return b;
    };
    auto withDouble = [&patched](std::size_t at, double v) {
        std::uint8_t raw[8];
        std::memcpy(raw, &v, 8); // little-endian machines only, like the format
        return patched(at, std::vector<std::uint8_t>(raw, raw + 8));
    };
    Bytes shortByOne = defaultState();
    shortByOne.pop_back();
    Bytes longer = defaultState();
    longer.resize(700, 0xAA);
    return {
        defaultState(),
        // Layer A's volume a subnormal: once made every sample NaN.
        patched(25, {1, 0, 0, 0, 0, 0, 0, 0}),
        // Master volume DBL_MAX: once drove the output to 1.5e308.
        withDouble(8, 1.7976931348623157e308),
        // Master volume 2^-128: once put subnormal samples into 32-bit output.
        withDouble(8, 0x1p-128),
        withDouble(16, -5.0),
        patched(24 + 75, {0xFF}),
        patched(24 + 133, {0xFF, 0xFF}),
        withDouble(24 + 102, 1e300),
        shortByOne,
        longer,
        Bytes{},
    };
}

} // namespace zt::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace zt::fuzz;
    const Bytes bytes(data, data + size);

    zt::SynthParameters record = zt::makeDefaultSynthParameters();
    const zt::SynthParameters original = record;
    if (zt::readComponentState(streamOf(bytes), record))
        checkRecordInRange(record);
    else
        check(zt::sameBits(record, original), "a refused read changed the record");

    loadIntoProcessor(bytes, Steinberg::Vst::kSample32);
    loadIntoProcessor(bytes, Steinberg::Vst::kSample64);
    loadIntoController(bytes);
    return 0;
}
