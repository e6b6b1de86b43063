// Activates a bundle's instrument for real-time processing, several instances at
// once if asked (as a DAW loading a project does), and prints the voice limit each
// measured: the figure that decides how many notes a musician can play.
//
//   voice_limit BUNDLE [--instances N] [--rounds R]
//
// Prints one line per round: the limits of its instances, in start order.
#include "core/bundle.h"
#include "session/instrument.h"

#include "public.sdk/source/vst/hosting/parameterchanges.h"

#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;

constexpr ParamID kMaxVoicesId = 7;

// The limit the instrument reports in a zero-length process call (value x 16).
int reportedVoiceLimit(IAudioProcessor& processor)
{
    ParameterChanges outputs(8);
    AudioBusBuffers bus{};
    float silence[1] = {};
    float* channels[2] = {silence, silence};
    bus.numChannels = 2;
    bus.channelBuffers32 = channels;
    ProcessData data{};
    data.processMode = kRealtime;
    data.symbolicSampleSize = kSample32;
    data.numSamples = 0;
    data.numOutputs = 1;
    data.outputs = &bus;
    data.outputParameterChanges = &outputs;
    if (processor.process(data) != kResultOk)
        return -1;
    for (int32 i = 0; i < outputs.getParameterCount(); ++i)
    {
        IParamValueQueue* queue = outputs.getParameterData(i);
        int32 offset = 0;
        ParamValue value = 0;
        if (queue && queue->getParameterId() == kMaxVoicesId &&
            queue->getPoint(0, offset, value) == kResultTrue)
            return static_cast<int>(value * 16.0 + 0.5);
    }
    return -1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
    {
        std::cerr << "usage: voice_limit BUNDLE [--instances N] [--rounds R]\n";
        return 2;
    }
    int instances = 1;
    int rounds = 1;
    for (int i = 2; i + 1 < argc; i += 2)
    {
        if (std::strcmp(argv[i], "--instances") == 0)
            instances = std::atoi(argv[i + 1]);
        else if (std::strcmp(argv[i], "--rounds") == 0)
            rounds = std::atoi(argv[i + 1]);
    }
    try
    {
        const zthost::Bundle bundle(argv[1]);
        for (int round = 0; round < rounds; ++round)
        {
            std::vector<std::unique_ptr<zthost::Instrument>> instruments;
            for (int i = 0; i < instances; ++i)
                instruments.push_back(std::make_unique<zthost::Instrument>(bundle));
            // All activations run at the same time, each measuring on its own thread.
            std::vector<std::thread> threads;
            for (auto& instrument : instruments)
                threads.emplace_back(
                    [&instrument] { instrument->start(48000.0, 512, kSample32, kRealtime); });
            for (auto& thread : threads)
                thread.join();
            for (auto& instrument : instruments)
                std::cout << reportedVoiceLimit(instrument->audioProcessor()) << ' ';
            std::cout << '\n';
        }
    }
    catch (const std::exception& e)
    {
        std::cerr << "voice_limit: " << e.what() << '\n';
        return 1;
    }
    return 0;
}
