// What one 256-frame process call costs with eight voices sounding: rendering alone,
// rendering with a block of parameter changes (record updates plus the one engine
// update), and the record handling without rendering.
#include "plugin/parameterids.h"
#include "plugin/processor.h"

#include "public.sdk/source/vst/hosting/eventlist.h"
#include "public.sdk/source/vst/hosting/parameterchanges.h"
#include "public.sdk/source/vst/hosting/processdata.h"

#include <benchmark/benchmark.h>

#include <cstddef>

namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;

constexpr int32 kBlock = 256;

// An active processor with eight notes held and the host's per-block data.
struct Session
{
    IPtr<zt::Processor> processor = owned(new zt::Processor);
    HostProcessData data;
    IPtr<EventList> events = owned(new EventList(16));
    IPtr<ParameterChanges> changes = owned(new ParameterChanges(32));
    // Two lists with different values, sent in turn, so that every block really changes
    // the record (an unchanged sub-record costs the engine nothing).
    IPtr<ParameterChanges> moving[2] = {owned(new ParameterChanges(32)),
                                        owned(new ParameterChanges(32))};
    IPtr<ParameterChanges> outputs = owned(new ParameterChanges(8));

    explicit Session(int32 sampleSize)
    {
        processor->initialize(nullptr);
        SpeakerArrangement stereo = SpeakerArr::kStereo;
        processor->setBusArrangements(nullptr, 0, &stereo, 1);
        ProcessSetup setup{kRealtime, sampleSize, kBlock, 48000.0};
        processor->setupProcessing(setup);
        processor->setActive(true);
        data.prepare(*processor, kBlock, sampleSize);
        data.numSamples = kBlock;
        data.inputEvents = events;
        data.outputParameterChanges = outputs;
        // Layer B on as well, so that a voice is two layers deep.
        int32 index = 0;
        changes->addParameterData(zt::spiSynthEnabled2, index)->addPoint(0, 1.0, index);
        data.inputParameterChanges = changes;
        for (int16 note = 40; note < 64; note += 3)
        {
            Event e{};
            e.type = Event::kNoteOnEvent;
            e.noteOn.pitch = note;
            e.noteOn.velocity = 0.8f;
            events->addEvent(e);
        }
        processor->process(data);
        events->clear();
        changes->clearQueue();
    }
    ~Session()
    {
        processor->setActive(false);
        processor->terminate();
    }

    // Automation as a host sends it while knobs move: four points on each of up to 32
    // queues (eight kinds of layer parameter in the four layers).
    void fillChanges(int queues)
    {
        fill(*moving[0], queues, 0.4);
        fill(*moving[1], queues, 0.6);
    }

    static void fill(ParameterChanges& changes, int queues, double value)
    {
        static const ParamID kOffsets[] = {zt::kVolume,      zt::kPan,        zt::kPitch,
                                           zt::kPhase,       zt::kSub1Volume, zt::kSub1Pitch,
                                           zt::kAmFrequency, zt::kFmRange};
        changes.clearQueue();
        for (int q = 0; q < queues; ++q)
        {
            int32 index = 0;
            const ParamID id = zt::layerParamId(q % 4, kOffsets[(q / 4) % 8]);
            IParamValueQueue* queue = changes.addParameterData(id, index);
            for (int32 offset = 0; offset < kBlock; offset += 64)
                queue->addPoint(offset, value, index);
        }
    }

    void process()
    {
        outputs->clearQueue();
        processor->process(data);
    }

    // One block with the next of the two change lists.
    void processMoving(std::size_t& turn)
    {
        data.inputParameterChanges = moving[turn ^= 1];
        process();
    }
};

// Rendering alone: no change list, so no engine update.
void BM_ProcessRenderOnly(benchmark::State& state)
{
    Session s(static_cast<int32>(state.range(0)));
    s.data.inputParameterChanges = nullptr;
    for (auto _ : state)
        s.process();
    state.SetItemsProcessed(state.iterations() * kBlock);
}

// Rendering with changes on N queues: the record updates plus one engine update.
void BM_ProcessWithChanges(benchmark::State& state)
{
    Session s(static_cast<int32>(state.range(0)));
    s.fillChanges(static_cast<int>(state.range(1)));
    std::size_t turn = 0;
    for (auto _ : state)
        s.processMoving(turn);
    state.SetItemsProcessed(state.iterations() * kBlock);
}

// The record handling without rendering: changes applied, the engine updated, outputs
// reported, no output bus.
void BM_RecordHandlingOnly(benchmark::State& state)
{
    Session s(kSample32);
    s.fillChanges(static_cast<int>(state.range(0)));
    s.data.numOutputs = 0;
    std::size_t turn = 0;
    for (auto _ : state)
        s.processMoving(turn);
}

BENCHMARK(BM_ProcessRenderOnly)->Arg(kSample32)->Arg(kSample64);
BENCHMARK(BM_ProcessWithChanges)
    ->Args({kSample32, 0})
    ->Args({kSample32, 8})
    ->Args({kSample32, 32})
    ->Args({kSample64, 8});
BENCHMARK(BM_RecordHandlingOnly)->Arg(0)->Arg(8)->Arg(32);

} // namespace

BENCHMARK_MAIN();
