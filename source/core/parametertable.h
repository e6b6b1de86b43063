// The one table of every parameter and unit the instrument publishes: IDs, tags,
// titles, kinds, units, ranges, defaults, steps, flags, precisions and units.
// The controller registers from it, the processor and the editor look things up in
// it, the tests check against it. Any thread may read it (it is immutable after
// the first call builds it).
#pragma once

#include "parameterids.h"

#include <array>
#include <cstdint>

namespace zt {

enum class ParamKind
{
    Range,  // RangeParameter over [min, max]
    List,   // StringListParameter with the five wave shapes
    Switch, // plain Parameter with one step (on/off)
    Meter,  // plain continuous Parameter (level outputs)
};

// ParameterInfo flag values (checked against the SDK's in the controller).
enum ParamFlags : std::int32_t
{
    kFlagCanAutomate = 1,
    kFlagReadOnly = 2,
    kFlagList = 8,
};

struct ParameterDescriptor
{
    ParamId id;
    const char* tag; // control-tag name (layer parameters share layer A's tag)
    char title[32];  // e.g. "B: Volume"
    ParamKind kind;
    const char* units; // UTF-8, "" for none
    double min;
    double max;
    double defaultPlain; // plain value; for Switch and Meter the normalized value
    std::int32_t stepCount;
    std::int32_t flags;
    std::int32_t precision; // decimals shown; the SDK's 4 where the table gives none
    std::int32_t unitId;
};

struct UnitDescriptor
{
    std::int32_t id;
    char name[32];
    std::int32_t parentId; // -1: no parent
};

constexpr int kParameterCount = 110;
constexpr int kUnitCount = 21;
constexpr std::int32_t kRootUnitId = 0;
constexpr std::int32_t kNoParentUnit = -1;

// The five wave shapes, in list order (normalized value i / 4).
extern const char* const kWaveformNames[5];

// Every parameter in registration order (the order the host sees).
const std::array<ParameterDescriptor, kParameterCount>& parameterTable();

// Every unit in ascending ID order.
const std::array<UnitDescriptor, kUnitCount>& unitTable();

// The descriptor for an ID, or nullptr.
const ParameterDescriptor* findParameter(ParamId id);

// Layer unit ID of layer index i (0 = A): 1, 6, 11, 16.
constexpr std::int32_t layerUnitId(int layerIndex)
{
    return 5 * layerIndex + 1;
}

} // namespace zt
