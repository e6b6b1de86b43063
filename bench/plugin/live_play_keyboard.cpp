// A JACK client that holds a chord on zthost play for a while and prints the server's
// DSP load while it sounds: the live-play figures of docs/performance.md.
//
//   live_play_keyboard [--notes N] [--seconds S] [--player NAME]
//
// Expects a running server (JACK_DEFAULT_SERVER names a private one) and a player client.
#include <jack/jack.h>
#include <jack/midiport.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace {

// Set by main before jack_activate, since the process callback reads it from the first cycle on.
jack_port_t* midiOut = nullptr;
// Hands the chord from main to JACK's process thread; the exchange with 0 takes the count once, so
// later cycles send nothing.
std::atomic<int> notesToSend{0};

int process(jack_nframes_t frames, void*)
{
    void* buffer = jack_port_get_buffer(midiOut, frames);
    // Needed in every cycle, with or without notes: a MIDI output buffer has to be cleared before
    // events are written to it.
    jack_midi_clear_buffer(buffer);
    const int notes = notesToSend.exchange(0);
    for (int k = 0; k < notes; ++k)
    {
        // Fourths upward from pitch 20: sixteen notes run from 20 to 20 + 5 * 15 = 95.
        const unsigned char on[3] = {0x90, static_cast<unsigned char>(20 + 5 * k), 100};
        jack_midi_event_write(buffer, 0, on, 3);
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    int notes = 16;
    double seconds = 10.0;
    std::string player = "ztplay";
    // Options are read in name and value pairs; a last name without a value is ignored, and so is
    // an unknown pair.
    for (int i = 1; i + 1 < argc; i += 2)
    {
        if (std::strcmp(argv[i], "--notes") == 0)
            notes = std::atoi(argv[i + 1]);
        else if (std::strcmp(argv[i], "--seconds") == 0)
            seconds = std::atof(argv[i + 1]);
        else if (std::strcmp(argv[i], "--player") == 0)
            player = argv[i + 1];
    }
    jack_status_t status{};
    jack_client_t* client = jack_client_open("keyboard", JackNoStartServer, &status);
    if (!client)
    {
        std::fprintf(stderr, "live_play_keyboard: no JACK server\n");
        return 1;
    }
    midiOut = jack_port_register(client, "midi_out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
    jack_set_process_callback(client, process, nullptr);
    jack_activate(client);
    const std::string input = player + ":midi_in";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // Retried every 50 ms for up to 30 seconds, so the player may register its port after this
    // client starts.
    while (jack_connect(client, jack_port_name(midiOut), input.c_str()) != 0)
    {
        if (std::chrono::steady_clock::now() > deadline)
        {
            std::fprintf(stderr, "live_play_keyboard: no port %s\n", input.c_str());
            return 1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // Only after the connection succeeds: an earlier cycle would consume the count and send the
    // chord to no one.
    notesToSend = notes;
    std::this_thread::sleep_for(std::chrono::milliseconds(500)); // the chord settles
    double load = 0.0;
    int samples = 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    // One load reading per 100 ms, so the default ten seconds average about a hundred; with zero
    // seconds there may be none, and 0.0 is printed.
    while (std::chrono::steady_clock::now() < end)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        load += jack_cpu_load(client);
        ++samples;
    }
    std::printf("DSP load with %d notes held: %.1f %% of the period\n", notes,
                samples ? load / samples : 0.0);
    jack_client_close(client);
    return 0;
}
