// A stereo WAV file of 32-bit float samples (WAVE_FORMAT_IEEE_FLOAT, with the fact chunk
// that format asks for), written block by block. Our own writer, so that every platform
// writes the same bytes without a sound-file library. Main thread.
#pragma once

#include <cstdint>
#include <fstream>
#include <string>

namespace zthost {

class WavFile
{
public:
    // Creates or truncates the file at the UTF-8 path; throws Error naming the file and
    // the reason.
    WavFile(const std::string& path, int sampleRate);
    ~WavFile();
    WavFile(const WavFile&) = delete;
    WavFile& operator=(const WavFile&) = delete;

    // Appends frames of interleaved left/right samples; throws Error when the disk refuses
    // or the file would outgrow the 4 GiB a WAV file can describe.
    void write(const float* interleaved, long frames);
    // Fills in the sizes, flushes and closes; throws Error when that fails. Called by the
    // destructor too, without the throw.
    void close();
    // Closes without a word, for a render that failed anyway.
    void discard() noexcept;

private:
    void writeHeader();

    std::string path;
    std::ofstream file;
    std::uint32_t sampleRate;
    std::uint64_t frames = 0;
};

} // namespace zthost
