// The instrument's editor: the layout of ztSynth.uidesc, with one layer panel that
// edits whichever synth layer the selector buttons pick. Picking a layer gives every
// panel control the matching layer's tag (100 n + k), so the binding by tag alone
// moves it to that layer's parameter; it also switches the picked layer on.
// Every call comes on the host's user-interface thread.
#pragma once

#include "ruk/array.h"
#include "ruk/arraymap.h"

#include "vstgui/plugin-bindings/vst3editor.h"

#include "pluginterfaces/base/ftypes.h"

namespace zt {

class ZTsynthEditor : public VSTGUI::VST3Editor
{
public:
    explicit ZTsynthEditor(Steinberg::Vst::EditController* controller);
    ~ZTsynthEditor() override;

    // Remembers the selector, enable and panel controls as the layout creates them,
    // then lets VST3Editor bind the control.
    VSTGUI::CView* verifyView(VSTGUI::CView* view, const VSTGUI::UIAttributes& attributes,
                              const VSTGUI::IUIDescription* description) override;
    // Selector clicks re-target the panel; everything else goes to VST3Editor.
    void valueChanged(VSTGUI::CControl* control) override;
    // Re-targets the panel to the layer of selector tag (1000..1003); another tag only
    // becomes the selected tag.
    void selectSynth(Steinberg::int32 tag);

    // Every view tree starts on layer A with nothing remembered from an earlier one.
    bool open(void* parent, const VSTGUI::PlatformType& type,
              VSTGUI::IPlatformFrameConfig* config) override;
    // Closing drops the remembered controls with the views, so that a host reopening
    // this view object gets a clean panel.
    Steinberg::tresult PLUGIN_API removed() SMTG_OVERRIDE;

    Steinberg::int32 getSelectedTag() const { return selectedTag; }

private:
    using ControlList = ruk::Array<VSTGUI::CControl*>;

    VSTGUI::CControl* selectorControls[4] = {nullptr, nullptr, nullptr, nullptr};
    VSTGUI::CControl* enableControls[4] = {nullptr, nullptr, nullptr, nullptr};
    Steinberg::int32 selectedTag = 1000;
    ruk::ArrayMap<Steinberg::int32, ControlList> panelControls;

    void forgetControls();
};

} // namespace zt
