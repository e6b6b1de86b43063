// What a host keeps beside an instrument for its process calls.
#pragma once

#include "session/instrument.h"

#include "public.sdk/source/vst/hosting/eventlist.h"
#include "public.sdk/source/vst/hosting/parameterchanges.h"
#include "public.sdk/source/vst/hosting/processdata.h"

namespace zthost {

// The process data with buffers for the instrument's buses, and the event list and the
// parameter changes in and out that it points at. Sized once, so that filling it for a
// block allocates nothing, as on a DAW's audio thread.
struct ProcessBlock
{
    Steinberg::Vst::HostProcessData data;
    Steinberg::IPtr<Steinberg::Vst::EventList> events;
    Steinberg::IPtr<Steinberg::Vst::ParameterChanges> inputChanges;
    Steinberg::IPtr<Steinberg::Vst::ParameterChanges> outputChanges;

    // Room for `eventCapacity` events and `parameterCapacity` changed parameters a block.
    ProcessBlock(Steinberg::int32 eventCapacity, Steinberg::int32 parameterCapacity);

    // Buffers for the started instrument's buses and the lists hooked up; throws Error
    // when the process data cannot be prepared.
    void prepare(Instrument& instrument, Steinberg::int32 blockSize, Steinberg::int32 sampleSize,
                 Steinberg::int32 processMode);

    // Whether output bus 0 has the two channels the instrument plays into.
    bool hasStereoOutput() const;

    // Empties the events and the changes for the next block.
    void clear();
};

// One point for `id` at `offset` in a block's changes.
void addChange(Steinberg::Vst::IParameterChanges& changes, Steinberg::Vst::ParamID id,
               Steinberg::int32 offset, double value);

} // namespace zthost
