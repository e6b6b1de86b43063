/*
 * Keeps every begin, perform and end call in one list, in the order they arrive, so that edits()
 * can show whole gestures afterwards. Printing and forwarding are both optional, and only
 * performed values are forwarded.
 */
#include "gui/edithandler.h"

#include <cstdio>

namespace zthost {

using namespace Steinberg;
using namespace Steinberg::Vst;

EditHandler::EditHandler(std::ostream* l, std::function<void(ParamID, double)> p)
    : log(l), toProcessor(std::move(p))
{
}

tresult PLUGIN_API EditHandler::beginEdit(ParamID id)
{
    recorded.push_back({Edit::Begin, id, 0.0});
    if (log)
        *log << "beginEdit " << id << std::endl;
    return kResultOk;
}

tresult PLUGIN_API EditHandler::performEdit(ParamID id, ParamValue value)
{
    // Recorded before it is forwarded, so a callback that looks at edits() already finds this
    // value.
    recorded.push_back({Edit::Perform, id, value});
    if (log)
    {
        // Six decimals, always: lines of one gesture line up, and a test or a user
        // reads "0.700000" without guessing at rounding.
        char text[32];
        std::snprintf(text, sizeof text, "%.6f", value);
        *log << "performEdit " << id << " " << text << std::endl;
    }
    // Calling an empty std::function would throw, so a handler made without a receiver skips this.
    if (toProcessor)
        toProcessor(id, value);
    return kResultOk;
}

tresult PLUGIN_API EditHandler::endEdit(ParamID id)
{
    recorded.push_back({Edit::End, id, 0.0});
    if (log)
        *log << "endEdit " << id << std::endl;
    return kResultOk;
}

tresult PLUGIN_API EditHandler::restartComponent(int32)
{
    return kResultOk;
}

} // namespace zthost
