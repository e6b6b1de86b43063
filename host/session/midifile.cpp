#include "session/midifile.h"

#include "core/errors.h"
#include "session/midistructure.h"
#include "plugin/parameterids.h"

#include <smf.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

namespace zthost {

namespace {

// The library reports through GLib's log; while it reads, its words go into the
// error message instead of onto the terminal.
struct CapturedLog
{
    std::string lastMessage;
    GLogFunc previousHandler;
    gpointer previousData;

    CapturedLog() { previousHandler = g_log_set_default_handler(&CapturedLog::capture, this); }
    ~CapturedLog() { g_log_set_default_handler(previousHandler, previousData); }
    CapturedLog(const CapturedLog&) = delete;
    CapturedLog& operator=(const CapturedLog&) = delete;

    static void capture(const gchar*, GLogLevelFlags, const gchar* message, gpointer self)
    {
        static_cast<CapturedLog*>(self)->lastMessage = message ? message : "";
    }
};

std::vector<char> readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw Error("cannot read MIDI file '" + path + "': " + std::strerror(errno));
    return std::vector<char>(std::istreambuf_iterator<char>(in), {});
}

bool isChannelMessage(const smf_event_t& event)
{
    return event.midi_buffer_length >= 2 && event.midi_buffer[0] >= 0x80 &&
           event.midi_buffer[0] < 0xF0;
}

} // namespace

MidiSequence readMidiFile(const std::string& path)
{
    const std::vector<char> bytes = readFile(path);
    const std::string problem = midiStructureProblem(
        reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    if (!problem.empty())
        throw Error("'" + path + "' is not a readable Standard MIDI File: " + problem);
    CapturedLog log;
    smf_t* smf = smf_load_from_memory(bytes.data(), static_cast<int>(bytes.size()));
    if (!smf)
        throw Error("'" + path + "' is not a readable Standard MIDI File" +
                    (log.lastMessage.empty() ? std::string() : ": " + log.lastMessage));

    MidiSequence sequence;
    while (smf_event_t* event = smf_get_next_event(smf))
    {
        sequence.lengthSeconds = std::max(sequence.lengthSeconds, event->time_seconds);
        if (smf_event_is_metadata(event) || !isChannelMessage(*event))
            continue;
        const std::uint8_t* m = event->midi_buffer;
        sequence.messages.push_back(
            {event->time_seconds, m[0], m[1],
             static_cast<std::uint8_t>(event->midi_buffer_length > 2 ? m[2] : 0)});
    }
    smf_delete(smf);
    return sequence;
}

std::vector<ParameterSetting> demoPatch()
{
    using namespace zt;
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
