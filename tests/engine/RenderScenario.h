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

// Every layer sounding with its frequency modulation fast and wide (a sine at 800 Hz, or
// at once or twice the layer frequency, over one to two octaves) and its pitch one to
// two octaves up, sub-oscillators higher still: the periods change most from one sample
// to the next and are shortest, where the default build's multiplications by
// reciprocals (in place of the exact build's divisions) carry their rounding furthest.
inline void modulateFastAtHighPitch(Scenario& s)
{
    for (SynthParameters& record : s.records)
        for (int i = 0; i < kLayerCount; ++i)
        {
            LayerParameters& layer = record.layers[i];
            layer.enabled = true;
            layer.volume = 0.3 + 0.2 * i;
            layer.pitch = static_cast<std::int16_t>(12 + 4 * i);
            layer.subOscillators[0] = {0.2, 0.5, 7.0 + 5 * i};
            layer.subOscillators[1] = {0.9, 0.4, 12.0 + 0.5 * i};
            const bool relative = i % 2 == 1;
            constexpr std::int32_t kSineShape = 0;
            layer.fm = {kSineShape, relative ? 0.5 + 0.5 * i : 800.0, relative, 12.0 + 4 * i};
        }
}

// The presence exponent at one end of its range (presence 0: 2, presence 1: -2) with
// frequency modulation on every layer, so that every oscillator's loudness
// compensation is taken anew on every sample.
inline void modulateAtPresence(Scenario& s, double presence)
{
    for (SynthParameters& record : s.records)
    {
        record.presence = presence;
        for (int i = 0; i < kLayerCount; ++i)
        {
            LayerParameters& layer = record.layers[i];
            layer.enabled = true;
            layer.subOscillators[0].volume = 0.5;
            layer.subOscillators[1].volume = 0.3;
            layer.fm = {static_cast<std::int32_t>(i), 4.0 + 3 * i, false, 2.0 + 5 * i};
        }
    }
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
