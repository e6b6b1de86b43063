// Value texts. (Placeholder until the pan notation lands: the SDK's conversions.)
#include "controller.h"

namespace zt {

using namespace Steinberg;
using namespace Steinberg::Vst;

tresult PLUGIN_API Controller::getParamStringByValue(ParamID id, ParamValue valueNormalized,
                                                     String128 string)
{
    return EditControllerEx1::getParamStringByValue(id, valueNormalized, string);
}

tresult PLUGIN_API Controller::getParamValueByString(ParamID id, TChar* string,
                                                     ParamValue& valueNormalized)
{
    return EditControllerEx1::getParamValueByString(id, string, valueNormalized);
}

} // namespace zt
