// The module's one export: the LV2 descriptor, routing each callback to its instance.
#include "lv2ids.h"
#include "synthinstance.h"

#include <lv2/core/lv2.h>

namespace zt::lv2 {
namespace {

LV2_Handle instantiate(const LV2_Descriptor*, double sampleRate, const char*,
                       const LV2_Feature* const* features)
{
    return SynthInstance::create(sampleRate, features);
}

void connectPort(LV2_Handle instance, uint32_t port, void* data)
{
    static_cast<SynthInstance*>(instance)->connect(port, data);
}

// Both only silence the voices: hosts call them from their process callback when
// bypassing or flushing, so nothing here may allocate or take long.
void activate(LV2_Handle instance)
{
    static_cast<SynthInstance*>(instance)->reset();
}

void deactivate(LV2_Handle instance)
{
    static_cast<SynthInstance*>(instance)->reset();
}

void run(LV2_Handle instance, uint32_t frames)
{
    static_cast<SynthInstance*>(instance)->run(frames);
}

void cleanup(LV2_Handle instance)
{
    delete static_cast<SynthInstance*>(instance);
}

const void* extensionData(const char*)
{
    return nullptr;
}

const LV2_Descriptor kDescriptor = {kPluginUri, instantiate, connectPort, activate,
                                    run,        deactivate,  cleanup,     extensionData};

} // namespace
} // namespace zt::lv2

// Any thread the host loads the module on.
LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor(uint32_t index)
{
    return index == 0 ? &zt::lv2::kDescriptor : nullptr;
}
