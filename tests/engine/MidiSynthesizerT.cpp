/*
 * Plays notes on a small 16-voice MidiSynthesizer and checks which voice takes a note, how the
 * limiter and master volume shape the sum, and what the voice measurement leaves behind. A note
 * goes in through noteOn(), which picks a voice, and comes out through renderFrame(), which
 * advances the voices and the limiter by one sample. Many tests write voice or limiter fields
 * directly to reach a state that notes alone would not give. Where output has to be compared, a
 * second synthesizer serves as the reference.
 */
#include "engine/MidiSynthesizer.h"

#include "EngineTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

namespace zt {
namespace {

using test::kRate;

// The fixture's synth is new for each test. Tests that loop over cases build their own with
// makeSynth(), so that no voice or limiter state passes from one case to the next.
template <typename T>
class MidiSynthesizerT : public ::testing::Test
{
protected:
    using Synth = MidiSynthesizer<T, 4, 2, 16>;

    // The default sound: layer A only, plain sine, no envelope.
    std::unique_ptr<Synth> synth = makeSynth();

    static std::unique_ptr<Synth> makeSynth()
    {
        auto s = std::make_unique<Synth>();
        s->init(T(1), kRate);
        return s;
    }

    // Rendering moves the synthesizer on by count frames, so successive calls give consecutive
    // stretches of sound. The right channel is rendered too but dropped.
    std::vector<T> renderLeft(Synth& s, int count)
    {
        std::vector<T> out;
        for (int j = 0; j < count; ++j)
        {
            T l, r;
            s.renderFrame(l, r);
            out.push_back(l);
        }
        return out;
    }

    // Exact comparison works because a voice holds the very value from the note table. The search
    // covers 16 voices whatever maxVoices is, and returns -1 when no busy voice has the frequency.
    int voicePlaying(double hz) const
    {
        for (int i = 0; i < 16; ++i)
            if (synth->voices[i].isBusy() && synth->voices[i].frequency == hz)
                return i;
        return -1;
    }
};
using SampleTypes = ::testing::Types<float, double>;
TYPED_TEST_SUITE(MidiSynthesizerT, SampleTypes);

TYPED_TEST(MidiSynthesizerT, NoteTableHasNote45At440)
{
    // The table lies 24 semitones above standard MIDI tuning, where note 69 is 440 Hz: here that
    // is note 45, and note 69 is two octaves higher at 1760 Hz.
    const double* f = this->synth->noteFrequency;
    EXPECT_EQ(f[45], 440.0);
    EXPECT_EQ(f[46], 440.0 * kSemitoneRatio);
    EXPECT_EQ(f[44], 440.0 / kSemitoneRatio);
    // Repeated multiplication and division, not pow: the last bits decide FM periods.
    double up = 440.0;
    double down = 440.0;
    for (int n = 46; n < 128; ++n)
        up = up * kSemitoneRatio;
    for (int n = 44; n >= 0; --n)
        down = down / kSemitoneRatio;
    // These must be equal to the last bit, so the table has to be built by the same chain of steps
    // outwards from note 45.
    EXPECT_EQ(f[127], up);
    EXPECT_EQ(f[0], down);
    EXPECT_NEAR(f[69], 1760.0, 1e-9);
    EXPECT_NEAR(f[0], 32.703, 1e-3);
    EXPECT_NEAR(f[36], 261.626, 1e-3);
    EXPECT_NEAR(f[127], 50175.0, 1.0);
}

TYPED_TEST(MidiSynthesizerT, RepeatedNoteTakesAFreeVoiceAndOneNoteOffReleasesBoth)
{
    auto& s = *this->synth;
    EXPECT_TRUE(s.noteOn(45, 127));
    EXPECT_TRUE(s.noteOn(45, 127));
    EXPECT_EQ(s.countActiveVoices(), 2u);
    EXPECT_EQ(s.voices[0].frequency, 440.0);
    EXPECT_EQ(s.voices[1].frequency, 440.0);
    EXPECT_EQ(s.voices[1].amplitude, 1.0);

    // A note that no voice is playing makes noteOff() return false.
    EXPECT_FALSE(s.noteOff(50));
    EXPECT_TRUE(s.noteOff(45));
    // Without an envelope the voices end at the note-off itself. Their nonzero release times mark
    // them as released, since 0 stands for a held note.
    EXPECT_EQ(s.countActiveVoices(), 0u);
    EXPECT_NE(s.releaseTime[0], 0);
    EXPECT_NE(s.releaseTime[1], 0);
}

TYPED_TEST(MidiSynthesizerT, FullVoicesDropNewNotesButRetriggerTheirOwnFrequency)
{
    auto& s = *this->synth;
    // Notes 40 to 55 fill voices 0 to 15 in order, which puts note 45 on voice 45 - 40 = 5.
    for (unsigned note = 40; note < 56; ++note)
        ASSERT_TRUE(s.noteOn(note, 100));
    EXPECT_FALSE(s.noteOn(60, 127));
    EXPECT_EQ(this->voicePlaying(s.noteFrequency[60]), -1);

    // With a free voice left, a repeated note would take a second one. Here none is free, so the
    // voice that already has the frequency is struck again, and its amplitude rises from that of
    // velocity 100 to 1.0.
    EXPECT_TRUE(s.noteOn(45, 127)); // already on voice 5
    EXPECT_EQ(s.voices[5].amplitude, 1.0);
    EXPECT_EQ(s.countActiveVoices(), 16u);
}

TYPED_TEST(MidiSynthesizerT, StealsTheVoiceReleasedEarliest)
{
    struct Case
    {
        const char* name;
        // Voice index to release time. Voices not listed keep 0 and count as held.
        std::map<int, std::int32_t> releaseTimes;
        int expectedVoice; // -1: dropped
    };
    // The earliest release time wins, compared as signed numbers: read as unsigned, -5 would be
    // huge and voice 7 would be taken instead of 3.
    const Case cases[] = {
        {"earliest wins", {{3, 500}, {7, 300}}, 7},
        {"tie goes to the lower index", {{3, 300}, {7, 300}}, 3},
        {"signed comparison", {{3, -5}, {7, 300}}, 3},
        {"held notes are never stolen", {}, -1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto synth = TestFixture::makeSynth();
        for (unsigned note = 40; note < 56; ++note)
            synth->noteOn(note, 100);
        // The time is written directly because noteOff() would silence these voices at once,
        // leaving free voices and nothing to steal.
        for (const auto& [voice, time] : c.releaseTimes)
            synth->releaseTime[voice] = time; // released, still sounding
        EXPECT_EQ(synth->noteOn(70, 127), c.expectedVoice >= 0);
        if (c.expectedVoice < 0)
            continue;
        EXPECT_EQ(synth->voices[c.expectedVoice].frequency, synth->noteFrequency[70]);
        // The stolen voice is held again. A release time left over from the old note would let the
        // next note steal it straight away.
        EXPECT_EQ(synth->releaseTime[c.expectedVoice], 0);
    }
}

TYPED_TEST(MidiSynthesizerT, VoiceLimitBoundsAllocationRenderingAndCounting)
{
    auto& s = *this->synth;
    s.maxVoices = 5;
    for (unsigned note = 40; note < 45; ++note)
        ASSERT_TRUE(s.noteOn(note, 127));
    EXPECT_FALSE(s.noteOn(60, 127));
    for (int i = 5; i < 16; ++i)
        EXPECT_FALSE(s.voices[i].isBusy());

    auto reference = TestFixture::makeSynth();
    reference->maxVoices = 5;
    for (unsigned note = 40; note < 45; ++note)
        reference->noteOn(note, 127);
    // Voice 10 is started by hand, since noteOn() does not go past the limit of 5. If it were
    // rendered or counted, the count would be 6 and the output would differ from the reference.
    s.voices[10].setFrequency(1000.0); // sounding beyond the limit
    s.voices[10].amplitude = 1.0;
    s.voices[10].start();
    EXPECT_EQ(s.countActiveVoices(), 5u);
    EXPECT_EQ(this->renderLeft(s, 200), this->renderLeft(*reference, 200));
}

TYPED_TEST(MidiSynthesizerT, LimiterDropsAtOnceAndRecoversOverOneSecond)
{
    // Two voices at 11025 Hz (4 samples a cycle) reach exactly +-1 each at frames 1
    // and 3, so the sum peaks at +-2.
    auto& s = *this->synth;
    for (int i = 0; i < 2; ++i)
    {
        s.voices[i].setFrequency(11025.0);
        s.voices[i].amplitude = 1.0;
        s.voices[i].start();
    }
    const auto out = this->renderLeft(s, 4);
    EXPECT_EQ(out[1], TypeParam(1));
    EXPECT_EQ(out[3], TypeParam(-1));
    // Frame 1 sums to 2 and sets the gain to 1 / 2. Frame 2 is near zero and lets it rise by one
    // step, then the peak of -2 in frame 3 sets it back to exactly 0.5.
    EXPECT_EQ(s.limiterGain, 0.5);
    EXPECT_EQ(s.limiterStep, 0.5 / kRate);

    s.silenceAll();
    // Half a second of silence regains half of the missing 0.5. The second half runs one frame
    // longer to leave room for rounding in the many small additions.
    this->renderLeft(s, kRate / 2);
    EXPECT_NEAR(s.limiterGain, 0.75, 1e-9);
    this->renderLeft(s, kRate / 2 + 1);
    EXPECT_GE(s.limiterGain, 1.0 - 1e-9);
}

TYPED_TEST(MidiSynthesizerT, SamplesAtTheClipLevelNeitherLowerNorRaiseTheGain)
{
    auto& s = *this->synth;
    s.voices[0].setFrequency(11025.0);
    s.voices[0].amplitude = 1.0;
    s.voices[0].start();
    s.limiterGain = 0.7;
    s.limiterStep = 0.1;
    const auto out = this->renderLeft(s, 2); // 0.0, then exactly 1.0
    // Frame 0 is below the clip level and raises the gain from 0.7 to 0.8. Frame 1 is exactly at
    // it, so the gain stays at 0.8 and is still applied.
    EXPECT_DOUBLE_EQ(s.limiterGain, 0.8);
    EXPECT_EQ(out[1], TypeParam(TypeParam(1) * s.limiterGain));
}

TYPED_TEST(MidiSynthesizerT, MasterVolume)
{
    struct Case
    {
        double volume;
        double factor; // of the output at volume 1
        bool exact;
    };
    auto reference = TestFixture::makeSynth();
    reference->noteOn(45, 127);
    const auto plain = this->renderLeft(*reference, 200);
    // 0.99995 and 1.0001 lie in the band around 1 that is passed through unscaled, with 1.0001
    // right on its edge.
    for (const Case c : {Case{0.99995, 1.0, true}, Case{1.0001, 1.0, true}, Case{0.5, 0.5, true},
                         Case{0.0, 0.0, true}, Case{0.8, 0.8, false}})
    {
        SCOPED_TRACE(c.volume);
        auto synth = TestFixture::makeSynth();
        synth->amplitude = c.volume;
        synth->noteOn(45, 127);
        const auto out = this->renderLeft(*synth, 200);
        for (size_t j = 0; j < out.size(); ++j)
            if (c.exact)
                ASSERT_EQ(out[j], TypeParam(plain[j] * c.factor)) << j;
            else
                ASSERT_NEAR(out[j], plain[j] * c.factor, 1e-6) << j;
        EXPECT_EQ(synth->countActiveVoices(), 1u); // silence still runs the voices
    }
}

TYPED_TEST(MidiSynthesizerT, SecondInitDoesNothing)
{
    auto& s = *this->synth;
    // This volume and the first sample rate are the traces a second init() would wipe out.
    s.voices[3].layers[0].setVolume(0.3);
    s.init(TypeParam(1), 48000);
    EXPECT_EQ(s.sampleRate, kRate);
    EXPECT_EQ(s.voices[3].layers[0].amplitude, 0.3);
}

TYPED_TEST(MidiSynthesizerT, MeasurementSetsTheLimitAndLeavesNothingOfTheChord)
{
    // Values unlike a new layer's, so that a setting the measurement changes and fails to restore
    // shows up below.
    const SubOscillatorParameters sub{0.1, 0.2, 3.0};
    const AmParameters am{Triangle, 2.0, 0.4, 1.0};
    const FmParameters fm{Square, 3.0, true, 2.0};
    const EnvelopeParameters envelope{true, 1, 0.1, 2, 3, 0.4, 5, 6};
    auto configure = [&](auto& synth) {
        for (auto& voice : synth.voices)
        {
            voice.layers[0].setSubOscillator(1, sub);
            voice.layers[0].setAmplitudeModulation(am);
            voice.layers[0].setFrequencyModulation(fm);
            voice.layers[0].setEnvelope(envelope);
        }
        synth.amplitude = 0.7;
    };
    auto& s = *this->synth;
    configure(s);
    auto unmeasured = TestFixture::makeSynth();
    configure(*unmeasured);

    const int elapsed = s.measureMaxVoices();
    EXPECT_GE(elapsed, 0);
    // A measured time of 100 gives 1000 / 100 * 0.5 = 5 voices. A time of 25 gives 20, which is
    // cut to 16, and 1000 gives 0, which is raised to 1. Zero is handled apart to avoid the
    // division.
    const unsigned expected =
        elapsed == 0 ? 16u : unsigned(std::clamp(int(1000.0 / elapsed * 0.5), 1, 16));
    EXPECT_EQ(s.maxVoices, expected);
    EXPECT_EQ(s.amplitude, 0.7);
    EXPECT_EQ(s.countActiveVoices(), 0u);
    for (const auto& voice : s.voices)
    {
        const auto& layer = voice.layers[0];
        EXPECT_TRUE(sameBits(layer.subSettings[0], SubOscillatorParameters{0.0, 0.0, 0.0}));
        EXPECT_TRUE(sameBits(layer.subSettings[1], sub));
        EXPECT_TRUE(sameBits(layer.amSettings, am));
        EXPECT_TRUE(sameBits(layer.fmSettings, fm));
        EXPECT_TRUE(sameBits(layer.envelope.settings, envelope));
    }
    // The limiter is idle, and the voices hold nothing of the chord: the first notes
    // sound as on an instrument that never measured, to the bit.
    EXPECT_EQ(s.limiterGain, 1.0);
    EXPECT_EQ(s.limiterStep, 0.0);
    // The measured limit depends on the machine and could be below the three notes played next,
    // while the unmeasured synthesizer still has its full 16.
    s.maxVoices = 16;
    for (unsigned note : {36u, 45u, 52u})
    {
        s.noteOn(note, 127);
        unmeasured->noteOn(note, 127);
    }
    EXPECT_EQ(this->renderLeft(s, 2000), this->renderLeft(*unmeasured, 2000));
}

TYPED_TEST(MidiSynthesizerT, PresenceReachesSoundingOscillatorsOnly)
{
    auto& s = *this->synth;
    // An exponent of 2 boosts low frequencies and silences very low ones, as the presence cases in
    // OscilatorT.cpp show. The modulators keep 0, which leaves their level unchanged at any rate.
    s.setPresenceExponent(2.0);
    for (const auto& voice : s.voices)
        for (const auto& layer : voice.layers)
        {
            EXPECT_EQ(layer.mainOscillator.levelExponent, 2.0);
            EXPECT_EQ(layer.subOscillators[1].levelExponent, 2.0);
            EXPECT_EQ(layer.amModulator.oscillator.levelExponent, 0.0);
            EXPECT_EQ(layer.fmModulator.oscillator.levelExponent, 0.0);
        }
}

} // namespace
} // namespace zt
