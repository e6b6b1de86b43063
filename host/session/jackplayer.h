// The instrument played live as a JACK client: one MIDI input port, two audio output
// ports, the processor running in JACK's process callback at the server's rate and
// period. Parameter values cross between the main thread and the audio thread through
// lock-free queues, in both directions.
#pragma once

#include "session/instrument.h"
#include "session/midievents.h"
#include "session/processblock.h"
#include "session/spscqueue.h"

#include <jack/jack.h>

#include <atomic>
#include <cstdint>
#include <string>

namespace zthost {

class JackPlayer
{
public:
    // Opens a client of the default JACK server (JACK_DEFAULT_SERVER names another),
    // starts the instrument for real-time processing at the server's rate and period and
    // activates the client. Throws Error when no server runs or a step fails. Main thread.
    JackPlayer(Instrument& instrument, const std::string& clientName);
    // Deactivates and closes the client, then stops the instrument. Main thread.
    ~JackPlayer();
    JackPlayer(const JackPlayer&) = delete;
    JackPlayer& operator=(const JackPlayer&) = delete;

    // The outputs to the first two physical playback ports, every physical MIDI source
    // to the input. Main thread.
    void connectPhysicalPorts();

    // A parameter value for the next period, as a DAW sends an edit. Main thread.
    void sendParameter(Steinberg::Vst::ParamID id, double value);

    // Hands what the audio thread reported (voices, levels, controller moves) to the
    // controller. Main thread, called often (every few tens of milliseconds).
    void deliverOutputValues();

    // Restarts the instrument when the server changed its rate or period. Main thread.
    void followServerSettings();

    bool serverGone() const { return gone.load(); }
    std::uint64_t xruns() const { return xrunCount.load(); }
    std::uint64_t periods() const { return periodCount.load(); }
    double sampleRate() const { return rate; }
    std::uint32_t bufferSize() const { return frames; }
    const std::string& name() const { return clientName; }
    // The server's DSP load in percent.
    float cpuLoad() const;

private:
    struct ParameterValue
    {
        Steinberg::Vst::ParamID id;
        double value;
    };
    enum class AudioState : int
    {
        Running, // process runs every period
        Pausing, // the main thread asked for silence
        Paused,  // the audio thread writes silence and touches nothing else
    };

    static int processCallback(jack_nframes_t nframes, void* self);
    static int bufferSizeCallback(jack_nframes_t nframes, void* self);
    static int sampleRateCallback(jack_nframes_t rate, void* self);
    static int xrunCallback(void* self);
    static void shutdownCallback(jack_status_t, const char*, void* self);

    // Audio thread.
    int processPeriod(jack_nframes_t nframes);
    void takeMidi(jack_nframes_t nframes);
    void writeSilence(jack_nframes_t nframes);

    // Main thread.
    void startInstrument();
    void pauseAudio();

    Instrument& instrument;
    std::string clientName;
    jack_client_t* client = nullptr;
    jack_port_t* midiIn = nullptr;
    jack_port_t* outLeft = nullptr;
    jack_port_t* outRight = nullptr;
    double rate = 0.0;
    std::uint32_t frames = 0;

    // Audio-thread data, prepared on the main thread while the audio thread is paused.
    ProcessBlock block;
    ControllerMap controllers;

    SpscQueue<ParameterValue, 1024> toAudio;
    SpscQueue<ParameterValue, 4096> fromAudio;
    std::atomic<AudioState> audioState{AudioState::Paused};
    std::atomic<std::uint32_t> serverFrames{0};
    std::atomic<double> serverRate{0.0};
    std::atomic<bool> gone{false};
    std::atomic<std::uint64_t> xrunCount{0};
    std::atomic<std::uint64_t> periodCount{0};
};

} // namespace zthost
