// Host side of ProcessData: the audio bus buffers for a component's current bus
// layout, prepared once (main thread, allocates) and reused for every block.
#pragma once

#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"

#include <vector>

namespace Steinberg {
namespace Vst {

class HostProcessData : public ProcessData
{
public:
    HostProcessData() = default;
    ~HostProcessData();
    HostProcessData(const HostProcessData&) = delete;
    HostProcessData& operator=(const HostProcessData&) = delete;

    // Sizes inputs and outputs to the component's audio buses and their channel counts
    // (ask after setBusArrangements). With bufferSamples > 0 every channel gets its own
    // zeroed buffer of that many samples in the given sample size, owned here; with 0
    // the channel pointers are null for the caller to set. numSamples is left at 0.
    // Main thread. False for a sample size other than 32 or 64 bits.
    bool prepare(IComponent& component, int32 bufferSamples, int32 symbolicSampleSize);
    // Drops buses and buffers; the data then describes no bus.
    void unprepare();

    // An owned channel buffer, or nullptr (wrong sample size, bus or channel).
    Sample32* outputChannel32(int32 bus, int32 channel);
    Sample64* outputChannel64(int32 bus, int32 channel);
    // Zeroes numSamples samples of every owned output channel; allocation-free.
    void clearOutputs();

    int32 getBufferSamples() const { return bufferSamples; }

private:
    void prepareBuses(IComponent& component, BusDirection dir, std::vector<AudioBusBuffers>& buses);
    const AudioBusBuffers* outputBus(int32 bus, int32 channel) const;

    std::vector<AudioBusBuffers> inputBuses;
    std::vector<AudioBusBuffers> outputBuses;
    // Every bus's channel pointer array, back to back; only the array of the prepared
    // sample size is filled.
    std::vector<Sample32*> pointers32;
    std::vector<Sample64*> pointers64;
    std::vector<float> samples32;
    std::vector<double> samples64;
    int32 bufferSamples = 0;
};

} // namespace Vst
} // namespace Steinberg
