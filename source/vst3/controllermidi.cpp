// MIDI controller assignment (IMidiMapping).
#include "controller.h"

#include "midimapping.h"

namespace zt {

using namespace Steinberg;
using namespace Steinberg::Vst;

tresult PLUGIN_API Controller::getMidiControllerAssignment(int32 busIndex, int16 channel,
                                                           CtrlNumber midiControllerNumber,
                                                           ParamID& id)
{
    // Other buses and channels are not ours to answer: id stays as the host left it.
    if (busIndex != kMidiAssignedBus || channel != kMidiAssignedChannel)
        return kResultFalse;
    id = kNoParamId;
    ParamId assigned = 0;
    if (!findMidiAssignment(midiControllerNumber, assigned))
        return kResultFalse;
    id = assigned;
    return kResultOk;
}

} // namespace zt
