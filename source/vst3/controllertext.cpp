// Value texts: the pans' left/centre/right notation and every other parameter's
// standard conversion.
#include "controller.h"

#include "pantext.h"
#include "standardtext.h"

#include "core/parameterids.h"
#include "core/parametertable.h"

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

// A host's text as the SDK's parsers may safely see it: at most a host string long, a
// lone surrogate (broken UTF-16) replaced by U+FFFD, since the SDK's number reader
// throws on one and an exception must never reach the host.
void copyWellFormed(const TChar* source, String128 target)
{
    constexpr char16 kReplacement = 0xFFFD;
    auto isHigh = [](char16 c) { return c >= 0xD800 && c < 0xDC00; };
    auto isLow = [](char16 c) { return c >= 0xDC00 && c < 0xE000; };
    int n = 0;
    for (; n < 127 && source[n] != 0; ++n)
        target[n] = source[n];
    target[n] = 0;
    for (int i = 0; i < n; ++i)
    {
        if (isHigh(target[i]) && i + 1 < n && isLow(target[i + 1]))
            ++i; // a proper pair
        else if (isHigh(target[i]) || isLow(target[i]))
            target[i] = kReplacement;
    }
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
    String128 text{};
    if (string)
        copyWellFormed(string, text);
    if (isPanParamId(id))
    {
        // Never fails: unreadable text is the centre; beyond the range is its end.
        valueNormalized = validNormalized(parameter->toNormalized(panPlainValue(text)));
        return kResultOk;
    }
    const ParameterDescriptor* descriptor = findParameter(id);
    const bool read = descriptor
                          ? string && standardValue(*parameter, *descriptor, text, valueNormalized)
                          : string && parameter->fromString(text, valueNormalized);
    return read ? kResultOk : kResultFalse;
}

} // namespace zt
