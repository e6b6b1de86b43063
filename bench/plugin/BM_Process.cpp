// What one 256-frame process call costs with eight voices sounding: rendering alone,
// rendering with a block of parameter changes (record updates plus the one engine
// update), and the record handling without rendering.
#include "core/parameterids.h"
#include "vst3/processor.h"

#include "public.sdk/source/vst/hosting/eventlist.h"
#include "public.sdk/source/vst/hosting/parameterchanges.h"
#include "public.sdk/source/vst/hosting/processdata.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstddef>
#include <ctime>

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

    // With eight notes held (layers A and B) unless told otherwise; kOffline gives
    // every voice whatever the machine is doing.
    explicit Session(int32 sampleSize, bool withNotes = true, int32 mode = kRealtime)
    {
        processor->initialize(nullptr);
        SpeakerArrangement stereo = SpeakerArr::kStereo;
        processor->setBusArrangements(nullptr, 0, &stereo, 1);
        ProcessSetup setup{mode, sampleSize, kBlock, 48000.0};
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
        for (int16 note = 40; withNotes && note < 64; note += 3)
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

double threadCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// A processor playing sixteen voices (layers A and B, a long release), held or
// released, at a master volume that is either ordinary or so small that every sample
// is a subnormal number in 32-bit (where the processor's flush-to-zero matters).
struct TailSession
{
    Session session{kSample32, false, kOffline};

    TailSession(bool released, double masterVolume)
    {
        auto& changes = *session.changes;
        int32 index = 0;
        changes.addParameterData(zt::spiMasterVolume, index)->addPoint(0, masterVolume, index);
        changes.addParameterData(zt::layerParamId(0, zt::kEnvelopeOn), index)
            ->addPoint(0, 1.0, index);
        changes.addParameterData(zt::layerParamId(0, zt::kRelease), index)->addPoint(0, 0.3, index);
        session.data.inputParameterChanges = &changes;
        for (int16 note = 20; note < 100; note += 5)
            addNote(Event::kNoteOnEvent, note);
        session.process();
        session.events->clear();
        if (released)
        {
            for (int16 note = 20; note < 100; note += 5)
                addNote(Event::kNoteOffEvent, note);
            session.process();
            session.events->clear();
        }
        changes.clearQueue();
        session.data.inputParameterChanges = nullptr;
    }
    void addNote(Event::EventTypes type, int16 pitch)
    {
        Event e{};
        e.type = static_cast<uint16>(type);
        if (type == Event::kNoteOnEvent)
            e.noteOn = {0, pitch, 0.0f, 0.8f, 0, -1};
        else
            e.noteOff = {0, pitch, 0.0f, -1, 0.0f};
        session.events->addEvent(e);
    }
    // CPU seconds of one block; counts the subnormal samples it wrote.
    double block(long& subnormals)
    {
        const double start = threadCpuSeconds();
        session.process();
        const double elapsed = threadCpuSeconds() - start;
        for (int c = 0; c < 2; ++c)
            for (int32 j = 0; j < kBlock; ++j)
            {
                const float x = session.data.outputs[0].channelBuffers32[c][j];
                if (x != 0.0f && !std::isnormal(x))
                    ++subnormals;
            }
        return elapsed;
    }
};

// Release tails against held notes, blocks interleaved so that both see the same
// machine: the ratio of their CPU time. Argument: master volume exponent (0: 1.0,
// 128: 2^-128, where every sample would be subnormal without flush-to-zero).
void BM_TailVersusSustain(benchmark::State& state)
{
    const double master = std::ldexp(1.0, -int(state.range(0)));
    double held = 0.0, tail = 0.0;
    long subnormals = 0;
    for (auto _ : state)
    {
        TailSession sustain(false, master);
        TailSession release(true, master);
        double iteration = 0.0;
        for (int b = 0; b < 188; ++b) // one second at 48 kHz
        {
            const double h = sustain.block(subnormals);
            const double t = release.block(subnormals);
            held += h;
            tail += t;
            iteration += h + t;
        }
        state.SetIterationTime(iteration);
    }
    state.counters["tail_over_sustain"] = tail / held;
    state.counters["subnormal_samples"] = double(subnormals);
}

BENCHMARK(BM_ProcessRenderOnly)->Arg(kSample32)->Arg(kSample64);
BENCHMARK(BM_ProcessWithChanges)
    ->Args({kSample32, 0})
    ->Args({kSample32, 8})
    ->Args({kSample32, 32})
    ->Args({kSample64, 8});
BENCHMARK(BM_RecordHandlingOnly)->Arg(0)->Arg(8)->Arg(32);
BENCHMARK(BM_TailVersusSustain)->Arg(0)->Arg(128)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
