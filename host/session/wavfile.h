// A stereo WAV file written block by block (32-bit float samples). Main thread.
#pragma once

#include <sndfile.h>

#include <string>

namespace zthost {

class WavFile
{
public:
    // Creates or truncates the file; throws Error naming the file and the reason.
    WavFile(const std::string& path, int sampleRate);
    ~WavFile();
    WavFile(const WavFile&) = delete;
    WavFile& operator=(const WavFile&) = delete;

    // Appends frames of interleaved left/right samples; throws Error when the disk refuses.
    void write(const float* interleaved, long frames);
    // Flushes and closes; throws Error when that fails. Called by the destructor too,
    // without the throw.
    void close();
    // Closes without a word, for a render that failed anyway.
    void discard() noexcept;

private:
    std::string path;
    SNDFILE* file = nullptr;
};

} // namespace zthost
