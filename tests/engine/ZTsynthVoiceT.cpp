/*
 * Drives the complete voice block by block, in float and in double, with scripted note events and
 * parameter records. Every test works on its own copy of a prepared voice, changes it through
 * records or events, renders, and then checks the samples, the peak levels, the number of active
 * voices or the engine state behind them. An event list is replayed whenever it is passed to
 * another block, so a test that renders on must clear it or pass an empty one unless it wants the
 * notes again.
 */
#include "engine/ZTsynthVoice.h"

#include "core/parametervalues.h"

#include "EngineTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <type_traits>
#include <vector>

namespace zt {
namespace {

using test::FakeEventList;
using test::kRate;
using test::noteOff;
using test::noteOn;
using test::StereoBlock;
using zt::NoteEvent;

// Layer A starts a quarter cycle in, so a note's first frame is already loud.
SynthParameters quarterPhaseRecord()
{
    SynthParameters parameters = makeDefaultSynthParameters();
    // The phase is a fraction of a cycle. From 0 the first sample would be sin 0 = 0, and a test
    // looking for the first non-zero frame would find the note one frame late.
    parameters.layers[0].phase = 0.25;
    return parameters;
}

template <typename T>
class ZTsynthVoiceT : public ::testing::Test
{
protected:
    using Voice = ZTsynthVoice<T>;

    // Construction renders a second of the test chord; build it once per sample type
    // and hand every test its own copy.
    static std::unique_ptr<Voice> make()
    {
        // The static lives in a member of a class template, so float and double each get their own
        // prototype, built on the first call.
        static const std::unique_ptr<Voice> prototype = [] {
            auto voice = std::make_unique<Voice>(kRate);
            // The measured limit depends on the machine (a sanitizer build gets 1 voice);
            // these tests are about event handling, not the measurement.
            voice->synth.maxVoices = 16;
            voice->updateParameters(quarterPhaseRecord());
            // The chord may have pulled the limiter down; a second of silence lifts it.
            StereoBlock<T> silence(int(kRate) + 16);
            test::renderBlock(*voice, silence);
            return voice;
        }();
        // The prototype itself must stay unchanged: tests press notes and alter parameters on the
        // copy, and anything left in the original would leak into later tests.
        return std::make_unique<Voice>(*prototype);
    }

    // Renders one block with the given events; the block stays alive for inspection.
    static std::unique_ptr<StereoBlock<T>> render(Voice& voice, FakeEventList& events, int frames)
    {
        // The block is given the list's address, not a copy, so the caller's list has to be alive
        // while the block is rendered.
        auto block = std::make_unique<StereoBlock<T>>(frames, &events);
        // A fatal assertion would not compile here, since gtest's ASSERT macros need a function
        // returning void.
        EXPECT_TRUE(test::renderBlock(voice, *block));
        return block;
    }
};
using SampleTypes = ::testing::Types<float, double>;
TYPED_TEST_SUITE(ZTsynthVoiceT, SampleTypes);

TYPED_TEST(ZTsynthVoiceT, RenderedNoteHasItsPeriodAndLevel)
{
    // Note 45 is 440 Hz: a cycle of 44100 / 440 = 100.227 samples, played through its
    // exact length from the quarter-cycle phase, at velocity / 127. Within a few
    // rounding steps of the sample type.
    struct Case
    {
        float velocity;
        double level;
    };
    // Near full scale neighbouring floats are about 1e-7 apart, so 3e-7 leaves room for a few
    // roundings.
    const double tolerance = std::is_same_v<TypeParam, float> ? 3e-7 : 1e-12;
    // Velocity 0.5 gives 63.5, which rounds up to 64, hence a level of 64 / 127, about 0.504,
    // rather than one half.
    for (const Case c : {Case{1.0f, 1.0}, Case{0.5f, 64 / 127.0}})
    {
        SCOPED_TRACE(c.velocity);
        auto voice = TestFixture::make();
        FakeEventList events{{noteOn(0, 45, c.velocity)}};
        const auto block = TestFixture::render(*voice, events, 300);
        for (int j = 0; j < 300; ++j)
        {
            const double expected = std::sin(kTwoPi * (0.25 + j * 440.0 / kRate)) * c.level;
            ASSERT_NEAR(block->left[size_t(j)], expected, tolerance) << j;
            ASSERT_EQ(block->right[size_t(j)], block->left[size_t(j)]) << j;
        }
        // Frame 0 lies on the crest because of the quarter-cycle phase, so the peak should be the
        // level itself, not a value sampled somewhere beside the crest.
        EXPECT_NEAR(voice->leftPeakLevel, c.level, 1e-4 * c.level);
        EXPECT_EQ(voice->rightPeakLevel, voice->leftPeakLevel);
    }
}

TYPED_TEST(ZTsynthVoiceT, EventsAtBlockEdges)
{
    constexpr int kFrames = 32;
    NoteEvent data;
    data.type = NoteEvent::Other;
    struct Case
    {
        const char* name;
        std::vector<NoteEvent> events;
        // Index of the first event that cannot be read, or -1 when all can: 1 lets event 0 through
        // and fails on the next.
        int failFrom;
        int firstSound; // -1: the block stays silent
        unsigned activeAfter;
    };
    // Valid offsets run from 0 to 31, so 32 starts nothing in this block, while -3 is treated as
    // frame 0. Events are taken in list order: with offsets 10 and then 3, the second waits behind
    // the first and both notes begin at frame 10, which is why frames 3 to 9 must be silent
    // although two voices end up active.
    const Case cases[] = {
        {"first frame", {noteOn(0, 45)}, -1, 0, 1},
        {"inside", {noteOn(5, 45)}, -1, 5, 1},
        {"last frame", {noteOn(kFrames - 1, 45)}, -1, kFrames - 1, 1},
        {"at the block length: never", {noteOn(kFrames, 45)}, -1, -1, 0},
        {"negative offset: at once", {noteOn(-3, 45)}, -1, 0, 1},
        {"on and off in one frame", {noteOn(5, 45), noteOff(5, 45)}, -1, -1, 0},
        {"out of order holds back", {noteOn(10, 45), noteOn(3, 52)}, -1, 10, 2},
        {"failing getEvent ends handling", {noteOn(2, 45), noteOn(4, 52)}, 1, 2, 1},
        {"nothing readable", {noteOn(2, 45)}, 0, -1, 0},
        {"other types skipped", {data, noteOn(6, 45)}, -1, 6, 1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto voice = TestFixture::make();
        FakeEventList events{c.events, c.failFrom};
        const auto block = TestFixture::render(*voice, events, kFrames);
        // A case with no sound checks all 32 frames for silence; the others check only those
        // before the first expected sound.
        const int silentUntil = c.firstSound < 0 ? kFrames : c.firstSound;
        for (int j = 0; j < silentUntil; ++j)
            ASSERT_EQ(block->left[size_t(j)], TypeParam(0)) << j;
        if (c.firstSound >= 0)
        {
            EXPECT_NE(block->left[size_t(c.firstSound)], TypeParam(0));
        }
        EXPECT_EQ(voice->getActiveVoices(), c.activeAfter);
    }
}

TYPED_TEST(ZTsynthVoiceT, VelocityRoundsHalfUpFromASinglePrecisionProduct)
{
    // The other cases sit on either side of a rounding step: 0.1 gives 12.7 and so 13, 0.9961
    // gives about 126.505 and so 127, 0.996 gives about 126.492 and so 126.
    struct Case
    {
        float velocity;
        unsigned midi;
    };
    // 0.5f / 127 times 127 is exactly 0.5 in single precision (1), 0.4999... in double (0).
    for (const Case c : {Case{1.0f, 127}, Case{0.5f, 64}, Case{0.1f, 13}, Case{0.9961f, 127},
                         Case{0.996f, 126}, Case{0.0f, 0}, Case{0.5f / 127, 1}})
    {
        SCOPED_TRACE(c.velocity);
        auto voice = TestFixture::make();
        FakeEventList events{{noteOn(0, 45, c.velocity)}};
        const auto block = TestFixture::render(*voice, events, 64);
        // Exact equality holds because the amplitude comes from the rounded whole velocity divided
        // in double, not from the float that arrived with the event.
        EXPECT_EQ(voice->synth.voices[0].amplitude, c.midi / 127.0);
        EXPECT_EQ(voice->getActiveVoices(), 1u); // velocity 0 still takes a voice
        if (c.midi == 0)
        {
            EXPECT_EQ(voice->rightPeakLevel, 0.0);
        }
    }
}

TYPED_TEST(ZTsynthVoiceT, PitchUsesItsLowEightBits)
{
    // The four pitches agree in their low seven bits: 173 is 128 + 45, 301 is 256 + 45 and -83 is
    // -128 + 45. Each must sound at the frequency of note 45, and a note-off carrying the same raw
    // pitch must find it.
    for (const std::int16_t pitch : {45, 173, 301, -83})
    {
        SCOPED_TRACE(pitch);
        auto voice = TestFixture::make();
        FakeEventList events{{noteOn(0, pitch), noteOff(3, pitch)}};
        // A one-frame block leaves the note-off at offset 3 outside, so the note is still active
        // afterwards.
        TestFixture::render(*voice, events, 1);
        EXPECT_EQ(voice->synth.voices[0].frequency, voice->synth.noteFrequency[45]);
        EXPECT_EQ(voice->getActiveVoices(), 1u);
        // The same list is read again, so the note-on repeats before the note-off; no voice may be
        // left holding the note.
        TestFixture::render(*voice, events, 8); // offset 3 now inside the block
        EXPECT_EQ(voice->getActiveVoices(), 0u);
    }
}

TYPED_TEST(ZTsynthVoiceT, PeaksPerChannel)
{
    auto voice = TestFixture::make();
    FakeEventList none;
    auto block = TestFixture::render(*voice, none, 64);
    EXPECT_EQ(voice->leftPeakLevel, 0.0);
    EXPECT_EQ(voice->rightPeakLevel, 0.0);
    EXPECT_TRUE(std::all_of(block->left.begin(), block->left.end(),
                            [](TypeParam s) { return s == TypeParam(0); }));

    SynthParameters parameters = quarterPhaseRecord();
    parameters.layers[0].pan = 1.0; // hard right
    voice->updateParameters(parameters);
    FakeEventList events{{noteOn(0, 45, 0.7f)}};
    block = TestFixture::render(*voice, events, 256);
    // Hard right must leave exactly nothing on the left, not merely a small remainder.
    EXPECT_EQ(voice->leftPeakLevel, 0.0);
    double peak = 0.0;
    for (TypeParam s : block->right)
        peak = std::max(peak, std::fabs(double(s)));
    // Keeps the equality below from passing on two zeros.
    EXPECT_GT(peak, 0.5);
    EXPECT_EQ(voice->rightPeakLevel, peak);
}

TYPED_TEST(ZTsynthVoiceT, RepeatedRecordMovesNoOscillator)
{
    auto voice = TestFixture::make();
    SynthParameters parameters = quarterPhaseRecord();
    // A reference into the record, so edits through it are seen by the updates below.
    LayerParameters& a = parameters.layers[0];
    a.subOscillators[0] = {1.0, 0.5, 7.0};
    a.subOscillators[1] = {2.0, 0.25, -5.5};
    a.am = {Triangle, 3.0, 0.5, 1.0};
    a.fm = {Sine, 0.25, true, 2.0};
    voice->updateParameters(parameters);
    FakeEventList events{{noteOn(0, 45)}};
    // Carries the oscillators 77 frames away from their starting points, so a restart would show
    // up in the positions.
    TestFixture::render(*voice, events, 77);
    // The snapshot is taken after this update, so the comparison is between two states with no
    // rendering in between.
    voice->updateParameters(parameters);

    const auto snapshot = [&] {
        const auto& layer = voice->synth.voices[0].layers[0];
        return std::vector<double>{
            layer.mainOscillator.position,        layer.mainOscillator.phaseOffset,
            layer.subOscillators[0].position,     layer.subOscillators[1].position,
            layer.subOscillators[1].phaseOffset,  layer.amModulator.oscillator.position,
            layer.fmModulator.oscillator.position};
    };
    const auto before = snapshot();
    voice->updateParameters(parameters);
    EXPECT_EQ(snapshot(), before);

    a.phase = 0.5; // a real change does move the main oscillator
    voice->updateParameters(parameters);
    EXPECT_NE(snapshot(), before);
}

TYPED_TEST(ZTsynthVoiceT, RecordValuesReachEveryVoiceInEngineUnits)
{
    struct Case
    {
        double pan;
        std::int16_t pitch;
        double presence;
        double enginePan, pitchFactor, exponent;
    };
    // Pan p becomes 2p - 1, so 0.75 gives 0.5. A pitch of n semitones becomes 2^(n / 12), so 36
    // gives 8. Presence p becomes the exponent 2 - 4p, so 0.25 gives 1 and the middle, 0.5, gives
    // 0.
    const Case cases[] = {
        {0.0, 0, 0.5, -1.0, 1.0, 0.0},
        {0.5, -3, 0.0, 0.0, std::pow(2.0, -3 / 12.0), 2.0},
        {1.0, 12, 1.0, 1.0, 2.0, -2.0},
        {0.75, 36, 0.25, 0.5, 8.0, 1.0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.pitch);
        auto voice = TestFixture::make();
        SynthParameters parameters = quarterPhaseRecord();
        parameters.masterVolume = 0.6;
        parameters.presence = c.presence;
        for (auto& layer : parameters.layers)
        {
            layer.pan = c.pan;
            layer.pitch = c.pitch;
            layer.volume = 0.3;
            layer.enabled = true;
        }
        voice->updateParameters(parameters);
        EXPECT_EQ(voice->synth.amplitude, 0.6);
        // Idle voices are checked too, since the next note may take any of them and must find the
        // current settings there.
        for (const auto& v : voice->synth.voices)
            for (unsigned i = 0; i < 4; ++i)
            {
                EXPECT_EQ(v.pan[i], c.enginePan);
                // An untransposed layer needs a factor of exactly 1, otherwise its notes would be
                // slightly off their table frequencies; the other factors may differ from pow by
                // rounding.
                if (c.pitch == 0)
                    EXPECT_EQ(v.pitchFactor[i], 1.0);
                else
                    EXPECT_NEAR(v.pitchFactor[i], c.pitchFactor, 1e-14 * c.pitchFactor);
                EXPECT_EQ(v.layers[i].mainOscillator.levelExponent, c.exponent);
                EXPECT_EQ(v.layers[i].amplitude, 0.3);
                EXPECT_FALSE(v.layers[i].disabled);
            }
    }
}

TYPED_TEST(ZTsynthVoiceT, ChangedRecordsReachEveryVoiceAndKeepHeldNotes)
{
    auto voice = TestFixture::make();
    SynthParameters parameters = quarterPhaseRecord();
    EnvelopeParameters& envelope = parameters.layers[0].envelope;
    // The attack of 50 ms is 2205 samples, so after the 128 frames below both notes are still
    // rising when the record changes.
    envelope = {true, 0, 0.0, 50, 50, 0.5, 2000, 300};
    voice->updateParameters(parameters);
    FakeEventList events{{noteOn(0, 45), noteOn(0, 57)}};
    TestFixture::render(*voice, events, 128);

    // Turning a knob while the chord is held reshapes it without releasing it.
    envelope.attack = 0;
    parameters.layers[0].subOscillators[1] = {0.5, 0.5, 12.0};
    parameters.layers[0].fm = {Square, 5.0, false, 1.0};
    voice->updateParameters(parameters);
    for (const auto& v : voice->synth.voices)
    {
        const auto& layer = v.layers[0];
        EXPECT_TRUE(sameBits(layer.envelope.settings, envelope));
        EXPECT_TRUE(sameBits(layer.subSettings[1], parameters.layers[0].subOscillators[1]));
        EXPECT_TRUE(sameBits(layer.fmSettings, parameters.layers[0].fm));
    }
    // The gate shows that the new envelope settings did not act as a note-off; the further block
    // then shows that both notes keep sounding.
    EXPECT_TRUE(voice->synth.voices[0].layers[0].envelope.gate);
    FakeEventList none;
    TestFixture::render(*voice, none, 128);
    EXPECT_EQ(voice->getActiveVoices(), 2u);
}

// Blocks in which nothing sounds skip the voices; a note held on a switched-off layer
// sounds as soon as the layer is switched on, and silence reports no voice and no level.
TYPED_TEST(ZTsynthVoiceT, ALayerSwitchedOnUnderAHeldNoteEndsTheSilence)
{
    auto voice = TestFixture::make();
    SynthParameters parameters = quarterPhaseRecord();
    parameters.layers[0].enabled = false;
    voice->updateParameters(parameters);
    FakeEventList held{{noteOn(0, 45)}};
    // The key goes down while the layer is off, and no later block repeats the event, so the sound
    // after switching on can only come from the note remembered here.
    TestFixture::render(*voice, held, 128);
    FakeEventList none;
    for (int block = 0; block < 2; ++block)
    {
        voice->updateParameters(parameters); // the same record, as hosts hand it over
        const auto still = TestFixture::render(*voice, none, 128);
        EXPECT_EQ(*std::max_element(still->left.begin(), still->left.end()), TypeParam(0));
    }
    // The count is of sounding voices, so a held key on a silent layer does not appear in it.
    EXPECT_EQ(voice->getActiveVoices(), 0u);
    EXPECT_EQ(voice->leftPeakLevel, 0.0);

    parameters.layers[0].enabled = true;
    voice->updateParameters(parameters);
    TestFixture::render(*voice, none, 128);
    // 128 frames are more than one cycle of about 100 samples, so a crest falls inside the block
    // wherever the oscillator stands.
    EXPECT_GT(voice->leftPeakLevel, 0.9);
    EXPECT_EQ(voice->getActiveVoices(), 1u);
}

TYPED_TEST(ZTsynthVoiceT, AnyBuildableRecordRendersFiniteLimitedSamples)
{
    for (const double v : {0.0, 0.37, 0.6, 1.0})
    {
        SCOPED_TRACE(v);
        SynthParameters parameters = makeDefaultSynthParameters();
        // Of the six ids shared by all layers, the first two follow the swept value and the other
        // four stay at 1.0.
        for (ParamId id = 0; id < 6; ++id)
            applyParameterValue(parameters, id, id < 2 ? v : 1.0);
        // Layer ids start at one stride, not at 0, because the ids below belong to the shared
        // parameters; hence n counts from 1 to 4.
        for (ParamId n = 1; n <= 4; ++n)
            for (ParamId k = 0; k < kLayerParamCount; ++k)
                applyParameterValue(parameters, n * kLayerIdStride + k, v);
        auto voice = TestFixture::make();
        voice->updateParameters(parameters);

        FakeEventList events;
        for (const std::int16_t note : {0, 30, 45, 90, 127})
            events.events.push_back(noteOn(0, note));
        for (int blockIndex = 0; blockIndex < 6; ++blockIndex)
        {
            const auto block = TestFixture::render(*voice, events, 512);
            // Cleared after each block so that the notes are not struck again. The note-offs added
            // after block 2 are read in block 3, leaving blocks 3 to 5 to cover the release.
            events.events.clear();
            if (blockIndex == 2)
                for (const std::int16_t note : {0, 30, 45, 90, 127})
                    events.events.push_back(noteOff(0, note));
            for (const auto* channel : {&block->left, &block->right})
                for (TypeParam s : *channel)
                {
                    ASSERT_TRUE(std::isfinite(s));
                    // Full scale is 1; the small margin allows for the limiter's rounding.
                    ASSERT_LE(std::fabs(s), TypeParam(1.0001));
                }
        }
    }
}

} // namespace
} // namespace zt
