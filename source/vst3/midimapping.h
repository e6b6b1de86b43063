// The MIDI continuous controllers that move parameters. Hosts turn each assigned
// controller message on the first event bus and first channel into a change of its
// parameter. Constant; any thread may read it.
#pragma once

#include "core/parameterids.h"

#include <array>
#include <cstdint>

namespace zt {

struct MidiControllerAssignment
{
    std::int16_t controller;
    ParamId parameter;
};

// Only the first event bus and its first channel carry assignments.
constexpr std::int32_t kMidiAssignedBus = 0;
constexpr std::int16_t kMidiAssignedChannel = 0;

// Master volume and presence on the standard volume and expression controllers; for
// layer n = 1..4 the general-purpose controller 15 + n its volume, and the sound
// controllers 69 + n its AM range, 73 + n its FM range and 77 + n its release.
constexpr std::array<MidiControllerAssignment, 18> kMidiAssignments = {{
    {7, spiMasterVolume},
    {11, spiMasterPresence},
    {16, layerParamId(0, kVolume)},
    {17, layerParamId(1, kVolume)},
    {18, layerParamId(2, kVolume)},
    {19, layerParamId(3, kVolume)},
    {70, layerParamId(0, kAmRange)},
    {71, layerParamId(1, kAmRange)},
    {72, layerParamId(2, kAmRange)},
    {73, layerParamId(3, kAmRange)},
    {74, layerParamId(0, kFmRange)},
    {75, layerParamId(1, kFmRange)},
    {76, layerParamId(2, kFmRange)},
    {77, layerParamId(3, kFmRange)},
    {78, layerParamId(0, kRelease)},
    {79, layerParamId(1, kRelease)},
    {80, layerParamId(2, kRelease)},
    {81, layerParamId(3, kRelease)},
}};

// The parameter a controller number moves; false for an unassigned number.
constexpr bool findMidiAssignment(std::int16_t controller, ParamId& parameter)
{
    for (const MidiControllerAssignment& assignment : kMidiAssignments)
        if (assignment.controller == controller)
        {
            parameter = assignment.parameter;
            return true;
        }
    return false;
}

} // namespace zt
