// What every plug-in shell drives, whatever its format: the parameter record with its
// hand-over between the main and the audio thread, the engine front of one activation,
// the per-block application of parameter values and the output values a shell reports.
#pragma once

#include "core/parameterids.h"
#include "core/synthparameters.h"
#include "core/triplebuffer.h"
#include "engine/SynthVoiceBase.h"

#include <algorithm>
#include <cstdint>

namespace zt {

enum class SampleType
{
    Float32,
    Float64,
};

// A new engine front for a sample type and a whole sample rate: it plays the default sound
// and has measured its voice limit (about a second of rendering). Main thread.
SynthVoiceBase* createEngineFront(SampleType type, unsigned sampleRate, VoiceLimit voiceLimit);

class InstrumentCore
{
public:
    // The output values, normalized as hosts show them: voices as a count over 16,
    // levels as (peak / 2)^0.2.
    struct Outputs
    {
        double activeVoices;
        double maxVoices;
        double leftLevel;
        double rightLevel;
    };

    // The record at its defaults, no engine. Any thread.
    InstrumentCore();
    ~InstrumentCore();
    InstrumentCore(const InstrumentCore&) = delete;
    InstrumentCore& operator=(const InstrumentCore&) = delete;

    // Takes ownership of an engine front and hands it the newest record (a load not yet
    // taken by a block goes in first). Main thread, while no block runs.
    void start(SynthVoiceBase* engine);
    // Deletes the engine front. Main thread, while no block runs.
    void stop();
    // The running engine front, or nullptr. The thread that runs blocks.
    SynthVoiceBase* engine() const { return engineFront; }

    // A loaded record, taken at the start of the next block (or at start()). Main thread;
    // may run while a block runs.
    void load(const SynthParameters& record);
    // The last record load() was given. Main thread.
    const SynthParameters& lastLoaded() const { return loaded; }
    // The newest record: the last one loaded until a block has taken it, then what the
    // blocks made of it. Main thread; may run while a block runs.
    const SynthParameters& newestRecord();

    // One block's parameters, audio thread. beginBlock() takes a loaded record; with
    // `valuesFollow` (the host sent a list of changes, even an empty one) the record
    // counts as changed. setParameter() applies one value, normalized 0..1: clamped, a
    // NaN or infinity dropped. endParameters() publishes the record for saving and
    // hands it to the engine front once, if anything changed.
    void beginBlock(bool valuesFollow);
    void setParameter(ParamId id, double normalized);
    void endParameters();

    // Renders frames through the engine front with their note events (see
    // SynthVoiceBase::renderBlock). A block may render in pieces; the output levels are
    // those of all its pieces. Audio thread, with an engine running.
    template <typename Sample>
    bool render(NoteEventSource& events, Sample* left, Sample* right, std::int32_t frames)
    {
        if (!engineFront->renderBlock(events, left, right, frames))
            return false;
        leftPeak = firstPiece ? engineFront->leftPeakLevel
                              : std::max(leftPeak, engineFront->leftPeakLevel);
        rightPeak = firstPiece ? engineFront->rightPeakLevel
                               : std::max(rightPeak, engineFront->rightPeakLevel);
        firstPiece = false;
        return true;
    }

    // The output values after a rendered block (the levels of the last block rendered).
    // Audio thread, with an engine running.
    Outputs outputs() const;

private:
    // A record as it travels between the threads, with the number of the load that
    // produced it (or that the blocks started from).
    struct NumberedRecord
    {
        SynthParameters record;
        std::uint64_t loadNumber;
    };

    void takeLoadedRecord();
    void publishRecord();

    SynthVoiceBase* engineFront = nullptr;
    SynthParameters parameters; // the live record, audio side
    std::uint64_t parametersLoadNumber = 0;
    bool changed = false;   // since the last endParameters
    bool firstPiece = true; // no render yet in this block
    double leftPeak = 0.0;  // of the last block rendered
    double rightPeak = 0.0;

    // load -> blocks: the newest loaded record, taken at the start of a block.
    TripleBuffer<NumberedRecord> loadedRecords;
    // blocks -> newestRecord: the live record as the last block left it.
    TripleBuffer<NumberedRecord> publishedRecords;

    // Main side.
    SynthParameters loaded;
    std::uint64_t loadCount = 0;
};

} // namespace zt
