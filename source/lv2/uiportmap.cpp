#include "uiportmap.h"

namespace zt::lv2 {

UiPortMap::UiPortMap() : ports(portTable()) {}

const PortDescriptor* UiPortMap::controlPort(std::uint32_t port) const
{
    if (port >= ports.size() || !ports[port].parameter)
        return nullptr;
    return &ports[port];
}

bool UiPortMap::portOfParameter(Steinberg::Vst::ParamID id, std::uint32_t& port) const
{
    // Only inputs take writes: the meters and voice counters belong to the plug-in.
    for (const PortDescriptor& p : ports)
        if (p.role == PortRole::ControlInput && p.parameter->id == id)
        {
            port = p.index;
            return true;
        }
    return false;
}

bool UiPortMap::parameterOfPort(std::uint32_t port, Steinberg::Vst::ParamID& id) const
{
    const PortDescriptor* p = controlPort(port);
    if (!p)
        return false;
    id = p->parameter->id;
    return true;
}

float UiPortMap::plainValue(std::uint32_t port, double normalized) const
{
    const PortDescriptor* p = controlPort(port);
    return p ? plainFromNormalized(*p, normalized) : 0.0f;
}

bool UiPortMap::normalizedValue(std::uint32_t port, float plain, double& normalized) const
{
    const PortDescriptor* p = controlPort(port);
    return p && normalizedFromPlain(*p, plain, normalized);
}

} // namespace zt::lv2
