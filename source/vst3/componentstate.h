// The component state: the parameter record as a fixed 572-byte little-endian stream,
// written by the processor's getState and read by its setState and by the controller's
// setComponentState. Hosts keep these bytes in projects and presets, so the layout
// never changes.
#pragma once

#include "core/synthparameters.h"

#include "pluginterfaces/base/ibstream.h"

namespace zt {

constexpr int kComponentStateSize = 572;

// Writes the header and the four layer blocks from the record. False at the first
// value the stream does not take in full (what was written stays written). Main thread.
bool writeComponentState(Steinberg::IBStream* stream, const SynthParameters& record);

// Reads 572 bytes (a longer stream's rest is left unread; the version value is not
// looked at). On success replaces every stored field of the record and returns true;
// the AM upper bounds, which are not stored, keep their values. A stream that ends
// early or holds a NaN or infinite double is refused: false, record unchanged.
// Main thread.
bool readComponentState(Steinberg::IBStream* stream, SynthParameters& record);

} // namespace zt
