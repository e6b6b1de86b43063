// Value texts: the pans' left/centre/right notation and every other parameter's
// standard conversion.
#include "controller.h"

#include "pantext.h"
#include "standardtext.h"

#include "plugin/parameterids.h"
#include "plugin/parametertable.h"

#include <algorithm>

namespace zt {

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {

// Normalized values are 0..1; anything else (NaN included) is brought back first.
ParamValue validNormalized(ParamValue value)
{
    return value >= 0 ? std::min(value, 1.0) : 0.0;
}

} // namespace

tresult PLUGIN_API Controller::getParamStringByValue(ParamID id, ParamValue valueNormalized,
                                                     String128 string)
{
    Parameter* parameter = getParameterObject(id);
    if (!parameter)
        return kResultFalse;
    if (!string)
        return kInvalidArgument;
    const ParamValue value = validNormalized(valueNormalized);
    const ParameterDescriptor* descriptor = findParameter(id);
    if (isPanParamId(id))
        copyToString128(panText(parameter->toPlain(value)).text(), string);
    else if (descriptor)
        standardText(*parameter, *descriptor, value, string);
    else
        parameter->toString(value, string);
    return kResultOk;
}

tresult PLUGIN_API Controller::getParamValueByString(ParamID id, TChar* string,
                                                     ParamValue& valueNormalized)
{
    Parameter* parameter = getParameterObject(id);
    if (!parameter)
        return kResultFalse;
    if (isPanParamId(id))
    {
        // Never fails: unreadable text is the centre; beyond the range is its end.
        valueNormalized = validNormalized(parameter->toNormalized(panPlainValue(string)));
        return kResultOk;
    }
    const ParameterDescriptor* descriptor = findParameter(id);
    const bool read = descriptor ? standardValue(*parameter, *descriptor, string, valueNormalized)
                                 : string && parameter->fromString(string, valueNormalized);
    return read ? kResultOk : kResultFalse;
}

} // namespace zt
