// An editor built from a UI description and bound to an edit controller's parameters:
// every control whose tag is a parameter ID shows that parameter (value, default,
// range, text, read-only state) and edits it. All calls come on the host's
// user-interface thread.
#pragma once

#include "vstgui/lib/controls/ccontrol.h"
#include "vstgui/uidescription/icontroller.h"
#include "vstgui/uidescription/uidescription.h"

#include "public.sdk/source/vst/vstguieditor.h"
#include "pluginterfaces/vst/ivstplugview.h"

#include <map>
#include <memory>
#include <set>
#include <string>

namespace VSTGUI {

class ParameterChangeListener;

class VST3Editor : public Steinberg::Vst::VSTGUIEditor,
                   public Steinberg::Vst::IParameterFinder,
                   public IController,
                   public IViewAddedRemovedObserver,
                   public IMouseObserver,
                   public IKeyboardHook
{
public:
    // Reads the description file (a bare name is looked up in the module's
    // resources) and takes the editor's size from the template.
    VST3Editor(Steinberg::Vst::EditController* controller, const std::string& templateName,
               const std::string& xmlFile);
    ~VST3Editor() override;

    // VSTGUIEditor
    bool open(void* parent, const PlatformType& type, IPlatformFrameConfig* config) override;
    void close() override;
    void doIdleStuff() override;

    // IPlugView
    Steinberg::tresult PLUGIN_API canResize() SMTG_OVERRIDE;
    Steinberg::tresult PLUGIN_API checkSizeConstraint(Steinberg::ViewRect* rect) SMTG_OVERRIDE;

    // IParameterFinder: the parameter of the topmost bound control at the point.
    Steinberg::tresult PLUGIN_API findParameter(Steinberg::int32 xPos, Steinberg::int32 yPos,
                                                Steinberg::Vst::ParamID& resultTag) SMTG_OVERRIDE;

    // IController
    CView* verifyView(CView* view, const UIAttributes& attributes,
                      const IUIDescription* description) override;
    // CControlListener
    void valueChanged(CControl* control) override;
    void controlBeginEdit(CControl* control) override;
    void controlEndEdit(CControl* control) override;
    void controlTagWillChange(CControl* control) override;
    void controlTagDidChange(CControl* control) override;

    // IViewAddedRemovedObserver
    void onViewAdded(CFrame*, CView*) override {}
    void onViewRemoved(CFrame* frame, CView* view) override;
    // IMouseObserver
    void onMouseEntered(CView*, CFrame*) override {}
    void onMouseExited(CView*, CFrame*) override {}
    // IKeyboardHook (the host's keys arrive through VSTGUIEditor's onKeyDown/onKeyUp)
    using VSTGUIEditor::onKeyDown;
    using VSTGUIEditor::onKeyUp;
    int32_t onKeyDown(const VstKeyCode&, CFrame*) override { return -1; }
    int32_t onKeyUp(const VstKeyCode&, CFrame*) override { return -1; }

    const UIDescription* getUIDescription() const { return description.get(); }

    OBJ_METHODS(VST3Editor, VSTGUIEditor)
    DEFINE_INTERFACES
    DEF_INTERFACE(Steinberg::Vst::IParameterFinder)
    END_DEFINE_INTERFACES(VSTGUIEditor)
    REFCOUNT_METHODS(VSTGUIEditor)

private:
    std::string templateName;
    std::unique_ptr<UIDescription> description;
    bool descriptionLoaded = false;
    CPoint minSize;
    CPoint maxSize;
    // One listener per tag that controls carry; it owns nothing but its reference on
    // the parameter.
    std::map<int32_t, ParameterChangeListener*> listeners;
    // Text fields whose edit reached the host: a typed text opens its edit only once it
    // parsed, so that refused text sends nothing at all.
    std::set<CControl*> textEditsOpen;

    ParameterChangeListener* listenerFor(int32_t tag) const;
    void attachControl(CControl* control);
    void detachControl(CControl* control);
    void releaseListeners();
    void reportProblems() const;
};

} // namespace VSTGUI
