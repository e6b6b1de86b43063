// Plays a MIDI sequence through a started instrument in step with the wall clock,
// looping it, as a DAW's transport would while its mixer shows the meters. The audio
// goes nowhere; what matters is what the processor reports back (voice counts, levels),
// which reaches the controller. Parameter values queued with send() go out with the
// next block. Driven by a timer of the platform's event loop on the main thread.
#pragma once

#include "session/instrument.h"
#include "session/midifile.h"

#include <chrono>
#include <memory>
#include <vector>

namespace zthost {

struct ProcessBlock;

class LivePlayer
{
public:
    LivePlayer(Instrument& instrument, MidiSequence sequence, double sampleRate,
               Steinberg::int32 blockSize);
    ~LivePlayer();
    LivePlayer(const LivePlayer&) = delete;
    LivePlayer& operator=(const LivePlayer&) = delete;

    // Queues a value for the next block. Main thread.
    void send(Steinberg::Vst::ParamID id, double value);
    // Renders the blocks that are due by now; a timer calls it every few milliseconds.
    // Main thread.
    void tick();

private:
    Instrument& instrument;
    MidiSequence sequence;
    double rate;
    Steinberg::int32 blockSize;
    std::unique_ptr<ProcessBlock> block;
    std::vector<std::pair<Steinberg::Vst::ParamID, double>> pending;
    std::chrono::steady_clock::time_point started;
    std::int64_t framesDone = 0;
    std::size_t next = 0;       // next message of the sequence
    std::int64_t loopStart = 0; // frame at which the current pass began

    void renderBlock();
};

} // namespace zthost
