#include "gui/openeditor.h"

#include "core/errors.h"

#include "pluginterfaces/gui/iplugviewcontentscalesupport.h"

#include <algorithm>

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

} // namespace

OpenEditor::OpenEditor(Instrument& instrument, RunLoop& loop, IComponentHandler* handler,
                       double contentScale)
    : controller(controllerOf(instrument))
{
    controller.setComponentHandler(handler);
    try
    {
        plugView = owned(controller.createView(ViewType::kEditor));
        if (!plugView)
            throw Error("the controller offers no \"editor\" view");
        if (plugView->isPlatformTypeSupported(kPlatformTypeX11EmbedWindowID) != kResultTrue)
            throw Error("the editor cannot embed into an X11 window");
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
        if (plugView->attached(reinterpret_cast<void*>(hostWindow->windowId()),
                               kPlatformTypeX11EmbedWindowID) != kResultTrue)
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
