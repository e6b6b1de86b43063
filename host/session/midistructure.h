// A structural check of a Standard MIDI File before the MIDI library parses it: the
// library asserts (and so aborts the whole program) on several malformed inputs, such
// as a track that runs out without an end-of-track event or an event cut off by the end
// of its chunk. Main thread.
#pragma once

#include <cstddef>
#include <string>

namespace zthost {

// Empty when every chunk lies inside the file and every track is a sequence of whole,
// well-formed events ending in an end-of-track event; otherwise what is wrong.
std::string midiStructureProblem(const unsigned char* bytes, std::size_t size);

} // namespace zthost
