// Ties the controls that carry one tag to the controller's parameter of that ID: it
// depends on the parameter, so every change of the parameter's value (automation,
// state loads, other controls) reaches the controls at once.
#pragma once

#include "vstgui/lib/controls/ccontrol.h"

#include "base/source/fobject.h"
#include "public.sdk/source/vst/vsteditcontroller.h"

#include <vector>

namespace VSTGUI {

class ParameterChangeListener : public Steinberg::FObject
{
public:
    // parameter may be null (a tag that names no parameter): the controls then keep
    // their own values.
    ParameterChangeListener(Steinberg::Vst::EditController* controller,
                            Steinberg::Vst::Parameter* parameter, int32_t tag);
    ~ParameterChangeListener() override;

    // Gives the control the parameter's text function, menu entries and current state.
    void addControl(CControl* control);
    void removeControl(CControl* control);
    bool containsControl(CControl* control) const;
    bool isEmpty() const { return controls.empty(); }

    Steinberg::Vst::Parameter* getParameter() const { return parameter; }
    Steinberg::Vst::ParamID getParameterID() const { return id; }

    // Sets every control from the normalized value (and the parameter's flags, default
    // and range).
    void updateControlValue(Steinberg::Vst::ParamValue normalized);

    // IDependent: the parameter changed.
    void PLUGIN_API update(Steinberg::FUnknown* changedUnknown,
                           Steinberg::int32 message) SMTG_OVERRIDE;

    OBJ_METHODS(ParameterChangeListener, FObject)

private:
    Steinberg::Vst::EditController* controller;
    Steinberg::Vst::Parameter* parameter;
    Steinberg::Vst::ParamID id;
    std::vector<CControl*> controls;

    std::string textOf(Steinberg::Vst::ParamValue normalized) const;
};

} // namespace VSTGUI
