// What an edit controller publishes to its host: the unit tree and the parameter list,
// read through IUnitInfo and IEditController as a host reads them. Main thread only.
#pragma once

#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "pluginterfaces/vst/ivstunits.h"

#include <string>
#include <vector>

namespace zthost {

struct UnitRecord
{
    Steinberg::Vst::UnitID id = 0;
    Steinberg::Vst::UnitID parentId = 0;
    Steinberg::Vst::ProgramListID programListId = 0;
    std::string name;
    int depth = 0; // 0 for a unit without a (known) parent
};

struct ParameterRecord
{
    Steinberg::int32 index = 0;
    Steinberg::Vst::ParamID id = 0;
    std::string title;
    std::string shortTitle;
    std::string units;
    Steinberg::int32 stepCount = 0;
    double defaultNormalized = 0;
    Steinberg::int32 flags = 0;
    Steinberg::Vst::UnitID unitId = 0;
    // Plain values as the controller converts them (normalizedParamToPlain of 0, 1
    // and the default), and the controller's own text for the default.
    double minPlain = 0;
    double maxPlain = 0;
    double defaultPlain = 0;
    std::string defaultText;
};

// The units in the controller's order; empty when it has no IUnitInfo. Throws Error
// when getUnitInfo fails for an index below getUnitCount.
std::vector<UnitRecord> readUnits(Steinberg::Vst::IEditController& controller);

// The parameters in index order. Throws Error when getParameterInfo fails for an index
// below getParameterCount; a missing default text is left empty.
std::vector<ParameterRecord> readParameters(Steinberg::Vst::IEditController& controller);

// ParameterInfo flags as words: "automate,readonly,list"; unknown bits in hex.
std::string parameterFlagNames(Steinberg::int32 flags);
std::vector<std::string> parameterFlagList(Steinberg::int32 flags);

} // namespace zthost
