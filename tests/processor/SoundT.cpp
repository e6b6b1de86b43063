// What a musician hears from the processor: every note at its frequency, sines without
// harmonics, and the first note after activation at its level.
#include "ProcessorTestSupport.h"

#include "core/parameterids.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace zt::test {
namespace {

constexpr double kTwoPi = 6.283185307179586;

// The note table: note 45 sounds 440 Hz.
double noteHz(int note)
{
    return 440.0 * std::pow(2.0, (note - 45) / 12.0);
}

double cents(double measured, double expected)
{
    return 1200.0 * std::log2(measured / expected);
}

// The frequency of a pure sine, from x[n-1] + x[n+1] = 2 cos(w) x[n] fitted over every
// sample: no window, no bins, and exact at any frequency below half the rate.
double sineFrequency(const std::vector<double>& x, double rate)
{
    double cross = 0.0;
    double power = 0.0;
    for (std::size_t n = 1; n + 1 < x.size(); ++n)
    {
        cross += x[n] * (x[n - 1] + x[n + 1]);
        power += x[n] * x[n];
    }
    return std::acos(std::clamp(cross / (2.0 * power), -1.0, 1.0)) * rate / kTwoPi;
}

// Everything in x but a sine of frequency hz (least squares), in dB below that sine:
// every harmonic, alias and cut of the cycle counts.
double residualDb(const std::vector<double>& x, double hz, double rate)
{
    double ss = 0, sc = 0, cc = 0, xs = 0, xc = 0;
    for (std::size_t n = 0; n < x.size(); ++n)
    {
        const double s = std::sin(kTwoPi * hz * double(n) / rate);
        const double c = std::cos(kTwoPi * hz * double(n) / rate);
        ss += s * s;
        sc += s * c;
        cc += c * c;
        xs += x[n] * s;
        xc += x[n] * c;
    }
    const double det = ss * cc - sc * sc;
    const double a = (xs * cc - xc * sc) / det;
    const double b = (xc * ss - xs * sc) / det;
    double fit = 0, rest = 0;
    for (std::size_t n = 0; n < x.size(); ++n)
    {
        const double y = a * std::sin(kTwoPi * hz * double(n) / rate) +
                         b * std::cos(kTwoPi * hz * double(n) / rate);
        fit += y * y;
        rest += (x[n] - y) * (x[n] - y);
    }
    return 10.0 * std::log10(std::max(rest, 1e-300) / fit);
}

double peakOf(const std::vector<double>& x)
{
    double peak = 0.0;
    for (double v : x)
        peak = std::max(peak, std::fabs(v));
    return peak;
}

// An active processor on the real engine, played block by block as a host plays it.
class Instrument
{
public:
    Instrument(int32 sampleSize, double rate) : size(sampleSize)
    {
        processor->initialize(nullptr);
        SpeakerArrangement stereo = SpeakerArr::kStereo;
        processor->setBusArrangements(nullptr, 0, &stereo, 1);
        ProcessSetup setup = makeSetup(sampleSize, rate);
        processor->setupProcessing(setup);
        EXPECT_EQ(processor->setActive(true), kResultOk);
    }
    ~Instrument()
    {
        processor->setActive(false);
        processor->terminate();
    }

    // A normalized value for the next block.
    void set(ParamID id, double value) { changes.push_back({id, value}); }

    static constexpr int kNone = -1;

    // Renders `frames` (up to 8192), with a note-on and a note-off at the start if
    // given; the left channel.
    std::vector<double> play(int32 frames, int on = kNone, int off = kNone, float velocity = 0.5f)
    {
        block.next(frames);
        for (const auto& [id, value] : changes)
            block.change(id, 0, value);
        changes.clear();
        if (off != kNone)
            block.note(false, 0, int16(off));
        if (on != kNone)
            block.note(true, 0, int16(on), velocity);
        EXPECT_EQ(processor->process(block.data), kResultOk);
        std::vector<double> left(std::size_t(frames), 0.0);
        for (int32 j = 0; j < frames; ++j)
            left[std::size_t(j)] = block.sample(0, j);
        return left;
    }

    // A note held for `frames` and released; the left channel from frame `skip` on.
    std::vector<double> note(int note, int32 frames, int32 skip = 64)
    {
        auto sound = play(frames, note);
        play(16, kNone, note);
        return std::vector<double>(sound.begin() + skip, sound.end());
    }

private:
    int32 size;
    Owned<Processor> processor;
    TestBlock block{size, 8192};
    std::vector<std::pair<ParamID, double>> changes;
};

constexpr double kRates[] = {44100.0, 48000.0, 96000.0};
constexpr double kToleranceCents = 0.5;

double pitchNormalized(double semitones)
{
    return (semitones + 36.0) / 72.0;
}

TEST(Sound, EveryNoteSoundsAtItsFrequencyUpToHalfTheRate)
{
    for (double rate : kRates)
    {
        Instrument instrument(kSample64, rate);
        double worst = 0.0;
        for (int note = 0; note < 128; ++note)
        {
            SCOPED_TRACE(testing::Message() << rate << " Hz, note " << note);
            const double hz = noteHz(note);
            const auto sound = instrument.note(note, 8192);
            if (hz >= rate / 2)
            {
                EXPECT_EQ(peakOf(sound), 0.0);
                continue;
            }
            ASSERT_GT(peakOf(sound), 0.4);
            const double error = cents(sineFrequency(sound, rate), hz);
            EXPECT_LT(std::fabs(error), kToleranceCents);
            worst = std::max(worst, std::fabs(error));
        }
        std::printf("worst tuning error at %.0f Hz: %.6f cents\n", rate, worst);
    }
}

TEST(Sound, SubOscillatorsAndRetunedLayersSoundAtTheirPitch)
{
    const ParamID sub1Volume = layerParamId(0, kSub1Volume);
    const ParamID sub1Pitch = layerParamId(0, kSub1Pitch);
    const ParamID layerPitch = layerParamId(0, kPitch);
    for (double rate : kRates)
    {
        Instrument instrument(kSample64, rate);
        // A sub-oscillator alone is the difference of the layer with and without it.
        for (double semitones : {7.2, -12.5, 19.0, -30.0})
            for (int note = 3; note < 128; note += 9)
            {
                SCOPED_TRACE(testing::Message()
                             << rate << " Hz, note " << note << ", sub " << semitones);
                const double hz = noteHz(note) * std::pow(2.0, semitones / 12.0);
                if (hz >= rate / 2 || noteHz(note) >= rate / 2)
                    continue;
                instrument.set(sub1Pitch, pitchNormalized(semitones));
                instrument.set(sub1Volume, 0.0);
                const auto without = instrument.note(note, 8192);
                instrument.set(sub1Volume, 0.5);
                const auto with = instrument.note(note, 8192);
                std::vector<double> sub(with.size());
                for (std::size_t j = 0; j < sub.size(); ++j)
                    sub[j] = with[j] - without[j];
                ASSERT_GT(peakOf(sub), 0.2);
                EXPECT_LT(std::fabs(cents(sineFrequency(sub, rate), hz)), kToleranceCents);
            }
        instrument.set(sub1Volume, 0.0);

        // A layer pitch changed in mid-note retunes the running oscillator.
        for (int note : {20, 45, 60, 81})
            for (double semitones : {7.0, -5.0, 24.0})
            {
                SCOPED_TRACE(testing::Message()
                             << rate << " Hz, note " << note << " to " << semitones);
                instrument.set(layerPitch, pitchNormalized(0));
                instrument.play(1000, note);
                instrument.set(layerPitch, pitchNormalized(semitones));
                const auto retuned = instrument.play(8192);
                instrument.play(16, Instrument::kNone, note);
                const double hz = noteHz(note) * std::pow(2.0, semitones / 12.0);
                EXPECT_LT(std::fabs(cents(sineFrequency(retuned, rate), hz)), kToleranceCents);
            }
    }
}

TEST(Sound, ASineLayerIsAPureSine)
{
    for (int32 size : {kSample32, kSample64})
        for (double rate : kRates)
        {
            Instrument instrument(size, rate);
            for (int note : {45, 69, 81})
            {
                SCOPED_TRACE(testing::Message() << (size == kSample32 ? "float" : "double") << ", "
                                                << rate << " Hz, note " << note);
                const double level = residualDb(instrument.note(note, 8192), noteHz(note), rate);
                EXPECT_LT(level, -90.0);
                std::printf("%s, %.0f Hz, note %d: all but the fundamental at %.1f dB\n",
                            size == kSample32 ? "float" : "double", rate, note, level);
            }
        }
}

// The voice-limit measurement at activation plays a loud chord; nothing of it may reach
// the first note a host renders (the first note of every export).
TEST(Sound, TheFirstNoteAfterActivationSoundsAtItsLevel)
{
    for (int32 size : {kSample32, kSample64})
    {
        SCOPED_TRACE(size == kSample32 ? "float" : "double");
        constexpr double rate = 48000.0;
        constexpr int32 fiftyMs = 2400;
        Instrument instrument(size, rate);
        const int none = Instrument::kNone;
        const double first = peakOf(instrument.play(fiftyMs, 45, none, 1.0f));
        instrument.play(16, none, 45);
        for (int32 rest = int32(rate) - fiftyMs - 16; rest > 0; rest -= 8192)
            instrument.play(std::min<int32>(rest, 8192));
        const double second = peakOf(instrument.play(fiftyMs, 45, none, 1.0f));
        ASSERT_GT(second, 0.5);
        EXPECT_NEAR(20.0 * std::log10(first / second), 0.0, 0.01);
    }
}

} // namespace
} // namespace zt::test
