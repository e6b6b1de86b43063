// The controller's editor view.
#include "controller.h"

#include "vst3/ZTsynthEditor.h"

#include "pluginterfaces/gui/iplugview.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"

#include <cstring>

namespace zt {

using namespace Steinberg;

IPlugView* PLUGIN_API Controller::createView(FIDString name)
{
    if (!name || std::strcmp(name, Vst::ViewType::kEditor) != 0)
        return nullptr;
    // The caller holds the only reference; several editors may be open at once.
    return new ZTsynthEditor(this);
}

} // namespace zt
