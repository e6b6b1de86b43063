#include "session/wavfile.h"

#include "core/errors.h"
#include "session/files.h"

#include <cerrno>
#include <cstring>
#include <limits>
#include <vector>

namespace zthost {

namespace {

constexpr std::uint16_t kFormatIeeeFloat = 3; // WAVE_FORMAT_IEEE_FLOAT
constexpr std::uint16_t kChannels = 2;
constexpr std::uint16_t kBytesPerSample = 4;
constexpr std::uint32_t kBytesPerFrame = kChannels * kBytesPerSample;
// RIFF size field counts from "WAVE": the "WAVE" tag, fmt (8 + 18), fact (8 + 4), data header.
constexpr std::uint32_t kHeaderBytesAfterRiff = 4 + 26 + 12 + 8;
constexpr std::uint64_t kMostDataBytes =
    std::numeric_limits<std::uint32_t>::max() - kHeaderBytesAfterRiff;

// RIFF is little-endian whatever the machine is.
void put16(std::vector<char>& out, std::uint16_t value)
{
    for (int shift = 0; shift < 16; shift += 8)
        out.push_back(static_cast<char>((value >> shift) & 0xFF));
}

void put32(std::vector<char>& out, std::uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<char>((value >> shift) & 0xFF));
}

void putTag(std::vector<char>& out, const char (&tag)[5])
{
    out.insert(out.end(), tag, tag + 4);
}

} // namespace

WavFile::WavFile(const std::string& wavPath, int rate)
    : path(wavPath), sampleRate(static_cast<std::uint32_t>(rate))
{
    if (rate <= 0)
        throw Error("cannot write '" + path + "': the sample rate must be positive");
    file.open(filePath(path), std::ios::binary | std::ios::trunc);
    if (!file)
        throw Error("cannot write '" + path + "': " + std::strerror(errno));
    // Sizes of nothing yet: a file cut short by a crash still reads as a short sound.
    writeHeader();
    if (!file)
        throw Error("writing '" + path + "' failed");
}

WavFile::~WavFile()
{
    if (file.is_open())
    {
        writeHeader();
        file.close();
    }
}

void WavFile::writeHeader()
{
    const auto dataBytes = static_cast<std::uint32_t>(frames * kBytesPerFrame);
    std::vector<char> header;
    putTag(header, "RIFF");
    put32(header, kHeaderBytesAfterRiff + dataBytes);
    putTag(header, "WAVE");
    putTag(header, "fmt ");
    put32(header, 18);
    put16(header, kFormatIeeeFloat);
    put16(header, kChannels);
    put32(header, sampleRate);
    put32(header, sampleRate * kBytesPerFrame);
    put16(header, static_cast<std::uint16_t>(kBytesPerFrame));
    put16(header, kBytesPerSample * 8);
    put16(header, 0); // no extension: the float format has none
    putTag(header, "fact");
    put32(header, 4);
    put32(header, static_cast<std::uint32_t>(frames)); // frames, per channel
    putTag(header, "data");
    put32(header, dataBytes);
    file.seekp(0);
    file.write(header.data(), static_cast<std::streamsize>(header.size()));
    file.seekp(0, std::ios::end);
}

void WavFile::write(const float* interleaved, long count)
{
    if (count <= 0)
        return;
    const auto added = static_cast<std::uint64_t>(count);
    if ((frames + added) * kBytesPerFrame > kMostDataBytes)
        throw Error("writing '" + path + "' failed: a WAV file holds at most 4 GiB of sound");
    std::vector<char> bytes;
    bytes.reserve(static_cast<std::size_t>(added * kBytesPerFrame));
    for (std::uint64_t i = 0; i < added * kChannels; ++i)
    {
        std::uint32_t bits = 0;
        std::memcpy(&bits, &interleaved[i], sizeof bits);
        put32(bytes, bits);
    }
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!file)
        throw Error("writing '" + path + "' failed: " + std::strerror(errno));
    frames += added;
}

void WavFile::close()
{
    if (!file.is_open())
        return;
    writeHeader();
    file.close();
    if (!file)
        throw Error("closing '" + path + "' failed");
}

void WavFile::discard() noexcept
{
    if (file.is_open())
        file.close();
}

} // namespace zthost
