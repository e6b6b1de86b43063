// A reproducible random session for the engine front: a record, note events at random
// offsets and automation between blocks, rendered to interleaved stereo. Compiled into
// both sine variants of the engine, so that the two can be compared sample by sample.
#pragma once

#include "engine/ZTsynthVoice.h"
#include "core/parametertable.h"
#include "core/parametervalues.h"

#include "EngineTestSupport.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

namespace zt::test {

struct Scenario
{
    static constexpr int kBlockSize = 192;
    unsigned sampleRate = 48000;
    std::vector<SynthParameters> records;       // one per block
    std::vector<std::vector<NoteEvent>> events; // one list per block
};

// Every parameter at a random normalized value; layer A always plays so that no session
// is all silence.
inline SynthParameters randomRecord(std::mt19937& random)
{
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    SynthParameters record = makeDefaultSynthParameters();
    for (const ParameterDescriptor& p : parameterTable())
        applyParameterValue(record, p.id, unit(random));
    record.layers[0].enabled = true;
    record.masterVolume = 0.2 + 0.8 * record.masterVolume;
    return record;
}

// `blocks` blocks of notes starting and stopping (up to four events a block, voices
// stolen once all sixteen hold notes) and, every few blocks, a few parameters moving.
inline Scenario randomScenario(std::uint32_t seed, int blocks)
{
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> offset(0, Scenario::kBlockSize - 1);
    std::uniform_int_distribution<int> pitch(24, 96);
    std::uniform_int_distribution<int> eventCount(0, 4);
    std::uniform_int_distribution<int> coin(0, 3);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const auto& table = parameterTable();
    std::uniform_int_distribution<std::size_t> anyParameter(0, table.size() - 1);

    Scenario s;
    s.sampleRate = coin(random) == 0 ? 44100u : 48000u;
    SynthParameters record = randomRecord(random);
    std::vector<int> held;
    for (int b = 0; b < blocks; ++b)
    {
        if (b != 0 && coin(random) == 0)
            for (int k = 0; k < 3; ++k)
                applyParameterValue(record, table[anyParameter(random)].id, unit(random));
        record.layers[0].enabled = true;
        s.records.push_back(record);

        std::vector<NoteEvent> list;
        const int n = eventCount(random);
        std::vector<int> offsets;
        for (int k = 0; k < n; ++k)
            offsets.push_back(offset(random));
        std::sort(offsets.begin(), offsets.end());
        for (const int at : offsets)
        {
            if (!held.empty() && coin(random) == 0)
            {
                list.push_back(noteOff(at, static_cast<std::int16_t>(held.front())));
                held.erase(held.begin());
            }
            else
            {
                const int p = pitch(random);
                held.push_back(p);
                list.push_back(noteOn(at, static_cast<std::int16_t>(p),
                                      static_cast<float>(0.1 + 0.9 * unit(random))));
            }
        }
        s.events.push_back(list);
    }
    return s;
}

inline namespace ZT_SINE_VARIANT {

// The session through this build's engine front: left, right, left, right...
template <typename T>
std::vector<T> renderScenario(const Scenario& s)
{
    auto voice = std::make_unique<ZTsynthVoice<T>>(s.sampleRate, VoiceLimit::AllVoices);
    std::vector<T> out;
    for (std::size_t b = 0; b < s.records.size(); ++b)
    {
        voice->updateParameters(s.records[b]);
        FakeEventList events(s.events[b]);
        StereoBlock<T> block(Scenario::kBlockSize, &events);
        renderBlock(*voice, block);
        for (int j = 0; j < Scenario::kBlockSize; ++j)
        {
            out.push_back(block.left[static_cast<std::size_t>(j)]);
            out.push_back(block.right[static_cast<std::size_t>(j)]);
        }
    }
    return out;
}

} // namespace ZT_SINE_VARIANT

} // namespace zt::test
