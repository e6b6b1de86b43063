// The phrases zthost plays when no MIDI file is given: one for each kind of sound, voiced
// for this instrument's note numbers (note 45 is 440 Hz, two octaves below the usual
// MIDI numbering), so that a bass plays a bass line and a pad plays chords.
#pragma once

#include "session/midifile.h"

#include <string>

namespace zthost {

enum class DemoPhrase
{
    Chords, // four chords under a melody: keys, organs, pads, strings, bells, textures
    Bass,   // a bass line around 55 to 165 Hz
    Lead,   // a single melody line with long notes to show vibrato and glides
    Hits,   // short notes and stabs: plucks and percussion
};

MidiSequence demoPhrase(DemoPhrase phrase = DemoPhrase::Chords);

// The phrase that shows a preset of this category best ("Bass", "Leads", ...);
// Chords for any category it does not know.
DemoPhrase demoPhraseFor(const std::string& category);

// "chords", "bass", "lead", "hits".
const char* demoPhraseName(DemoPhrase phrase);

} // namespace zthost
