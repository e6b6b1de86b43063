#include "controllerinfo.h"

#include "errors.h"
#include "text.h"

#include <cstdio>
#include <map>

namespace zthost {

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {

// Depth in the tree by following parents; a broken tree (unknown parent, a cycle)
// stops the walk instead of hanging it.
void assignDepths(std::vector<UnitRecord>& units)
{
    std::map<UnitID, UnitID> parents;
    for (const UnitRecord& u : units)
        parents[u.id] = u.parentId;
    for (UnitRecord& u : units)
    {
        int depth = 0;
        UnitID parent = u.parentId;
        while (parent != kNoParentUnitId && depth < static_cast<int>(units.size()))
        {
            const auto it = parents.find(parent);
            if (it == parents.end())
                break;
            ++depth;
            parent = it->second;
        }
        u.depth = depth;
    }
}

} // namespace

std::vector<UnitRecord> readUnits(IEditController& controller)
{
    std::vector<UnitRecord> units;
    FUnknownPtr<IUnitInfo> unitInfo(&controller);
    if (!unitInfo)
        return units;
    const int32 count = unitInfo->getUnitCount();
    for (int32 i = 0; i < count; ++i)
    {
        UnitInfo info{};
        const tresult result = unitInfo->getUnitInfo(i, info);
        if (result != kResultOk)
            throw Error("getUnitInfo(" + std::to_string(i) +
                        ") of the controller failed: " + resultName(result));
        units.push_back({info.id, info.parentUnitId, info.programListId, toUtf8(info.name), 0});
    }
    assignDepths(units);
    return units;
}

std::vector<ParameterRecord> readParameters(IEditController& controller)
{
    std::vector<ParameterRecord> parameters;
    const int32 count = controller.getParameterCount();
    for (int32 i = 0; i < count; ++i)
    {
        ParameterInfo info{};
        const tresult result = controller.getParameterInfo(i, info);
        if (result != kResultOk)
            throw Error("getParameterInfo(" + std::to_string(i) +
                        ") of the controller failed: " + resultName(result));
        ParameterRecord p;
        p.index = i;
        p.id = info.id;
        p.title = toUtf8(info.title);
        p.shortTitle = toUtf8(info.shortTitle);
        p.units = toUtf8(info.units);
        p.stepCount = info.stepCount;
        p.defaultNormalized = info.defaultNormalizedValue;
        p.flags = info.flags;
        p.unitId = info.unitId;
        p.minPlain = controller.normalizedParamToPlain(info.id, 0.0);
        p.maxPlain = controller.normalizedParamToPlain(info.id, 1.0);
        p.defaultPlain = controller.normalizedParamToPlain(info.id, info.defaultNormalizedValue);
        String128 text{};
        if (controller.getParamStringByValue(info.id, info.defaultNormalizedValue, text) ==
            kResultOk)
            p.defaultText = toUtf8(text);
        parameters.push_back(std::move(p));
    }
    return parameters;
}

std::vector<std::string> parameterFlagList(int32 flags)
{
    static const std::pair<int32, const char*> names[] = {
        {ParameterInfo::kCanAutomate, "automate"},
        {ParameterInfo::kIsReadOnly, "readonly"},
        {ParameterInfo::kIsWrapAround, "wraparound"},
        {ParameterInfo::kIsList, "list"},
        {ParameterInfo::kIsHidden, "hidden"},
        {ParameterInfo::kIsProgramChange, "programchange"},
        {ParameterInfo::kIsBypass, "bypass"},
    };
    std::vector<std::string> list;
    int32 unknown = flags;
    for (const auto& [bit, name] : names)
    {
        if (flags & bit)
            list.emplace_back(name);
        unknown &= ~bit;
    }
    if (unknown)
    {
        char hex[16];
        std::snprintf(hex, sizeof hex, "0x%x", static_cast<unsigned>(unknown));
        list.emplace_back(hex);
    }
    return list;
}

std::string parameterFlagNames(int32 flags)
{
    std::string text;
    for (const std::string& name : parameterFlagList(flags))
        text += (text.empty() ? "" : ",") + name;
    return text;
}

} // namespace zthost
