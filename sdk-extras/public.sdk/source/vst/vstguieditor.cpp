#include "public.sdk/source/vst/vstguieditor.h"

#include "base/source/fobject.h"
#include "pluginterfaces/gui/iplugview.h"

#if SMTG_OS_LINUX
#include "vstgui/platform/linux/x11runloop.h"
#endif

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iostream>
#include <vector>

namespace Steinberg {
namespace Vst {

#if SMTG_OS_LINUX
namespace {

// The host's view of one of our handlers: the host may keep a reference after we
// unregistered it, so the handler forgets its target then and stays harmless.
class EventHandler : public Linux::IEventHandler, public FObject
{
public:
    explicit EventHandler(VSTGUI::X11::IEventHandler* h) : handler(h) {}
    void PLUGIN_API onFDIsSet(Linux::FileDescriptor) SMTG_OVERRIDE
    {
        if (handler)
            handler->onEvent();
    }
    VSTGUI::X11::IEventHandler* handler;

    REFCOUNT_METHODS(FObject)
    DEFINE_INTERFACES
    DEF_INTERFACE(Linux::IEventHandler)
    END_DEFINE_INTERFACES(FObject)
};

class TimerHandler : public Linux::ITimerHandler, public FObject
{
public:
    explicit TimerHandler(VSTGUI::X11::ITimerHandler* h) : handler(h) {}
    void PLUGIN_API onTimer() SMTG_OVERRIDE
    {
        if (handler)
            handler->onTimer();
    }
    VSTGUI::X11::ITimerHandler* handler;

    REFCOUNT_METHODS(FObject)
    DEFINE_INTERFACES
    DEF_INTERFACE(Linux::ITimerHandler)
    END_DEFINE_INTERFACES(FObject)
};

} // namespace

// The X11 layer's run loop on top of the host's.
class VSTGUIEditor::RunLoop : public VSTGUI::X11::IRunLoop
{
public:
    explicit RunLoop(Linux::IRunLoop* loop) : host(loop) {}
    ~RunLoop() override
    {
        for (auto& e : events)
        {
            host->unregisterEventHandler(e);
            e->handler = nullptr;
        }
        for (auto& t : timers)
        {
            host->unregisterTimer(t);
            t->handler = nullptr;
        }
    }

    bool registerEventHandler(int fd, VSTGUI::X11::IEventHandler* handler) override
    {
        IPtr<EventHandler> wrapper = owned(new EventHandler(handler));
        if (host->registerEventHandler(wrapper, fd) != kResultTrue)
            return false;
        events.push_back(wrapper);
        return true;
    }
    bool unregisterEventHandler(VSTGUI::X11::IEventHandler* handler) override
    {
        const auto it = std::find_if(events.begin(), events.end(),
                                     [handler](const auto& e) { return e->handler == handler; });
        if (it == events.end())
            return false;
        host->unregisterEventHandler(*it);
        (*it)->handler = nullptr;
        events.erase(it);
        return true;
    }
    bool registerTimer(std::uint64_t intervalMs, VSTGUI::X11::ITimerHandler* handler) override
    {
        IPtr<TimerHandler> wrapper = owned(new TimerHandler(handler));
        if (host->registerTimer(wrapper, intervalMs) != kResultTrue)
            return false;
        timers.push_back(wrapper);
        return true;
    }
    bool unregisterTimer(VSTGUI::X11::ITimerHandler* handler) override
    {
        const auto it = std::find_if(timers.begin(), timers.end(),
                                     [handler](const auto& t) { return t->handler == handler; });
        if (it == timers.end())
            return false;
        host->unregisterTimer(*it);
        (*it)->handler = nullptr;
        timers.erase(it);
        return true;
    }

private:
    IPtr<Linux::IRunLoop> host;
    std::vector<IPtr<EventHandler>> events;
    std::vector<IPtr<TimerHandler>> timers;
};

#else
// Windows frames need nothing from the host but its window.
class VSTGUIEditor::RunLoop
{
};
#endif

VSTGUIEditor::VSTGUIEditor(void* controller, ViewRect* size)
    : EditorView(static_cast<EditController*>(controller), size)
{
}

VSTGUIEditor::~VSTGUIEditor() = default;

tresult PLUGIN_API VSTGUIEditor::isPlatformTypeSupported(FIDString type)
{
#if SMTG_OS_WINDOWS
    const FIDString supported = kPlatformTypeHWND;
#else
    const FIDString supported = kPlatformTypeX11EmbedWindowID;
#endif
    return type && std::strcmp(type, supported) == 0 ? kResultTrue : kResultFalse;
}

tresult PLUGIN_API VSTGUIEditor::attached(void* parent, FIDString type)
{
    if (isPlatformTypeSupported(type) != kResultTrue || !parent)
        return kResultFalse;
    if (frame)
        return kResultFalse; // attached already
#if SMTG_OS_WINDOWS
    if (!open(parent, VSTGUI::PlatformType::kHWND, nullptr))
    {
        close();
        return kResultFalse;
    }
#else
    Linux::IRunLoop* hostLoop = nullptr;
    if (!plugFrame ||
        plugFrame->queryInterface(Linux::IRunLoop::iid, reinterpret_cast<void**>(&hostLoop)) !=
            kResultTrue ||
        !hostLoop)
    {
        std::cerr << "ztSynth editor: the host's IPlugFrame offers no Linux::IRunLoop; "
                     "the editor cannot open\n";
        return kResultFalse;
    }
    runLoop = std::make_unique<RunLoop>(hostLoop);
    hostLoop->release(); // the adapter holds its own reference

    VSTGUI::X11::FrameConfig config;
    config.runLoop = runLoop.get();
    if (!open(parent, VSTGUI::PlatformType::kX11EmbedWindowID, &config))
    {
        close();
        runLoop.reset();
        return kResultFalse;
    }
#endif
    const VSTGUI::CRect& size = frame->getViewSize();
    ViewRect r(0, 0, static_cast<int32>(std::lround(size.getWidth() * contentScale)),
               static_cast<int32>(std::lround(size.getHeight() * contentScale)));
    setRect(r);
    if (plugFrame)
        plugFrame->resizeView(this, &r);
    return EditorView::attached(parent, type);
}

tresult PLUGIN_API VSTGUIEditor::removed()
{
    close();
    runLoop.reset();
    return EditorView::removed();
}

tresult PLUGIN_API VSTGUIEditor::onSize(ViewRect* newSize)
{
    if (frame && newSize)
        frame->setSize(newSize->getWidth() / contentScale, newSize->getHeight() / contentScale);
    return EditorView::onSize(newSize);
}

VSTGUI::CPoint VSTGUIEditor::unscaledSize() const
{
    return VSTGUI::CPoint(std::round(getRect().getWidth() / contentScale),
                          std::round(getRect().getHeight() / contentScale));
}

tresult PLUGIN_API VSTGUIEditor::setContentScaleFactor(ScaleFactor factor)
{
    if (!(factor > 0))
        return kInvalidArgument;
    hostSetsScale = true;
    applyContentScale(static_cast<double>(factor));
    return kResultTrue;
}

void VSTGUIEditor::onScreenScaleChanged(double scale)
{
    // A host that passes the scale itself knows better (it may zoom, or be unaware of
    // the screen's scale on purpose).
    if (!hostSetsScale && scale > 0)
        applyContentScale(scale);
}

void VSTGUIEditor::applyContentScale(double factor)
{
    const double scale = std::clamp(factor, 1.0, 3.0);
    if (scale == contentScale)
        return;
    const VSTGUI::CPoint size = unscaledSize();
    contentScale = scale;
    ViewRect r(0, 0, static_cast<int32>(std::lround(size.x * scale)),
               static_cast<int32>(std::lround(size.y * scale)));
    setRect(r);
    if (frame)
    {
        frame->setScaleFactor(scale);
        // The host resizes its window and answers with onSize.
        if (plugFrame)
            plugFrame->resizeView(this, &r);
    }
}

namespace {

// The SDK's virtual key codes and modifier bits are numbered as VSTGUI's key codes.
VSTGUI::VstKeyCode keyCodeOf(char16 key, int16 keyMsg, int16 modifiers)
{
    VSTGUI::VstKeyCode code;
    code.character = key;
    code.virt = static_cast<unsigned char>(keyMsg);
    code.modifier = static_cast<unsigned char>(modifiers);
    if (code.virt == VSTGUI::VKEY_SPACE && code.character == 0)
        code.character = ' ';
    return code;
}

} // namespace

tresult PLUGIN_API VSTGUIEditor::onKeyDown(char16 key, int16 keyMsg, int16 modifiers)
{
    if (!frame)
        return kResultFalse;
    VSTGUI::VstKeyCode code = keyCodeOf(key, keyMsg, modifiers);
    return frame->onKeyDown(code) == 1 ? kResultTrue : kResultFalse;
}

tresult PLUGIN_API VSTGUIEditor::onKeyUp(char16 key, int16 keyMsg, int16 modifiers)
{
    if (!frame)
        return kResultFalse;
    VSTGUI::VstKeyCode code = keyCodeOf(key, keyMsg, modifiers);
    return frame->onKeyUp(code) == 1 ? kResultTrue : kResultFalse;
}

tresult PLUGIN_API VSTGUIEditor::onWheel(float distance)
{
    VSTGUI::CPoint where;
    if (!frame || !frame->getCurrentMousePosition(where))
        return kResultFalse;
    return frame->onWheel(where, distance, 0) ? kResultTrue : kResultFalse;
}

VSTGUI::int32_t VSTGUIEditor::getKnobMode() const
{
    return EditController::getHostKnobMode();
}

} // namespace Vst
} // namespace Steinberg
