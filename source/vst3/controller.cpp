#include "controller.h"

#include "core/parametertable.h"
#include "core/parametervalues.h"

#include "public.sdk/source/vst/utility/stringconvert.h"
#include "public.sdk/source/vst/vstparameters.h"

namespace zt {

using namespace Steinberg;
using namespace Steinberg::Vst;

static_assert(int32(kFlagCanAutomate) == int32(ParameterInfo::kCanAutomate), "flag values");
static_assert(int32(kFlagReadOnly) == int32(ParameterInfo::kIsReadOnly), "flag values");
static_assert(int32(kFlagList) == int32(ParameterInfo::kIsList), "flag values");

namespace {

// The table's UTF-8 texts as the SDK's 16-bit strings.
struct Utf16
{
    String128 text;
    explicit Utf16(const char* utf8) { VST3::StringConvert::convert(utf8, text, 128); }
};

void addParameter(ParameterContainer& parameters, const ParameterDescriptor& d)
{
    const Utf16 title(d.title);
    const Utf16 units(d.units);
    switch (d.kind)
    {
    case ParamKind::Range:
    {
        auto* p = new RangeParameter(title.text, d.id, units.text, d.min, d.max, d.defaultPlain,
                                     d.stepCount, d.flags);
        p->setPrecision(d.precision);
        p->setUnitID(d.unitId);
        parameters.addParameter(p);
        return;
    }
    case ParamKind::List:
    {
        auto* p = new StringListParameter(title.text, d.id, nullptr, d.flags, kRootUnitId);
        for (const char* name : kWaveformNames)
            p->appendString(Utf16(name).text);
        p->setUnitID(d.unitId);
        parameters.addParameter(p);
        return;
    }
    case ParamKind::Switch:
    case ParamKind::Meter:
        parameters.addParameter(title.text, nullptr, d.stepCount, d.defaultPlain, d.flags, d.id,
                                d.unitId);
        return;
    }
}

} // namespace

FUnknown* Controller::createInstance(void*)
{
    return static_cast<IEditController*>(new Controller);
}

tresult PLUGIN_API Controller::initialize(FUnknown* context)
{
    // A second initialize registers nothing twice. The host context alone cannot tell:
    // a host that passes no context leaves it empty after the first initialize too.
    if (hostContext || parameters.getParameterCount() > 0)
        return kResultOk;
    const tresult result = EditControllerEx1::initialize(context);
    if (result != kResultOk)
        return result;

    for (const UnitDescriptor& u : unitTable())
        addUnit(new Unit(Utf16(u.name).text, u.id, u.parentId, kNoProgramListId));
    for (const ParameterDescriptor& d : parameterTable())
        addParameter(parameters, d);
    // The registered defaults are what "reset" gives; what the instrument plays at
    // first is the processor's starting record, and the controller shows that.
    setValuesFromRecord(makeDefaultSynthParameters());
    return kResultOk;
}

tresult PLUGIN_API Controller::terminate()
{
    // The units go too, so that a controller initialized again reports each unit once.
    units.clear();
    return EditControllerEx1::terminate();
}

} // namespace zt
