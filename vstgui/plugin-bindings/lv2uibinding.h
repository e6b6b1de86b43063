// An edit controller's editor shown as an LV2 X11 UI. The controller stays the model of
// the parameters (texts, parsing, ranges): the binding plays the VST 3 host towards it
// and its view, and turns what they ask into LV2 terms.
//  - An edit becomes write_function on the parameter's control port (the port's plain
//    value), with ui:touch around gestures where the host offers it.
//  - port_event from the host sets the parameter's value; the views follow on the next
//    idle, so a burst of values (a host pushes all of them on opening) draws once.
//  - LV2 has no run loop to lend: idle() drains the window's connection and runs the
//    view's timers, whatever rate the host calls it at.
// Every call comes on the host's user-interface thread.
#pragma once

#include "public.sdk/source/vst/vsteditcontroller.h"

#include <lv2/ui/ui.h>

#include <cstdint>
#include <memory>

namespace VSTGUI {

// Which control port carries which parameter, and their values' conversion.
class ILV2PortMap
{
public:
    virtual ~ILV2PortMap() = default;
    // The control input that parameter `id` is written to; false for none.
    virtual bool portOfParameter(Steinberg::Vst::ParamID id, std::uint32_t& port) const = 0;
    // The parameter a control port (input or output) shows; false for none.
    virtual bool parameterOfPort(std::uint32_t port, Steinberg::Vst::ParamID& id) const = 0;
    // The port's plain value of a normalized value, as write_function sends it.
    virtual float plainValue(std::uint32_t port, double normalized) const = 0;
    // The normalized value of a plain port value; false for values to ignore (NaN).
    virtual bool normalizedValue(std::uint32_t port, float plain, double& normalized) const = 0;
};

// What the host offers the UI; nulls for what it does not.
struct LV2UIHost
{
    LV2UI_Write_Function write = nullptr;
    LV2UI_Controller controller = nullptr;
    const LV2UI_Touch* touch = nullptr;
    const LV2UI_Resize* resize = nullptr;
    double scaleFactor = 1.0; // ui:scaleFactor, read once at instantiation
};

class LV2UIBinding
{
public:
    // Binds the controller's "editor" view. The controller must be initialized; the
    // binding holds a reference to it and becomes its component handler.
    LV2UIBinding(Steinberg::Vst::EditController* controller, const ILV2PortMap& ports,
                 const LV2UIHost& host);
    ~LV2UIBinding();
    LV2UIBinding(const LV2UIBinding&) = delete;
    LV2UIBinding& operator=(const LV2UIBinding&) = delete;

    // Opens the editor's window as a child of X window `parent`, or as a top-level
    // window for parent 0. False when that fails (reasons on stderr).
    bool open(unsigned long parent);
    // Closes the window (a no-op when none is open). The host may have destroyed the
    // parent, and our window with it, already.
    void close();
    bool isOpen() const;
    // The editor's X window, 0 while closed.
    unsigned long window() const;

    // A value from the host: control ports only (format 0, one float). The echo of a
    // control the user is dragging is ignored, so the knob does not jitter.
    void portEvent(std::uint32_t port, std::uint32_t bufferSize, std::uint32_t format,
                   const void* buffer);

    // Handles the window's input, runs due timers and redraws. 0 while the window
    // lives (or never opened); 1 once it is gone: closed by the user, destroyed with
    // its parent, or closed by close().
    int idle();

private:
    class HostSide;
    Steinberg::IPtr<HostSide> hostSide;
    bool opened = false;
    bool everOpened = false;
};

} // namespace VSTGUI
