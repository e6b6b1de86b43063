#include "session/demophrases.h"

#include <algorithm>
#include <iterator>

namespace zthost {

namespace {

// Eighth notes at 120 beats per minute; (start, length, note, velocity) in eighths.
struct Note
{
    int start, length, key, velocity;
};

// A minor, F major, C major, G major, two bars each, around middle C (note 24 here),
// under a melody an octave above.
const Note kChords[] = {
    {0, 8, 33, 90},   {0, 8, 36, 80},   {0, 8, 40, 80},   {8, 8, 29, 90},   {8, 8, 33, 80},
    {8, 8, 36, 80},   {16, 8, 24, 90},  {16, 8, 31, 80},  {16, 8, 40, 80},  {24, 8, 31, 90},
    {24, 8, 35, 80},  {24, 8, 38, 80},  {0, 2, 52, 110},  {2, 2, 50, 100},  {4, 4, 48, 105},
    {8, 2, 45, 100},  {10, 2, 48, 100}, {12, 4, 53, 110}, {16, 3, 52, 105}, {19, 1, 50, 90},
    {20, 4, 48, 100}, {24, 2, 47, 100}, {26, 2, 50, 105}, {28, 4, 55, 115},
};

// The same harmony as a bass line: A at 55 Hz (note 9) up to about 165 Hz.
const Note kBass[] = {
    {0, 2, 9, 110},   {2, 1, 9, 90},    {3, 1, 21, 100},  {4, 2, 9, 105},   {6, 2, 16, 95},
    {8, 2, 5, 110},   {10, 1, 5, 90},   {11, 1, 17, 100}, {12, 2, 5, 105},  {14, 2, 12, 95},
    {16, 2, 12, 110}, {18, 1, 12, 90},  {19, 1, 24, 100}, {20, 2, 12, 105}, {22, 2, 7, 95},
    {24, 3, 7, 110},  {27, 1, 19, 100}, {28, 4, 9, 115},
};

// A melody from 330 to 1320 Hz (notes 40 to 64), ending on a long note.
const Note kLead[] = {
    {0, 2, 45, 105},  {2, 1, 48, 95},  {3, 1, 50, 100},  {4, 3, 52, 110},  {7, 1, 50, 90},
    {8, 2, 48, 100},  {10, 2, 45, 95}, {12, 4, 53, 115}, {16, 1, 52, 100}, {17, 1, 50, 95},
    {18, 2, 48, 100}, {20, 2, 47, 95}, {22, 2, 43, 100}, {24, 8, 45, 115},
};

// Short single notes low to high, then stabbed chords.
const Note kHits[] = {
    {0, 1, 21, 110},  {1, 1, 28, 100}, {2, 1, 33, 105},  {3, 1, 40, 100},  {4, 1, 45, 110},
    {5, 1, 52, 100},  {6, 2, 57, 115}, {8, 1, 33, 100},  {8, 1, 36, 90},   {8, 1, 40, 90},
    {10, 1, 33, 100}, {10, 1, 36, 90}, {10, 1, 40, 90},  {11, 1, 45, 105}, {12, 1, 29, 100},
    {12, 1, 36, 90},  {12, 1, 41, 90}, {14, 2, 31, 110}, {14, 2, 38, 95},  {14, 2, 43, 95},
};

template <std::size_t N>
MidiSequence sequenceOf(const Note (&notes)[N])
{
    constexpr double kEighth = 0.25;
    MidiSequence sequence;
    for (const Note& n : notes)
    {
        const auto key = static_cast<std::uint8_t>(n.key);
        sequence.messages.push_back(
            {n.start * kEighth, 0x90, key, static_cast<std::uint8_t>(n.velocity)});
        // A breath before the next note, so repeated notes are heard as two.
        sequence.messages.push_back({(n.start + n.length) * kEighth - 0.01, 0x80, key, 64});
    }
    std::stable_sort(
        sequence.messages.begin(), sequence.messages.end(),
        [](const MidiMessage& a, const MidiMessage& b) { return a.seconds < b.seconds; });
    sequence.lengthSeconds = sequence.messages.back().seconds;
    sequence.noteOns = static_cast<int>(N);
    return sequence;
}

} // namespace

MidiSequence demoPhrase(DemoPhrase phrase)
{
    switch (phrase)
    {
    case DemoPhrase::Bass: return sequenceOf(kBass);
    case DemoPhrase::Lead: return sequenceOf(kLead);
    case DemoPhrase::Hits: return sequenceOf(kHits);
    case DemoPhrase::Chords: break;
    }
    return sequenceOf(kChords);
}

DemoPhrase demoPhraseFor(const std::string& category)
{
    if (category == "Bass")
        return DemoPhrase::Bass;
    if (category == "Leads")
        return DemoPhrase::Lead;
    if (category == "Plucks & Percussion")
        return DemoPhrase::Hits;
    return DemoPhrase::Chords;
}

const char* demoPhraseName(DemoPhrase phrase)
{
    switch (phrase)
    {
    case DemoPhrase::Bass: return "bass";
    case DemoPhrase::Lead: return "lead";
    case DemoPhrase::Hits: return "hits";
    case DemoPhrase::Chords: break;
    }
    return "chords";
}

} // namespace zthost
