// MIDI controller assignment. (Placeholder: nothing assigned yet.)
#include "controller.h"

namespace zt {

using namespace Steinberg;
using namespace Steinberg::Vst;

tresult PLUGIN_API Controller::getMidiControllerAssignment(int32, int16, CtrlNumber, ParamID&)
{
    return kResultFalse;
}

} // namespace zt
