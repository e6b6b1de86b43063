// Taking parameter values from the processor's component state. (Placeholder.)
#include "controller.h"

namespace zt {

using namespace Steinberg;

tresult PLUGIN_API Controller::setComponentState(IBStream*)
{
    return kNotImplemented;
}

} // namespace zt
