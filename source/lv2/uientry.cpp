// The UI module's one export: the instrument's editor as an LV2 X11 UI. It is the
// VST 3 editor on a local controller, bound to the plug-in's ports; it needs no access
// to the plug-in instance, so hosts may run it in another process.
// Every callback comes on the host's user-interface thread.
#include "lv2ids.h"
#include "uiportmap.h"

#include "vst3/controller.h"

#include "vstgui/platform/linux/x11platform.h"
#include "vstgui/plugin-bindings/lv2uibinding.h"

#include <lv2/core/lv2_util.h>
#include <lv2/atom/atom.h>
#include <lv2/options/options.h>
#include <lv2/ui/ui.h>
#include <lv2/urid/urid.h>

#include <cstdint>
#include <cstring>
#include <iostream>
#include <memory>
#include <string>

namespace zt::lv2 {
namespace {

// ui:scaleFactor from the host's options, 1 when it offers none (most hosts).
double scaleFactorOf(const LV2_Feature* const* features)
{
    const auto* map = static_cast<const LV2_URID_Map*>(lv2_features_data(features, LV2_URID__map));
    const auto* options =
        static_cast<const LV2_Options_Option*>(lv2_features_data(features, LV2_OPTIONS__options));
    if (!map || !options)
        return 1.0;
    const LV2_URID scaleKey = map->map(map->handle, LV2_UI__scaleFactor);
    const LV2_URID floatType = map->map(map->handle, LV2_ATOM__Float);
    for (const LV2_Options_Option* o = options; o->key != 0 || o->value; ++o)
        if (o->key == scaleKey && o->type == floatType && o->size == sizeof(float) && o->value)
            return *static_cast<const float*>(o->value);
    return 1.0;
}

class EditorUi
{
public:
    EditorUi(LV2UI_Write_Function write, LV2UI_Controller hostController,
             const LV2_Feature* const* features)
        : controller(Steinberg::owned(new Controller))
    {
        controller->initialize(nullptr);
        VSTGUI::LV2UIHost host;
        host.write = write;
        host.controller = hostController;
        host.touch = static_cast<const LV2UI_Touch*>(lv2_features_data(features, LV2_UI__touch));
        host.resize = static_cast<const LV2UI_Resize*>(lv2_features_data(features, LV2_UI__resize));
        host.scaleFactor = scaleFactorOf(features);
        binding = std::make_unique<VSTGUI::LV2UIBinding>(controller, ports, host);
    }
    ~EditorUi()
    {
        binding.reset();
        controller->terminate();
    }

    Steinberg::IPtr<Controller> controller;
    UiPortMap ports;
    std::unique_ptr<VSTGUI::LV2UIBinding> binding;
};

LV2UI_Handle instantiate(const LV2UI_Descriptor*, const char* pluginUri, const char* bundlePath,
                         LV2UI_Write_Function write, LV2UI_Controller hostController,
                         LV2UI_Widget* widget, const LV2_Feature* const* features)
{
    if (!pluginUri || std::strcmp(pluginUri, kPluginUri) != 0 || !bundlePath || !widget)
        return nullptr;
    std::string resources = bundlePath;
    if (!resources.empty() && resources.back() != '/')
        resources += '/';
    VSTGUI::X11::setResourcePath(resources + kUiResourceFolder);

    auto ui = std::make_unique<EditorUi>(write, hostController, features);
    *widget = nullptr;
    // Without ui:parent the host shows the editor through ui:showInterface.
    if (const void* parent = lv2_features_data(features, LV2_UI__parent))
    {
        if (!ui->binding->open(reinterpret_cast<std::uintptr_t>(parent)))
            return nullptr;
        *widget =
            reinterpret_cast<LV2UI_Widget>(static_cast<std::uintptr_t>(ui->binding->window()));
    }
    return ui.release();
}

void cleanup(LV2UI_Handle handle)
{
    delete static_cast<EditorUi*>(handle);
}

void portEvent(LV2UI_Handle handle, uint32_t port, uint32_t bufferSize, uint32_t format,
               const void* buffer)
{
    static_cast<EditorUi*>(handle)->binding->portEvent(port, bufferSize, format, buffer);
}

int idle(LV2UI_Handle handle)
{
    return static_cast<EditorUi*>(handle)->binding->idle();
}

// A top-level window of its own, for hosts that cannot embed.
int show(LV2UI_Handle handle)
{
    return static_cast<EditorUi*>(handle)->binding->open(0) ? 0 : 1;
}

int hide(LV2UI_Handle handle)
{
    static_cast<EditorUi*>(handle)->binding->close();
    return 0;
}

const LV2UI_Idle_Interface kIdle = {idle};
const LV2UI_Show_Interface kShow = {show, hide};

const void* extensionData(const char* uri)
{
    if (!uri)
        return nullptr;
    if (std::strcmp(uri, LV2_UI__idleInterface) == 0)
        return &kIdle;
    if (std::strcmp(uri, LV2_UI__showInterface) == 0)
        return &kShow;
    return nullptr;
}

const LV2UI_Descriptor kDescriptor = {kUiUri, instantiate, cleanup, portEvent, extensionData};

} // namespace
} // namespace zt::lv2

// Any thread the host loads the module on.
LV2_SYMBOL_EXPORT const LV2UI_Descriptor* lv2ui_descriptor(uint32_t index)
{
    return index == 0 ? &zt::lv2::kDescriptor : nullptr;
}
