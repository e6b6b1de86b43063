// The controller's editor view.
#include "controller.h"

#ifdef ZT_WITH_EDITOR
#include "vst3/ZTsynthEditor.h"
#endif

#include "pluginterfaces/gui/iplugview.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"

#include <cstring>

namespace zt {

using namespace Steinberg;

IPlugView* PLUGIN_API Controller::createView(FIDString name)
{
    if (!name || std::strcmp(name, Vst::ViewType::kEditor) != 0)
        return nullptr;
#ifdef ZT_WITH_EDITOR
    // The caller holds the only reference; several editors may be open at once.
    return new ZTsynthEditor(this);
#else
    // A build for a platform the editor does not draw on yet: hosts then offer their
    // own generic editor of the parameters.
    return nullptr;
#endif
}

} // namespace zt
