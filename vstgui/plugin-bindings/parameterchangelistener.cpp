/*
 * Keeps a set of controls showing one parameter. Construction registers the listener as the
 * parameter's dependent; addControl prepares a control by its kind, and a change of the parameter
 * arrives at update(), which reads the value from the controller and hands it to
 * updateControlValue for all the controls. The flow goes one way: nothing here writes a control's
 * edits back to the parameter. Controls are held as plain pointers, so each must be removed before
 * it is destroyed.
 */
#include "vstgui/plugin-bindings/parameterchangelistener.h"

#include "vstgui/lib/controls/coptionmenu.h"
#include "vstgui/lib/controls/ctextedit.h"

#include "public.sdk/source/vst/utility/stringconvert.h"

#include <algorithm>

namespace VSTGUI {

using namespace Steinberg;
using namespace Steinberg::Vst;

// The parameter is kept alive by a reference; the controller is not, and must outlive the
// listener. The cast turns tag -1 into ID 4294967295.
ParameterChangeListener::ParameterChangeListener(EditController* c, Parameter* p, int32_t tag)
    : controller(c), parameter(p), id(static_cast<ParamID>(tag))
{
    if (parameter)
    {
        parameter->addRef();
        parameter->addDependent(this);
    }
}

ParameterChangeListener::~ParameterChangeListener()
{
    // Deregistered before the release, which may destroy the parameter.
    if (parameter)
    {
        parameter->removeDependent(this);
        parameter->release();
    }
}

std::string ParameterChangeListener::textOf(ParamValue normalized) const
{
    String128 text{};
    // An empty text stands for a value the controller gives no string for.
    if (controller->getParamStringByValue(id, normalized, text) != kResultOk)
        return {};
    return VST3::StringConvert::convert(text, 128);
}

void ParameterChangeListener::addControl(CControl* control)
{
    if (containsControl(control))
        return;
    controls.push_back(control);
    if (!parameter)
    {
        // Nothing to follow: the control keeps its value and stays usable.
        control->setMouseEnabled(true);
        control->setDefaultValue(0.5f);
        return;
    }
    const int32 steps = parameter->getInfo().stepCount;
    if (auto* menu = dynamic_cast<COptionMenu*>(control))
    {
        // stepCount counts the steps between values, so there is one entry more: 3 steps give four
        // entries, for 0, 1/3, 2/3 and 1. A continuous parameter leaves the menu's entries as they
        // are.
        if (steps > 0)
        {
            menu->removeAllEntry();
            for (int32 i = 0; i <= steps; ++i)
                menu->addEntry(textOf(static_cast<ParamValue>(i) / steps));
        }
    }
    else if (auto* display = dynamic_cast<CParamDisplay*>(control))
    {
        // Stepped controls hold plain values; the controller's texts take normalized ones.
        display->setValueToStringFunction([this, steps](float value) {
            const ParamValue normalized =
                steps > 0 ? controller->plainParamToNormalized(id, value) : value;
            return textOf(normalized);
        });
    }
    updateControlValue(controller->getParamNormalized(id));
}

void ParameterChangeListener::removeControl(CControl* control)
{
    const auto it = std::find(controls.begin(), controls.end(), control);
    if (it == controls.end())
        return;
    controls.erase(it);
    // The text function captures this listener, so a control that leaves must not keep it.
    if (auto* display = dynamic_cast<CParamDisplay*>(control); display && parameter)
        display->setValueToStringFunction(nullptr);
}

bool ParameterChangeListener::containsControl(CControl* control) const
{
    return std::find(controls.begin(), controls.end(), control) != controls.end();
}

void ParameterChangeListener::updateControlValue(ParamValue value)
{
    if (!parameter)
        return;
    const ParameterInfo& info = parameter->getInfo();
    const bool mouseEnabled = (info.flags & ParameterInfo::kIsReadOnly) == 0;
    ParamValue defaultValue = info.defaultNormalizedValue;
    const bool stepped = info.stepCount > 0;
    double minValue = 0;
    double maxValue = 1;
    // Stepped controls work in plain units: a list parameter with stepCount 3 turns normalized 2/3
    // into 2, in a range of 0 to 3.
    if (stepped)
    {
        value = parameter->toPlain(value);
        defaultValue = parameter->toPlain(defaultValue);
        minValue = parameter->toPlain(0);
        maxValue = parameter->toPlain(1);
    }
    for (CControl* c : controls)
    {
        c->setMouseEnabled(mouseEnabled);
        if (stepped)
        {
            c->setMin(static_cast<float>(minValue));
            c->setMax(static_cast<float>(maxValue));
            c->setDefaultValue(static_cast<float>(defaultValue));
            // A menu's value is the index of its entry, counted from the minimum.
            const bool isMenu = dynamic_cast<COptionMenu*>(c) != nullptr;
            c->setValue(static_cast<float>(isMenu ? value - minValue : value));
        }
        else
        {
            c->setDefaultValue(static_cast<float>(defaultValue));
            c->setValueNormalized(static_cast<float>(value));
        }
        c->invalid();
    }
}

void PLUGIN_API ParameterChangeListener::update(FUnknown*, int32 message)
{
    // Other messages are ignored; the value is read afresh from the controller, as the message
    // carries none.
    if (message == IDependent::kChanged)
        updateControlValue(controller->getParamNormalized(id));
}

} // namespace VSTGUI
