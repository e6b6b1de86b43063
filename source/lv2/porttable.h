// The plug-in's LV2 ports, in index order: what the Turtle generator publishes and what
// the DSP reads. Built from the parameter table, so a parameter added there becomes a
// port here without further edits.
#pragma once

#include "core/parametertable.h"

#include <array>
#include <cstdint>

namespace zt::lv2 {

enum class PortRole
{
    ControlInput,  // one parameter, plain value
    ControlOutput, // voice count or level meter
    MidiInput,     // atom sequence of MIDI events
    AudioOutput,
};

// How a control port's value is read.
enum class PortScale
{
    Continuous,
    Integer,     // whole numbers (voice counts)
    Enumeration, // whole numbers naming a wave shape
    Toggle,      // off at 0 or below, on above
};

struct PortDescriptor
{
    std::uint32_t index;
    PortRole role;
    char symbol[40];                      // unique, [_a-zA-Z][_a-zA-Z0-9]*
    char name[40];                        // the parameter's title
    const ParameterDescriptor* parameter; // control ports only, else nullptr
    PortScale scale;
    double minimum; // plain bounds and default of control ports
    double maximum;
    double defaultValue;
    const char* unit; // LV2 units vocabulary name ("pc", "hz"...), nullptr for none
};

// Input parameters, then the four outputs (active voices, max voices, left and right
// level), then MIDI, then the two audio outputs.
constexpr std::uint32_t kControlInputCount = kParameterCount - 4;
constexpr std::uint32_t kControlOutputCount = 4;
constexpr std::uint32_t kMidiInputIndex = kControlInputCount + kControlOutputCount;
constexpr std::uint32_t kLeftOutputIndex = kMidiInputIndex + 1;
constexpr std::uint32_t kRightOutputIndex = kMidiInputIndex + 2;
constexpr std::uint32_t kPortCount = kMidiInputIndex + 3;

using PortTable = std::array<PortDescriptor, kPortCount>;

// Every port in index order. Built on the first call, which may allocate nothing but
// is not real-time safe (a guarded static): call it at instantiation, then keep the
// reference. Any thread.
const PortTable& portTable();

// The LV2 symbol for a title: lower case letters and digits, every other run of
// characters one underscore ("A: Volume" -> "a_volume"). Any thread.
void symbolFromTitle(const char* title, char (&symbol)[40]);

// The normalized value (0..1) of plain port value `plain` of a control input: clamped
// to the port's range, whole steps for stepped parameters, on/off for toggles. False
// for NaN or infinite values, which the caller ignores. Real-time safe; any thread.
bool normalizedFromPlain(const PortDescriptor& port, float plain, double& normalized);

// The plain port value of normalized value `normalized` (clamped to 0..1) of a control
// input: what presets store, so that normalizedFromPlain gives the value back (whole
// steps for stepped parameters, 0 or 1 for toggles). Any thread.
float plainFromNormalized(const PortDescriptor& port, double normalized);

} // namespace zt::lv2
