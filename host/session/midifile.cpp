/*
 * Loads a MIDI file into one time-ordered list of messages, and supplies parameter settings from
 * typed text or a built-in patch. A file's bytes go through readMidiStructure, which yields
 * messages by tick; these are sorted across tracks and only then turned into seconds by the
 * TempoMap. The sort needs the ticks and the flags set while reading, neither of which survives in
 * the MidiSequence.
 */
#include "session/midifile.h"

#include "core/errors.h"
#include "session/files.h"
#include "session/midistructure.h"
#include "session/tempomap.h"
#include "core/parameterids.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <iterator>
#include <utility>

namespace zthost {

namespace {

std::vector<char> readFile(const std::string& path)
{
    std::ifstream in(filePath(path), std::ios::binary);
    if (!in)
        throw Error("cannot read MIDI file '" + path + "': " + std::strerror(errno));
    return std::vector<char>(std::istreambuf_iterator<char>(in), {});
}

} // namespace

MidiSequence readMidiFile(const std::string& path)
{
    const std::vector<char> bytes = readFile(path);
    SmfContents contents;
    // The reader reports failure as text, and an empty text means success; contents is used only
    // after that check.
    const std::string problem = readMidiStructure(
        reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), contents);
    if (!problem.empty())
        throw Error("'" + path + "' is not a readable Standard MIDI File: " + problem);
    if (contents.format == 2)
        throw Error("'" + path +
                    "' is a format 2 MIDI file (independent patterns), which render does not "
                    "play; save it as format 0 or 1");

    // Tracks play together: one list in time order. At the same tick, note-offs of notes
    // started earlier go first, so a note one track ends where another starts it again
    // sounds; otherwise a track's events keep their order and earlier tracks' go first.
    std::stable_sort(contents.messages.begin(), contents.messages.end(),
                     [](const SmfChannelMessage& a, const SmfChannelMessage& b) {
                         if (a.tick != b.tick)
                             return a.tick < b.tick;
                         // If one track ends a note at tick 480 where an earlier track restarts
                         // it, the note-off moves ahead and the new note sounds. A note-off at its
                         // own note's start tick has no flag and stays behind its note-on.
                         return a.endsEarlierNote && !b.endsEarlierNote;
                     });
    const TempoMap tempo(contents.division, std::move(contents.tempoChanges));
    MidiSequence sequence;
    sequence.messages.reserve(contents.messages.size());
    for (const SmfChannelMessage& m : contents.messages)
        sequence.messages.push_back({tempo.seconds(m.tick), m.status, m.data1, m.data2});
    // lastTick comes from the end-of-track events, so the length can reach past the last message.
    sequence.lengthSeconds = tempo.seconds(contents.lastTick);
    sequence.noteOns = contents.noteOns;
    return sequence;
}

ParameterSetting parseParameterSetting(const std::string& text)
{
    const auto equals = text.find('=');
    std::istringstream id(text.substr(0, equals));
    std::istringstream value(equals == std::string::npos ? "" : text.substr(equals + 1));
    ParameterSetting s{0, 0.0};
    // The eof checks refuse trailing characters: "12=0.5" passes, "12=0.5x" does not. The range
    // test is written as a negated "inside" so that a NaN would fail too.
    if (equals == std::string::npos || !(id >> s.id) || !id.eof() || !(value >> s.value) ||
        !value.eof() || !(s.value >= 0.0 && s.value <= 1.0))
        throw UsageError("--set needs ID=VALUE with a normalized value from 0 to 1 (got '" + text +
                         "')");
    return s;
}

std::vector<ParameterSetting> demoPatch()
{
    using namespace zt;
    // The two helpers address the same parameter in layer 0 or layer 1. By the scales below, an
    // attack of 0.0015 is 15 ms, 48.0 / 72 is 12 semitones up and 24.0 / 72 is 12 down.
    auto a = [](ParamId k) { return layerParamId(0, k); };
    auto b = [](ParamId k) { return layerParamId(1, k); };
    // Normalized: times are ms / 10000, pitches (semitones + 36) / 72, Hz / 800.
    return {
        {spiMasterVolume, 0.8},
        {a(kPan), 0.45},
        {a(kSub1Volume), 0.3},
        {a(kSub1Pitch), 48.0 / 72},
        {a(kSub2Volume), 0.15},
        {a(kSub2Pitch), 24.0 / 72},
        {a(kEnvelopeOn), 1.0},
        {a(kAttack), 0.0015},
        {a(kDecay), 0.03},
        {a(kDecayVolume), 0.6},
        {a(kSustain), 0.15},
        {a(kRelease), 0.03},
        {spiSynthEnabled2, 1.0},
        {b(kVolume), 0.35},
        {b(kPan), 0.7},
        {b(kPitch), 48.0 / 72},
        {b(kAmFrequency), 5.0 / 800},
        {b(kAmRange), 0.3},
        {b(kEnvelopeOn), 1.0},
        {b(kAttack), 0.008},
        {b(kDecay), 0.05},
        {b(kDecayVolume), 0.5},
        {b(kSustain), 0.1},
        {b(kRelease), 0.05},
    };
}

} // namespace zthost
