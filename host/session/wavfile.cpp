#include "session/wavfile.h"

#include "core/errors.h"

namespace zthost {

WavFile::WavFile(const std::string& filePath, int sampleRate) : path(filePath)
{
    SF_INFO info{};
    info.samplerate = sampleRate;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file)
        throw Error("cannot write '" + path + "': " + sf_strerror(nullptr));
}

WavFile::~WavFile()
{
    if (file)
        sf_close(file);
}

void WavFile::write(const float* interleaved, long frames)
{
    if (sf_writef_float(file, interleaved, frames) != frames)
        throw Error("writing '" + path + "' failed: " + sf_strerror(file));
}

void WavFile::close()
{
    if (!file)
        return;
    SNDFILE* closing = file;
    file = nullptr;
    if (sf_close(closing) != 0)
        throw Error("closing '" + path + "' failed");
}

void WavFile::discard() noexcept
{
    if (file)
        sf_close(file);
    file = nullptr;
}

} // namespace zthost
