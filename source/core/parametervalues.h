// Turning the host's normalized values into the engine values of the parameter
// record, and the processor's starting record.
#pragma once

#include "parameterids.h"
#include "synthparameters.h"

namespace zt {

// The processor's starting record: all zero bytes, then layer A on, master volume
// 1.0, presence 0.5, every layer's volume 1.0, pan 0.5, AM bounds 1.0, decay volume
// 1.0 and sustain 10000 ms. Any thread.
SynthParameters makeDefaultSynthParameters();

// Stores the engine value of normalized value v for parameter id in the record.
// Returns false, changing nothing, for IDs that are not input parameters (outputs
// 6 to 9, editor tags, unknown IDs). v is not clamped here: callers bring host values
// into [0, 1] first. Real-time safe; any thread.
bool applyParameterValue(SynthParameters& parameters, ParamId id, double v);

// The inverse: the normalized value that gives the record's engine value for parameter
// id, as the controller shows it after a state load. Values kept in the controller's
// own plain units (whole semitones, Hz, ms, wave types, switches) go through the
// parameter's range as its plainParamToNormalized would; the rest are the stored
// fraction, 1 - the AM lower bound, or the angle / 2 pi. Not clamped. Returns false,
// leaving v alone, for IDs that are not input parameters. Any thread.
bool normalizedParameterValue(const SynthParameters& parameters, ParamId id, double& v);

// Brings every value of the record that lies outside its parameter's range to the
// nearest end of that range (a time of 60000 ms becomes 10000, a wave type 0xFF the
// first shape); values inside their range keep every bit. The record's values must be
// finite. Real-time safe; any thread.
void clampToParameterRanges(SynthParameters& parameters);

} // namespace zt
