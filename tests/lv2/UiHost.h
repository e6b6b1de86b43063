// A small LV2 UI host for the tests: finds the editor through the bundle's Turtle,
// loads its module as hosts do, embeds it in a top-level window of ours (or lets it
// show itself), records what it writes and touches, and idles it.
#pragma once

#include "LilvTestHost.h"
#include "porttable.h"

#include <X11/Xlib.h>
#include <dlfcn.h>
#include <lv2/ui/ui.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace zt::lv2::test {

// Where the UI's module and bundle are, as the Turtle says.
struct UiModule
{
    std::string uri;
    std::string binary;
    std::string bundle;
    bool isX11 = false;
};

inline UiModule findUi(BundleWorld& world)
{
    // Without any UI the strings stay empty and isX11 false; with several, the last one listed is
    // kept.
    UiModule found;
    LilvUIs* uis = lilv_plugin_get_uis(world.plugin);
    LilvNode* x11 = lilv_new_uri(world.world, LV2_UI__X11UI);
    LILV_FOREACH(uis, i, uis)
    {
        const LilvUI* ui = lilv_uis_get(uis, i);
        found.uri = lilv_node_as_uri(lilv_ui_get_uri(ui));
        found.isX11 = lilv_ui_is_a(ui, x11);
        // The Turtle gives file URIs while dlopen needs a path. The parsed strings are allocated
        // by lilv, so they are copied and then released with lilv_free.
        char* binary = lilv_file_uri_parse(lilv_node_as_uri(lilv_ui_get_binary_uri(ui)), nullptr);
        char* bundle = lilv_file_uri_parse(lilv_node_as_uri(lilv_ui_get_bundle_uri(ui)), nullptr);
        found.binary = binary;
        found.bundle = bundle;
        lilv_free(binary);
        lilv_free(bundle);
    }
    lilv_node_free(x11);
    lilv_uis_free(uis);
    return found;
}

// The control input of a parameter.
inline std::uint32_t portOfParameter(ParamId id)
{
    // The role is tested first, so the parameter is looked at only on control inputs.
    for (const PortDescriptor& p : portTable())
        if (p.role == PortRole::ControlInput && p.parameter->id == id)
            return p.index;
    ADD_FAILURE() << "no port for parameter " << id;
    return 0;
}

struct PortWrite
{
    std::uint32_t port;
    float value;
};

struct Touch
{
    // The port index here is the UI's own numbering, the same as in PortWrite, so the two records
    // can be matched.
    std::uint32_t port;
    bool grabbed;
};

// What a host offers; each test turns off what its host lacks.
struct UiHostOptions
{
    bool embed = true;               // ui:parent
    bool idleFeature = true;         // ui:idleInterface passed as a feature
    bool touch = true;               // ui:touch
    float scaleFactor = 0.0f;        // ui:scaleFactor option; 0 for none
    bool destroyParentFirst = false; // as suil does when a window closes
};

// Owns the module, the parent window and the UI handle, and borrows the display, which must
// outlive it. The UI is given pointers to this object and to its members, so it can't be copied.
// If loading or instantiating fails, handle stays null; check ok() before sending events or
// idling.
class UiInstance
{
public:
    UiInstance(const UiModule& module, Display* display, const UiHostOptions& options = {})
        : display(display), options(options)
    {
        // RTLD_NOW makes an unresolved symbol fail here and not at some later call, and RTLD_LOCAL
        // keeps the module's symbols from serving other libraries.
        library = dlopen(module.binary.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!library)
        {
            ADD_FAILURE() << dlerror();
            return;
        }
        using DescriptorFunction = const LV2UI_Descriptor* (*)(std::uint32_t);
        auto entry = reinterpret_cast<DescriptorFunction>(dlsym(library, "lv2ui_descriptor"));
        // Only the first descriptor is asked for, whatever URI the Turtle gave.
        descriptor = entry ? entry(0) : nullptr;
        if (!descriptor)
        {
            ADD_FAILURE() << "no lv2ui_descriptor in " << module.binary;
            return;
        }
        if (options.embed)
        {
            parent = XCreateSimpleWindow(display, DefaultRootWindow(display), kParentX, kParentY,
                                         560, 580, 0, 0, 0);
            XMapWindow(display, parent);
            // Waits until the server has created the window, since a UI with an X connection of
            // its own could otherwise name a window that does not exist yet.
            XSync(display, False);
        }
        // The callbacks are static functions, so this goes along as the handle that leads them
        // back to the instance.
        touchFeatureData = {this, &UiInstance::touched};
        resizeData = {this, &UiInstance::resized};
        scale = options.scaleFactor;
        // The all-zero entry ends the list. The scale is passed by address, which is why it is a
        // member and not a local.
        optionList = {{LV2_OPTIONS_INSTANCE, 0, services.id(LV2_UI__scaleFactor), sizeof(float),
                       services.id(LV2_ATOM__Float), &scale},
                      {LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr}};
        mapFeature = {LV2_URID__map, &services.map};
        // The window id itself travels in the data pointer; it is not the address of a variable.
        parentFeature = {LV2_UI__parent, reinterpret_cast<void*>(parent)};
        touchFeature = {LV2_UI__touch, &touchFeatureData};
        resizeFeature = {LV2_UI__resize, &resizeData};
        // Carries no data: its presence tells the UI that the host will call idle.
        idleFeature = {LV2_UI__idleInterface, nullptr};
        optionsFeature = {LV2_OPTIONS__options, optionList.data()};
        features = {&mapFeature, &resizeFeature};
        if (options.embed)
            features.push_back(&parentFeature);
        if (options.touch)
            features.push_back(&touchFeature);
        if (options.idleFeature)
            features.push_back(&idleFeature);
        if (options.scaleFactor > 0)
            features.push_back(&optionsFeature);
        // The null ends the array. It goes in last, and data() is taken only afterwards, because
        // push_back may move the storage.
        features.push_back(nullptr);

        // The UI may already write, touch or resize during this call, before handle is set. The
        // callbacks work because they use only this and members that are initialized by then.
        handle = descriptor->instantiate(descriptor, kUri, (module.bundle + "/").c_str(),
                                         &UiInstance::written, this, &widget, features.data());
        if (!handle)
            return;
        // An interface the UI does not offer leaves a null pointer, so idle() must be called only
        // where the UI has the idle interface.
        idleInterface = static_cast<const LV2UI_Idle_Interface*>(
            descriptor->extension_data(LV2_UI__idleInterface));
        showInterface = static_cast<const LV2UI_Show_Interface*>(
            descriptor->extension_data(LV2_UI__showInterface));
    }
    ~UiInstance()
    {
        if (handle)
        {
            // Destroying a window destroys its children too, so cleanup then runs with the
            // editor's embedded window already gone. Setting parent to 0 keeps it from being
            // destroyed a second time below.
            if (options.destroyParentFirst && parent)
            {
                XDestroyWindow(display, parent);
                XSync(display, False);
                parent = 0;
            }
            // Must come before dlclose, since the descriptor and the code it points to are in the
            // module.
            descriptor->cleanup(handle);
        }
        if (parent)
            XDestroyWindow(display, parent);
        XSync(display, False);
        // Closing a module that asked to stay loaded changes nothing, as in hosts.
        if (library)
            dlclose(library);
    }
    UiInstance(const UiInstance&) = delete;
    UiInstance& operator=(const UiInstance&) = delete;

    bool ok() const { return handle != nullptr; }
    // For an X11 UI the widget is a window id stored in a pointer, so it is converted back and not
    // dereferenced.
    Window window() const { return static_cast<Window>(reinterpret_cast<std::uintptr_t>(widget)); }

    void portEvent(std::uint32_t port, float value)
    {
        // Format 0 means a single plain float, so the size is that of a float.
        descriptor->port_event(handle, port, sizeof value, 0, &value);
    }
    // Every control port's value, as hosts send them when a UI opens: the defaults, or
    // the defaults with some parameters' normalized values changed.
    void sendAllValues(const std::vector<std::pair<ParamId, double>>& changed = {},
                       float maxVoices = 16)
    {
        // Filled in table order but read by port index, so the table must list ports in the order
        // of their indices.
        std::vector<float> values;
        for (const PortDescriptor& p : portTable())
            values.push_back(float(p.defaultValue));
        for (const auto& [id, normalized] : changed)
        {
            const std::uint32_t port = portOfParameter(id);
            values[port] = plainFromNormalized(portTable()[port], normalized);
        }
        for (const PortDescriptor& p : portTable())
            if (p.role == PortRole::ControlInput)
                portEvent(p.index, values[p.index]);
        // The control ports numbered after the inputs start at 0, except the second, which gets
        // maxVoices.
        portEvent(kControlInputCount, 0);
        portEvent(kControlInputCount + 1, maxVoices);
        portEvent(kControlInputCount + 2, 0);
        portEvent(kControlInputCount + 3, 0);
    }

    int idle() { return idleInterface->idle(handle); }

    // Idles at about 200 Hz until the condition holds; false after 10 s.
    bool idleUntil(const std::function<bool()>& condition)
    {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // The condition is tested before the clock, so one that already holds returns true without
        // a single idle call.
        while (!condition())
        {
            if (std::chrono::steady_clock::now() > giveUp)
                return false;
            idle();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }
    void idleFor(std::chrono::milliseconds span)
    {
        const auto end = std::chrono::steady_clock::now() + span;
        // Spans have to stay under ten seconds, as idleUntil gives up then and its result is not
        // looked at here.
        idleUntil([&] { return std::chrono::steady_clock::now() >= end; });
    }

    static constexpr int kParentX = 100;
    static constexpr int kParentY = 200;

    Display* display;
    UiHostOptions options;
    // The UI gets a pointer to this map. It outlives the handle because the destructor's body runs
    // cleanup before the members are destroyed.
    HostServices services;
    void* library = nullptr;
    const LV2UI_Descriptor* descriptor = nullptr;
    LV2UI_Handle handle = nullptr;
    LV2UI_Widget widget = nullptr;
    Window parent = 0;
    const LV2UI_Idle_Interface* idleInterface = nullptr;
    const LV2UI_Show_Interface* showInterface = nullptr;
    std::vector<PortWrite> writes;
    std::function<void(const PortWrite&)> onWrite; // the plug-in's side, where a test has one
    std::vector<Touch> touches;
    std::vector<std::pair<int, int>> resizes;

private:
    static void written(LV2UI_Controller controller, std::uint32_t port, std::uint32_t size,
                        std::uint32_t format, const void* buffer)
    {
        auto* self = static_cast<UiInstance*>(controller);
        // Only plain floats are recorded; a write in another format fails the test and leaves
        // writes and onWrite alone.
        if (format != 0 || size != sizeof(float))
            ADD_FAILURE() << "write to port " << port << " in format " << format;
        else
        {
            self->writes.push_back({port, *static_cast<const float*>(buffer)});
            // Called after the write is recorded, with a reference into writes. A further write
            // from inside the callback may move that storage, so copy the value first.
            if (self->onWrite)
                self->onWrite(self->writes.back());
        }
    }
    static void touched(LV2UI_Feature_Handle handle, std::uint32_t port, bool grabbed)
    {
        static_cast<UiInstance*>(handle)->touches.push_back({port, grabbed});
    }
    static int resized(LV2UI_Feature_Handle handle, int width, int height)
    {
        // The request is noted and 0 reports success, but the parent window keeps its size.
        static_cast<UiInstance*>(handle)->resizes.emplace_back(width, height);
        return 0;
    }

    float scale = 0;
    std::vector<LV2_Options_Option> optionList;
    LV2UI_Touch touchFeatureData{};
    LV2UI_Resize resizeData{};
    LV2_Feature mapFeature{}, parentFeature{}, touchFeature{}, resizeFeature{}, idleFeature{},
        optionsFeature{};
    std::vector<const LV2_Feature*> features;
};

} // namespace zt::lv2::test
