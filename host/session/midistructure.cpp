#include "session/midistructure.h"

#include <cstdint>

namespace zthost {

namespace {

class Reader
{
public:
    Reader(const unsigned char* begin, const unsigned char* end) : p(begin), end(end) {}

    bool atEnd() const { return p == end; }
    bool byte(std::uint8_t& b)
    {
        if (p == end)
            return false;
        b = *p++;
        return true;
    }
    bool skip(std::uint32_t n)
    {
        if (std::uint64_t(end - p) < n)
            return false;
        p += n;
        return true;
    }
    // A variable-length quantity: at most four bytes, seven bits each.
    bool quantity(std::uint32_t& value)
    {
        value = 0;
        for (int i = 0; i < 4; ++i)
        {
            std::uint8_t b = 0;
            if (!byte(b))
                return false;
            value = (value << 7) | (b & 0x7F);
            if ((b & 0x80) == 0)
                return true;
        }
        return false;
    }
    bool big32(std::uint32_t& value)
    {
        value = 0;
        for (int i = 0; i < 4; ++i)
        {
            std::uint8_t b = 0;
            if (!byte(b))
                return false;
            value = (value << 8) | b;
        }
        return true;
    }
    const unsigned char* position() const { return p; }

private:
    const unsigned char* p;
    const unsigned char* end;
};

int dataBytesOf(std::uint8_t status)
{
    const std::uint8_t kind = status & 0xF0;
    return kind == 0xC0 || kind == 0xD0 ? 1 : 2;
}

std::string trackProblem(Reader track)
{
    std::uint8_t runningStatus = 0;
    while (!track.atEnd())
    {
        std::uint32_t delta = 0;
        std::uint8_t first = 0;
        if (!track.quantity(delta) || !track.byte(first))
            return "an event is cut off by the end of its track";
        if (first == 0xFF)
        {
            std::uint8_t type = 0;
            std::uint32_t length = 0;
            if (!track.byte(type) || !track.quantity(length) || !track.skip(length))
                return "a meta event is cut off by the end of its track";
            if (type == 0x2F)
                return {};
            continue;
        }
        if (first == 0xF0 || first == 0xF7)
        {
            std::uint32_t length = 0;
            if (!track.quantity(length) || !track.skip(length))
                return "a system exclusive event is cut off by the end of its track";
            continue;
        }
        if (first >= 0xF0)
            return "a track holds a system message that files cannot carry";
        std::uint8_t status = first;
        int dataLeft = 0;
        if (first & 0x80)
        {
            runningStatus = first;
            dataLeft = dataBytesOf(status);
        }
        else
        {
            if (runningStatus == 0)
                return "a data byte comes before any status byte";
            status = runningStatus;
            dataLeft = dataBytesOf(status) - 1; // the first data byte was just read
        }
        for (; dataLeft > 0; --dataLeft)
        {
            std::uint8_t data = 0;
            if (!track.byte(data))
                return "a channel message is cut off by the end of its track";
            if (data & 0x80)
                return "a channel message is missing data bytes";
        }
    }
    return "a track ends without an end-of-track event";
}

} // namespace

std::string midiStructureProblem(const unsigned char* bytes, std::size_t size)
{
    Reader file(bytes, bytes + size);
    const unsigned char* chunkId = file.position();
    std::uint32_t headerLength = 0;
    if (size < 14 || std::string(reinterpret_cast<const char*>(chunkId), 4) != "MThd" ||
        !file.skip(4) || !file.big32(headerLength) || headerLength < 6 || !file.skip(headerLength))
        return "no MIDI file header";
    while (!file.atEnd())
    {
        const unsigned char* id = file.position();
        std::uint32_t length = 0;
        if (!file.skip(4) || !file.big32(length))
            return "a chunk header is cut off";
        const unsigned char* data = file.position();
        if (!file.skip(length))
            return "a chunk is longer than the file";
        if (std::string(reinterpret_cast<const char*>(id), 4) == "MTrk")
        {
            const std::string problem = trackProblem(Reader(data, data + length));
            if (!problem.empty())
                return problem;
        }
    }
    return {};
}

} // namespace zthost
