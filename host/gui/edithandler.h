// The component handler a DAW gives the controller: it records the edits the editor
// makes (printing them when asked) and passes each new value on to the processor.
#pragma once

#include "base/source/fobject.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace zthost {

class EditHandler : public Steinberg::FObject, public Steinberg::Vst::IComponentHandler
{
public:
    struct Edit
    {
        enum Kind
        {
            Begin,
            Perform,
            End
        } kind;
        Steinberg::Vst::ParamID id;
        double value; // for Perform
    };

    // log: where edits are printed as they come, or null. toProcessor: gets every
    // performed value.
    EditHandler(std::ostream* log,
                std::function<void(Steinberg::Vst::ParamID, double)> toProcessor);

    const std::vector<Edit>& edits() const { return recorded; }

    Steinberg::tresult PLUGIN_API beginEdit(Steinberg::Vst::ParamID id) SMTG_OVERRIDE;
    Steinberg::tresult PLUGIN_API performEdit(Steinberg::Vst::ParamID id,
                                              Steinberg::Vst::ParamValue value) SMTG_OVERRIDE;
    Steinberg::tresult PLUGIN_API endEdit(Steinberg::Vst::ParamID id) SMTG_OVERRIDE;
    Steinberg::tresult PLUGIN_API restartComponent(Steinberg::int32 flags) SMTG_OVERRIDE;

    OBJ_METHODS(EditHandler, FObject)
    DEFINE_INTERFACES
    DEF_INTERFACE(Steinberg::Vst::IComponentHandler)
    END_DEFINE_INTERFACES(FObject)
    REFCOUNT_METHODS(FObject)

private:
    std::ostream* log;
    std::function<void(Steinberg::Vst::ParamID, double)> toProcessor;
    std::vector<Edit> recorded;
};

} // namespace zthost
