#include "session/jackplayer.h"

#include "core/errors.h"

#include <jack/midiport.h>
#include <sys/mman.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

namespace zthost {

using namespace Steinberg;
using namespace Steinberg::Vst;

JackPlayer::JackPlayer(Instrument& instrumentToPlay, const std::string& requestedName)
    : instrument(instrumentToPlay), block(512, 256), controllers(instrumentToPlay.midiMapping())
{
    // Keep the process's pages in memory (where the system allows it): a page the kernel
    // reclaimed and the audio thread then touches costs a fault that can stall a period.
    mlockall(MCL_CURRENT | MCL_FUTURE);
    jack_status_t status{};
    client = jack_client_open(requestedName.c_str(), JackNoStartServer, &status);
    if (!client)
        throw Error("no JACK server to play on: start one (jackd, or PipeWire with its JACK "
                    "support) and try again");
    clientName = jack_get_client_name(client);
    rate = jack_get_sample_rate(client);
    frames = jack_get_buffer_size(client);
    serverRate = rate;
    serverFrames = frames;
    // The instrument measures itself before our ports appear: others connect to them
    // the moment they see them, and the server refuses connections to an inactive client.
    try
    {
        startInstrument();
    }
    catch (...)
    {
        jack_client_close(client);
        throw;
    }
    midiIn = jack_port_register(client, "midi_in", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
    outLeft = jack_port_register(client, "out_left", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
    outRight =
        jack_port_register(client, "out_right", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
    if (!midiIn || !outLeft || !outRight)
    {
        jack_client_close(client);
        instrument.stop();
        throw Error("the JACK server refused our ports");
    }
    jack_set_process_callback(client, &JackPlayer::processCallback, this);
    jack_set_buffer_size_callback(client, &JackPlayer::bufferSizeCallback, this);
    jack_set_sample_rate_callback(client, &JackPlayer::sampleRateCallback, this);
    jack_set_xrun_callback(client, &JackPlayer::xrunCallback, this);
    jack_on_info_shutdown(client, &JackPlayer::shutdownCallback, this);
    audioState = AudioState::Running;
    if (jack_activate(client) != 0)
    {
        jack_client_close(client);
        instrument.stop();
        throw Error("the JACK server did not activate our client");
    }
}

JackPlayer::~JackPlayer()
{
    jack_deactivate(client);
    jack_client_close(client);
    instrument.stop();
}

void JackPlayer::startInstrument()
{
    instrument.start(rate, static_cast<int32>(frames), kSample32, kRealtime);
    block.prepare(instrument, static_cast<int32>(frames), kSample32, kRealtime);
    if (!block.hasStereoOutput())
        throw Error("the instrument has no stereo output bus");
}

void JackPlayer::connectPhysicalPorts()
{
    if (const char** playback = jack_get_ports(client, nullptr, JACK_DEFAULT_AUDIO_TYPE,
                                               JackPortIsPhysical | JackPortIsInput))
    {
        if (playback[0])
        {
            jack_connect(client, jack_port_name(outLeft), playback[0]);
            jack_connect(client, jack_port_name(outRight), playback[1] ? playback[1] : playback[0]);
        }
        jack_free(playback);
    }
    if (const char** sources = jack_get_ports(client, nullptr, JACK_DEFAULT_MIDI_TYPE,
                                              JackPortIsPhysical | JackPortIsOutput))
    {
        for (const char** source = sources; *source; ++source)
            jack_connect(client, *source, jack_port_name(midiIn));
        jack_free(sources);
    }
}

void JackPlayer::sendParameter(ParamID id, double value)
{
    toAudio.push({id, value});
}

void JackPlayer::deliverOutputValues()
{
    IEditController* controller = instrument.controller();
    ParameterValue v{};
    while (fromAudio.pop(v))
        if (controller)
            controller->setParamNormalized(v.id, v.value);
}

void JackPlayer::pauseAudio()
{
    audioState = AudioState::Pausing;
    // The audio thread answers within a period; a server that stopped calling us is
    // not touching the instrument either.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (audioState.load() != AudioState::Paused && !gone.load() &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    audioState = AudioState::Paused;
}

void JackPlayer::followServerSettings()
{
    const std::uint32_t newFrames = serverFrames.load();
    const double newRate = serverRate.load();
    if (gone.load() || (newFrames == frames && newRate == rate))
        return;
    pauseAudio();
    instrument.stop();
    frames = newFrames;
    rate = newRate;
    startInstrument();
    audioState = AudioState::Running;
}

float JackPlayer::cpuLoad() const
{
    return jack_cpu_load(client);
}

int JackPlayer::processCallback(jack_nframes_t nframes, void* self)
{
    return static_cast<JackPlayer*>(self)->processPeriod(nframes);
}

int JackPlayer::bufferSizeCallback(jack_nframes_t nframes, void* self)
{
    static_cast<JackPlayer*>(self)->serverFrames = nframes;
    return 0;
}

int JackPlayer::sampleRateCallback(jack_nframes_t newRate, void* self)
{
    static_cast<JackPlayer*>(self)->serverRate = double(newRate);
    return 0;
}

int JackPlayer::xrunCallback(void* self)
{
    ++static_cast<JackPlayer*>(self)->xrunCount;
    return 0;
}

void JackPlayer::shutdownCallback(jack_status_t, const char*, void* self)
{
    static_cast<JackPlayer*>(self)->gone = true;
}

void JackPlayer::writeSilence(jack_nframes_t nframes)
{
    for (jack_port_t* port : {outLeft, outRight})
        std::memset(jack_port_get_buffer(port, nframes), 0, nframes * sizeof(float));
}

void JackPlayer::takeMidi(jack_nframes_t nframes)
{
    void* buffer = jack_port_get_buffer(midiIn, nframes);
    const std::uint32_t count = jack_midi_get_event_count(buffer);
    for (std::uint32_t i = 0; i < count; ++i)
    {
        jack_midi_event_t event{};
        if (jack_midi_event_get(&event, buffer, i) != 0 || event.size < 2 || event.size > 3)
            continue; // system exclusive and real-time messages play no notes
        const std::uint8_t status = event.buffer[0];
        if (status < 0x80 || status >= 0xF0)
            continue;
        const MidiMessage m{0.0, status, event.buffer[1],
                            static_cast<std::uint8_t>(event.size > 2 ? event.buffer[2] : 0)};
        const auto offset = static_cast<int32>(std::min<jack_nframes_t>(event.time, nframes - 1));
        ParamID id = 0;
        double value = 0.0;
        if (m.kind() == 0x90 || m.kind() == 0x80)
        {
            Event e = noteEvent(m, offset);
            block.events->addEvent(e);
        }
        else if (controllers.lookUp(m, id, value))
        {
            addChange(*block.inputChanges, id, offset, value);
            fromAudio.push({id, value}); // the controller (and editor) follows the knob
        }
    }
}

int JackPlayer::processPeriod(jack_nframes_t nframes)
{
    ++periodCount;
    const AudioState state = audioState.load(std::memory_order_acquire);
    if (state != AudioState::Running || nframes > frames)
    {
        writeSilence(nframes);
        if (state == AudioState::Pausing)
            audioState.store(AudioState::Paused, std::memory_order_release);
        return 0;
    }

    block.clear();
    ParameterValue edit{};
    while (toAudio.pop(edit))
        addChange(*block.inputChanges, edit.id, 0, edit.value);
    takeMidi(nframes);

    HostProcessData& data = block.data;
    data.numSamples = static_cast<int32>(nframes);
    data.outputs[0].silenceFlags = 0;
    data.outputs[0].channelBuffers32[0] =
        static_cast<float*>(jack_port_get_buffer(outLeft, nframes));
    data.outputs[0].channelBuffers32[1] =
        static_cast<float*>(jack_port_get_buffer(outRight, nframes));
    if (instrument.audioProcessor().process(data) != kResultOk)
    {
        writeSilence(nframes);
        return 0;
    }

    for (int32 i = 0; i < block.outputChanges->getParameterCount(); ++i)
    {
        IParamValueQueue* queue = block.outputChanges->getParameterData(i);
        int32 offset = 0;
        double value = 0.0;
        if (queue && queue->getPointCount() > 0 &&
            queue->getPoint(queue->getPointCount() - 1, offset, value) == kResultTrue)
            fromAudio.push({queue->getParameterId(), value});
    }
    return 0;
}

} // namespace zthost
