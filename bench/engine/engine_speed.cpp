// The engine's speed as real-time factors (seconds of audio per second of time), in
// plain C++ so that the same program runs on Linux and on Windows, where Google
// Benchmark is not available. It renders exactly what engine_bench renders
// (EngineScenarios.h): full polyphony at presence 0.5 and 0.8, the voice-limit
// measurement's test chord and an idle instance, in 32 and 64 bits, plus the chord's
// libm sin floor.
//
// Timing: std::chrono::steady_clock, i.e. wall time (engine_bench takes the thread's CPU
// time, which Windows has no fine clock for), so run it on a quiet machine. One
// repetition of a case renders one-second pieces (each set-up untimed) until at least
// --seconds of wall time (default 1) went into rendering, and takes the median piece, as
// engine_bench's realtime_x does. Every round measures each case once in float and once in
// double, so that all cases and both types see the same moments of the machine; the
// figures are the median, minimum and maximum of --repetitions rounds (default 5).
//
// --voice-limit N instead runs the voice-limit measurement itself N times, as a real-time
// activation at 48 kHz in 32 bits does, and prints the milliseconds it charged for its
// second of test chord (ThreadTimer: the thread's own time, or where no thread clock
// works, as under wine, the fastest slice's wall time), the wall time it took and the
// limit it set: how far the measurement stays from the limit's edge under load.
//
//   engine_speed [--repetitions N] [--seconds S] | --voice-limit N
#include "EngineScenarios.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace zt::bench {
namespace {

double wallSeconds()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Times renderOnce() (which returns the wall seconds of its timed part) until minSeconds
// were spent in it; returns audioSeconds over the median of those times.
template <typename RenderOnce>
double realTimeFactor(double audioSeconds, double minSeconds, RenderOnce renderOnce)
{
    std::vector<double> seconds;
    double total = 0.0;
    while (total < minSeconds)
    {
        seconds.push_back(renderOnce());
        total += seconds.back();
    }
    return audioSeconds / median(seconds);
}

// Sixteen notes of the full record from silence, one second each time. Sets allSounded
// to false if a second ended with fewer than sixteen voices sounding.
template <typename T>
double fullPolyphony(double presence, double minSeconds, bool& allSounded)
{
    FrontRig<T> rig;
    rig.voice->updateParameters(fullRecord(presence));
    return realTimeFactor(kAudioSeconds, minSeconds, [&] {
        rig.startSixteenNotes();
        const double elapsed = renderSecond(rig, wallSeconds, [](int) {});
        allSounded = allSounded && rig.voice->getActiveVoices() == 16;
        return elapsed;
    });
}

// The full record loaded and no note to play.
template <typename T>
double idleInstance(double minSeconds)
{
    FrontRig<T> rig;
    rig.voice->updateParameters(fullRecord(0.5));
    return realTimeFactor(kAudioSeconds, minSeconds, [&] {
        rig.voice->synth.silenceAll();
        return renderSecond(rig, wallSeconds, [](int) {});
    });
}

template <typename T>
double testChord(double minSeconds)
{
    TestChordRig<T> chord;
    return realTimeFactor(1.0, minSeconds, [&] {
        chord.begin();
        const double elapsed = chord.renderSecond(wallSeconds);
        chord.end();
        return elapsed;
    });
}

// Millions of libm sin per second.
double sinFloor(double minSeconds)
{
    const double sinesPerSecond = double(kChordRate) * kChordSinesPerFrame;
    return realTimeFactor(1.0, minSeconds, [] { return sinFloorSecond(wallSeconds); }) *
           sinesPerSecond * 1e-6;
}

// The figures of one case, float and double, one value per round.
struct Case
{
    const char* name;
    std::vector<double> single;
    std::vector<double> twice;
};

void printSpread(const std::vector<double>& values)
{
    if (values.empty())
        std::printf("  %8s %8s %8s", "", "", "");
    else
        std::printf("  %8.2f %8.2f %8.2f", median(values),
                    *std::min_element(values.begin(), values.end()),
                    *std::max_element(values.begin(), values.end()));
}

const char* platform()
{
#if defined(_WIN32)
    return "Windows";
#else
    return "Linux";
#endif
}

const char* build()
{
#ifdef ZT_EXACT_SINE
    return "exact (libm sines, divisions as written)";
#else
    return "default (vector sine, no divisions per oscillator)";
#endif
}

void printMinMedianMax(const char* name, std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    std::printf("%-28s min %6.1f  median %6.1f  max %6.1f\n", name, values.front(),
                median(values), values.back());
}

int measureVoiceLimit(int count)
{
    using Synth = MidiSynthesizer<float, 4, 2, 16>;
    auto synth = std::make_unique<Synth>();
    synth->init(1.0f, 48000);
    std::vector<double> charged, wall, limits;
    for (int i = 0; i < count; ++i)
    {
        const double start = wallSeconds();
        charged.push_back(synth->measureMaxVoices());
        wall.push_back((wallSeconds() - start) * 1e3);
        limits.push_back(synth->maxVoices);
    }
    std::printf("voice-limit measurement, %s, %s build, %d times (16 voices while the chord's "
                "second is charged <= 31 ms)\n",
                platform(), build(), count);
    printMinMedianMax("charged ms (measurement)", charged);
    printMinMedianMax("wall ms", wall);
    printMinMedianMax("voice limit", limits);
    return 0;
}

int run(int repetitions, double minSeconds)
{
    std::printf("engine_speed: %s build, %s, GCC %s\n", platform(), build(), __VERSION__);
    std::printf("vector math: %s, lane kernel: %s\n", vectorMathTarget(), renderLanesTarget());
    std::printf("wall time (steady_clock), %d rounds of >= %.2f s per case and type, "
                "float and double alternating\n\n",
                repetitions, minSeconds);
    std::fflush(stdout);

    Case full50{"full polyphony, presence 0.5", {}, {}};
    Case full80{"full polyphony, presence 0.8", {}, {}};
    Case chord{"test chord (44.1 kHz)", {}, {}};
    Case idle{"idle instance", {}, {}};
    Case floor{"sin floor, M sin/s (no engine)", {}, {}};
    bool allSounded = true;
    for (int round = 0; round < repetitions; ++round)
    {
        full50.single.push_back(fullPolyphony<float>(0.5, minSeconds, allSounded));
        full50.twice.push_back(fullPolyphony<double>(0.5, minSeconds, allSounded));
        full80.single.push_back(fullPolyphony<float>(0.8, minSeconds, allSounded));
        full80.twice.push_back(fullPolyphony<double>(0.8, minSeconds, allSounded));
        chord.single.push_back(testChord<float>(minSeconds));
        chord.twice.push_back(testChord<double>(minSeconds));
        idle.single.push_back(idleInstance<float>(minSeconds));
        idle.twice.push_back(idleInstance<double>(minSeconds));
        floor.single.push_back(sinFloor(minSeconds));
    }

    std::printf("%-32s  %-26s  %-26s\n", "x real time", "float: median / min / max",
                "double: median / min / max");
    for (const Case* c : {&full50, &full80, &chord, &idle, &floor})
    {
        std::printf("%-32s", c->name);
        printSpread(c->single);
        printSpread(c->twice);
        std::printf("\n");
    }
    std::printf("\nidle instance: %.3f %% of a core (float), %.3f %% (double), medians\n",
                100.0 / median(idle.single), 100.0 / median(idle.twice));
    if (!allSounded)
    {
        std::printf("error: not every voice sounded in full polyphony\n");
        return 1;
    }
    return 0;
}

} // namespace
} // namespace zt::bench

int main(int argc, char** argv)
{
    int repetitions = 5;
    double seconds = 1.0;
    int voiceLimitRuns = 0;
    for (int i = 1; i < argc; ++i)
    {
        const bool hasValue = i + 1 < argc;
        if (hasValue && std::strcmp(argv[i], "--repetitions") == 0)
            repetitions = std::atoi(argv[++i]);
        else if (hasValue && std::strcmp(argv[i], "--seconds") == 0)
            seconds = std::atof(argv[++i]);
        else if (hasValue && std::strcmp(argv[i], "--voice-limit") == 0)
            voiceLimitRuns = std::max(1, std::atoi(argv[++i]));
        else
        {
            std::fprintf(stderr, "usage: engine_speed [--repetitions N] [--seconds S] | "
                                 "--voice-limit N\n");
            return 2;
        }
    }
    if (voiceLimitRuns > 0)
        return zt::bench::measureVoiceLimit(voiceLimitRuns);
    if (repetitions < 1 || !(seconds > 0.0))
    {
        std::fprintf(stderr, "engine_speed: --repetitions and --seconds must be positive\n");
        return 2;
    }
    return zt::bench::run(repetitions, seconds);
}
