// Views by class name: creates the view, then applies the attributes of its class and
// of each base class in turn, most derived first, so that the base's size and bitmap
// come last (a filmstrip counts its frames once the frame height is known).
#pragma once

#include "vstgui/uidescription/uidescription.h"

namespace VSTGUI {

namespace UIViewFactory {

// Null, with a problem reported, for an unknown class or a value that names nothing.
CView* createView(const UIAttributes& attributes, const IUIDescription* description,
                  IController* controller);

} // namespace UIViewFactory

} // namespace VSTGUI
