// The base of an editor view drawn with VSTGUI: an EditorView that opens a VSTGUI
// frame in the host's window. On Linux it embeds into an X11 window and lives on the
// host's run loop (Linux::IRunLoop, from the IPlugFrame the host sets before
// attaching); on Windows it is a child of the host's HWND with timers of its own.
// Every call comes on the host's user-interface thread.
#pragma once

#include "vstgui/lib/cframe.h"
#include "vstgui/lib/vstguieditorinterface.h"

#include "public.sdk/source/vst/vsteditcontroller.h"
#include "pluginterfaces/gui/iplugviewcontentscalesupport.h"

#include <memory>

namespace Steinberg {
namespace Vst {

class VSTGUIEditor : public EditorView,
                     public IPlugViewContentScaleSupport,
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

    // IPlugViewContentScaleSupport: the window, its drawing and the mouse scale by
    // factor (1 to 3; others are clamped), and the host hears the new size through
    // IPlugFrame::resizeView. Hosts may call it before or after attached.
    tresult PLUGIN_API setContentScaleFactor(ScaleFactor factor) SMTG_OVERRIDE;
    double getContentScaleFactor() const { return contentScale; }

    // VSTGUIEditorInterface
    VSTGUI::int32_t getKnobMode() const override;
    // Follows the screen's scale (1 to 3) until the host sets one.
    void onScreenScaleChanged(double scale) override;

    OBJ_METHODS(VSTGUIEditor, EditorView)
    DEFINE_INTERFACES
    DEF_INTERFACE(IPlugViewContentScaleSupport)
    END_DEFINE_INTERFACES(EditorView)
    REFCOUNT_METHODS(EditorView)

protected:
    // The frame's size in its own coordinates: the view's size without the scale.
    VSTGUI::CPoint unscaledSize() const;

private:
    double contentScale = 1.0;
    bool hostSetsScale = false;

    void applyContentScale(double factor);
    class RunLoop;
    std::unique_ptr<RunLoop> runLoop;
};

} // namespace Vst
} // namespace Steinberg
