// zthost render on Standard MIDI Files as other programs write them: tunes turned into
// files by abc2midi, and files built byte by byte for the layouts it never writes
// (format 0 with running status, time-code division, a tempo change in a later track).
// Every note-on the file holds, as midicsv reads it, is played, the first note sounds
// where the file's ticks and tempo map put it, and the render ends with the file.
#include "StereoWav.h"
#include "ZthostRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace zt::test {
namespace {

namespace fs = std::filesystem;

using Bytes = std::vector<std::uint8_t>;

constexpr int kRate = 22050;
constexpr int kBlock = 256;

// --- Files built byte by byte ---------------------------------------------------------

struct Event
{
    std::uint32_t delta;
    Bytes bytes;
};

Bytes quantity(std::uint32_t value)
{
    Bytes out{std::uint8_t(value & 0x7F)};
    while (value >>= 7)
        out.insert(out.begin(), std::uint8_t(0x80 | (value & 0x7F)));
    return out;
}

Bytes big(std::uint32_t value, int bytes)
{
    Bytes out;
    for (int i = bytes - 1; i >= 0; --i)
        out.push_back(std::uint8_t(value >> (8 * i)));
    return out;
}

// A whole file: the header and one track chunk per list, each closed by end of track.
Bytes smf(int format, std::uint16_t division, const std::vector<std::vector<Event>>& tracks)
{
    Bytes file = {'M', 'T', 'h', 'd', 0, 0, 0, 6};
    for (std::uint32_t field :
         {std::uint32_t(format), std::uint32_t(tracks.size()), std::uint32_t(division)})
        for (std::uint8_t b : big(field, 2))
            file.push_back(b);
    for (const auto& events : tracks)
    {
        Bytes body;
        for (const Event& e : events)
        {
            for (std::uint8_t b : quantity(e.delta))
                body.push_back(b);
            body.insert(body.end(), e.bytes.begin(), e.bytes.end());
        }
        body.insert(body.end(), {0x00, 0xFF, 0x2F, 0x00});
        file.insert(file.end(), {'M', 'T', 'r', 'k'});
        for (std::uint8_t b : big(std::uint32_t(body.size()), 4))
            file.push_back(b);
        file.insert(file.end(), body.begin(), body.end());
    }
    return file;
}

Bytes tempo(std::uint32_t microsecondsPerQuarter)
{
    Bytes b = {0xFF, 0x51, 0x03};
    for (std::uint8_t x : big(microsecondsPerQuarter, 3))
        b.push_back(x);
    return b;
}

Bytes text(std::uint8_t type, const std::string& words)
{
    Bytes b = {0xFF, type};
    for (std::uint8_t x : quantity(std::uint32_t(words.size())))
        b.push_back(x);
    b.insert(b.end(), words.begin(), words.end());
    return b;
}

const Bytes kTimeSignature = {0xFF, 0x58, 0x04, 4, 2, 24, 8};

struct HandBuilt
{
    std::string name;
    Bytes bytes;
    double firstNoteSeconds; // as built
};

std::vector<HandBuilt> handBuiltFiles()
{
    // Format 0 at 96 ticks per quarter and 150 bpm (a tick is 1/240 s): a 150-byte text,
    // a system-exclusive message sent in two packets, notes in running status, also
    // across a marker, and a program change.
    const Bytes format0 = smf(0, 96,
                              {{{0, text(0x01, std::string(150, 'A'))},
                                {0, tempo(400000)},
                                {0, {0xF0, 0x03, 0x43, 0x12, 0x00}},
                                {0, {0xF7, 0x02, 0x01, 0xF7}},
                                {24, {0x90, 60, 100}}, // 0.1 s
                                {48, {60, 0}},
                                {0, {64, 100}},
                                {0, text(0x06, "verse")},
                                {48, {64, 0}},
                                {0, {0xC0, 5}},
                                {0, {0x90, 67, 90}},
                                {48, {0x80, 67, 0}}}});

    // 25 frames a second of 40 ticks (a tick is 1 ms): the tempo event moves nothing.
    const Bytes timeCode = smf(1, 0xE728,
                               {{{0, text(0x03, "time code")}, {0, tempo(250000)}},
                                {{500, {0x91, 57, 100}}, // 0.5 s
                                 {250, {0x81, 57, 0}},
                                 {0, {0x91, 60, 100}},
                                 {250, {0x81, 60, 0}}}});

    // Format 1 at 480 ticks per quarter: the conductor track first, notes from tick 1920,
    // and the last track doubling up to 240 bpm at tick 960 (after 1 s), so the first note
    // comes 0.5 s later, at 1.5 s.
    std::vector<Event> notes = {{0, text(0x03, "melody")}};
    for (int i = 0; i < 6; ++i)
    {
        notes.push_back({std::uint32_t(i == 0 ? 1920 : 0), {0x90, std::uint8_t(48 + i), 80}});
        notes.push_back({240, {0x80, std::uint8_t(48 + i), 0}});
    }
    const Bytes laterTempo = smf(1, 480,
                                 {{{0, text(0x03, "conductor")},
                                   {0, tempo(500000)},
                                   {0, kTimeSignature},
                                   {3840, text(0x06, "end")}},
                                  notes,
                                  {{0, kTimeSignature}, {960, tempo(250000)}}});
    return {{"format0.mid", format0, 0.1},
            {"timecode.mid", timeCode, 0.5},
            {"later-tempo.mid", laterTempo, 1.5}};
}

// --- The same file as midicsv reads it -------------------------------------------------

// What a test needs of a file, from midicsv's listing and its own tempo map.
struct FileFacts
{
    int noteOns = 0;
    double firstNoteSeconds = -1.0;
    double endSeconds = 0.0; // of the latest end of track
};

std::string trimmed(const std::string& field)
{
    const std::size_t first = field.find_first_not_of(' ');
    return first == std::string::npos ? std::string() : field.substr(first);
}

bool isNumber(const std::string& field)
{
    return !field.empty() &&
           (std::isdigit(static_cast<unsigned char>(field[0])) || field[0] == '-');
}

struct Row
{
    std::uint64_t tick;
    std::string type;
    std::vector<long> numbers; // the fields after the type, while they are numbers
};

std::vector<Row> rowsOf(const std::string& listing)
{
    std::vector<Row> rows;
    std::istringstream lines(listing);
    for (std::string line; std::getline(lines, line);)
    {
        std::istringstream fields(line);
        std::string field;
        std::vector<std::string> parts;
        while (std::getline(fields, field, ','))
            parts.push_back(trimmed(field));
        if (parts.size() < 3)
            continue;
        Row row{std::stoull(parts[1]), parts[2], {}};
        for (std::size_t i = 3; i < parts.size() && isNumber(parts[i]); ++i)
            row.numbers.push_back(std::stol(parts[i]));
        rows.push_back(row);
    }
    return rows;
}

FileFacts factsOf(const std::string& listing)
{
    const std::vector<Row> rows = rowsOf(listing);
    long division = 0;
    std::vector<std::pair<std::uint64_t, double>> tempos; // tick, seconds a quarter
    for (const Row& r : rows)
    {
        if (r.type == "Header")
            division = r.numbers.at(2);
        else if (r.type == "Tempo")
            tempos.emplace_back(r.tick, r.numbers.at(0) * 1e-6);
    }
    std::stable_sort(tempos.begin(), tempos.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    auto seconds = [&](std::uint64_t tick) {
        if (division < 0) // time code: frames a second (29 is 29.97) and ticks a frame
        {
            const long fps = -(division >> 8);
            return double(tick) / ((fps == 29 ? 29.97 : double(fps)) * double(division & 0xFF));
        }
        double at = 0.0, quarter = 0.5;
        std::uint64_t from = 0;
        for (const auto& [changeTick, changeQuarter] : tempos)
        {
            if (changeTick >= tick)
                break;
            at += double(changeTick - from) * quarter / double(division);
            from = changeTick;
            quarter = changeQuarter;
        }
        return at + double(tick - from) * quarter / double(division);
    };
    FileFacts facts;
    for (const Row& r : rows)
    {
        if (r.type == "Note_on_c" && r.numbers.at(2) > 0)
        {
            const double t = seconds(r.tick);
            if (facts.noteOns++ == 0 || t < facts.firstNoteSeconds)
                facts.firstNoteSeconds = t;
        }
        else if (r.type == "End_track")
            facts.endSeconds = std::max(facts.endSeconds, seconds(r.tick));
    }
    return facts;
}

// --- Rendering ----------------------------------------------------------------------

class ZthostMidiFiles : public ZthostTest
{
protected:
    ZthostMidiFiles() : ZthostTest("zthost-midi") {}

    FileFacts midicsvFacts(const fs::path& midi) const
    {
        const Outcome listing = run("midicsv '" + midi.string() + "'");
        EXPECT_EQ(listing.status, 0) << listing.err;
        return factsOf(listing.out);
    }

    // Renders `midi` and checks it against what midicsv reads in it.
    void expectEveryNotePlayedInTime(const fs::path& midi) const
    {
        SCOPED_TRACE(midi.filename().string());
        const FileFacts facts = midicsvFacts(midi);
        ASSERT_GT(facts.noteOns, 0);
        const fs::path wavPath = fs::path(midi).replace_extension(".wav");
        const Outcome run = zthost("render " + std::string(ZT_BUNDLE_DIR) + " '" + midi.string() +
                                   "' -o '" + wavPath.string() + "' --tail 0 --rate " +
                                   std::to_string(kRate) + " --block " + std::to_string(kBlock));
        ASSERT_EQ(run.status, 0) << run.err;
        const std::string count = std::to_string(facts.noteOns);
        EXPECT_NE(run.out.find("notes played " + count + " of " + count + " in the file"),
                  std::string::npos)
            << run.out;

        const StereoWav wav = readStereoWav(wavPath);
        ASSERT_EQ(wav.rate, kRate);
        EXPECT_NEAR(double(wav.left.size()), facts.endSeconds * kRate, 1.0);
        std::size_t onset = 0;
        while (onset < wav.left.size() && std::fabs(wav.left[onset]) < 1e-4 &&
               std::fabs(wav.right[onset]) < 1e-4)
            ++onset;
        EXPECT_NEAR(double(onset), facts.firstNoteSeconds * kRate, kBlock);
    }
};

TEST_F(ZthostMidiFiles, TunesFromAbc2midiPlayEveryNote)
{
    // Two voices with chords and accompaniment chords (a file of four tracks), a tempo
    // change halfway, and three tunes in one file, which abc2midi writes as three files.
    std::ofstream(dir / "voices.abc") << "X:1\nT:Two voices\nM:4/4\nL:1/8\nQ:1/4=100\nK:G\n"
                                         "V:1\n"
                                         "|: GABc d2 B2 | [GBd]4 [Ace]4 | \"Am\"c2 A2 \"D\"F2 D2 "
                                         "| [G2B2d2] z2 G4 :|\n"
                                         "V:2 clef=bass\n"
                                         "|: G,2 D,2 G,2 D,2 | C,2 G,2 A,2 E,2 | A,,4 D,4 "
                                         "| G,,8 :|\n";
    std::ofstream(dir / "tempo.abc") << "X:2\nT:Tempo change\nM:3/4\nL:1/4\nQ:1/4=90\nK:D\n"
                                        "DFA | d2 A | FAd | f3 |\n"
                                        "Q:1/4=160\n"
                                        "afd | A2 F | DFA | d3 |]\n";
    std::ofstream(dir / "set.abc") << "X:1\nT:First\nM:2/4\nL:1/8\nK:C\n"
                                      "CDEF | G2 G2 | AGFE | D4 |]\n\n"
                                      "X:2\nT:Second\nM:6/8\nL:1/8\nK:Am\n"
                                      "AcA EAE | cBA E3 | AcA ede | c3 A3 |]\n\n"
                                      "X:3\nT:Third\nM:4/4\nL:1/4\nQ:1/4=140\nK:F\n"
                                      "FGAB | c2 c2 | dcBA | F4 |]\n";
    for (const char* tune : {"voices", "tempo", "set"})
    {
        const Outcome made = run(std::string("abc2midi ") + tune + ".abc");
        ASSERT_EQ(made.status, 0) << made.out << made.err;
    }
    const std::vector<std::string> files = {"voices1.mid", "tempo2.mid", "set1.mid", "set2.mid",
                                            "set3.mid"};
    for (const std::string& name : files)
    {
        ASSERT_TRUE(fs::exists(dir / name)) << name;
        expectEveryNotePlayedInTime(dir / name);
    }
}

TEST_F(ZthostMidiFiles, HandBuiltLayoutsPlayEveryNote)
{
    for (const HandBuilt& file : handBuiltFiles())
    {
        SCOPED_TRACE(file.name);
        std::ofstream(dir / file.name, std::ios::binary)
            .write(reinterpret_cast<const char*>(file.bytes.data()),
                   static_cast<std::streamsize>(file.bytes.size()));
        // The test's reading of the file agrees with how it was built.
        EXPECT_NEAR(midicsvFacts(dir / file.name).firstNoteSeconds, file.firstNoteSeconds, 1e-9);
        expectEveryNotePlayedInTime(dir / file.name);
    }
}

// Where one track ends a note at the tick another starts it again, the note plays on
// (a sequencer sends the note-off first); a note of no length still ends.
TEST_F(ZthostMidiFiles, ANoteEndedAndStartedAtOneTickPlaysOn)
{
    // 96 ticks per quarter at 120 bpm: 96 ticks are half a second. The track that starts
    // note 57 again at 0.5 s comes first in the file, so its note-on is read before the
    // other track's note-off of the same tick. At 1 s the first track also holds a
    // note-on and note-off of note 64 at one tick.
    const Bytes file = smf(1, 96,
                           {{{96, {0x90, 57, 100}},
                             {96, {0x80, 57, 0}},
                             {0, {0x90, 64, 100}},
                             {0, {0x80, 64, 0}},
                             {96, {0xFF, 0x01, 0x00}}},
                            {{0, {0x90, 57, 100}}, {96, {0x80, 57, 0}}}});
    const fs::path midi = dir / "handover.mid";
    std::ofstream(midi, std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
    const fs::path wavPath = dir / "handover.wav";
    const Outcome run = zthost("render " + std::string(ZT_BUNDLE_DIR) + " '" + midi.string() +
                               "' -o '" + wavPath.string() + "' --tail 0 --rate " +
                               std::to_string(kRate) + " --block " + std::to_string(kBlock));
    ASSERT_EQ(run.status, 0) << run.err;
    // The voice is handed over, never doubled.
    EXPECT_NE(run.out.find("(at most 1 voice at once)"), std::string::npos) << run.out;
    const StereoWav wav = readStereoWav(wavPath);
    ASSERT_EQ(wav.left.size(), std::size_t(kRate * 3 / 2));

    // The loudest sample of every 20 ms from the first note to 1 s, then after 1 s.
    const std::size_t window = kRate / 50;
    auto peakFrom = [&](std::size_t from, std::size_t length) {
        double p = 0.0;
        for (std::size_t j = from; j < from + length; ++j)
            p = std::max(p, double(std::fabs(wav.left[j])));
        return p;
    };
    for (std::size_t from = 2 * kBlock; from + window <= std::size_t(kRate); from += window)
        EXPECT_GT(peakFrom(from, window), 0.3) << "silent at " << double(from) / kRate << " s";
    EXPECT_LT(peakFrom(std::size_t(kRate) + 2 * kBlock, kRate / 2 - 2 * kBlock), 1e-4);
}

} // namespace
} // namespace zt::test
