// zthost render BUNDLE [MIDI-FILE] -o OUT.wav [...]: plays a MIDI file (or the demo
// phrase) through the bundle's instrument as a DAW's offline export does and writes
// the result as a WAV file.
#include "core/bundle.h"
#include "core/errors.h"
#include "core/text.h"
#include "core/verb.h"
#include "session/files.h"
#include "session/instrument.h"
#include "session/demophrases.h"
#include "session/midifile.h"
#include "session/presetfile.h"
#include "session/renderer.h"
#include "session/wavfile.h"

#if defined(_WIN32)
#include <io.h>
#else
#include <unistd.h>
#endif

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>

namespace zthost {

namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;

constexpr double kMinRate = 1000.0;
constexpr double kMaxRate = 2000000.0;
constexpr int32 kMaxBlock = 8192;
constexpr double kMaxTail = 600.0;

double numberOption(Arguments& arguments, const std::string& name, double fallback, double min,
                    double max, const std::string& what)
{
    const std::optional<std::string> text = arguments.option(name);
    if (!text)
        return fallback;
    std::istringstream in(*text);
    double value = 0.0;
    if (!(in >> value) || !in.eof() || !std::isfinite(value) || value < min || value > max)
        throw UsageError(name + " must be " + what + " (got '" + *text + "')");
    return value;
}

struct Options
{
    std::string bundle;
    std::optional<std::string> midiFile;
    std::string output;
    RenderSettings settings;
    std::optional<std::string> stateFile;
    std::optional<std::string> presetFile;
    std::vector<ParameterSetting> changes; // --set, as automation at the start
    DemoPhrase phrase = DemoPhrase::Chords; // played when no MIDI file is given
};

Options parse(Arguments& arguments)
{
    Options o;
    std::optional<std::string> output = arguments.option("-o");
    if (!output)
        output = arguments.option("--output");
    o.settings.sampleRate = numberOption(arguments, "--rate", 44100.0, kMinRate, kMaxRate,
                                         "a rate in Hz from 1000 to 2000000");
    const double block = numberOption(arguments, "--block", 512, 1, kMaxBlock,
                                      "a whole number of frames from 1 to 8192");
    if (block != std::floor(block))
        throw UsageError("--block must be a whole number of frames from 1 to 8192 (got '" +
                         formatNumber(block) + "')");
    o.settings.blockSize = static_cast<int32>(block);
    if (const auto precision = arguments.option("--precision"))
    {
        if (*precision != "32" && *precision != "64")
            throw UsageError("--precision must be 32 or 64 (got '" + *precision + "')");
        o.settings.sampleSize = *precision == "64" ? kSample64 : kSample32;
    }
    o.settings.tailSeconds =
        numberOption(arguments, "--tail", 2.0, 0.0, kMaxTail, "seconds from 0 to 600");
    o.stateFile = arguments.option("--state");
    o.presetFile = arguments.option("--preset");
    if (o.stateFile && o.presetFile)
        throw UsageError("give --state or --preset, not both");
    while (const auto s = arguments.option("--set"))
        o.changes.push_back(parseParameterSetting(*s));
    o.bundle = arguments.positional("BUNDLE");
    o.midiFile = arguments.optionalPositional();
    arguments.finish();
    if (!output)
        throw UsageError("missing -o OUT.wav");
    o.output = *output;
    return o;
}

bool stderrIsTerminal()
{
#if defined(_WIN32)
    return _isatty(_fileno(stderr)) != 0;
#else
    return isatty(STDERR_FILENO) == 1;
#endif
}

// A bar on stderr while stderr is a terminal; nothing in pipes and logs.
class ProgressBar
{
public:
    ProgressBar() : enabled(stderrIsTerminal()) {}
    ~ProgressBar() { finish(); }

    void show(double fraction)
    {
        if (!enabled)
            return;
        const int percent = static_cast<int>(fraction * 100.0);
        if (percent == shown)
            return;
        shown = percent;
        constexpr int kWidth = 40;
        const int filled = percent * kWidth / 100;
        std::fprintf(stderr, "\r[%s%s] %3d%%", std::string(filled, '#').c_str(),
                     std::string(kWidth - filled, '.').c_str(), percent);
        std::fflush(stderr);
    }
    void finish()
    {
        if (enabled && shown >= 0)
            std::fprintf(stderr, "\r%60s\r", "");
        shown = -1;
    }

private:
    bool enabled;
    int shown = -1;
};

std::string decibels(double peak)
{
    if (peak <= 0.0)
        return "-inf dBFS";
    char text[32];
    std::snprintf(text, sizeof text, "%.1f dBFS", 20.0 * std::log10(peak));
    return text;
}

std::string fixed(double value, int decimals)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

void printSummary(const Options& o, const MidiSequence& sequence, const RenderReport& r,
                  std::ostream& out)
{
    const double peak = std::max(r.peakLeft, r.peakRight);
    const RenderSettings& s = o.settings;
    out << "Rendered "
        << (o.midiFile ? "'" + *o.midiFile + "'"
                       : std::string("the demo phrase (") + demoPhraseName(o.phrase) + ")")
        << " to '" << o.output << "'\n"
        << "  length       " << fixed(r.seconds, 2) << " s at " << formatNumber(s.sampleRate)
        << " Hz, " << (s.sampleSize == kSample64 ? 64 : 32) << "-bit, blocks of " << s.blockSize
        << '\n'
        << "  voice limit  " << r.voiceLimit << '\n'
        << "  notes played " << r.notesPlayed << " of " << sequence.noteOns
        << (o.midiFile ? " in the file" : " in the phrase") << " (at most "
        << counted(r.mostVoices, "voice", "voices") << " at once)\n"
        << "  peak         " << decibels(peak) << " (left " << decibels(r.peakLeft) << ", right "
        << decibels(r.peakRight) << ")\n"
        << "  real time    " << fixed(r.processSeconds > 0 ? r.seconds / r.processSeconds : 0, 1)
        << "x (" << fixed(r.processSeconds, 2) << " s of processing)\n";
    if (r.parameterChanges > 0)
        out << "  controllers  "
            << counted(r.parameterChanges, "parameter change", "parameter changes") << '\n';
    if (r.notesPlayed < sequence.noteOns)
        out << "  warning      "
            << counted(sequence.noteOns - r.notesPlayed, "note-on was", "note-ons were")
            << " not played\n";
    if (r.nonFiniteSamples > 0)
        out << "  warning      " << counted(r.nonFiniteSamples, "frame", "frames")
            << " held NaN or infinity\n";
}

void renderTo(const Options& o, const MidiSequence& sequence,
              const std::vector<std::uint8_t>& stateBytes, WavFile& wav)
{
    const Bundle bundle(o.bundle);
    Instrument instrument(bundle);
    if (o.stateFile)
        instrument.loadState(stateBytes);
    else if (o.presetFile)
        instrument.loadPreset(stateBytes);
    instrument.start(o.settings.sampleRate, o.settings.blockSize, o.settings.sampleSize);

    // The demo brings its own sound unless a state says otherwise.
    std::vector<ParameterSetting> initial;
    if (!o.midiFile && !o.stateFile && !o.presetFile)
        initial = demoPatch();
    initial.insert(initial.end(), o.changes.begin(), o.changes.end());

    ProgressBar bar;
    const RenderReport report = render(instrument, sequence, initial, o.settings, wav,
                                       [&bar](double fraction) { bar.show(fraction); });
    bar.finish();
    instrument.stop();
    // A file's notes lost on the way must not pass for a quiet song.
    if (report.notesPlayed == 0 && sequence.noteOns > 0)
        throw Error((o.midiFile ? "'" + *o.midiFile + "'" : std::string("the demo phrase")) +
                    " holds " + std::to_string(sequence.noteOns) +
                    " note-ons, but none of them could be played");
    wav.close();
    printSummary(o, sequence, report, std::cout);
}

int runRender(Arguments& arguments)
{
    Options o = parse(arguments);

    // Cheap checks first, so that a typo fails before the instrument measures itself.
    std::vector<std::uint8_t> stateBytes;
    if (o.stateFile)
        stateBytes = readBinaryFile(*o.stateFile);
    else if (o.presetFile)
    {
        stateBytes = readBinaryFile(*o.presetFile);
        // A preset plays the phrase its category asks for: a bass plays a bass line.
        const PresetInfo info = presetInfoFromXml(readPresetContent(stateBytes).metaInfo);
        o.phrase = demoPhraseFor(presetCategory(*o.presetFile, info));
    }
    const MidiSequence sequence = o.midiFile ? readMidiFile(*o.midiFile) : demoPhrase(o.phrase);
    WavFile wav(o.output, static_cast<int>(o.settings.sampleRate));
    try
    {
        renderTo(o, sequence, stateBytes, wav);
    }
    catch (...)
    {
        // No half-written file that looks like a result.
        wav.discard();
        std::error_code error;
        if (!std::filesystem::remove(filePath(o.output), error) && error)
            std::cerr << "zthost render: cannot remove the unfinished '" << o.output
                      << "': " << error.message() << '\n';
        throw;
    }
    return 0;
}

} // namespace

namespace verbs {
extern const Verb render;
const Verb render{"render",
                  "BUNDLE [MIDI-FILE] -o OUT.wav [--rate HZ] [--block N] [--precision 32|64] "
                  "[--state FILE | --preset FILE.vstpreset] [--set ID=VALUE]... [--tail SECONDS]",
                  "play a MIDI file (or a demo phrase) through the instrument into a WAV file",
                  runRender};
} // namespace verbs

} // namespace zthost
