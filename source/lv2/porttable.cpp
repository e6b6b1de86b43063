/*
 * Builds the plug-in's port list from the parameter table and converts control values between a
 * port's plain range and 0..1. The list is built once, on the first call of portTable, and is
 * constant afterwards. Parameters take their port indices in table order, inputs and outputs
 * counted separately, so reordering the table renumbers the ports. Both conversions clamp to the
 * range and round to the same steps, so a stepped value survives the trip there and back.
 */
#include "porttable.h"

#include "core/parametervalues.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace zt::lv2 {

namespace {

// The table's unit strings in the LV2 units vocabulary; others publish no unit.
const char* unitName(const char* units)
{
    // The match is exact, byte for byte; the last entry is the degree sign in UTF-8.
    static const struct
    {
        const char* table;
        const char* lv2;
    } kUnits[] = {{"%", "pc"}, {"Hz", "hz"}, {"ms", "ms"}, {"\xC2\xB0", "degree"}};
    for (const auto& u : kUnits)
        if (std::strcmp(units, u.table) == 0)
            return u.lv2;
    return nullptr;
}

PortScale scaleOf(const ParameterDescriptor& d)
{
    switch (d.kind)
    {
    case ParamKind::List: return PortScale::Enumeration;
    case ParamKind::Switch: return PortScale::Toggle;
    case ParamKind::Range: return d.stepCount > 0 ? PortScale::Integer : PortScale::Continuous;
    case ParamKind::Meter: return PortScale::Continuous;
    }
    // Reached only by a kind outside the cases above.
    return PortScale::Continuous;
}

bool isOutput(const ParameterDescriptor& d)
{
    return (d.flags & kFlagReadOnly) != 0;
}

// Ports whose parameter titles make poor LV2 names. A symbol is permanent (hosts save
// sessions by it), so it says what the port is: the level meters' titles name the meter
// type, not what a user reads off them.
struct PortNaming
{
    ParamId id;
    const char* symbol;
    const char* name;
};
constexpr PortNaming kRenamedPorts[] = {
    {spiLeftLevel, "level_left", "Level Left"},
    {spiRightLevel, "level_right", "Level Right"},
};

PortDescriptor controlPort(std::uint32_t index, const ParameterDescriptor& d,
                           const SynthParameters& startingRecord)
{
    PortDescriptor p{};
    p.index = index;
    p.role = isOutput(d) ? PortRole::ControlOutput : PortRole::ControlInput;
    // The title gives symbol and name first; an entry in kRenamedPorts then overwrites both.
    symbolFromTitle(d.title, p.symbol);
    std::snprintf(p.name, sizeof p.name, "%s", d.title);
    for (const PortNaming& renamed : kRenamedPorts)
        if (renamed.id == d.id)
        {
            std::snprintf(p.symbol, sizeof p.symbol, "%s", renamed.symbol);
            std::snprintf(p.name, sizeof p.name, "%s", renamed.name);
        }
    // The port points at the table's descriptor instead of copying it, so the table must outlive
    // the ports.
    p.parameter = &d;
    p.scale = scaleOf(d);
    p.minimum = d.min;
    p.maximum = d.max;
    // The default is the sound a new instance starts with (the processor's starting
    // record), so that a host's "reset" and its first display agree with what plays.
    double normalized = 0.0;
    // With a range of 20 to 220, a normalized 0.25 becomes a default of 70. Outputs, and
    // parameters the record has no value for, keep the initial default.
    if (!isOutput(d) && normalizedParameterValue(startingRecord, d.id, normalized))
        p.defaultValue = d.min + normalized * (d.max - d.min);
    p.unit = unitName(d.units);
    return p;
}

PortDescriptor otherPort(std::uint32_t index, PortRole role, const char* symbol, const char* name)
{
    PortDescriptor p{};
    p.index = index;
    p.role = role;
    std::snprintf(p.symbol, sizeof p.symbol, "%s", symbol);
    std::snprintf(p.name, sizeof p.name, "%s", name);
    return p;
}

PortTable buildPorts()
{
    const SynthParameters startingRecord = makeDefaultSynthParameters();
    PortTable ports{};
    std::uint32_t inputs = 0;
    // Outputs are numbered from the end of the inputs, so kControlInputCount must equal the number
    // of parameters that are not read-only; otherwise the two runs would overlap or leave a gap.
    std::uint32_t outputs = kControlInputCount;
    for (const ParameterDescriptor& d : parameterTable())
    {
        // A reference, so that the increment below advances whichever counter was picked.
        std::uint32_t& next = isOutput(d) ? outputs : inputs;
        ports[next] = controlPort(next, d, startingRecord);
        ++next;
    }
    ports[kMidiInputIndex] = otherPort(kMidiInputIndex, PortRole::MidiInput, "midi_in", "MIDI In");
    ports[kLeftOutputIndex] =
        otherPort(kLeftOutputIndex, PortRole::AudioOutput, "left_out", "Left");
    ports[kRightOutputIndex] =
        otherPort(kRightOutputIndex, PortRole::AudioOutput, "right_out", "Right");
    return ports;
}

bool isAsciiAlnum(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

} // namespace

const PortTable& portTable()
{
    static const PortTable ports = buildPorts();
    return ports;
}

// Lower-cases ASCII letters and turns each run of other characters into one underscore, written
// only once a letter or digit follows: "Rate 1 (Hz)" gives "rate_1_hz", with nothing trailing.
// "2nd Osc" gives "_2nd_osc".
void symbolFromTitle(const char* title, char (&symbol)[40])
{
    std::size_t n = 0;
    bool pendingUnderscore = false;
    // A symbol may not start with a digit; the underscore keeps it valid.
    if (title[0] >= '0' && title[0] <= '9')
        symbol[n++] = '_';
    // One pass can write two characters. Entered with n at most 37, it leaves n at most 39, the
    // last place, for the terminator.
    for (const char* c = title; *c != '\0' && n + 2 < sizeof symbol; ++c)
    {
        if (!isAsciiAlnum(*c))
        {
            pendingUnderscore = n > 0;
            continue;
        }
        if (pendingUnderscore)
            symbol[n++] = '_';
        pendingUnderscore = false;
        symbol[n++] = (*c >= 'A' && *c <= 'Z') ? static_cast<char>(*c - 'A' + 'a') : *c;
    }
    // A title without any ASCII letter or digit still gets a valid symbol.
    if (n == 0)
        symbol[n++] = '_';
    symbol[n] = '\0';
}

bool normalizedFromPlain(const PortDescriptor& port, float plain, double& normalized)
{
    // A NaN would slip through the clamp below, as both its comparisons are false. On refusal
    // normalized is left untouched.
    if (!std::isfinite(plain))
        return false;
    if (port.scale == PortScale::Toggle)
    {
        normalized = plain > 0.0f ? 1.0 : 0.0;
        return true;
    }
    // Divides by the range, so the port's maximum must differ from its minimum.
    double v = (double(plain) - port.minimum) / (port.maximum - port.minimum);
    v = v < 0.0 ? 0.0 : (v > 1.0 ? 1.0 : v);
    const std::int32_t steps = port.parameter ? port.parameter->stepCount : 0;
    // With 4 steps, 0.3 becomes round(1.2) / 4 = 0.25.
    if (steps > 0)
        v = std::round(v * steps) / steps;
    normalized = v;
    return true;
}

float plainFromNormalized(const PortDescriptor& port, double normalized)
{
    double v = normalized < 0.0 ? 0.0 : (normalized > 1.0 ? 1.0 : normalized);
    // Here the switch turns on above one half, whereas a plain value counts as on anywhere above
    // 0.
    if (port.scale == PortScale::Toggle)
        return v > 0.5 ? 1.0f : 0.0f;
    const std::int32_t steps = port.parameter ? port.parameter->stepCount : 0;
    // Rounding comes before scaling: over a range of 1 to 5 with 4 steps, 0.3 snaps to 0.25 and
    // gives 2.
    if (steps > 0)
        v = std::round(v * steps) / steps;
    return float(port.minimum + v * (port.maximum - port.minimum));
}

} // namespace zt::lv2
