// Standard MIDI files as they come from anywhere: the host's reader gives a sequence in
// time order with finite times inside the file's length, holding every note-on it counted,
// or an error, never a crash.
#include "FuzzChecks.h"
#include "FuzzTarget.h"

#include "core/errors.h"
#include "session/midifile.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace zt::fuzz {
namespace {

// The reader takes a path: one scratch file per process, rewritten for every input.
const std::string& scratchPath()
{
    static const std::string path = [] {
        char name[] = "/tmp/zt-fuzz-midi-XXXXXX";
        const int fd = mkstemp(name);
        check(fd >= 0, "no scratch file");
        close(fd);
        std::atexit([] { std::remove(scratchPath().c_str()); });
        return std::string(name);
    }();
    return path;
}

std::vector<std::uint8_t> concat(std::initializer_list<std::vector<std::uint8_t>> parts)
{
    std::vector<std::uint8_t> out;
    for (const auto& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

} // namespace

std::vector<std::vector<std::uint8_t>> builtInSeeds()
{
    const std::vector<std::uint8_t> header = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96};
    const std::vector<std::uint8_t> track = {'M',  'T',  'r',  'k',  0,    0,    0,    20,
                                             0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20, // tempo
                                             0x00, 0x90, 45,   100,                    // note on
                                             0x60, 0x80, 45,   0,                      // note off
                                             0x00, 0xFF, 0x2F, 0x00};                  // end
    std::vector<std::uint8_t> truncated = concat({header, track});
    truncated.resize(truncated.size() - 6);
    return {concat({header, track}), truncated, header, {}};
}

} // namespace zt::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace zt::fuzz;
    const std::string& path = scratchPath();
    std::FILE* file = std::fopen(path.c_str(), "wb");
    check(file != nullptr, "cannot write the scratch file");
    if (size > 0)
        std::fwrite(data, 1, size, file);
    std::fclose(file);
    try
    {
        const zthost::MidiSequence sequence = zthost::readMidiFile(path);
        double last = 0.0;
        int noteOns = 0;
        for (const zthost::MidiMessage& m : sequence.messages)
        {
            check(std::isfinite(m.seconds) && m.seconds >= last, "messages out of time order",
                  m.seconds);
            last = m.seconds;
            if (m.kind() == 0x90 && m.data2 > 0)
                ++noteOns;
        }
        check(std::isfinite(sequence.lengthSeconds), "length is not finite",
              sequence.lengthSeconds);
        // The renderer stops at the length: a message after it would never be played.
        check(last <= sequence.lengthSeconds, "a message after the end of the file", last);
        check(noteOns == sequence.noteOns, "note-ons counted are not the note-ons read",
              sequence.noteOns);
    }
    catch (const zthost::Error&)
    {
        // A refused file is the answer for anything that is not a Standard MIDI File.
    }
    return 0;
}
