// Value texts of every parameter but the pans, over the attributes the parameter table
// gives it. Called on the user-interface thread.
//
// The SDK's parameter objects do most of this themselves; the exceptions are done here
// so that texts do not depend on the host process's locale and typed numbers are found
// where users put them:
// - continuous ranges and meters are written in fixed-point with the parameter's
//   precision, with a point as the decimal mark whatever the locale;
// - a typed number may follow other characters and may use a comma as its decimal mark
//   ("x 25,5" reads 25.5);
// - a typed number is limited to the parameter's range, so the result stays a valid
//   normalized value;
// - switches read the "On" and "Off" they show, in any case, as well as a number.
#pragma once

#include "core/parametertable.h"

#include "pluginterfaces/vst/vsttypes.h"
#include "public.sdk/source/vst/vstparameters.h"

#include <string>

namespace zt {

// Writes the text of a normalized value (0..1) into a host string.
void standardText(const Steinberg::Vst::Parameter& parameter, const ParameterDescriptor& descriptor,
                  double normalized, Steinberg::Vst::String128 text);

// Reads a typed text into a normalized value; false when it holds no value.
bool standardValue(const Steinberg::Vst::Parameter& parameter,
                   const ParameterDescriptor& descriptor, const Steinberg::char16* text,
                   double& normalized);

// value with the given number of decimals, the decimal mark a point: "100.0", "7.20".
std::string formatFixed(double value, int decimals);

// The first number in a text. Characters before it are skipped when they cannot start
// one; a comma serves as the decimal point; an exponent is read. False when the text
// holds no number.
bool readFirstNumber(const Steinberg::char16* text, double& value);

// Copies an 8-bit text into a host string, each byte one character (up to 127).
void copyToString128(const char* source, Steinberg::Vst::String128 text);

} // namespace zt
