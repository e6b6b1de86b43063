/*
 * Plays the VST 3 host towards an edit controller and its view, and passes their requests to an
 * LV2 host. HostSide answers the controller's edits by writing ports, and collects the view's
 * event and timer handlers, which idle() then runs through runOnce. Values from the host go the
 * other way: portEvent checks their form, setFromPort drops those of ports being edited and sets
 * the rest on the controller. The constructor makes the view, open() attaches it to an X window
 * and close() detaches it; the view itself is kept until the binding is destroyed.
 */
#include "vstgui/plugin-bindings/lv2uibinding.h"

#include "vstgui/lib/cframe.h"
#include "vstgui/platform/linux/x11frame.h"

#include "base/source/fobject.h"
#include "public.sdk/source/vst/vstguieditor.h"
#include "pluginterfaces/gui/iplugview.h"
#include "pluginterfaces/gui/iplugviewcontentscalesupport.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"

#include <algorithm>
#include <chrono>
#include <iostream>
#include <set>
#include <vector>

namespace VSTGUI {

using namespace Steinberg;
using namespace Steinberg::Vst;

// The VST 3 host the controller and its view talk to: component handler, plug frame
// and run loop, all answered from the LV2 host's functions and idle calls.
class LV2UIBinding::HostSide : public FObject,
                               public IComponentHandler,
                               public IPlugFrame,
                               public Linux::IRunLoop
{
public:
    using Clock = std::chrono::steady_clock;

    HostSide(EditController* c, const ILV2PortMap& p, const LV2UIHost& h)
        : controller(c), ports(p), host(h)
    {
    }

    // IComponentHandler
    tresult PLUGIN_API beginEdit(ParamID id) SMTG_OVERRIDE
    {
        std::uint32_t port = 0;
        if (!ports.portOfParameter(id, port))
            return kResultFalse;
        // The mark makes setFromPort drop the host's values for this port until endEdit; they are
        // not kept for later.
        editing.insert(port);
        if (host.touch)
            host.touch->touch(host.touch->handle, port, true);
        return kResultOk;
    }
    tresult PLUGIN_API performEdit(ParamID id, ParamValue normalized) SMTG_OVERRIDE
    {
        std::uint32_t port = 0;
        if (!ports.portOfParameter(id, port) || !host.write)
            return kResultFalse;
        // The port takes its own plain value, not the normalized one; format 0 in the call below
        // means a single float.
        const float plain = ports.plainValue(port, normalized);
        host.write(host.controller, port, sizeof plain, 0, &plain);
        return kResultOk;
    }
    tresult PLUGIN_API endEdit(ParamID id) SMTG_OVERRIDE
    {
        std::uint32_t port = 0;
        if (!ports.portOfParameter(id, port))
            return kResultFalse;
        editing.erase(port);
        if (host.touch)
            host.touch->touch(host.touch->handle, port, false);
        return kResultOk;
    }
    // Nothing to restart: the host reads the ports, not the controller.
    tresult PLUGIN_API restartComponent(int32) SMTG_OVERRIDE { return kResultOk; }

    // IPlugFrame: the window has a fixed size, which the host hears through ui:resize.
    tresult PLUGIN_API resizeView(IPlugView* v, ViewRect* size) SMTG_OVERRIDE
    {
        if (!v || !size)
            return kInvalidArgument;
        if (host.resize)
            host.resize->ui_resize(host.resize->handle, size->getWidth(), size->getHeight());
        return v->onSize(size);
    }

    // Linux::IRunLoop, run by idle(): the handlers are called there, never elsewhere.
    tresult PLUGIN_API registerEventHandler(Linux::IEventHandler* handler,
                                            Linux::FileDescriptor fd) SMTG_OVERRIDE
    {
        if (!handler)
            return kInvalidArgument;
        // Holds a reference until unregistered. A handler registered for two descriptors has two
        // entries, and each unregister call removes the first one found.
        eventHandlers.push_back({handler, fd});
        return kResultTrue;
    }
    tresult PLUGIN_API unregisterEventHandler(Linux::IEventHandler* handler) SMTG_OVERRIDE
    {
        const auto it = std::find_if(eventHandlers.begin(), eventHandlers.end(),
                                     [handler](const auto& e) { return e.handler == handler; });
        if (it == eventHandlers.end())
            return kResultFalse;
        eventHandlers.erase(it);
        return kResultTrue;
    }
    tresult PLUGIN_API registerTimer(Linux::ITimerHandler* handler,
                                     Linux::TimerInterval milliseconds) SMTG_OVERRIDE
    {
        if (!handler)
            return kInvalidArgument;
        // Counting from now puts the first run one interval after registration.
        timers.push_back({handler, std::chrono::milliseconds(milliseconds), Clock::now()});
        return kResultTrue;
    }
    tresult PLUGIN_API unregisterTimer(Linux::ITimerHandler* handler) SMTG_OVERRIDE
    {
        const auto it = std::find_if(timers.begin(), timers.end(),
                                     [handler](const auto& t) { return t.handler == handler; });
        if (it == timers.end())
            return kResultFalse;
        timers.erase(it);
        return kResultTrue;
    }

    // One turn of the loop: the connection is drained without blocking, then every
    // timer that is due runs once. A host idling slower than a timer's interval runs it
    // on every call; a faster one only as often as the interval asks.
    void runOnce()
    {
        // Copies: a handler may unregister itself or another one while it runs.
        const auto events = eventHandlers;
        // No poll is made: handlers are called on every turn, with or without input, so they must
        // not block. The copy also keeps the handlers alive through the loop.
        for (const auto& e : events)
            if (isRegistered(e.handler))
                e.handler->onFDIsSet(e.fd);
        const auto now = Clock::now();
        const auto due = timers;
        for (const auto& t : due)
        {
            // Looked up again in the live list, so a timer that an earlier handler unregistered is
            // skipped; one registered by a timer handler waits for the next turn.
            auto it = std::find_if(timers.begin(), timers.end(),
                                   [&t](const auto& r) { return r.handler == t.handler; });
            if (it == timers.end() || now - it->lastRun < it->interval)
                continue;
            // Set before the call, since onTimer may change the list and leave the iterator
            // invalid. Missed intervals are not made up: with an interval of 16 ms, calls 40 ms
            // apart run the timer once each, and calls 5 ms apart run it on every fourth.
            it->lastRun = now;
            t.handler->onTimer();
        }
    }

    // A value from the host, unless it is the echo of the port being edited.
    void setFromPort(std::uint32_t port, float plain)
    {
        if (editing.count(port))
            return;
        ParamID id = 0;
        double normalized = 0;
        if (!ports.parameterOfPort(port, id) || !ports.normalizedValue(port, plain, normalized))
            return;
        controller->setParamNormalized(id, normalized);
    }

    // Without this, a gesture cut off by closing would leave its port marked, and the host's
    // values for it would be ignored after reopening.
    void forgetEdits() { editing.clear(); }

    // This reference and the controller's own to its component handler form a ring, which
    // ~LV2UIBinding breaks with setComponentHandler(nullptr).
    IPtr<EditController> controller;
    IPtr<IPlugView> view;

    // The view finds the run loop by querying the plug frame for it, so that interface must be
    // listed here.
    OBJ_METHODS(HostSide, FObject)
    DEFINE_INTERFACES
    DEF_INTERFACE(IComponentHandler)
    DEF_INTERFACE(IPlugFrame)
    DEF_INTERFACE(Linux::IRunLoop)
    END_DEFINE_INTERFACES(FObject)
    REFCOUNT_METHODS(FObject)

private:
    struct EventRegistration
    {
        IPtr<Linux::IEventHandler> handler;
        Linux::FileDescriptor fd;
    };
    struct TimerRegistration
    {
        IPtr<Linux::ITimerHandler> handler;
        std::chrono::milliseconds interval;
        Clock::time_point lastRun;
    };

    // Kept by reference: the map must outlive this object. The host struct is copied, but the
    // touch and resize structs it points to must stay valid too.
    const ILV2PortMap& ports;
    LV2UIHost host;
    std::set<std::uint32_t> editing; // ports inside a gesture of the user's
    std::vector<EventRegistration> eventHandlers;
    std::vector<TimerRegistration> timers;

    bool isRegistered(Linux::IEventHandler* handler) const
    {
        return std::any_of(eventHandlers.begin(), eventHandlers.end(),
                           [handler](const auto& e) { return e.handler == handler; });
    }
};

namespace {

// Null when the view is no VSTGUIEditor, has no frame, or its platform frame is not an X11 one.
X11::Frame* platformFrameOf(IPlugView* view)
{
    auto* editor = dynamic_cast<VSTGUIEditor*>(view);
    CFrame* frame = editor ? editor->getFrame() : nullptr;
    return frame ? dynamic_cast<X11::Frame*>(frame->getPlatformFrame()) : nullptr;
}

} // namespace

LV2UIBinding::LV2UIBinding(EditController* controller, const ILV2PortMap& ports,
                           const LV2UIHost& host)
    : hostSide(owned(new HostSide(controller, ports, host)))
{
    controller->setComponentHandler(hostSide);
    // The window's size and its drawing follow the host's scale from the start.
    hostSide->view = owned(controller->createView(ViewType::kEditor));
    if (hostSide->view && host.scaleFactor != 1.0)
        if (FUnknownPtr<IPlugViewContentScaleSupport> scaling{hostSide->view})
            scaling->setContentScaleFactor(static_cast<float>(host.scaleFactor));
}

LV2UIBinding::~LV2UIBinding()
{
    // The view goes first, while the controller and its handler are still connected; the handler
    // is taken back last.
    close();
    if (hostSide->view)
        hostSide->view->setFrame(nullptr);
    hostSide->view = nullptr;
    hostSide->controller->setComponentHandler(nullptr);
}

bool LV2UIBinding::open(unsigned long parent)
{
    IPlugView* view = hostSide->view;
    if (opened)
        return true;
    if (!view)
        return false; // the controller made no editor
    if (parent == 0)
        parent = X11::Frame::defaultRootWindow();
    if (parent == 0)
    {
        std::cerr << "ztSynth editor: no X display to open a window on\n";
        return false;
    }
    // The frame must be set before attached(), so that the view can reach the run loop while it
    // builds its window; a failed attach takes it back.
    view->setFrame(hostSide);
    if (view->attached(reinterpret_cast<void*>(parent), kPlatformTypeX11EmbedWindowID) !=
        kResultTrue)
    {
        view->setFrame(nullptr);
        return false;
    }
    opened = true;
    everOpened = true;
    return true;
}

void LV2UIBinding::close()
{
    if (!opened)
        return;
    // Cleared first, so a nested or second call returns at once.
    opened = false;
    hostSide->forgetEdits();
    hostSide->view->removed();
    hostSide->view->setFrame(nullptr);
}

bool LV2UIBinding::isOpen() const
{
    return opened;
}

unsigned long LV2UIBinding::window() const
{
    X11::Frame* frame = opened ? platformFrameOf(hostSide->view) : nullptr;
    return frame ? frame->getWindowId() : 0;
}

void LV2UIBinding::portEvent(std::uint32_t port, std::uint32_t bufferSize, std::uint32_t format,
                             const void* buffer)
{
    // Format 0 with four bytes is a control port's float; other events are dropped before the
    // buffer is read.
    if (format != 0 || bufferSize != sizeof(float) || !buffer)
        return;
    hostSide->setFromPort(port, *static_cast<const float*>(buffer));
}

int LV2UIBinding::idle()
{
    // everOpened tells a UI not yet shown (0) from one that was closed (1).
    if (!opened)
        return everOpened ? 1 : 0;
    hostSide->runOnce();
    // The frame is asked after the turn, since handling the input may be what finds the window
    // gone.
    X11::Frame* frame = platformFrameOf(hostSide->view);
    return frame && !frame->isGone() ? 0 : 1;
}

} // namespace VSTGUI
