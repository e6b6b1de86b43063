// The base of an editor view drawn with VSTGUI: an EditorView that opens a VSTGUI
// frame in the host's window. On Linux it embeds into an X11 window and lives on the
// host's run loop (Linux::IRunLoop, from the IPlugFrame the host sets before
// attaching). Every call comes on the host's user-interface thread.
#pragma once

#include "vstgui/lib/cframe.h"
#include "vstgui/lib/vstguieditorinterface.h"

#include "public.sdk/source/vst/vsteditcontroller.h"

#include <memory>

namespace Steinberg {
namespace Vst {

class VSTGUIEditor : public EditorView,
                     public VSTGUI::VSTGUIEditorInterface,
                     public VSTGUI::CBaseObject
{
public:
    VSTGUIEditor(void* controller, ViewRect* size = nullptr);
    ~VSTGUIEditor() override;

    // Builds the frame and, with a parent, its window in it. False when that fails.
    virtual bool open(void* parent, const VSTGUI::PlatformType& type,
                      VSTGUI::IPlatformFrameConfig* config) = 0;
    // Closes the window and destroys the frame.
    virtual void close() = 0;

    // IPlugView
    tresult PLUGIN_API isPlatformTypeSupported(FIDString type) SMTG_OVERRIDE;
    tresult PLUGIN_API attached(void* parent, FIDString type) SMTG_OVERRIDE;
    tresult PLUGIN_API removed() SMTG_OVERRIDE;
    tresult PLUGIN_API onSize(ViewRect* newSize) SMTG_OVERRIDE;
    tresult PLUGIN_API onKeyDown(char16 key, int16 keyMsg, int16 modifiers) SMTG_OVERRIDE;
    tresult PLUGIN_API onKeyUp(char16 key, int16 keyMsg, int16 modifiers) SMTG_OVERRIDE;
    tresult PLUGIN_API onWheel(float distance) SMTG_OVERRIDE;

    // VSTGUIEditorInterface
    VSTGUI::int32_t getKnobMode() const override;

    OBJ_METHODS(VSTGUIEditor, EditorView)
    REFCOUNT_METHODS(EditorView)

private:
    class RunLoop;
    std::unique_ptr<RunLoop> runLoop;
};

} // namespace Vst
} // namespace Steinberg
