// Reads a stereo WAV file that a test rendered, for measuring what it sounds like.
#pragma once

#include <sndfile.h>

#include <filesystem>
#include <vector>

namespace zt::test {

struct StereoWav
{
    int rate = 0;
    std::vector<double> left, right;
};

// The file's two channels as doubles; empty when it cannot be read.
inline StereoWav readStereoWav(const std::filesystem::path& path)
{
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    StereoWav wav;
    if (!file)
        return wav;
    wav.rate = info.samplerate;
    std::vector<double> frames(static_cast<std::size_t>(info.frames * info.channels));
    sf_readf_double(file, frames.data(), info.frames);
    sf_close(file);
    for (std::size_t i = 0; i + 1 < frames.size(); i += 2)
    {
        wav.left.push_back(frames[i]);
        wav.right.push_back(frames[i + 1]);
    }
    return wav;
}

} // namespace zt::test
