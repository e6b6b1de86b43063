// A frame's audio-oscillator sines are evaluated in one batch over all sounding layers.
// With libm sines that must change no bit of the output: here the engine is held, with
// memcmp, to a frame rendered the way each layer used to, one sound() call at a time.
#include "engine/ZTsynthVoice.h"

#include "RenderScenario.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace zt {
namespace {

// MidiSynthesizer::renderFrame with every layer computing its own sines.
template <typename T, typename Synth>
void renderFrameLayerByLayer(Synth& s, T& left, T& right)
{
    // One entry per voice, nonzero when the voice has something to play in this frame. The array
    // holds 16, so maxVoices must not be larger.
    unsigned sounding[16];
    for (unsigned i = 0; i < s.maxVoices; ++i)
    {
        sounding[i] = s.voices[i].beginFrame();
        s.moved[i] = s.moved[i] || sounding[i] != 0;
    }
    // The three passes stay separate, each finished for the whole set of voices before the next
    // begins, and the value from beginFrame() is handed on to both later calls.
    for (unsigned i = 0; i < s.maxVoices; ++i)
        if (sounding[i] != 0)
            s.voices[i].modulateFrame(sounding[i]);
    // Voices are added in index order and in type T. Floating-point sums depend on their order, so
    // another order could change the last bits and fail the comparison.
    T l = T(0);
    T r = T(0);
    for (unsigned i = 0; i < s.maxVoices; ++i)
    {
        if (sounding[i] == 0)
            continue;
        T voiceLeft, voiceRight;
        s.voices[i].finishFrame(sounding[i], voiceLeft, voiceRight);
        l = l + voiceLeft;
        r = r + voiceRight;
    }
    const T a = std::fabs(l);
    const T b = std::fabs(r);
    // A peak above the clip level can lower the gain but not raise it, and the lower gain already
    // applies to this frame. With clip level 1 and a peak of 2 the gain becomes 0.5, and the step
    // 0.5 / sampleRate brings it back to 1 in one second.
    for (const T peak : {a, b})
        if (peak > s.clipLevel)
        {
            const double q = double(s.clipLevel) / double(peak);
            if (s.limiterGain > q)
            {
                s.limiterGain = q;
                s.limiterStep = (1.0 - q) / s.sampleRate;
            }
        }
    // Both comparisons are strict, so a frame with a channel exactly at the clip level leaves the
    // gain where it is.
    if (s.clipLevel > a && s.clipLevel > b && s.limiterGain < 1.0)
        s.limiterGain = s.limiterGain + s.limiterStep;
    if (s.limiterGain < 1.0)
    {
        l = T(l * s.limiterGain);
        r = T(r * s.limiterGain);
    }
    // The output is scaled last, after the limiter has seen the unscaled sum. A volume within
    // 0.0001 of 1 passes the samples through untouched.
    const double m = s.amplitude;
    if (m == 0.0)
        left = right = T(0);
    else if (m < 0.9999 || m > 1.0001)
    {
        left = T(l * m);
        right = T(r * m);
    }
    else
    {
        left = l;
        right = r;
    }
}

template <typename T>
class FrameSinesT : public ::testing::Test
{
};
using SampleTypes = ::testing::Types<float, double>;
TYPED_TEST_SUITE(FrameSinesT, SampleTypes);

// Two synthesizers get the same parameters and notes, and differ just in which function renders
// their frames. State carries over from block to block, so a difference in one frame can also show
// up in later ones.
TYPED_TEST(FrameSinesT, BatchedSinesKeepEveryBitOfLayerByLayerSines)
{
    using T = TypeParam;
    for (const std::uint32_t seed : {1u, 7u, 42u, 99u, 2024u})
    {
        SCOPED_TRACE(seed);
        const test::Scenario s = test::randomScenario(seed, 150);
        auto batched = std::make_unique<ZTsynthVoice<T>>(s.sampleRate, VoiceLimit::AllVoices);
        auto layered = std::make_unique<ZTsynthVoice<T>>(s.sampleRate, VoiceLimit::AllVoices);
        std::vector<T> a, b;
        for (std::size_t block = 0; block < s.records.size(); ++block)
        {
            batched->updateParameters(s.records[block]);
            layered->updateParameters(s.records[block]);
            std::size_t next = 0;
            const auto& events = s.events[block];
            for (int j = 0; j < test::Scenario::kBlockSize; ++j)
            {
                // Events due at or before frame j take effect before it is rendered. The loop
                // stops at the first later event, so the list has to be in frame order.
                for (; next < events.size() && events[next].frame <= j; ++next)
                {
                    const auto& e = events[next];
                    if (e.type == NoteEvent::NoteOn)
                    {
                        const auto pitch = static_cast<unsigned>(e.pitch);
                        const float scaled = e.velocity * 127;
                        // Adding 0.5 before truncating rounds the velocity: 0.5 gives 63.5 and
                        // then 64, while 1.0 gives 127.5 and stays 127.
                        batched->synth.noteOn(pitch, truncateToU32(scaled + 0.5));
                        layered->synth.noteOn(pitch, truncateToU32(scaled + 0.5));
                    }
                    else
                    {
                        batched->synth.noteOff(static_cast<unsigned>(e.pitch));
                        layered->synth.noteOff(static_cast<unsigned>(e.pitch));
                    }
                }
                T l, r;
                batched->synth.renderFrame(l, r);
                a.push_back(l);
                a.push_back(r);
                renderFrameLayerByLayer(layered->synth, l, r);
                b.push_back(l);
                b.push_back(r);
            }
        }
        // This must stop the test on a mismatch, because memcmp reads the length of a from both
        // buffers. Comparing bytes also tells 0.0 from -0.0, which == does not.
        ASSERT_EQ(a.size(), b.size());
        EXPECT_EQ(std::memcmp(a.data(), b.data(), a.size() * sizeof(T)), 0);
        // Two silent renders would match trivially, so more than a tenth of the samples must be
        // nonzero.
        std::size_t sounding = 0;
        for (const T x : a)
            sounding += x != T(0);
        EXPECT_GT(sounding, a.size() / 10) << "the session should mostly sound";
    }
}

} // namespace
} // namespace zt
