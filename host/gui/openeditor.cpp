#include "gui/openeditor.h"

#include "core/errors.h"

#include "pluginterfaces/gui/iplugviewcontentscalesupport.h"

#include <algorithm>
#include <string>

namespace zthost {

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {

IEditController& controllerOf(Instrument& instrument)
{
    IEditController* controller = instrument.controller();
    if (!controller)
        throw Error("the instrument has no edit controller");
    return *controller;
}

#if defined(_WIN32)
const FIDString kPlatformType = kPlatformTypeHWND;
const char* const kWindowKind = "a Win32 window";
void* parentOf(HostWindow& window)
{
    return window.handle();
}
#else
const FIDString kPlatformType = kPlatformTypeX11EmbedWindowID;
const char* const kWindowKind = "an X11 window";
void* parentOf(HostWindow& window)
{
    return reinterpret_cast<void*>(window.windowId());
}
#endif

} // namespace

OpenEditor::OpenEditor(Instrument& instrument, EventLoop& loop, IComponentHandler* handler,
                       double contentScale)
    : controller(controllerOf(instrument))
{
    controller.setComponentHandler(handler);
    try
    {
        plugView = owned(controller.createView(ViewType::kEditor));
        if (!plugView)
            throw Error("the controller offers no \"editor\" view");
        if (plugView->isPlatformTypeSupported(kPlatformType) != kResultTrue)
            throw Error(std::string("the editor cannot embed into ") + kWindowKind);
        if (contentScale != 1.0)
        {
            FUnknownPtr<IPlugViewContentScaleSupport> scalable(plugView);
            if (!scalable ||
                scalable->setContentScaleFactor(static_cast<float>(contentScale)) != kResultTrue)
                throw Error("the editor does not scale its content");
        }
        plugView->getSize(&viewSize);
        hostWindow = owned(new HostWindow(loop, std::max(viewSize.getWidth(), 1),
                                          std::max(viewSize.getHeight(), 1),
                                          instrument.processorClass().name()));
        plugView->setFrame(hostWindow);
        if (plugView->attached(parentOf(*hostWindow), kPlatformType) != kResultTrue)
        {
            plugView->setFrame(nullptr);
            throw Error("the editor did not open in the window (attached failed)");
        }
    }
    catch (...)
    {
        controller.setComponentHandler(nullptr);
        throw;
    }
    open = true;
}

OpenEditor::~OpenEditor()
{
    close();
}

void OpenEditor::close()
{
    if (!open)
        return;
    open = false;
    plugView->removed();
    plugView->setFrame(nullptr);
    controller.setComponentHandler(nullptr);
}

} // namespace zthost
