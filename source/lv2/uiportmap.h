// The editor's parameters on the plug-in's control ports, for the LV2 UI: every
// parameter is the port of the same table row, written and read with the port's plain
// values, as presets and hosts hold them.
#pragma once

#include "porttable.h"

#include "vstgui/plugin-bindings/lv2uibinding.h"

namespace zt::lv2 {

class UiPortMap : public VSTGUI::ILV2PortMap
{
public:
    UiPortMap();

    bool portOfParameter(Steinberg::Vst::ParamID id, std::uint32_t& port) const override;
    bool parameterOfPort(std::uint32_t port, Steinberg::Vst::ParamID& id) const override;
    float plainValue(std::uint32_t port, double normalized) const override;
    bool normalizedValue(std::uint32_t port, float plain, double& normalized) const override;

private:
    const PortTable& ports;
    const PortDescriptor* controlPort(std::uint32_t port) const;
};

} // namespace zt::lv2
