// What the description loader asks of the object that builds views with it (the
// editor): custom views, a last look at each view, and the listener for a tag.
#pragma once

#include "vstgui/lib/controls/icontrollistener.h"

#include <string>

namespace VSTGUI {

class CView;
class UIAttributes;
class IUIDescription;

class IController : public CControlListener
{
public:
    // A view the controller makes itself for these attributes; null for the factory's.
    virtual CView* createView(const UIAttributes& /*attributes*/,
                              const IUIDescription* /*description*/)
    {
        return nullptr;
    }
    // Called for each created view once its children are in place; the result
    // replaces the view.
    virtual CView* verifyView(CView* view, const UIAttributes& /*attributes*/,
                              const IUIDescription* /*description*/)
    {
        return view;
    }
    // The listener of a control with this control-tag name.
    virtual CControlListener* getControlListener(const std::string& /*controlTagName*/)
    {
        return this;
    }
};

} // namespace VSTGUI
